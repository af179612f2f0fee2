#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/screen_reader.h"
#include "tests/window/scaled_frame.h"
#include "tests/window/x_session.h"

namespace window_testing {

// Starting takes a fraction of a second on an idle machine, seconds on a
// loaded one.
inline constexpr std::chrono::milliseconds start_deadline = 20s;
// A screen, a key's effect or the end of the program, on a loaded machine.
inline constexpr std::chrono::milliseconds screen_deadline = 10s;
// Reading the window's pixels costs a few milliseconds; waits that read them
// look this often.
inline constexpr std::chrono::milliseconds screen_poll = 10ms;

// Who places the program's window: the test, which moves it to (0,0) and
// focuses it (no window manager runs), or a window manager that the test
// started, which places it, sizes it and gives it the focus as it would for
// a player.
enum class WindowPlacement { by_test, by_window_manager };

// A program on the game's console (the game or a probe) in the test's X
// server: started, its window "Untitled" found and placed, and its screen
// read back from the window's own pixels. Shared by the window tests and the
// benchmark.
class WindowedProgram {
public:
    // Starts the program and waits for its window; window() is 0 when none
    // came by the deadline (output() tells why).
    WindowedProgram(XServer& x, const std::vector<std::string>& argv,
                    WindowPlacement placement = WindowPlacement::by_test);

    Display* display() const { return x_.display(); }
    Window window() const { return window_; }
    Process& process() { return process_; }

    // The window's contents as text; none unless it has the screen's size.
    std::optional<testing_support::ScreenText> screen() const;
    // What the screen shows where the window stands, read as the frame at
    // whatever scale the window's size gives it (windows over it included).
    ShownFrame shown_frame() const { return read_shown_frame(display(), window_); }
    // A row of the screen; empty when the screen cannot be read.
    std::string line(int row) const;

    // Waits until the screen shows what `shown` looks for.
    bool wait_for(const std::function<bool(const testing_support::ScreenText&)>& shown,
                  std::chrono::milliseconds deadline = screen_deadline) const;
    bool wait_for_line(int row, std::string_view text,
                       std::chrono::milliseconds deadline = screen_deadline) const;
    // The game's introduction, once the program has started.
    bool wait_for_introduction() const;
    // A turn at the location that takes keys: its description, its prompt and
    // the night clock running. The clock is drawn only after the prompt has
    // thrown away the keys typed before it, so a key typed now is the entry's.
    bool wait_for_turn(int location, std::chrono::milliseconds deadline = screen_deadline) const;

private:
    XServer& x_;
    Process process_;
    Window window_ = 0;
};

// The game's turn at `location` ready for typing, as wait_for_turn waits for it.
bool turn_ready(const testing_support::ScreenText& screen, int location);

}  // namespace window_testing
