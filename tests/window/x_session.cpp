// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "tests/window/x_session.h"

#include <zlib.h>

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

extern char** environ;

namespace window_testing {

namespace {

// Requests about a window that has just gone away (the game ended) fail with
// BadWindow; Xlib's default handler would end the test process for that.
int log_x_error(Display* display, XErrorEvent* error) {
    char text[256] = {};
    XGetErrorText(display, error->error_code, text, sizeof text);
    std::fprintf(stderr, "x_session: X error ignored: %s (request %d)\n", text,
                 error->request_code);
    return 0;
}

// Follows the shell's convention: an exit code stands as it is and a signal adds 128, so a program
// ended by SIGKILL (9) gives 137. A status that is neither means the process has not ended.
std::optional<int> decode_status(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
}

// Reads up to the newline, which shows that the number is complete: "1" could still become "12".
// End of file or the deadline gives an empty string.
std::string read_display_number(int fd) {
    std::string number;
    auto deadline = std::chrono::steady_clock::now() + 20s;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        // Waiting at most 100 ms at a time lets the loop look at the deadline even when the server
        // stays silent.
        if (poll(&ready, 1, 100) <= 0) continue;
        char c = 0;
        if (read(fd, &c, 1) != 1) break;
        if (c == '\n') return number;
        number += c;
    }
    return {};
}

void fake_key(Display* display, std::string_view keysym_name, bool press) {
    KeySym keysym = XStringToKeysym(std::string(keysym_name).c_str());
    KeyCode keycode = keysym == NoSymbol ? 0 : XKeysymToKeycode(display, keysym);
    // Keycode 0 is never a real key. An unknown name or a keysym missing from the keyboard map
    // fails the test without stopping it, and no event is sent.
    if (keycode == 0) {
        ADD_FAILURE() << "no key for keysym " << keysym_name;
        return;
    }
    XTestFakeKeyEvent(display, keycode, press ? True : False, CurrentTime);
    // XSync returns once the server has processed the request, so key events keep their order and
    // none stays in Xlib's buffer.
    XSync(display, False);
}

std::string keysym_name_for(char c) {
    if (c == '\n') return "Return";
    if (c == '\t') return "Tab";
    // Latin-1 keysyms have the same values as their characters, so the code converts directly: '>'
    // gives "greater" and a space gives "space". Newline and tab lie outside that range and are
    // handled above.
    const char* name = XKeysymToString(static_cast<KeySym>(static_cast<unsigned char>(c)));
    return name ? name : std::string();
}

bool window_is_viewable(Display* display, Window window) {
    XWindowAttributes attributes{};
    return XGetWindowAttributes(display, window, &attributes) != 0 &&
           attributes.map_state == IsViewable;
}

// Searches depth first, since a window manager may put the program's window inside a frame of its
// own. A window with the right title that is not viewable is not taken, but its children are still
// searched. 0 means nothing was found.
Window search_tree(Display* display, Window parent, std::string_view title) {
    Window root = 0, parent_of = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, parent, &root, &parent_of, &children, &count) == 0) return 0;
    Window found = 0;
    for (unsigned int i = 0; i < count && found == 0; ++i) {
        if (window_title(display, children[i]) == title && window_is_viewable(display, children[i]))
            found = children[i];
        else
            found = search_tree(display, children[i], title);
    }
    if (children) XFree(children);
    return found;
}

std::optional<std::pair<int, int>> position_on_root(Display* display, Window window) {
    Window child = 0;
    int x = 0, y = 0;
    if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child))
        return std::nullopt;
    return std::pair{x, y};
}

// Counts the zero bits below the mask: 0xFF0000 gives 16 and 0xFF gives 0. The test for a zero
// mask keeps the loop from running forever.
int mask_shift(unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

}  // namespace

XServer::XServer(const std::string& screen) {
    int fds[2];
    if (pipe(fds) != 0) throw std::runtime_error("pipe failed");
    pid_ = fork();
    if (pid_ == 0) {
        close(fds[0]);
        int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        std::string fd_text = std::to_string(fds[1]);
        // With -displayfd the server picks a free display number and writes it to the pipe, so
        // servers of parallel tests do not collide. -noreset keeps it from resetting when its last
        // client leaves, as happens between two programs.
        execlp("Xvfb", "Xvfb", "-displayfd", fd_text.c_str(), "-noreset", "-nolisten", "tcp",
               "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails. _exit leaves out the exit handlers and buffered output
        // that the child copied from the test process.
        _exit(127);
    }
    // The parent's copy of the write end must go before the read: otherwise a server that dies
    // early would never cause end of file, and the read would wait for the whole deadline.
    close(fds[1]);
    std::string number = read_display_number(fds[0]);
    close(fds[0]);
    if (number.empty()) {
        // A constructor that throws gets no destructor call, so each failure path ends the server
        // itself.
        kill();
        throw std::runtime_error("Xvfb did not start (is it installed?)");
    }
    display_name_ = ":" + number;
    // The handler holds for the whole process, not for one connection. A failed request is then
    // logged, and the Xlib call that made it returns its failure value.
    XSetErrorHandler(log_x_error);
    display_ = XOpenDisplay(display_name_.c_str());
    if (display_ == nullptr) {
        kill();
        throw std::runtime_error("cannot connect to Xvfb " + display_name_);
    }
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
        kill();
        throw std::runtime_error("Xvfb has no XTEST");
    }
}

XServer::~XServer() { kill(); }

void XServer::kill() {
    // Close our connection first: a connection to a dead server makes Xlib
    // end the process on its next request.
    if (display_) {
        XCloseDisplay(display_);
        display_ = nullptr;
    }
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        // Waiting reaps the child so that no zombie remains. Resetting pid_ and display_ makes a
        // second call do nothing.
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
}

Process::Process(const XServer& server, const std::vector<std::string>& argv) {
    start(argv, server.display_name());
}

Process::Process(const std::vector<std::string>& argv) { start(argv, {}); }

// Output goes to a file, not a pipe, so the program cannot block on a full pipe and its output can
// be read while it runs or after it has ended.
void Process::start(const std::vector<std::string>& argv, const std::string& display_name) {
    char log_template[] = "/tmp/x_session_log_XXXXXX";
    int log_fd = mkstemp(log_template);
    if (log_fd < 0) throw std::runtime_error("cannot create a log file");
    log_path_ = log_template;

    std::vector<std::string> environment;
    if (!display_name.empty()) environment.push_back("DISPLAY=" + display_name);
    // The inherited DISPLAY is left out so that the program cannot open a window on the user's own
    // screen. Without a display name it gets no DISPLAY at all.
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "DISPLAY=", 8) != 0) environment.emplace_back(*entry);
    // Pointers are taken only once the vector is complete, because growing it may move the
    // strings. The same holds for the arguments, which are copied since execve wants writable char
    // pointers.
    std::vector<char*> env_pointers;
    for (auto& entry : environment) env_pointers.push_back(entry.data());
    env_pointers.push_back(nullptr);
    std::vector<std::string> args = argv;
    std::vector<char*> arg_pointers;
    for (auto& arg : args) arg_pointers.push_back(arg.data());
    arg_pointers.push_back(nullptr);

    pid_ = fork();
    if (pid_ == 0) {
        dup2(log_fd, STDOUT_FILENO);
        dup2(log_fd, STDERR_FILENO);
        // execve does not search PATH, so argv[0] must be a path to the program. If it cannot be
        // run, the child ends with 127, which looks like an ordinary exit status.
        execve(arg_pointers[0], arg_pointers.data(), env_pointers.data());
        _exit(127);
    }
    close(log_fd);
    if (pid_ < 0) throw std::runtime_error("fork failed");
}

Process::~Process() {
    // running() also reaps a child that has already ended, so the signal and the blocking wait are
    // left for one that is still alive.
    if (running()) {
        ::kill(pid_, SIGKILL);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (!log_path_.empty()) std::remove(log_path_.c_str());
}

bool Process::running() {
    // Once reaped, the pid may be given to another process, so a stored status answers from then
    // on and the pid is neither waited for nor signalled again.
    if (status_ || pid_ <= 0) return false;
    int status = 0;
    pid_t result = waitpid(pid_, &status, WNOHANG);
    if (result == pid_) {
        status_ = decode_status(status);
        if (!status_) return true;  // stopped, not ended
        return false;
    }
    return result == 0;
}

std::optional<int> Process::wait_exit(std::chrono::milliseconds deadline) {
    // running() stores the status as a side effect. When the deadline passes first, the result is
    // empty and the process is left running.
    wait_until([&] { return !running(); }, deadline);
    return status_;
}

std::string Process::output() {
    std::ifstream log(log_path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

Window find_window(Display* display, std::string_view title, std::chrono::milliseconds deadline) {
    Window found = 0;
    wait_until(
        [&] {
            found = search_tree(display, DefaultRootWindow(display), title);
            return found != 0;
        },
        deadline);
    return found;
}

void place_and_focus(Display* display, Window window) {
    XMoveWindow(display, window, 0, 0);
    XRaiseWindow(display, window);
    XSync(display, False);
    bool placed = wait_until(
        [&] {
            // The attributes are relative to the parent window, so (0,0) means the screen's corner
            // only while no manager has put the window in a frame.
            XWindowAttributes attributes{};
            return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.x == 0 &&
                   attributes.y == 0;
        },
        5s);
    EXPECT_TRUE(placed) << "the window did not move to (0,0)";
    EXPECT_TRUE(take_focus(display, window)) << "the window did not take the keyboard focus";
}

bool take_focus(Display* display, Window window, std::chrono::milliseconds deadline) {
    return wait_until(
        [&] {
            // The request is repeated in each round because the server refuses the focus to a
            // window that is not viewable yet, and another client may take it away. Only the
            // server's own answer below counts as success.
            XSetInputFocus(display, window, RevertToParent, CurrentTime);
            XSync(display, False);
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(display, &focus, &revert);
            return focus == window;
        },
        deadline);
}

std::optional<std::pair<int, int>> window_size(Display* display, Window window) {
    XWindowAttributes attributes{};
    if (XGetWindowAttributes(display, window, &attributes) == 0) return std::nullopt;
    return std::pair{attributes.width, attributes.height};
}

void resize_window(Display* display, Window window, int width, int height) {
    XResizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
    XSync(display, False);
}

std::string window_title(Display* display, Window window) {
    char* name = nullptr;
    // The name is copied before XFree because Xlib owns the buffer. A window without a title gives
    // an empty string.
    if (XFetchName(display, window, &name) == 0 || name == nullptr) return {};
    std::string title = name;
    XFree(name);
    return title;
}

void key_down(Display* display, std::string_view keysym_name) {
    fake_key(display, keysym_name, true);
}

void key_up(Display* display, std::string_view keysym_name) {
    fake_key(display, keysym_name, false);
}

void tap_key(Display* display, std::string_view keysym_name) {
    key_down(display, keysym_name);
    key_up(display, keysym_name);
}

void type_text(Display* display, std::string_view text) {
    for (char c : text) {
        std::string name = keysym_name_for(c);
        KeySym keysym = XStringToKeysym(name.c_str());
        KeyCode keycode = XKeysymToKeycode(display, keysym);
        if (name.empty() || keycode == 0) {
            ADD_FAILURE() << "no key types the character " << static_cast<int>(c);
            continue;
        }
        // Shift is needed when the character is not on the key's plain level but on its second
        // one: for 'A' the levels are 'a' and 'A', so Shift_L is held around the tap. For 'a' the
        // plain level matches and no Shift is sent.
        bool shifted = XkbKeycodeToKeysym(display, keycode, 0, 0) != keysym &&
                       XkbKeycodeToKeysym(display, keycode, 0, 1) == keysym;
        if (shifted) key_down(display, "Shift_L");
        tap_key(display, name);
        if (shifted) key_up(display, "Shift_L");
    }
}

void click(Display* display, Window window, int x, int y) {
    auto origin = position_on_root(display, window);
    if (!origin) {
        ADD_FAILURE() << "cannot click: the window is gone";
        return;
    }
    // XTEST takes screen coordinates, so the window's origin is added: a click at (10,20) in a
    // window at (100,50) lands on (110,70). The pointer moves first, because the button events go
    // to whatever lies under it.
    XTestFakeMotionEvent(display, DefaultScreen(display), origin->first + x, origin->second + y,
                         CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XSync(display, False);
}

std::vector<std::uint32_t> read_pixels(Display* display, Window window, int& width, int& height) {
    // The sizes stay 0 until the image has been fetched, so a caller can tell failure by them as
    // well as by the empty vector. XGetImage fails when the window is unmapped or reaches beyond
    // the screen.
    width = height = 0;
    auto size = window_size(display, window);
    if (!size) return {};
    XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(size->first),
                              static_cast<unsigned>(size->second), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    width = size->first;
    height = size->second;
    int red_shift = mask_shift(image->red_mask);
    int green_shift = mask_shift(image->green_mask);
    int blue_shift = mask_shift(image->blue_mask);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            // The server's own masks say where each channel lies, so the result has one fixed
            // layout whatever the visual's order: red 0x12, green 0x34 and blue 0x56 always become
            // 0xFF123456.
            auto channel = [&](unsigned long mask, int shift) {
                return static_cast<std::uint32_t>((p & mask) >> shift) & 0xFF;
            };
            pixels[static_cast<std::size_t>(y) * width + x] =
                0xFF000000u | channel(image->red_mask, red_shift) << 16 |
                channel(image->green_mask, green_shift) << 8 |
                channel(image->blue_mask, blue_shift);
        }
    XDestroyImage(image);
    return pixels;
}

namespace {

// PNG stores numbers with the high byte first, whatever the machine's order: 640 is 0x280 and
// gives the bytes 00 00 02 80.
void put_be32(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(value >> shift));
}

void put_chunk(std::ofstream& out, const char* kind, const std::string& data) {
    std::string chunk;
    put_be32(chunk, static_cast<std::uint32_t>(data.size()));
    chunk += kind;
    chunk += data;
    // The checksum covers the kind and the data but not the length, so it starts 4 bytes in. The
    // length itself counts only the data.
    const auto* checked = reinterpret_cast<const Bytef*>(chunk.data() + 4);
    put_be32(chunk,
             static_cast<std::uint32_t>(crc32(0, checked, static_cast<uInt>(chunk.size() - 4))));
    out.write(chunk.data(), static_cast<std::streamsize>(chunk.size()));
}

}  // namespace

std::string save_screenshot(const std::vector<std::uint32_t>& pixels, int width, int height,
                            std::string_view name) {
    std::filesystem::path folder = TEST_OUTPUT_DIR;
    std::filesystem::create_directories(folder);
    std::string file_name(name);
    for (char& c : file_name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_') c = '_';
    std::filesystem::path path = folder / (file_name + ".png");

    // An RGB PNG: each row a filter byte (none) and the pixels.
    std::string rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back('\0');
        for (int x = 0; x < width; ++x) {
            std::uint32_t word = pixels[static_cast<std::size_t>(y) * width + x];
            rows += {static_cast<char>(word >> 16 & 0xFF), static_cast<char>(word >> 8 & 0xFF),
                     static_cast<char>(word & 0xFF)};
        }
    }
    // compressBound gives the largest size the packed rows can need, so one call is enough. A
    // 640x480 picture has 480 rows of 1 + 640 * 3 bytes, 922080 in all.
    uLongf packed_size = compressBound(static_cast<uLong>(rows.size()));
    std::string packed(packed_size, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
              reinterpret_cast<const Bytef*>(rows.data()), static_cast<uLong>(rows.size()), 9);
    // compress2 has replaced the bound with the size really used; the unused tail must not get
    // into the chunk.
    packed.resize(packed_size);

    std::string header;
    put_be32(header, static_cast<std::uint32_t>(width));
    put_be32(header, static_cast<std::uint32_t>(height));
    header += {8, 2, 0, 0, 0};  // 8 bits a channel, RGB, no interlace
    std::ofstream out(path, std::ios::binary);
    out.write("\x89PNG\r\n\x1a\n", 8);
    put_chunk(out, "IHDR", header);
    put_chunk(out, "IDAT", packed);
    put_chunk(out, "IEND", "");
    return path.string();
}

void send_close_request(Display* display, Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Asks the program to close, as a window manager does for the close button; the program itself
    // decides what follows. With no event mask the message goes to the client that created the
    // window. XSync only makes sure that it was sent, so the end has to be waited for separately.
    XSendEvent(display, window, False, NoEventMask, &event);
    XSync(display, False);
}

}  // namespace window_testing
