#include "console/x11/window.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "console/command_line.h"
#include "console/console.h"
#include "console/frame_placement.h"
#include "console/posix/command_line_answer.h"
#include "console/posix/process_exit.h"
#include "console/posix/stop_signals.h"
#include "console/start_up.h"
#include "console/x11/key_watcher.h"
#include "console/x11/window_identity.h"
#include "console/x11/window_room.h"
#include "console/x11/x11_system.h"
#include "console/x11/x_keymap.h"

namespace console {

namespace {

// The game's screen mode, the largest frame the console shows: the window
// opens at its size times the scale, which the game's first frame keeps,
// and --scale auto fits it to the screen.
constexpr int largest_screen_width = 640;
constexpr int largest_screen_height = 480;

// Main thread only.
struct WindowState {
    int client_width = 0;
    int client_height = 0;
    // The windowed size is the frame's size times this.
    int scale = 1;
    // The window is asked for its windowed size once after each change of
    // its size or of the frame's: a manager that refuses (a tiling one, or a
    // maximised window) is not asked again and again.
    bool size_request_due = true;
    int frame_width = 0;
    int frame_height = 0;
    // Software GL learns the new size of its buffers only at the next buffer
    // swap, so the first frame drawn after a resize lands in the old buffer,
    // off by the difference in height; one more draw puts it in place.
    bool redraw_after_resize = false;
    // A redisplay asked for inside the display callback, which freeglut
    // carries out on its next pass: the event loop must not sleep first.
    bool redisplay_asked = false;
    // The texture holds the frame on screen, so that an expose repaints it
    // even while paused: powers of two, as OpenGL 1.1 wants, no smaller than
    // the frame.
    GLuint texture = 0;
    int texture_width = 0;
    int texture_height = 0;
    // The whole client area is drawn and swapped in at first, after damage,
    // a resize or a pause. Otherwise only a new frame's changed rows are
    // drawn and copied to the window.
    bool repaint_all = true;
    bool was_paused = false;
    // Copies part of the back buffer to the window; null where the driver
    // cannot, and every new frame is then swapped in whole.
    PFNGLXCOPYSUBBUFFERMESAPROC copy_sub_buffer = nullptr;
    // Software GL takes the window's size from the server when it first
    // draws after a swap, and keeps it until the next swap; rows placed for
    // another size could reach outside its buffer, which the server refuses
    // (and Xlib ends the game for). The size is asked once after each swap;
    // rows alone are presented only while it is the window's size as the
    // reshapes tell it.
    bool buffer_size_known = false;
    int buffer_width = 0;
    int buffer_height = 0;
    bool window_created = false;
    // The close request came: freeglut destroys the window on this pass.
    bool closed = false;
    Window window = 0;
    Console* console = nullptr;
};
WindowState window_state;
// Set by the key watcher's thread when another client destroyed the window.
std::atomic<bool> window_destroyed{false};

std::string program_name = "one-shot-before-dawn";

int power_of_two_at_least(int size) {
    int power = 1;
    while (power < size) power *= 2;
    return power;
}

// glDrawPixels would make software GL allocate, fill and free a texture of
// the frame's size for every frame; one texture kept for the whole run and
// refilled in place costs no allocation at all. Only the rows that differ
// from the frame it holds are loaded: all of them for a new size. Returns
// the rows loaded.
RowBand load_texture(const FrameSlot& slot) {
    RowBand rows = slot.changed;
    if (window_state.texture == 0) glGenTextures(1, &window_state.texture);
    glBindTexture(GL_TEXTURE_2D, window_state.texture);
    if (slot.width > window_state.texture_width || slot.height > window_state.texture_height) {
        window_state.texture_width = power_of_two_at_least(slot.width);
        window_state.texture_height = power_of_two_at_least(slot.height);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, window_state.texture_width,
                     window_state.texture_height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    // A frame of another size stands elsewhere, on a new black ground. It
    // is whole: a band reaches back to the first frame of its size.
    if (slot.width != window_state.frame_width || slot.height != window_state.frame_height) {
        window_state.size_request_due = true;
        window_state.repaint_all = true;
        rows = RowBand{0, slot.height};
    }
    window_state.frame_width = slot.width;
    window_state.frame_height = slot.height;
    if (!rows.empty())
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, rows.top, slot.width, rows.bottom - rows.top, GL_BGRA,
                        GL_UNSIGNED_BYTE,
                        slot.pixels.get() + static_cast<std::ptrdiff_t>(rows.top) * slot.width);
    return rows;
}

// At a whole scale nearest sampling at each pixel's centre hits the texel
// of its block exactly. A frame scaled down below its size blends the
// texels around each pixel instead, so that no row or column of a glyph
// drops out altogether.
void choose_sampling(const FramePlacement& at) {
    const GLint filter = at.scale == 0 ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
}

// The frame in the texture over its rectangle, over whatever part of the
// client area the scissor leaves open.
void draw_texture(const FramePlacement& at) {
    const int w = window_state.client_width;
    const int h = window_state.client_height;
    const int fw = window_state.frame_width;
    const int fh = window_state.frame_height;
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glViewport(0, 0, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, w, h, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glBindTexture(GL_TEXTURE_2D, window_state.texture);
    choose_sampling(at);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    const auto right = static_cast<GLfloat>(fw) / window_state.texture_width;
    const auto bottom = static_cast<GLfloat>(fh) / window_state.texture_height;
    const int left_x = at.x, top_y = at.y;
    const int right_x = at.x + at.width, bottom_y = at.y + at.height;
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2i(left_x, top_y);
    glTexCoord2f(right, 0);
    glVertex2i(right_x, top_y);
    glTexCoord2f(right, bottom);
    glVertex2i(right_x, bottom_y);
    glTexCoord2f(0, bottom);
    glVertex2i(left_x, bottom_y);
    glEnd();
    glDisable(GL_TEXTURE_2D);
}

FramePlacement placement() {
    return place_frame(window_state.frame_width, window_state.frame_height,
                       window_state.client_width, window_state.client_height);
}

// The whole client area, black around the frame, swapped in.
void present_all() {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    draw_texture(placement());
    glutSwapBuffers();
    window_state.buffer_size_known = false;
}

// The size software GL drew at: asked after drawing, when it has taken it.
void learn_buffer_size() {
    if (window_state.buffer_size_known) return;
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &root, &x, &y, &width,
                     &height, &border, &depth) == 0)
        return;
    window_state.buffer_size_known = true;
    window_state.buffer_width = static_cast<int>(width);
    window_state.buffer_height = static_cast<int>(height);
}

// Only the frame's rows that changed, scaled into place: drawn into the back
// buffer under a scissor and that rectangle alone copied to the window. The
// rest of the back buffer may hold anything after a swap; none of it is
// copied.
void present_rows(RowBand rows) {
    const FramePlacement at = placement();
    const int w = window_state.client_width;
    const int h = window_state.client_height;
    const int fh = window_state.frame_height;
    // The window's rows that show the frame's, rounded outwards; a frame
    // scaled down blends each row with its neighbours, one pixel further.
    const int blend = at.scale == 0 ? 1 : 0;
    const int left = std::max(at.x, 0);
    const int right = std::min(at.x + at.width, w);
    const int top = std::max(at.y + rows.top * at.height / fh - blend, at.y);
    const int bottom = std::min(at.y + (rows.bottom * at.height + fh - 1) / fh + blend,
                                std::min(at.y + at.height, h));
    if (left >= right || top >= bottom) return;
    // GL counts rows from the bottom of the window.
    const int gl_y = h - bottom;
    glEnable(GL_SCISSOR_TEST);
    glScissor(left, gl_y, right - left, bottom - top);
    draw_texture(at);
    glDisable(GL_SCISSOR_TEST);
    learn_buffer_size();
    if (!window_state.buffer_size_known || window_state.buffer_width != w ||
        window_state.buffer_height != h) {
        // The window's size changed and the reshape is still on its way.
        present_all();
        return;
    }
    window_state.copy_sub_buffer(glXGetCurrentDisplay(), glXGetCurrentDrawable(), left, gl_y,
                                 right - left, bottom - top);
}

Atom atom(Display* display, const char* name) { return XInternAtom(display, name, False); }

// Full screen or maximised, the manager holds the window at its size.
bool manager_holds_size(Display* display) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    bool held = false;
    if (XGetWindowProperty(display, window_state.window, atom(display, "_NET_WM_STATE"), 0, 64,
                           False, XA_ATOM, &type, &format, &count, &remaining, &data) == Success &&
        type == XA_ATOM && format == 32) {
        const Atom full_screen = atom(display, "_NET_WM_STATE_FULLSCREEN");
        const Atom maximised_vert = atom(display, "_NET_WM_STATE_MAXIMIZED_VERT");
        const Atom maximised_horz = atom(display, "_NET_WM_STATE_MAXIMIZED_HORZ");
        // Xlib hands 32-bit properties over as longs.
        const auto* states = reinterpret_cast<const unsigned long*>(data);
        for (unsigned long i = 0; i < count; ++i)
            held = held || states[i] == full_screen || states[i] == maximised_vert ||
                   states[i] == maximised_horz;
    }
    if (data != nullptr) XFree(data);
    return held;
}

// The client area takes the frame's size times the scale: a frame of
// another size than the window opened at resizes it, and a window
// dragged to another size springs back. Asked once per change; whatever the
// manager grants instead, the frame is drawn into.
void ask_for_windowed_size() {
    if (!window_state.size_request_due) return;
    window_state.size_request_due = false;
    const int width = window_state.frame_width * window_state.scale;
    const int height = window_state.frame_height * window_state.scale;
    if (width == window_state.client_width && height == window_state.client_height) return;
    if (manager_holds_size(glXGetCurrentDisplay())) return;
    glutReshapeWindow(width, height);
}

// The newest frame, shown: only its changed rows when nothing else asks for
// the whole window.
void show_newest_frame() {
    if (window_destroyed) return;
    Console& c = *window_state.console;
    FrameRing& ring = c.frames;
    if (ring.oldest == 0) return;
    mark_older_frames_consumed(ring);
    FrameSlot& slot = ring.slots[ring.newest];
    // While paused the window keeps the picture it showed when the pause
    // began; the end of the pause brings the newest frame, in full.
    const bool paused = c.life.paused;
    if (window_state.was_paused && !paused) window_state.repaint_all = true;
    window_state.was_paused = paused;
    RowBand rows;
    if ((!paused || window_state.texture == 0) && !slot.drawn) {
        rows = load_texture(slot);
        slot.drawn = true;
    }
    ask_for_windowed_size();
    if (window_state.repaint_all || (!rows.empty() && window_state.copy_sub_buffer == nullptr)) {
        window_state.repaint_all = false;
        present_all();
    } else if (!rows.empty()) {
        present_rows(rows);
    }
    mark_older_frames_consumed(ring);
    if (window_state.redraw_after_resize) {
        window_state.redraw_after_resize = false;
        window_state.redisplay_asked = true;
        glutPostRedisplay();
    }
}

// freeglut calls this for every expose from the server and of its own
// accord (a resize, a map). X keeps no copy of a window's contents, so
// whatever lay over it or was uncovered by a move is garbage until drawn
// again: the whole window is painted.
void on_display() {
    window_state.repaint_all = true;
    show_newest_frame();
}

void on_reshape(int width, int height) {
    if (width == window_state.client_width && height == window_state.client_height) return;
    window_state.client_width = width;
    window_state.client_height = height;
    window_state.size_request_due = true;
    window_state.redraw_after_resize = true;
    window_state.repaint_all = true;
}

// Alt+Enter: the manager's full-screen state, toggled. Leaving it, the
// manager gives back the windowed size.
void toggle_full_screen() {
    Display* display = glXGetCurrentDisplay();
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window_state.window;
    event.xclient.message_type = atom(display, "_NET_WM_STATE");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;  // _NET_WM_STATE_TOGGLE
    event.xclient.data.l[1] = static_cast<long>(atom(display, "_NET_WM_STATE_FULLSCREEN"));
    event.xclient.data.l[3] = 1;  // a normal application asks
    XSendEvent(display, DefaultRootWindow(display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XFlush(display);
}

// freeglut destroys the window right after this, and the event loop ends;
// the frame thread's stop sequence ends the process.
void on_close() {
    window_state.closed = true;
    request_close(window_state.console->life);
}

KeyQueue& keys() { return window_state.console->keys; }
bool key_held(std::int32_t code) { return keys().key_held(code); }
// A modifier let go while another window had the keyboard (Alt+Tab) never
// sends its release here; left held, Alt would swallow Enter for good. Each
// key event carries the modifiers that the keyboard held when it came, in
// order with the presses and releases this thread has seen, so one that says
// a held modifier is up lets go of it before its own key counts. freeglut
// folds Caps Lock into Shift: Shift is let go only when neither is on.
// (A poll of the keyboard from another thread cannot do this: it cannot tell
// whether the events before and after its reading have been seen yet.)
void let_go_of_modifiers_up() {
    const int held = glutGetModifiers();
    const auto let_go_unless = [](bool down, std::int32_t left, std::int32_t right) {
        if (down) return;
        keys().release_held_key(left);
        keys().release_held_key(right);
    };
    let_go_unless(held & GLUT_ACTIVE_SHIFT, key::shift_left, key::shift_right);
    let_go_unless(held & GLUT_ACTIVE_CTRL, key::ctrl_left, key::ctrl_right);
    let_go_unless(held & GLUT_ACTIVE_ALT, key::alt_left, key::alt_right);
}

bool shift_held() { return key_held(key::shift_left) || key_held(key::shift_right); }
bool ctrl_held() { return key_held(key::ctrl_left) || key_held(key::ctrl_right); }

// With Ctrl held, X reports Backspace, Tab and Return exactly as Ctrl+H, I
// and M. Only the keys that are down tell them apart. The code of the key
// itself when it is down; 0 when the letter's key is.
std::int32_t ctrl_key_code(unsigned char c) {
    Display* display = glXGetCurrentDisplay();
    if (display == nullptr) return 0;
    KeyBitmap keys = {};
    XQueryKeymap(display, keys);
    switch (c) {
        case key::backspace:
            // Its character is 127, which the console codes as Delete.
            return physical_key_down(display, keys, XK_BackSpace) ? key::del : 0;
        case key::tab:
            return physical_key_down(display, keys, XK_Tab) ? key::tab : 0;
        case key::enter:
            return physical_key_down(display, keys, XK_Return) ||
                           physical_key_down(display, keys, XK_KP_Enter)
                       ? key::enter
                       : 0;
        default:
            return 0;
    }
}

bool is_ctrl_special(unsigned char c) {
    return c == key::backspace || c == key::tab || c == key::enter;
}

bool alt_held() { return key_held(key::alt_left) || key_held(key::alt_right); }

void on_key_down(unsigned char c, int, int) {
    let_go_of_modifiers_up();
    // Alt+Enter belongs to the window; the queue leaves it out as well.
    if (c == key::enter && alt_held()) toggle_full_screen();
    const bool ctrl = ctrl_held();
    std::int32_t code = 0;
    if (ctrl && is_ctrl_special(c)) code = ctrl_key_code(c);
    if (code == 0) code = key_code_for_character(c, ctrl, shift_held());
    keys().key_pressed(code);
}

// Every character that the key typing character c gives at its levels
// (both cases of a letter, a digit and its shifted sign).
void add_characters_of_key(std::vector<std::int32_t>& codes, unsigned char c) {
    Display* display = glXGetCurrentDisplay();
    KeyCode keycode = display ? XKeysymToKeycode(display, c) : 0;
    if (keycode == 0) return;
    for (int level = 0; level < 4; ++level) {
        KeySym keysym = XkbKeycodeToKeysym(display, keycode, 0, level);
        if (keysym >= ' ' && keysym <= 0xFF) codes.push_back(static_cast<std::int32_t>(keysym));
    }
}

// A key-up may carry another character than its key-down: Shift or Ctrl let
// go first turns "A" into "a" and Ctrl+Backspace into Backspace, and by now
// the key itself is up. The release goes to the held code of the same key,
// so that HeldKeys does not keep strays.
std::int32_t release_code(unsigned char c) {
    std::int32_t code = key_code_for_character(c, ctrl_held(), shift_held());
    if (key_held(code)) return code;
    std::vector<std::int32_t> same_key{key_code_for_character(c, false, false)};
    if (c == key::backspace) same_key.push_back(key::del);
    if (c >= first_control_letter && c <= last_control_letter)
        add_characters_of_key(same_key, static_cast<unsigned char>(c + small_letter_offset));
    if (c >= ' ') add_characters_of_key(same_key, c);
    for (std::int32_t other : same_key)
        if (key_held(other)) return other;
    return code;
}

void on_key_up(unsigned char c, int, int) {
    let_go_of_modifiers_up();
    keys().key_released(release_code(c));
}

// The console's code for each of freeglut's special keys that it knows.
struct SpecialKey {
    int glut_key;
    std::int32_t code;
};
constexpr SpecialKey special_keys[] = {
    {GLUT_KEY_F11, key::f11},
    {GLUT_KEY_F12, key::f12},
    {GLUT_KEY_LEFT, key::left},
    {GLUT_KEY_UP, key::up},
    {GLUT_KEY_RIGHT, key::right},
    {GLUT_KEY_DOWN, key::down},
    {GLUT_KEY_PAGE_UP, key::page_up},
    {GLUT_KEY_PAGE_DOWN, key::page_down},
    {GLUT_KEY_HOME, key::home},
    {GLUT_KEY_END, key::end},
    {GLUT_KEY_INSERT, key::insert},
    {GLUT_KEY_DELETE, key::del},  // the keypad's Delete
    {GLUT_KEY_SHIFT_L, key::shift_left},
    {GLUT_KEY_SHIFT_R, key::shift_right},
    {GLUT_KEY_CTRL_L, key::ctrl_left},
    {GLUT_KEY_CTRL_R, key::ctrl_right},
    {GLUT_KEY_ALT_L, key::alt_left},
    {GLUT_KEY_ALT_R, key::alt_right},
};
// F1 to F10 have consecutive PC extended codes.
constexpr std::int32_t function_key_step = 256;

std::int32_t special_key_code(int glut_key) {
    if (glut_key >= GLUT_KEY_F1 && glut_key <= GLUT_KEY_F10)
        return key::f1 + (glut_key - GLUT_KEY_F1) * function_key_step;
    for (const SpecialKey& special : special_keys)
        if (special.glut_key == glut_key) return special.code;
    return 0;
}

// Num Lock is not among these: the key watcher reports its toggles, and
// Ctrl+Num Lock, in order with the keyboard's state.
void on_special_down(int glut_key, int, int) {
    let_go_of_modifiers_up();
    if (std::int32_t code = special_key_code(glut_key)) keys().key_pressed(code);
}

bool is_modifier(std::int32_t code) { return code >= key::shift_right && code <= key::alt_left; }

void on_special_up(int glut_key, int, int) {
    let_go_of_modifiers_up();
    std::int32_t code = special_key_code(glut_key);
    if (code == 0) return;
    // A modifier that is no longer held was already let go for the player
    // (the focus moved away, or an earlier key event said it was up); a
    // second release would be a stray.
    if (is_modifier(code))
        keys().release_held_key(code);
    else
        keys().key_released(code);
}

// freeglut's -display option names the display for every connection of the
// game: the keyboard state, the Pause watcher and the error dialog open
// theirs before or apart from freeglut's.
void adopt_display_option(const std::vector<std::string>& arguments) {
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == "-display") setenv("DISPLAY", arguments[i + 1].c_str(), 1);
}

// freeglut's own errors end the process with exit(), whose exit handlers
// race the other threads; they end through the one exit instead. Before the
// window exists this is the window system failing (status 1, as freeglut's
// own); afterwards it is an error.
void on_freeglut_error(const char* format, va_list arguments) {
    std::fprintf(stderr, "freeglut (%s): ", program_name.c_str());
    std::vfprintf(stderr, format, arguments);
    std::fputc('\n', stderr);
    // Without a window the game can still be played where the player typed this.
    if (!window_state.window_created)
        std::fprintf(stderr, "%s: without a display, \"%s --terminal\" plays in the terminal\n",
                     program_name.c_str(), program_name.c_str());
    end_process(window_state.window_created ? exit_failed : exit_no_display);
}

// The X server went away (or the connection broke): no window can come back,
// so the game ends at once, whichever thread noticed.
int on_x_connection_lost(Display*) {
    std::fprintf(stderr, "%s: the connection to the X display was lost\n", program_name.c_str());
    end_process(exit_failed);
}

// GLX_MESA_copy_sub_buffer, when the driver has it: Mesa's software and
// hardware drivers do.
PFNGLXCOPYSUBBUFFERMESAPROC copy_sub_buffer_function(Display* display) {
    const char* extensions = glXQueryExtensionsString(display, DefaultScreen(display));
    if (extensions == nullptr) return nullptr;
    const std::string_view wanted = "GLX_MESA_copy_sub_buffer";
    for (std::string_view rest = extensions; !rest.empty();) {
        const std::size_t space = rest.find(' ');
        if (rest.substr(0, space) == wanted)
            return reinterpret_cast<PFNGLXCOPYSUBBUFFERMESAPROC>(
                glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
        rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
    }
    return nullptr;
}

// --scale auto: the largest scale whose window fits the room the desktop
// leaves. A scale asked for that does not fit is brought down to that one,
// which the player is told: a window larger than the screen would put the
// frame's lower rows, or its title bar, out of reach.
int window_scale(const CommandLine& line) {
    // Every screen takes the frame's own size.
    if (!line.auto_scale && line.scale == 1) return 1;
    const int fitting =
        fitting_scale(largest_screen_width, largest_screen_height,
                      read_window_room(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT)));
    if (line.auto_scale) return fitting;
    if (line.scale <= fitting) return line.scale;
    std::fprintf(stderr, "%s: scale %d does not fit the screen; the window opens at scale %d\n",
                 program_name.c_str(), line.scale, fitting);
    return fitting;
}

void create_window(Console& console, const CommandLine& line) {
    std::vector<char*> arguments;
    for (const std::string& argument : line.window_arguments)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    int argc = static_cast<int>(line.window_arguments.size());
    glutInitErrorFunc(on_freeglut_error);
    glutInit(&argc, arguments.data());
    window_state.scale = window_scale(line);
    glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(largest_screen_width * window_state.scale,
                       largest_screen_height * window_state.scale);
    glutSetOption(GLUT_ACTION_ON_WINDOW_CLOSE, GLUT_ACTION_CONTINUE_EXECUTION);
    glutCreateWindow("Untitled");
    window_state.window_created = true;

    // X sends a held key's repeats as release and press pairs; the console
    // wants one press per repeat and one release at the end.
    Display* display = glXGetCurrentDisplay();
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    window_state.copy_sub_buffer = copy_sub_buffer_function(display);
    window_state.window = glXGetCurrentDrawable();
    set_window_identity(display, window_state.window);
    // Destroyed by another client (xdotool windowclose, a window manager's
    // clean-up), the window sends no close request and freeglut carries on
    // without it: the game ends as when the window is closed, and nothing is
    // drawn into the window that is gone.
    start_key_watcher(console.keys, DisplayString(display), window_state.window, [&console] {
        window_destroyed = true;
        request_close(console.life);
    });
    window_state.console = &console;

    glutDisplayFunc(on_display);
    glutReshapeFunc(on_reshape);
    glutCloseFunc(on_close);
    glutKeyboardFunc(on_key_down);
    glutKeyboardUpFunc(on_key_up);
    glutSpecialFunc(on_special_down);
    glutSpecialUpFunc(on_special_up);
}

// The window cannot go on: said with the reason, and the failure status.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s: %s: %s\n", program_name.c_str(), what, std::strerror(errno));
    end_process(exit_failed);
}

// freeglut's own loop sleeps on the X connection alone. This one sleeps on
// it and on the frame signal together, so that a new frame reaches the
// window without a trip through the X server; each pass lets freeglut handle
// whatever X events came (keys, exposes, resizes, the close request). No
// timer and no idle callback: while nothing comes, the main thread sleeps.
void run_event_loop(int frame_signal) {
    Display* display = glXGetCurrentDisplay();
    pollfd watched[] = {{ConnectionNumber(display), POLLIN, 0}, {frame_signal, POLLIN, 0}};
    while (!window_state.closed) {
        window_state.redisplay_asked = false;
        glutMainLoopEvent();
        // Events that GL's own requests read off the connection wait in
        // Xlib's queue, where poll cannot see them.
        if (window_state.closed || window_state.redisplay_asked || XPending(display) > 0) continue;
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            fail("cannot wait for the window's events");
        }
        eventfd_t frames = 0;
        if ((watched[1].revents & POLLIN) != 0 && eventfd_read(frame_signal, &frames) == 0)
            show_newest_frame();
    }
}

// Mesa's software renderer splits every frame among threads of its own. For
// one 640x480 frame 30 times a second, waking them and handing the frame over
// costs more processor time than the drawing they share: the game then draws
// on the main thread alone. A player's own setting stands; other drivers
// ignore it.
void draw_on_one_thread() { setenv("LP_NUM_THREADS", "0", 0); }

}  // namespace

void run_console(int argc, char** argv, void (*program)()) {
    if (argc > 0 && argv[0] != nullptr) program_name = argv[0];
    const CommandLine line = parse_command_line(argc, argv);
    answer_command_line(line, program_name.c_str());
    // Before any thread runs: the environment is not safe to change later.
    adopt_display_option(line.window_arguments);
    draw_on_one_thread();
    block_stop_signals();
    XInitThreads();
    XSetIOErrorHandler(on_x_connection_lost);

    // Never destroyed: the process ends with _exit while the other threads
    // still use it.
    auto* system = new X11System;
    // Without it no frame would ever reach the window.
    if (system->frame_signal() < 0) fail("cannot make the window's frame signal");
    Console& console = start_console(*system, program, FrontEnd{});
    close_on_stop_signals(console.life);

    create_window(console, line);
    run_event_loop(system->frame_signal());

    // The window is gone (freeglut destroyed it, so no glut call may
    // follow); the stop sequence ends the process.
    request_close(console.life);
    system->park_thread();
    std::abort();  // the compiler cannot see through the virtual call
}

}  // namespace console
