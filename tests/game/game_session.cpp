#include "tests/game/game_session.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <regex>

#include "adventure/adventure.h"
#include "console/frame_ring.h"
#include "console/key_queue.h"
#include "console/text_screen.h"
#include "tests/game/expected_screens.h"
#include "tests/support/game_texts.h"

namespace game_testing {

namespace {

constexpr std::int32_t any_key = 'k';

}  // namespace

GameSession::GameSession(std::int32_t time_of_day_s) {
    system_.set_time_of_day(time_of_day_s);
    console_.clock.take_clock_base();
    console_.keys.record_held_keys();
    console_.screen.make_startup_screen();
}

GameSession::~GameSession() {
    if (program_.joinable()) {
        // A game that never reaches a statement boundary again would hang the
        // whole test run; failing loudly is better.
        if (!stop()) {
            std::fputs("the game did not stop at a statement boundary\n", stderr);
            std::abort();
        }
        program_.join();
    }
    builder_done_ = true;
    if (builder_.joinable()) builder_.join();
}

void GameSession::start() {
    program_ = std::thread([this] { run_program(); });
    builder_ = std::thread([this] { run_builder(); });
}

ScreenText GameSession::start_playing() {
    start();
    expect_screen(introduction_screen());
    tap(any_key);
    if (!wait_for_prompts(1)) {
        ADD_FAILURE() << "the first prompt never came";
        return screen();
    }
    return prompt_frame(0);
}

void GameSession::run_program() {
    try {
        adventure::run_adventure();
        ADD_FAILURE() << "run_adventure returned";
    } catch (const testing_support::ProgramParked&) {
    } catch (const testing_support::ProcessExited& exited) {
        ADD_FAILURE() << "the process exited with status " << exited.status;
    }
    program_finished_ = true;
}

// Stands in for the frame thread and the window. It builds a frame only when
// the game hands presentation over, so that frame is the complete first frame
// of a command entry; the tests read the page itself otherwise. Frame
// building is never enabled, so the screen-mode change needs no hand-shake:
// a build that answered one could complete a hand-over without any frame.
void GameSession::run_builder() {
    while (!builder_done_) {
        if (console_.life.display_mode.load() == console::DisplayMode::switching) {
            console_.builder.build_frame();
            // Only this build ends a hand-over, and the program thread, woken
            // by it at once, may already have handed presentation back.
            if (console_.life.display_mode.load() != console::DisplayMode::switching)
                record_prompt_frame();
        }
        console::mark_older_frames_consumed(console_.frames);
        std::this_thread::sleep_for(1ms);
    }
}

// The newest slot is safe to read here: only this thread marks slots
// consumed, and the builder never reuses a slot that is not.
void GameSession::record_prompt_frame() {
    const int newest = console_.frames.newest.load();
    if (newest == 0) return;
    const console::FrameSlot& slot = console_.frames.slots[newest];
    const std::vector<std::uint32_t> pixels(
        slot.pixels.get(), slot.pixels.get() + std::size_t(slot.width) * slot.height);
    ScreenText frame = testing_support::read_bgra_screen(pixels, slot.width, slot.height);
    std::lock_guard guard(frames_lock_);
    prompt_frames_.push_back(std::move(frame));
}

void GameSession::tap(std::int32_t code) {
    press(code);
    release(code);
}

void GameSession::type(std::string_view text) {
    for (char c : text) tap(static_cast<unsigned char>(c));
}

void GameSession::enter_line(std::string_view line) {
    type(line);
    tap(console::key::enter);
}

ScreenText GameSession::command(std::string_view line) {
    const int before = prompts_started();
    enter_line(line);
    if (!wait_for_prompts(before + 1)) {
        ADD_FAILURE() << "no prompt came after \"" << line << "\"";
        return screen();
    }
    return prompt_frame(before);
}

ScreenText GameSession::screen() {
    std::vector<std::uint8_t> pixels;
    int width = 0;
    int height = 0;
    {
        console::MutexLock guard(console_.screen.page_lock);
        const console::ScreenPage* page = console_.screen.visible();
        if (!page) return {};
        pixels = page->pixels;
        width = page->width;
        height = page->height;
    }
    return testing_support::read_screen(pixels, width, height);
}

bool GameSession::expect_screen(const std::vector<std::string>& expected, int first_row) {
    std::string difference;
    const bool shown = wait_until([&] {
        difference = testing_support::compare_lines(expected, screen(), first_row);
        return difference.empty();
    });
    if (!shown) ADD_FAILURE() << "the screen never showed what was expected:\n" << difference;
    return shown;
}

bool GameSession::expect_row(int row, std::string_view text) {
    std::string last;
    const bool shown = wait_until([&] {
        const ScreenText now = screen();
        last = now.cells.size() >= std::size_t(row) ? now.line(row) : "";
        return last == text;
    });
    if (!shown)
        ADD_FAILURE() << "row " << row << " never showed \"" << text << "\"; last \"" << last
                      << "\"";
    return shown;
}

int GameSession::prompts_started() {
    std::lock_guard guard(frames_lock_);
    return static_cast<int>(prompt_frames_.size());
}

ScreenText GameSession::prompt_frame(int index) {
    std::lock_guard guard(frames_lock_);
    return prompt_frames_.at(index);
}

bool GameSession::wait_for_prompts(int count) {
    return wait_until([&] { return prompts_started() >= count; });
}

bool GameSession::character_ring_empty() {
    console::MutexLock guard(console_.keys.lock);
    return console_.keys.character_head == console_.keys.character_tail;
}

// The page's poll for a key sleeps until something wakes the program thread:
// with the keys typed so far drained and the thread asleep since its last
// look, it is in that wait.
bool GameSession::settle_on_page() {
    const bool settled = wait_until([this] {
        return character_ring_empty() && system_.asleep_unwoken(console_.life.program_wakeup);
    });
    if (!settled) ADD_FAILURE() << "the page never began to wait for a key";
    return settled;
}

bool GameSession::settle_on_key_wait() {
    const bool settled = wait_until([this] { return !console_.keys.wake.load(); });
    if (!settled) ADD_FAILURE() << "wait_for_key never began";
    return settled;
}

bool GameSession::stop() {
    if (!program_finished_) {
        console_.life.exiting = true;
        console_.life.attention = true;
        console_.life.program_wakeup.notify();
    }
    return wait_until([this] { return program_finished_.load(); });
}

bool GameSession::ended() {
    return console_.life.stop_requested.load() && console_.life.program_parked.load();
}

bool GameSession::wait_until_ended() {
    return wait_until([this] { return ended(); });
}

// The end prompt throws away the keys typed before it, then shows; the first
// key pressed once it shows ends the program.
bool GameSession::finish() {
    if (!expect_row(30, game_texts::end_prompt)) return false;
    tap(any_key);
    const bool finished = wait_until_ended();
    if (!finished) ADD_FAILURE() << "the end prompt never ended the program";
    return finished;
}

std::optional<std::int64_t> clock_ms(const ScreenText& screen) {
    if (screen.cells.size() < 2) return std::nullopt;
    std::string text;
    for (int column = 32; column <= 42; ++column)
        text.push_back(static_cast<char>(screen.at(2, column).code));
    static const std::regex clock_text(R"( ( {2}\d| \d{2}|\d{3}):( \d|\d{2})\.(\d{3}))");
    std::smatch parts;
    if (!std::regex_match(text, parts, clock_text)) return std::nullopt;
    const auto number = [&](int part) { return std::stoll(parts[part].str()); };
    return (number(1) * 60 + number(2)) * 1000 + number(3);
}

}  // namespace game_testing
