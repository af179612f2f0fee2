#include "console/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/dialog_slot.h"
#include "console/posix/posix_system.h"
#include "console/posix/process_exit.h"
#include "console/start_up.h"
#include "console/terminal/terminal_dialog.h"
#include "console/terminal/terminal_keys.h"
#include "console/terminal/terminal_output.h"
#include "console/terminal/terminal_view.h"

namespace console {

namespace {

using Clock = TerminalView::Clock;  // the schedule's clock

constexpr int escape_delay_ms = 25;
// The name the player started the game by, for its complaints.
const char* program_name = "one-shot-before-dawn";
// What the wake pipe carries besides signal numbers.
constexpr unsigned char new_frame = 0;

// Signal handlers and the frame builder wake the main thread through this
// pipe: a byte of 0 for a frame, else the signal's number.
int wake_pipe[2] = {-1, -1};

void wake_main_thread(unsigned char what) {
    const int saved_errno = errno;
    [[maybe_unused]] const ssize_t written = write(wake_pipe[1], &what, 1);
    errno = saved_errno;
}

void on_signal(int number) { wake_main_thread(static_cast<unsigned char>(number)); }

constexpr int handled_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGCONT, SIGWINCH};

// Installed before ncurses starts, so that it installs no handlers of its own.
void handle_signals() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int number : handled_signals) sigaction(number, &action, nullptr);
}

void write_all(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;  // the terminal is gone
        done += static_cast<std::size_t>(written);
    }
}

// Ends ncurses' hold on the terminal. The painter leaves the last cell's
// colours set, which ncurses does not know of, so they go first.
void leave_screen() {
    write_all(plain_colours());
    endwin();
}

// The game's system in a terminal: the Linux clock and sleeps, the error box
// drawn in the terminal, frames shown as cells, and a terminal put back as it
// was before the process ends.
class TerminalSystem : public PosixSystem {
public:
    void attach(Console& console) override {
        PosixSystem::attach(console);
        console_ = &console;
    }

    // A terminal reports no modifier keys. Those pressed around a key are
    // let go before this answers, so the lock-key sync never sees them held.
    KeyboardState keyboard_state() override {
        std::lock_guard guard(key_lock);
        return {};
    }

    // On the thread that built the frame, or on the main thread when a pause
    // ends: the newest frame's slot is never written again while it is
    // among the newest four.
    void frame_published() override {
        const FrameRing& frames = console_->frames;
        const int newest = frames.newest.load(std::memory_order_acquire);
        if (newest == 0) return;
        const FrameSlot& frame = frames.slots[newest];
        {
            std::lock_guard guard(frame_lock_);
            frame_cells_ = frame.cells;
            frame_rows_ = frame.rows;
            frame_columns_ = frame.columns;
            frame_cursor_ = frame.cursor;
        }
        // The thread that built the frame shows it itself when an update is
        // due, which spares the main thread a wake-up for each frame. A frame
        // that came early, or found the terminal busy, is the main thread's.
        {
            std::unique_lock guard(terminal_lock, std::try_to_lock);
            if (guard.owns_lock()) {
                view->want_update();
                if (show_if_due()) return;
            }
        }
        wake_main_thread(new_frame);
    }

    DialogAnswer show_dialog(const DialogRequest& request, DialogStop stop) override {
        return dialog_.show(request, stop);
    }

    [[noreturn]] void exit_process(int status) override {
        restore_terminal();
        PosixSystem::exit_process(status);
    }

    // The terminal failed under the game: said once the terminal is put
    // back, where the player reads it.
    [[noreturn]] void fail(const char* what, int error_number) {
        restore_terminal();
        std::fprintf(stderr, "%s: %s: %s\n", program_name, what, std::strerror(error_number));
        PosixSystem::exit_process(exit_failed);
    }

    // Main thread: gives a key to the open box; false when no box is open.
    bool answer_dialog(const TerminalKey& key) {
        if (key.kind == TerminalKey::Kind::ctrl_break) return dialog_.press(key::ctrl_break);
        // A suspend or a key no PC keyboard has is nothing to the box.
        return dialog_.press(key.kind == TerminalKey::Kind::key ? key.code : 0);
    }

    // Main thread: the newest screen with the box over it; empty before the first frame.
    std::vector<Cell> screen(int& rows, int& columns, CellPosition& cursor) {
        std::vector<Cell> cells;
        {
            std::lock_guard guard(frame_lock_);
            cells = frame_cells_;
            rows = frame_rows_;
            columns = frame_columns_;
            cursor = frame_cursor_;
        }
        if (std::optional<DialogBox> box = dialog_.open_box(); box && !cells.empty())
            draw_dialog_over(*box, cells, rows, columns);
        return cells;
    }

    // Shows the newest screen if an update is due; false if not yet. The
    // terminal's lock held.
    bool show_if_due() {
        const Clock::time_point now = Clock::now();
        if (!view->update_due(now)) return false;
        // Suspended: the resume draws everything.
        if (isendwin()) return true;
        int rows = 0, columns = 0;
        CellPosition cursor;
        const std::vector<Cell> cells = screen(rows, columns, cursor);
        write_all(view->update(now, cells, rows, columns, cursor));
        return true;
    }

    // Puts the terminal back as the player had it. Taken for good: nothing
    // may draw after it.
    void restore_terminal() {
        terminal_lock.lock();
        if (!isendwin()) leave_screen();
    }

    // Held for every ncurses call, every write to the terminal and every
    // use of the view.
    std::mutex terminal_lock;
    // Made once ncurses has the terminal, by the main thread, which holds
    // the terminal's lock from before the game starts until then: whoever
    // takes the lock finds it made.
    std::optional<TerminalView> view;
    // Held while a key's presses and releases go to the KeyQueue.
    std::mutex key_lock;

private:
    Console* console_ = nullptr;
    std::mutex frame_lock_;
    std::vector<Cell> frame_cells_;
    int frame_rows_ = 0;
    int frame_columns_ = 0;
    CellPosition frame_cursor_;
    // Drawn over each screen while it is open; a change wakes the main
    // thread to show it.
    DialogSlot dialog_{*this, [] { wake_main_thread(new_frame); }};
};

// The main thread's side: reads keys, shows frames, follows the terminal's
// size, suspends and resumes.
class TerminalFrontEnd {
public:
    // The terminal's lock held.
    TerminalFrontEnd(TerminalSystem& system, Console& console, WINDOW* input)
        : system_(system), console_(console), input_(input) {
        follow_size();
    }

    [[noreturn]] void run() {
        for (;;) {
            pollfd fds[2] = {{wake_pipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
            const int fd_count = hung_up_ ? 1 : 2;
            if (poll(fds, fd_count, wait_ms()) < 0 && errno != EINTR)
                system_.fail("cannot watch the terminal", errno);
            if (fds[0].revents & POLLIN) take_wakes();
            if (!hung_up_ && (fds[1].revents & (POLLHUP | POLLERR))) hang_up();
            if (!hung_up_ && (fds[1].revents & POLLIN)) read_keys();
            std::lock_guard guard(system_.terminal_lock);
            system_.show_if_due();
        }
    }

private:
    int wait_ms() {
        std::lock_guard guard(system_.terminal_lock);
        return system_.view->wait_ms(Clock::now());
    }

    void take_wakes() {
        unsigned char wakes[64];
        const ssize_t count = read(wake_pipe[0], wakes, sizeof wakes);
        for (ssize_t i = 0; i < count; ++i) {
            switch (wakes[i]) {
                case new_frame: {
                    std::lock_guard guard(system_.terminal_lock);
                    system_.view->want_update();
                    break;
                }
                case SIGINT:
                    give_key({TerminalKey::Kind::ctrl_break, {}, key::ctrl_break});
                    break;
                case SIGHUP:
                    hang_up();
                    break;
                case SIGTERM:
                    request_close(console_.life);
                    break;
                case SIGTSTP:
                    suspend();
                    break;
                case SIGCONT:
                case SIGWINCH: {
                    std::lock_guard guard(system_.terminal_lock);
                    follow_size();
                    break;
                }
                default:
                    break;
            }
        }
    }

    // The terminal is gone: the game ends as when its window is closed.
    void hang_up() {
        hung_up_ = true;
        request_close(console_.life);
    }

    void read_keys() {
        for (;;) {
            std::optional<TerminalKey> key = next_key();
            if (!key) return;
            give_key(*key);
        }
    }

    std::optional<TerminalKey> next_key() {
        std::lock_guard guard(system_.terminal_lock);
        wint_t value = 0;
        int kind = wget_wch(input_, &value);
        if (kind == ERR) return std::nullopt;
        bool alt = false;
        // Alt with a key comes as Escape and the key at once; an Escape
        // alone has nothing behind it.
        if (kind == OK && value == key::escape) {
            wint_t next = 0;
            const int next_kind = wget_wch(input_, &next);
            if (next_kind != ERR) {
                alt = true;
                kind = next_kind;
                value = next;
            }
        }
        if (kind != KEY_CODE_YES) return decode_terminal_key(false, value, alt);
        // Keys with modifiers beyond the standard ones (Ctrl+Left is kLFT5)
        // get codes that differ from one terminal to the next: their names
        // say what they are.
        const char* name = keyname(static_cast<int>(value));
        return decode_terminal_key(true, value, alt, name != nullptr ? name : "");
    }

    void give_key(const TerminalKey& key) {
        if (key.kind == TerminalKey::Kind::none) return;
        if (system_.answer_dialog(key)) return;
        if (key.kind == TerminalKey::Kind::suspend) {
            suspend();
            return;
        }
        // Terminals report no releases: each key is let go at once.
        std::lock_guard guard(system_.key_lock);
        KeyQueue& keys = console_.keys;
        for (std::int32_t modifier : key.modifiers) keys.key_pressed(modifier);
        keys.key_pressed(key.code);
        keys.key_released(key.code);
        for (auto modifier = key.modifiers.rbegin(); modifier != key.modifiers.rend(); ++modifier)
            keys.key_released(*modifier);
    }

    void suspend() {
        {
            std::lock_guard guard(system_.terminal_lock);
            leave_screen();
        }
        // Stopped here until the shell continues the game; the night goes on.
        std::signal(SIGTSTP, SIG_DFL);
        std::raise(SIGTSTP);
        handle_signals();
        std::lock_guard guard(system_.terminal_lock);
        refresh();  // back to the game's modes and screen
        follow_size();
    }

    // The terminal's size, which may have changed, and everything drawn
    // anew. The terminal's lock held.
    void follow_size() {
        winsize size{};
        int rows = system_.view->rows(), columns = system_.view->columns();
        if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row != 0) {
            rows = size.ws_row;
            columns = size.ws_col;
            if (!isendwin()) resizeterm(rows, columns);
        }
        system_.view->resize(rows, columns);
    }

    TerminalSystem& system_;
    Console& console_;
    WINDOW* input_;
    bool hung_up_ = false;
};

}  // namespace

void run_terminal_console(int, char** argv, void (*program)()) {
    if (argv[0] != nullptr) program_name = argv[0];
    const char* name = program_name;
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        std::fprintf(stderr, "%s: --terminal plays in a terminal, and this is none\n", name);
        end_process(exit_no_display);
    }
    if (pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror(name);
        end_process(exit_failed);
    }
    handle_signals();
    // The player's locale decides what the typed characters are.
    std::setlocale(LC_ALL, "");
    // Never destroyed: the process ends with _exit while the other threads
    // still use them.
    auto* system = new TerminalSystem;
    // The game starts while ncurses takes the terminal over, so that its
    // first screen is ready about when the terminal is. Until then the
    // terminal is this thread's: a frame finds its lock held and leaves
    // itself to this thread's loop.
    std::unique_lock terminal(system->terminal_lock);
    Console& console = start_console(*system, program, FrontEnd{.cells_only = true});
    SCREEN* screen = newterm(nullptr, stdout, stdin);
    if (screen == nullptr) {
        std::fprintf(stderr, "%s: the terminal type \"%s\" is unknown\n", name,
                     std::getenv("TERM") ? std::getenv("TERM") : "");
        end_process(exit_no_display);
    }
    // Every update moves the cursor to the cells that changed; a terminal
    // that cannot would get the clock's digits one after another on a line.
    if (!can_move_cursor()) {
        endwin();
        std::fprintf(stderr,
                     "%s: --terminal needs a terminal that can move its cursor, "
                     "and \"%s\" cannot\n",
                     name, termname());
        end_process(exit_no_display);
    }
    raw();
    noecho();
    nonl();
    set_escdelay(escape_delay_ms);
    // Shown where the player reads on, for screen readers and braille
    // displays to follow.
    curs_set(1);
    // Keys are read through a pad: reading from it never draws, so the
    // screen belongs to the painter alone.
    WINDOW* input = newpad(1, 1);
    keypad(input, TRUE);
    nodelay(input, TRUE);
    refresh();

    system->view.emplace(terminal_colours(std::getenv("COLORTERM"), tigetnum("colors")),
                         default_palette);
    auto* front_end = new TerminalFrontEnd(*system, console, input);
    terminal.unlock();
    front_end->run();
}

}  // namespace console
