// Keys held down while another window had the keyboard: when the game's
// window has the focus again, HeldKeys learns of them from the keyboard
// itself. The program is console_probe, which shows the held modifiers on
// row 4 and every key that reaches the queue below.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/window/failure_report.h"
#include "tests/window/scaled_frame.h"
#include "tests/window/x_session.h"

namespace window_testing {
namespace {

constexpr auto start_deadline = 15s;
constexpr auto key_deadline = 5s;
constexpr int held_row = 4, events_row = 6, characters_row = 18;

class HeldKeys : public ::testing::Test {
protected:
    Display* display() const { return x_.display(); }

    std::string line(int row) {
        ShownFrame frame = read_shown_frame(display(), window_);
        return frame.text ? frame.text->line(row) : std::string();
    }

    bool focus(Window window) {
        return wait_until(
            [&] {
                XSetInputFocus(display(), window, RevertToParent, CurrentTime);
                XSync(display(), False);
                Window focused = 0;
                int revert = 0;
                XGetInputFocus(display(), &focused, &revert);
                return focused == window;
            },
            key_deadline);
    }

    void TearDown() override {
        if (HasFailure()) report_failure(display(), window_, probe_.get(), "probe");
    }

    XServer x_;
    std::unique_ptr<Process> probe_;
    Window window_ = 0;
};

// Ctrl pressed in another window and still down when the focus comes back:
// H is then Ctrl+H (the letter's code 104, the character 8), not Backspace.
TEST_F(HeldKeys, CtrlDownWhenTheFocusComesBackCounts) {
    probe_ = std::make_unique<Process>(x_, std::vector<std::string>{CONSOLE_PROBE});
    window_ = find_window(display(), "Untitled", start_deadline);
    ASSERT_NE(window_, 0u) << probe_->output();
    place_and_focus(display(), window_);
    ASSERT_TRUE(wait_until([&] { return line(1) == "CONSOLE PROBE"; }, start_deadline));
    ASSERT_EQ(line(held_row), "HELD");

    Window other =
        XCreateSimpleWindow(display(), DefaultRootWindow(display()), 700, 0, 100, 100, 0, 0, 0);
    XMapWindow(display(), other);
    XSync(display(), False);
    ASSERT_TRUE(focus(other));
    key_down(display(), "Control_L");
    ASSERT_TRUE(focus(window_));
    ASSERT_TRUE(wait_until([&] { return line(held_row) == "HELD 100306"; }, key_deadline))
        << "Ctrl held at the focus-in was not recorded";

    tap_key(display(), "h");
    key_up(display(), "Control_L");
    EXPECT_TRUE(wait_until([&] { return line(events_row) == "104 -104 -100306"; }, key_deadline))
        << "events: " << line(events_row);
    EXPECT_EQ(line(characters_row), "8");
    XDestroyWindow(display(), other);
}

}  // namespace
}  // namespace window_testing
