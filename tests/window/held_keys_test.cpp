// Keys held down while another window had the keyboard: when the game's
// window has the focus again, HeldKeys learns of them from the keyboard
// itself. The program is console_probe, which shows the held modifiers on
// row 4 and every key that reaches the queue below.

#include <string>

#include "tests/window/window_fixture.h"

namespace window_testing {
namespace {

constexpr int held_row = 4, events_row = 6, characters_row = 18;

class HeldKeys : public WindowTest {};

// Ctrl pressed in another window and still down when the focus comes back:
// H is then Ctrl+H (the letter's code 104, the character 8), not Backspace.
TEST_F(HeldKeys, CtrlDownWhenTheFocusComesBackCounts) {
    ASSERT_NO_FATAL_FAILURE(start({CONSOLE_PROBE}));
    ASSERT_TRUE(program().wait_for_line(1, "CONSOLE PROBE", start_deadline));
    ASSERT_EQ(program().line(held_row), "HELD");

    Window other =
        XCreateSimpleWindow(display(), DefaultRootWindow(display()), 700, 0, 100, 100, 0, 0, 0);
    XMapWindow(display(), other);
    XSync(display(), False);
    ASSERT_TRUE(take_focus(display(), other));
    key_down(display(), "Control_L");
    ASSERT_TRUE(take_focus(display(), window()));
    ASSERT_TRUE(program().wait_for_line(held_row, "HELD 100306"))
        << "Ctrl held at the focus-in was not recorded";

    tap_key(display(), "h");
    key_up(display(), "Control_L");
    EXPECT_TRUE(program().wait_for_line(events_row, "104 -104 -100306"))
        << "events: " << program().line(events_row);
    EXPECT_EQ(program().line(characters_row), "8");
    XDestroyWindow(display(), other);
}

}  // namespace
}  // namespace window_testing
