#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "tests/window/x_session.h"

namespace window_testing {

// Real window managers that players use, started in the test's X server
// before the game: i3 tiles (it gives each window the tile's size and
// refuses other sizes), openbox stacks (it grants them).
enum class WindowManagerKind { i3, openbox };

std::string_view name_of(WindowManagerKind kind);

class WindowManager {
public:
    // Starts the manager and waits until it manages the screen.
    WindowManager(const XServer& server, WindowManagerKind kind);
    ~WindowManager();
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;

    Process& process() { return *process_; }

private:
    std::string config_path_;
    std::unique_ptr<Process> process_;
};

// Asks the manager, as a pager or wmctrl would (EWMH), to add or remove
// states of a client window ("_NET_WM_STATE_FULLSCREEN", "_NET_WM_STATE_MAXIMIZED_VERT").
void request_state(Display* display, Window window, bool add, std::string_view first,
                   std::string_view second = {});
bool has_state(Display* display, Window window, std::string_view state);

// The window's position on the screen (it may sit inside a manager's frame).
std::pair<int, int> position_on_screen(Display* display, Window window);

// Damage from another window: a plain window in one colour (0xRRGGBB) laid
// over the middle of a 640x480 window, past any manager (override-redirect).
// Unmapping it leaves the covered part for the window to repaint.
inline constexpr int covered_x = 120, covered_y = 40, covered_size = 400;
Window map_cover(Display* display, Window window, std::uint32_t colour);

}  // namespace window_testing
