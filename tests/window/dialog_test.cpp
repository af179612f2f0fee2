// The error report's box in a real X server: what it shows, read back through
// the screen reader, and every way of answering it with real key events,
// clicks and close requests. The program is dialog_probe, whose exit status
// tells the answer.

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <signal.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/screen_reader.h"
#include "tests/window/dialog_probe.h"
#include "tests/window/x_session.h"

namespace window_testing {
namespace {

using console::DialogAnswer;

// Each wait gets this limit afresh: show() waits up to it for the window and again for the
// drawing, and box_has_focus() starts its own.
constexpr auto show_deadline = 10s;
constexpr auto answer_deadline = 5s;

// What show() found: window stays 0 when no box appeared, so callers test it before anything else.
// The text is one reading of the screen and does not follow later changes; a test that expects the
// box to change reads it again.
struct ShownBox {
    Window window = 0;
    testing_support::ScreenText text;
};

class ErrorDialog : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server = std::make_unique<XServer>(); }
    static void TearDownTestSuite() { server.reset(); }

    Display* display() const { return server->display(); }

    // Starts the probe and waits until its box is on the screen and drawn.
    ShownBox show(std::string_view kind, std::string_view caption) {
        // The new probe starts before the assignment destroys the previous one. Where a test shows
        // several boxes, answer() has already waited for the earlier probe to exit.
        probe = std::make_unique<Process>(
            *server, std::vector<std::string>{DIALOG_PROBE, std::string(kind)});
        ShownBox box;
        box.window = find_window(display(), caption, show_deadline);
        if (box.window == 0) {
            // A fatal ASSERT cannot be used in a function that returns a value, so the failure is
            // recorded here and the caller decides from the zero window whether to stop or go on.
            ADD_FAILURE() << "no box titled \"" << caption << "\"; probe said:\n"
                          << probe->output();
            return box;
        }
        // A window can be found before its contents are painted, so the pixels are read again
        // until the caption stands in row 1. The size test comes first so that an empty reading is
        // never asked for a row.
        bool drawn = wait_until(
            [&] {
                box.text = read_box(box.window);
                return box.text.cells.size() > 1 &&
                       box.text.line(1).find(caption) != std::string::npos;
            },
            show_deadline);
        EXPECT_TRUE(drawn) << "the caption never appeared in the box; screenshot: "
                           << screenshot(box.window);
        return box;
    }

    testing_support::ScreenText read_box(Window window) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = read_pixels(display(), window, width, height);
        return testing_support::read_bgra_screen(pixels, width, height);
    }

    std::string screenshot(Window window) {
        int width = 0, height = 0;
        std::vector<std::uint32_t> pixels = read_pixels(display(), window, width, height);
        return save_screenshot(pixels, width, height,
                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    }

    bool box_has_focus(Window window) {
        // Key events are sent to no particular window and go to whichever has the focus. Tests
        // therefore wait for this before pressing keys, or an early key could miss the box.
        return wait_until(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(display(), &focus, &revert);
                return focus == window;
            },
            show_deadline);
    }

    // Empty when the probe is still running at the deadline. An empty optional equals no number,
    // so a box that was never answered fails the comparison with the expected exit status.
    std::optional<int> answer() { return probe->wait_exit(answer_deadline); }

    static inline std::unique_ptr<XServer> server;
    std::unique_ptr<Process> probe;
};

// Where a button's label stands in the box, in pixels: the middle of its text.
std::optional<std::pair<int, int>> label_position(const testing_support::ScreenText& text,
                                                  std::string_view label) {
    for (int row = 1; row <= static_cast<int>(text.cells.size()); ++row) {
        std::string line = text.line(row);
        // The space before the label keeps it from matching inside a word, and makes the match
        // start one column before the label. The search goes down from row 2, as row 1 is the
        // caption, and the first match wins, so a report's own text must not hold a button's label
        // after a space.
        std::size_t at = line.find(std::string(" ") + std::string(label));
        if (at == std::string::npos || row == 1) continue;
        int column = static_cast<int>(at) + 1;  // 0-based column of the label
        // Cells are 8 pixels wide and 16 high. "Yes" in row 7 has its space at index 9, so column
        // is 10 and the point is 10 * 8 + 3 * 4 = 92 across and 6 * 16 + 8 = 104 down.
        return std::pair{column * 8 + static_cast<int>(label.size()) * 4, (row - 1) * 16 + 8};
    }
    return std::nullopt;
}

TEST_F(ErrorDialog, ShowsTheReportInTheConsoleFontAndTakesTheFocus) {
    ShownBox box = show("yes_no", dialog_probe::yes_no_caption);
    ASSERT_NE(box.window, 0u);
    // clang-format off
    const std::vector<std::string> expected{
        "  Unhandled Error #5",
        "",
        "  Line:57",
        "  Illegal function call",
        "  Continue?",
        "",
        "          Yes       No",
        "",
    };
    // clang-format on
    std::string difference = testing_support::compare_lines(expected, box.text);
    EXPECT_EQ(difference, "") << "screenshot: " << screenshot(box.window);
    EXPECT_EQ(box.text.cells.size(), expected.size());
    // The caption bar and the default button stand out in white on blue.
    EXPECT_EQ(box.text.at(1, 3).foreground, 15);
    EXPECT_EQ(box.text.at(1, 3).background, 1);
    // Column 11 of row 7 is the Y of "Yes" and column 21 the N of "No": the chosen button has
    // background 1, the other 15.
    EXPECT_EQ(box.text.at(7, 11).background, 1);
    EXPECT_EQ(box.text.at(7, 21).background, 15);

    EXPECT_TRUE(box_has_focus(box.window)) << "the box did not take the keyboard focus";
    tap_key(display(), "Return");
    EXPECT_EQ(answer(), dialog_probe::exit_status(DialogAnswer::yes));
    // The report goes to the error stream even when the box is shown: the caption as its first
    // line, then the text.
    EXPECT_NE(probe->output().find("Unhandled Error #5\nLine:57\nIllegal function call\nContinue?"),
              std::string::npos)
        << "the report is missing from stderr:\n"
        << probe->output();
}

enum class Action { keys, click, close_request, abandon };

struct AnswerCase {
    const char* kind;
    Action action;
    const char* what;  // key names, one after the other, or a button's label
    DialogAnswer expected;
};

TEST_F(ErrorDialog, EveryWayOfAnswering) {
    // "Tab Escape" and "Tab Return" differ on purpose: Return gives the chosen button, which Tab
    // has moved to No, while Escape gives Yes whichever is chosen. "Right Left KP_Enter" moves the
    // choice away and back.
    const AnswerCase cases[] = {
        {"yes_no", Action::keys, "Return", DialogAnswer::yes},
        {"yes_no", Action::keys, "KP_Enter", DialogAnswer::yes},
        // A reflexive Escape must not end the game: it answers Yes.
        {"yes_no", Action::keys, "Escape", DialogAnswer::yes},
        {"yes_no", Action::keys, "Tab Escape", DialogAnswer::yes},
        {"yes_no", Action::keys, "y", DialogAnswer::yes},
        {"yes_no", Action::keys, "n", DialogAnswer::no},
        {"yes_no", Action::keys, "Tab Return", DialogAnswer::no},
        {"yes_no", Action::keys, "Right Left KP_Enter", DialogAnswer::yes},
        {"yes_no", Action::keys, "Control_L+Pause", DialogAnswer::ctrl_break},
        {"yes_no", Action::click, "Yes", DialogAnswer::yes},
        {"yes_no", Action::click, "No", DialogAnswer::no},
        {"yes_no", Action::close_request, "", DialogAnswer::yes},
        {"yes_no", Action::abandon, "", DialogAnswer::abandoned},
        {"ok", Action::keys, "Return", DialogAnswer::ok},
        {"ok", Action::keys, "Escape", DialogAnswer::ok},
        {"ok", Action::click, "OK", DialogAnswer::ok},
        {"ok", Action::close_request, "", DialogAnswer::ok},
        {"ok", Action::abandon, "", DialogAnswer::abandoned},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.kind << " " << static_cast<int>(c.action) << " " << c.what);
        std::string_view caption = std::string_view(c.kind) == "ok" ? dialog_probe::ok_caption
                                                                    : dialog_probe::yes_no_caption;
        ShownBox box = show(c.kind, caption);
        // show() has already recorded the failure; the remaining cases still run.
        if (box.window == 0) continue;
        switch (c.action) {
            case Action::keys: {
                ASSERT_TRUE(box_has_focus(box.window));
                // "Control_L+Pause": the second key tapped while the first is held.
                std::istringstream keys(c.what);
                for (std::string key; keys >> key;) {
                    const std::size_t plus = key.find('+');
                    if (plus == std::string::npos) {
                        tap_key(display(), key);
                        continue;
                    }
                    // For "Control_L+Pause" plus is 9, so "Control_L" is held while "Pause" is
                    // tapped. The release matters beyond this case: the server outlives the probe,
                    // and a key left down would modify the keys of later cases.
                    key_down(display(), key.substr(0, plus));
                    tap_key(display(), key.substr(plus + 1));
                    key_up(display(), key.substr(0, plus));
                }
                break;
            }
            case Action::click: {
                auto at = label_position(box.text, c.what);
                ASSERT_TRUE(at) << "no button \"" << c.what << "\" in the box";
                click(display(), box.window, at->first, at->second);
                break;
            }
            case Action::close_request:
                send_close_request(display(), box.window);
                break;
            case Action::abandon:
                // The probe blocks this signal before it opens the box and takes it in a thread of
                // its own, so it ends with the status for abandoned instead of being killed.
                kill(probe->pid(), SIGUSR1);
                break;
        }
        EXPECT_EQ(answer(), dialog_probe::exit_status(c.expected)) << probe->output();
    }
}

TEST_F(ErrorDialog, OtherKeysAndClicksBesideTheButtonsAnswerNothing) {
    ShownBox box = show("yes_no", dialog_probe::yes_no_caption);
    ASSERT_NE(box.window, 0u);
    ASSERT_TRUE(box_has_focus(box.window));
    // Had any of these answered, it would have been the default, Yes.
    for (const char* key : {"space", "a", "Tab", "Shift_L"}) tap_key(display(), key);
    click(display(), box.window, 4, 4);
    auto yes = label_position(box.text, "Yes");
    ASSERT_TRUE(yes);
    // One row lower than the label's middle: 104 + 16 = 120 lies in row 8, the blank row under the
    // buttons.
    click(display(), box.window, yes->first, yes->second + 16);
    tap_key(display(), "n");
    EXPECT_EQ(answer(), dialog_probe::exit_status(DialogAnswer::no));
}

// Tab chooses the other button, and the box shows it chosen.
TEST_F(ErrorDialog, TabMovesTheHighlightToTheOtherButton) {
    ShownBox box = show("yes_no", dialog_probe::yes_no_caption);
    ASSERT_NE(box.window, 0u);
    ASSERT_TRUE(box_has_focus(box.window));
    tap_key(display(), "Tab");
    bool moved = wait_until([&] {
        box.text = read_box(box.window);
        // Row 7 must exist before its cell is read. The reading that ends the wait stays in
        // box.text, so the checks below look at the same picture.
        return box.text.cells.size() > 7 && box.text.at(7, 21).background == 1;
    });
    EXPECT_TRUE(moved) << "screenshot: " << screenshot(box.window);
    EXPECT_EQ(box.text.at(7, 11).background, 15);
    EXPECT_EQ(box.text.line(7), "          Yes       No") << "only the colours changed";
    tap_key(display(), "Return");
    EXPECT_EQ(answer(), dialog_probe::exit_status(DialogAnswer::no));
}

TEST_F(ErrorDialog, WithoutADisplayTheReportGoesToStderrAndTheAnswerIsYes) {
    // env removes DISPLAY and then becomes the probe, so the exit status is the probe's own. No
    // box can appear, so the test skips show() and waits for the answer directly.
    probe = std::make_unique<Process>(
        *server, std::vector<std::string>{"/usr/bin/env", "-u", "DISPLAY", DIALOG_PROBE, "yes_no"});
    EXPECT_EQ(answer(), dialog_probe::exit_status(DialogAnswer::yes)) << probe->output();
    EXPECT_NE(probe->output().find("Unhandled Error #5\nLine:57\nIllegal function call\nContinue?"),
              std::string::npos)
        << probe->output();
}

}  // namespace
}  // namespace window_testing
