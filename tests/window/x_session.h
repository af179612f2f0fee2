#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/wait_until.h"

namespace window_testing {

using namespace std::chrono_literals;
using testing_support::wait_until;

// An Xvfb of the test's own (display number from -displayfd, -noreset,
// -nolisten tcp) and one client connection to it for the test's requests.
class XServer {
public:
    // `screen` is Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit XServer(const std::string& screen = "1280x1024x24");
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    const std::string& display_name() const { return display_name_; }  // ":N"
    Display* display() const { return display_; }
    void kill();  // ends the server abruptly (SIGKILL)

private:
    pid_t pid_ = -1;
    std::string display_name_;
    Display* display_ = nullptr;
};

// A program run on the test's X server (DISPLAY set), or with no display at
// all (DISPLAY unset); its output kept.
class Process {
public:
    Process(const XServer& server, const std::vector<std::string>& argv);
    explicit Process(const std::vector<std::string>& argv);
    ~Process();  // kills it if still running
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // The exit status once it has ended by the deadline (128+signal when killed by one).
    std::optional<int> wait_exit(std::chrono::milliseconds deadline);
    bool running();
    pid_t pid() const { return pid_; }
    std::string output();  // what it wrote to stdout and stderr so far

private:
    void start(const std::vector<std::string>& argv, const std::string& display_name);

    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string log_path_;
};

// The top-level window with this exact title (WM_NAME), or 0 by the deadline.
Window find_window(Display* display, std::string_view title, std::chrono::milliseconds deadline);
// Moves to (0,0) and gives it the keyboard focus (no window manager runs).
void place_and_focus(Display* display, Window window);
// Gives the window the keyboard focus; true once the server says it has it.
bool take_focus(Display* display, Window window, std::chrono::milliseconds deadline = 5s);
std::optional<std::pair<int, int>> window_size(Display* display, Window window);
void resize_window(Display* display, Window window, int width, int height);
std::string window_title(Display* display, Window window);

// Real key events through XTEST. Key names are X keysym names ("a", "Return",
// "Control_L", "Pause", "F1"). type_text taps each character (Shift as needed).
void key_down(Display* display, std::string_view keysym_name);
void key_up(Display* display, std::string_view keysym_name);
void tap_key(Display* display, std::string_view keysym_name);
void type_text(Display* display, std::string_view text);
// Pointer click at window-relative coordinates.
void click(Display* display, Window window, int x, int y);

// The window's pixels as BGRA words (alpha set to 0xFF), row by row.
std::vector<std::uint32_t> read_pixels(Display* display, Window window, int& width, int& height);
// Saves the pixels as a PNG in the build's test-output folder; returns the path.
std::string save_screenshot(const std::vector<std::uint32_t>& pixels, int width, int height,
                            std::string_view name);

// Sends the window a WM_DELETE_WINDOW client message, as a window manager would.
void send_close_request(Display* display, Window window);

}  // namespace window_testing
