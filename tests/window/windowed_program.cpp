// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "tests/window/windowed_program.h"

#include "tests/support/game_texts.h"

namespace window_testing {

namespace {
constexpr int screen_width = 640, screen_height = 480;
}  // namespace

// The process starts in the initializer list, so its window is looked for only afterwards. Under a
// window manager the window is left alone, since moving it or taking the focus would disturb what
// the manager decided.
WindowedProgram::WindowedProgram(XServer& x, const std::vector<std::string>& argv,
                                 WindowPlacement placement)
    : x_(x), process_(x, argv) {
    window_ = find_window(display(), "Untitled", start_deadline);
    if (window_ != 0 && placement == WindowPlacement::by_test) place_and_focus(display(), window_);
}

std::optional<testing_support::ScreenText> WindowedProgram::screen() const {
    if (window_ == 0 || display() == nullptr) return std::nullopt;
    int width = 0, height = 0;
    const auto pixels = read_pixels(display(), window_, width, height);
    // read_pixels leaves both sizes at 0 when it fails, so this one test covers a window that is
    // gone as well as one of another size.
    if (width != screen_width || height != screen_height) return std::nullopt;
    return testing_support::read_bgra_screen(pixels, width, height);
}

std::string WindowedProgram::line(int row) const {
    const auto text = screen();
    return text ? text->line(row) : std::string();
}

bool WindowedProgram::wait_for(const std::function<bool(const testing_support::ScreenText&)>& shown,
                               std::chrono::milliseconds deadline) const {
    return wait_until(
        [&] {
            // An unreadable screen counts as not shown yet, so the wait goes on instead of
            // failing. Each round judges one fresh snapshot.
            const auto text = screen();
            return text && shown(*text);
        },
        deadline, screen_poll);
}

bool WindowedProgram::wait_for_line(int row, std::string_view text,
                                    std::chrono::milliseconds deadline) const {
    // The whole row must equal the text; a row that only begins with it does not count.
    return wait_for([&](const testing_support::ScreenText& now) { return now.line(row) == text; },
                    deadline);
}

bool WindowedProgram::wait_for_introduction() const {
    return wait_for_line(game_texts::introduction_row, game_texts::introduction[0], start_deadline);
}

bool WindowedProgram::wait_for_turn(int location, std::chrono::milliseconds deadline) const {
    return wait_for(
        [&](const testing_support::ScreenText& now) { return turn_ready(now, location); },
        deadline);
}

bool turn_ready(const testing_support::ScreenText& screen, int location) {
    using namespace game_texts;
    // Locations count from 1: location 1 reads descriptions[0], so 0 must not be passed. All three
    // signs are looked for in the same snapshot, so remains of an earlier screen do not pass for a
    // ready turn.
    return screen.line(place_row) == descriptions[location - 1][0] &&
           screen.line(prompt_row(location)).starts_with(">") &&
           screen.at(clock_row, clock_colon_column).code == ':';
}

}  // namespace window_testing
