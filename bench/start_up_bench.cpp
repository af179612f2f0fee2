// The game's start and its sleep. Launch to the introduction's pixels in a
// window, against a minimal freeglut program showing its first frame
// (bench/minimal_window.cpp), and in a bare pseudo-terminal against a
// minimal ncursesw program showing one screen (bench/minimal_terminal.cpp),
// which loads the C++ runtime as the game does, and beside it the same
// program without the runtime; the launches alternate and each figure is the
// ratio of the medians. Then
// the wake-ups a second of all the game's threads while it waits for a key
// at the introduction and at the end prompt, in the window and in a
// terminal, from each thread's voluntary context switches. Every sample and each thread's wake-ups
// go to stderr.

// gtest before Xlib (the session helper reports through it): Xlib defines
// None and Bool as macros.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "bench/budget_table.h"
#include "bench/process_stats.h"
#include "tests/support/game_texts.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"
#include "tests/window/windowed_program.h"
#include "tests/window/x_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testing_support::wait_until;
using window_testing::Process;
using window_testing::XServer;

constexpr int launches = 11;
// A terminal's launch takes a few milliseconds, and single launches move by
// a fifth: many more of them.
constexpr int terminal_launches = 41;
constexpr int sleep_runs = 3;
constexpr auto sleep_window = 10s;
// After a screen appears the game may still be finishing what led to it.
constexpr auto settle = 1s;
constexpr double launch_budget = 1.5;
constexpr double wakeup_budget = 1;
constexpr std::uint32_t minimal_frame_colour = 0xFF2040C0u;
const std::string minimal_terminal_line = "MINIMAL TERMINAL SCREEN";

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

using PixelTest = std::function<bool(std::span<const std::uint32_t>, int, int)>;

// From the program's start to its window showing what `shown` looks for,
// read back from the window's pixels every millisecond.
double window_launch_ms(XServer& x, const std::vector<std::string>& argv, const char* title,
                        const PixelTest& shown) {
    // The last run's window must be gone, or it would be found instead.
    if (!wait_until([&] { return window_testing::find_window(x.display(), title, 0ms) == 0; }))
        throw std::runtime_error(std::string("a window titled ") + title + " stayed");
    const auto start = Clock::now();
    Process program(x, argv);
    const Window window =
        window_testing::find_window(x.display(), title, window_testing::start_deadline);
    // Pixels can be read only from a window that lies wholly on the screen,
    // and freeglut places it at (-1,-1).
    if (window != 0) {
        XMoveWindow(x.display(), window, 0, 0);
        XSync(x.display(), False);
    }
    const bool seen =
        window != 0 && wait_until(
                           [&] {
                               int width = 0, height = 0;
                               const std::vector<std::uint32_t> pixels =
                                   window_testing::read_pixels(x.display(), window, width, height);
                               return !pixels.empty() && shown(pixels, width, height);
                           },
                           window_testing::start_deadline);
    const double ms = ms_since(start);
    if (!seen) throw std::runtime_error(argv[0] + " never showed its screen\n" + program.output());
    return ms;
}

bool shows_introduction(std::span<const std::uint32_t> pixels, int width, int height) {
    return testing_support::read_bgra_screen(pixels, width, height)
               .line(game_texts::introduction_row) == game_texts::introduction[0];
}

bool shows_minimal_frame(std::span<const std::uint32_t> pixels, int, int) {
    return pixels[pixels.size() / 2] == minimal_frame_colour;
}

// From starting the program on a pseudo-terminal of 80x30 cells to the
// terminal receiving `text`. Nothing stands between: a terminal emulator's
// own work, or a poll of its screen, would add the same milliseconds to
// both sides and hide what the programs themselves take.
double pty_launch_ms(const std::vector<std::string>& argv, const std::string& text) {
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    // Made before the fork: the child may only exec.
    std::vector<std::string> environment = {"TERM=xterm-256color", "COLORTERM=truecolor",
                                            "LANG=C.UTF-8"};
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string_view name(*variable, std::strcspn(*variable, "="));
        if (name != "TERM" && name != "COLORTERM" && name != "LANG" && name.substr(0, 3) != "LC_")
            environment.emplace_back(*variable);
    }
    std::vector<char*> environment_pointers;
    for (std::string& variable : environment) environment_pointers.push_back(variable.data());
    environment_pointers.push_back(nullptr);
    winsize size{};
    size.ws_row = 30;
    size.ws_col = 80;

    const auto start = Clock::now();
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) throw std::runtime_error("cannot open a pseudo-terminal");
    if (pid == 0) {
        execve(arguments[0], arguments.data(), environment_pointers.data());
        _exit(127);
    }
    const auto deadline = start + window_testing::start_deadline;
    std::string received;
    bool seen = false;
    while (!seen && Clock::now() < deadline) {
        pollfd watched{terminal, POLLIN, 0};
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (poll(&watched, 1, static_cast<int>(left.count()) + 1) < 0 && errno != EINTR) break;
        if ((watched.revents & POLLIN) == 0) continue;
        char buffer[65536];
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;  // the program ended
        received.append(buffer, static_cast<std::size_t>(n));
        seen = received.find(text) != std::string::npos;
    }
    const double ms = ms_since(start);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(terminal);
    if (!seen) throw std::runtime_error(argv[0] + " never showed \"" + text + "\"");
    return ms;
}

// A tmux server of the bench's own whose windows are 80x30 cells, where the
// sleep runs type into the game; each run is a new window of it.
class Tmux {
public:
    Tmux() : socket_("osbd-start-up-" + std::to_string(getpid())) {
        run("new-session -d -x 80 -y 30 'sleep 100000'");
        run("set-option -g default-size 80x30");
    }
    ~Tmux() { run("kill-server"); }
    Tmux(const Tmux&) = delete;
    Tmux& operator=(const Tmux&) = delete;

    // The tmux command's output.
    std::string run(const std::string& arguments) {
        const std::string command = "tmux -u -L " + socket_ + " -f /dev/null " + arguments;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr) throw std::runtime_error("cannot run tmux");
        std::string output;
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        pclose(pipe);
        return output;
    }

    // Starts the command in a new window; its pane's id.
    std::string start(const std::string& command) {
        std::string pane = run("new-window -d -P -F '#{pane_id}' '" + command + "'");
        while (!pane.empty() && pane.back() == '\n') pane.pop_back();
        return pane;
    }

    bool shows(const std::string& pane, const std::string& text) {
        return run("capture-pane -p -t " + pane).find(text) != std::string::npos;
    }

private:
    std::string socket_;
};

// All the process's threads' wake-ups a second over the window; each
// thread's to stderr.
double wakeups_per_second(pid_t pid, const std::string& state) {
    const std::vector<bench::ThreadTime> before = bench::thread_times(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(sleep_window);
    const std::vector<bench::ThreadTime> after = bench::thread_times(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::map<pid_t, std::int64_t> started;
    for (const auto& thread : before) started[thread.tid] = thread.wakeups;
    std::cerr << state << " wake-ups:";
    for (const auto& thread : after)
        std::cerr << " " << thread.name << "=" << thread.wakeups - started[thread.tid];
    const double rate =
        static_cast<double>(bench::total_wakeups(after) - bench::total_wakeups(before)) / seconds;
    std::cerr << " total=" << bench::fixed(rate, 2) << "/s\n";
    return rate;
}

struct Figures {
    std::vector<double> game_window_ms, minimal_window_ms;
    std::vector<double> game_terminal_ms, minimal_terminal_ms, bare_terminal_ms;
    std::vector<double> introduction_wakeups, end_prompt_wakeups;
    std::vector<double> terminal_introduction_wakeups, terminal_end_prompt_wakeups;
};

const std::string terminal_environment = "env TERM=tmux-256color COLORTERM=truecolor LANG=C.UTF-8 ";

void launch_runs(Figures& figures) {
    XServer x;
    for (int run = 0; run < launches; ++run) {
        figures.game_window_ms.push_back(
            window_launch_ms(x, {GAME_BINARY}, "Untitled", shows_introduction));
        figures.minimal_window_ms.push_back(
            window_launch_ms(x, {MINIMAL_WINDOW}, "Minimal", shows_minimal_frame));
        std::cerr << "launch ms: window " << bench::fixed(figures.game_window_ms.back(), 1)
                  << ", minimal window " << bench::fixed(figures.minimal_window_ms.back(), 1)
                  << "\n";
    }
    for (int run = 0; run < terminal_launches; ++run) {
        figures.game_terminal_ms.push_back(
            pty_launch_ms({GAME_BINARY, "--terminal"}, game_texts::introduction[0]));
        figures.minimal_terminal_ms.push_back(
            pty_launch_ms({MINIMAL_TERMINAL}, minimal_terminal_line));
        figures.bare_terminal_ms.push_back(
            pty_launch_ms({MINIMAL_TERMINAL_BARE}, minimal_terminal_line));
        std::cerr << "launch ms: terminal " << bench::fixed(figures.game_terminal_ms.back(), 2)
                  << ", minimal terminal " << bench::fixed(figures.minimal_terminal_ms.back(), 2)
                  << ", bare " << bench::fixed(figures.bare_terminal_ms.back(), 2) << "\n";
    }
}

// The game in a window waits for a key at the introduction, then at the end
// prompt after QUIT.
void sleep_run(Figures& figures) {
    XServer x;
    window_testing::WindowedProgram game(x, {GAME_BINARY});
    if (game.window() == 0 || !game.wait_for_introduction())
        throw std::runtime_error("no introduction\n" + game.process().output());
    std::this_thread::sleep_for(settle);
    figures.introduction_wakeups.push_back(
        wakeups_per_second(game.process().pid(), "introduction"));
    window_testing::tap_key(x.display(), "space");
    if (!game.wait_for_turn(game_texts::start_location))
        throw std::runtime_error("no first turn\n" + game.process().output());
    window_testing::type_text(x.display(), "quit");
    window_testing::tap_key(x.display(), "Return");
    if (!game.wait_for_line(game_texts::last_row, game_texts::end_prompt))
        throw std::runtime_error("no end prompt\n" + game.process().output());
    std::this_thread::sleep_for(settle);
    figures.end_prompt_wakeups.push_back(wakeups_per_second(game.process().pid(), "end prompt"));
}

// The same in a terminal: a tmux pane of its own.
void terminal_sleep_run(Figures& figures) {
    Tmux tmux;
    const std::string pane = tmux.start(terminal_environment + GAME_BINARY + " --terminal");
    const auto expect = [&](const std::string& text) {
        if (!wait_until([&] { return tmux.shows(pane, text); }, window_testing::start_deadline))
            throw std::runtime_error("the terminal never showed \"" + text + "\"");
    };
    expect(game_texts::introduction[0]);
    // env runs the game in its own process.
    const pid_t pid = std::stoi(tmux.run("display-message -p -t " + pane + " '#{pane_pid}'"));
    std::this_thread::sleep_for(settle);
    figures.terminal_introduction_wakeups.push_back(
        wakeups_per_second(pid, "terminal introduction"));
    tmux.run("send-keys -t " + pane + " Space");
    expect(game_texts::descriptions[game_texts::start_location - 1][0]);
    // The prompt throws away the keys typed before its first frame.
    std::this_thread::sleep_for(settle);
    tmux.run("send-keys -t " + pane + " -l quit");
    tmux.run("send-keys -t " + pane + " Enter");
    expect(game_texts::end_prompt);
    std::this_thread::sleep_for(settle);
    figures.terminal_end_prompt_wakeups.push_back(wakeups_per_second(pid, "terminal end prompt"));
}

void print_rows(const Figures& f) {
    using bench::fixed;
    using bench::median;
    const auto launch_row = [](const std::string& what, const std::vector<double>& game,
                               const std::vector<double>& yardstick, int decimals) {
        const double ratio = median(game) / median(yardstick);
        bench::print_row(what,
                         fixed(ratio, 2) + "× (" + fixed(median(game), decimals) + " ms / " +
                             fixed(median(yardstick), decimals) + " ms, medians of " +
                             std::to_string(game.size()) + ")",
                         "≤ " + fixed(launch_budget, 1) + "×", ratio <= launch_budget);
    };
    launch_row("launch to the introduction's pixels / minimal freeglut window's first frame",
               f.game_window_ms, f.minimal_window_ms, 0);
    launch_row("launch to the introduction in a terminal / minimal ncursesw screen",
               f.game_terminal_ms, f.minimal_terminal_ms, 2);
    // A figure without a budget: how much of the ratio above the C++ runtime
    // would be if the yardstick did without it.
    const auto over_bare = [&](const std::vector<double>& launched) {
        return fixed(median(launched) / median(f.bare_terminal_ms), 2) + "×";
    };
    std::printf(
        "| launch in a terminal / the same screen from a program without the C++ runtime: "
        "game, yardstick | %s, %s (%s ms) | (none) | figure |\n",
        over_bare(f.game_terminal_ms).c_str(), over_bare(f.minimal_terminal_ms).c_str(),
        fixed(median(f.bare_terminal_ms), 2).c_str());
    const auto wakeup_row = [](const std::string& what, const std::vector<double>& runs) {
        const double value = median(runs);
        bench::print_row("wake-ups a second of all the game's threads, " + what + ", 10 s",
                         fixed(value, 2) + " (runs: " + bench::runs_text(runs, 2) + ")",
                         "≤ " + fixed(wakeup_budget, 0), value <= wakeup_budget);
    };
    wakeup_row("introduction", f.introduction_wakeups);
    wakeup_row("end prompt", f.end_prompt_wakeups);
    wakeup_row("introduction in a terminal", f.terminal_introduction_wakeups);
    wakeup_row("end prompt in a terminal", f.terminal_end_prompt_wakeups);
}

}  // namespace

int main() {
    try {
        Figures figures;
        launch_runs(figures);
        for (int run = 0; run < sleep_runs; ++run) {
            sleep_run(figures);
            terminal_sleep_run(figures);
        }
        print_rows(figures);
    } catch (const std::exception& error) {
        std::cerr << "start_up_bench: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
