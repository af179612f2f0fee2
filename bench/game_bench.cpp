// The release game in its own Xvfb, driven with real key events: processor
// time while it waits, key-to-pixel latency, the close request's way to the
// process exit and peak memory, each printed beside its budget. The figures
// are medians of several runs; per-thread times and every sample go to stderr.

// gtest before Xlib (the session helper reports through it): Xlib defines
// None and Bool as macros.
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/budget_table.h"
#include "bench/process_stats.h"
#include "tests/support/game_texts.h"
#include "tests/support/screen_reader.h"
#include "tests/support/wait_until.h"
#include "tests/window/scaled_frame.h"
#include "tests/window/window_manager.h"
#include "tests/window/windowed_program.h"
#include "tests/window/x_session.h"

namespace {

using namespace std::chrono_literals;
using testing_support::wait_until;
using window_testing::Process;
using window_testing::XServer;
using Clock = std::chrono::steady_clock;

constexpr int full_runs = 3;
constexpr int close_runs = 3;  // of each kind: on the introduction, during command entry
constexpr int minimal_runs = 3;
constexpr int latency_samples_per_run = 20;
constexpr auto cpu_window = 10s;
// After a screen appears the game may still be finishing what led to it.
constexpr auto settle = 1s;
constexpr double frame_ms = 1000.0 / 30;

constexpr int repair_samples_per_run = 10;
constexpr std::uint32_t cover_colour = 0xFF00FFu;

constexpr int screen_width = 640, screen_height = 480;
constexpr int cell_width = 8, cell_height = 16;
constexpr int entry_column = 3;  // after the prompt "> "
constexpr std::uint32_t minimal_frame_colour = 0xFF2040C0u;

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> cpu_introduction, cpu_prompt, cpu_page_key_wait, cpu_page_polling,
        cpu_end_prompt;  // percent of one core
    // The same at twice the size: --scale 2, and full screen under i3.
    std::vector<double> scaled_introduction, scaled_prompt, full_screen_introduction,
        full_screen_prompt;
    std::vector<double> echo_ms;
    std::vector<double> repair_ms;
    std::vector<double> close_ms;
    std::vector<double> game_peak_kib, minimal_peak_kib;
};

// The process's processor time over the window, in percent of one core;
// each thread's share goes to stderr.
double cpu_percent(pid_t pid, const std::string& state) {
    const std::vector<bench::ThreadTime> before = bench::thread_times(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(cpu_window);
    const std::vector<bench::ThreadTime> after = bench::thread_times(pid);
    const double window_ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
    std::map<pid_t, std::int64_t> start_ns;
    for (const auto& thread : before) start_ns[thread.tid] = thread.cpu_ns;
    std::cerr << state << ":";
    for (const auto& thread : after) {
        const double share = static_cast<double>(thread.cpu_ns - start_ns[thread.tid]) / window_ns;
        std::cerr << " " << thread.tid << "(" << thread.name
                  << ")=" << bench::fixed(share * 100, 2);
    }
    const double total =
        static_cast<double>(bench::total_cpu_ns(after) - bench::total_cpu_ns(before)) / window_ns;
    std::cerr << " total=" << bench::fixed(total * 100, 2) << " %\n";
    return total * 100;
}

// One run of the game in a focused window, read back through its pixels.
class Game {
public:
    explicit Game(XServer& x) : program_(x, {GAME_BINARY}) {
        if (program_.window() == 0) fail("no window titled \"Untitled\"");
        if (!program_.wait_for_introduction()) fail("the introduction never showed");
    }

    Display* display() const { return program_.display(); }
    pid_t pid() { return program_.process().pid(); }
    int prompt_row() const { return game_texts::prompt_row(game_texts::start_location); }

    void expect_line(int row, const std::string& text) {
        if (!program_.wait_for_line(row, text))
            fail("row " + std::to_string(row) + " never showed \"" + text + "\"");
    }

    void expect_turn() {
        if (!program_.wait_for_turn(game_texts::start_location))
            fail("no turn at the first place with its prompt");
    }

    void tap(std::string_view key) { window_testing::tap_key(display(), key); }

    void command(std::string_view line) {
        window_testing::type_text(display(), line);
        tap("Return");
    }

    // From the key press to the letter's pixels in the window's echo cell.
    // Polled every millisecond: the figure is a few frames long.
    std::optional<double> echo_latency_ms() {
        const auto start = Clock::now();
        window_testing::key_down(display(), "a");
        window_testing::key_up(display(), "a");
        if (!wait_until([&] { return !entry_cell_blank(); }, 2s)) return std::nullopt;
        const double latency = ms_since(start);
        tap("BackSpace");
        if (!wait_until([&] { return entry_cell_blank(); }, 2s)) return std::nullopt;
        return latency;
    }

    // From the moment a window that covered the middle of the still screen
    // goes to the window whole again: X keeps no copy of a window's
    // contents, the game repaints them.
    std::optional<double> repair_ms() {
        const std::string before = shown_bytes();
        const Window cover = window_testing::map_cover(display(), program_.window(), cover_colour);
        const bool covered = wait_until([&] { return shown_bytes() != before; }, 2s);
        XUnmapWindow(display(), cover);
        XSync(display(), False);
        const auto start = Clock::now();
        const bool whole = covered && wait_until([&] { return shown_bytes() == before; }, 5s);
        const double repaired = ms_since(start);
        XDestroyWindow(display(), cover);
        XSync(display(), False);
        if (!whole) return std::nullopt;
        return repaired;
    }

    // From the close request to the end of the process.
    std::optional<double> close_ms() {
        const auto start = Clock::now();
        window_testing::send_close_request(display(), program_.window());
        if (!wait_until([&] { return !program_.process().running(); }, 5s)) return std::nullopt;
        return ms_since(start);
    }

    [[noreturn]] void fail(const std::string& what) {
        std::string shown;
        if (const auto now = program_.screen())
            for (const std::string& line : now->lines()) shown += "| " + line + "\n";
        throw std::runtime_error(what + "\nscreen:\n" + shown + "game output:\n" +
                                 program_.process().output());
    }

private:
    // The screen's bytes where the window stands, as the server holds them:
    // one request and a copy, so that the polls follow each other closely.
    std::string shown_bytes() const {
        const auto [x, y] = window_testing::position_on_screen(display(), program_.window());
        XImage* image = XGetImage(display(), DefaultRootWindow(display()), x, y, screen_width,
                                  screen_height, AllPlanes, ZPixmap);
        if (image == nullptr) return {};
        std::string bytes(image->data,
                          static_cast<std::size_t>(image->bytes_per_line) * screen_height);
        XDestroyImage(image);
        return bytes;
    }

    bool entry_cell_blank() const {
        XImage* image = XGetImage(display(), program_.window(), (entry_column - 1) * cell_width,
                                  (prompt_row() - 1) * cell_height, cell_width, cell_height,
                                  AllPlanes, ZPixmap);
        if (image == nullptr) return true;
        bool blank = true;
        for (int y = 0; y < cell_height && blank; ++y)
            for (int x = 0; x < cell_width && blank; ++x) blank = XGetPixel(image, x, y) == 0;
        XDestroyImage(image);
        return blank;
    }

    window_testing::WindowedProgram program_;
};

// Every waiting state in turn, the key latency at the prompt, peak memory at
// the end prompt and the close request from there.
void full_run(XServer& x, Figures& figures, std::mt19937& phase) {
    Game game(x);
    std::this_thread::sleep_for(settle);
    figures.cpu_introduction.push_back(cpu_percent(game.pid(), "introduction"));

    std::cerr << "repair after a covering window ms:";
    for (int i = 0; i < repair_samples_per_run; ++i) {
        const std::optional<double> repaired = game.repair_ms();
        if (!repaired) game.fail("the window was not whole again after a covering window went");
        figures.repair_ms.push_back(*repaired);
        std::cerr << " " << bench::fixed(*repaired, 1);
    }
    std::cerr << "\n";

    game.tap("space");
    game.expect_turn();
    std::this_thread::sleep_for(settle);
    figures.cpu_prompt.push_back(cpu_percent(game.pid(), "prompt"));

    // Key presses land at every point of the frame loop's period.
    std::uniform_real_distribution<double> offset_ms(0, frame_ms);
    std::cerr << "echo latency ms:";
    for (int i = 0; i < latency_samples_per_run; ++i) {
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(
            4 * frame_ms + offset_ms(phase)));  // the releases before it worked off
        const std::optional<double> latency = game.echo_latency_ms();
        if (!latency) game.fail("the typed letter never showed (or never went)");
        figures.echo_ms.push_back(*latency);
        std::cerr << " " << bench::fixed(*latency, 1);
    }
    std::cerr << "\n";

    game.command("help");
    game.expect_line(1, game_texts::help_title);
    std::this_thread::sleep_for(settle);
    figures.cpu_page_key_wait.push_back(cpu_percent(game.pid(), "help page, key wait"));
    // The first key ends the page's key wait and is thrown away; the page then
    // polls for the key that leaves it.
    game.tap("space");
    std::this_thread::sleep_for(settle);
    figures.cpu_page_polling.push_back(cpu_percent(game.pid(), "help page, polling"));
    game.tap("space");
    game.expect_turn();

    game.command("quit");
    game.expect_line(game_texts::last_row, game_texts::end_prompt);
    std::this_thread::sleep_for(settle);
    figures.cpu_end_prompt.push_back(cpu_percent(game.pid(), "end prompt"));

    const std::optional<double> peak = bench::peak_resident_kib(game.pid());
    if (!peak) game.fail("no peak memory figure");
    figures.game_peak_kib.push_back(*peak);
    std::cerr << "game peak resident KiB: " << *peak << "\n";

    const std::optional<double> closed = game.close_ms();
    if (!closed) game.fail("the game did not end after the close request");
    figures.close_ms.push_back(*closed);
    std::cerr << "close at the end prompt ms: " << bench::fixed(*closed, 1) << "\n";
}

// The game in a large window: --scale 2 on a bare X server, or full screen
// (Alt+Enter) under i3 on its 1280x1024 screen; both draw the frame at twice
// its size, four times the pixels.
void large_window_run(bool full_screen, Figures& figures) {
    XServer x;
    std::unique_ptr<window_testing::WindowManager> manager;
    std::vector<std::string> argv{GAME_BINARY};
    if (full_screen)
        manager = std::make_unique<window_testing::WindowManager>(
            x, window_testing::WindowManagerKind::i3);
    else
        argv.insert(argv.end(), {"--scale", "2"});
    window_testing::WindowedProgram game(x, argv,
                                         manager
                                             ? window_testing::WindowPlacement::by_window_manager
                                             : window_testing::WindowPlacement::by_test);
    const Window window = game.window();
    if (window == 0)
        throw std::runtime_error("no window titled \"Untitled\"\n" + game.process().output());
    // The frame at twice its size: read from the screen as 2x2 blocks.
    const auto shows = [&](int row, const std::string& text) {
        return wait_until(
            [&] {
                const window_testing::ShownFrame frame = game.shown_frame();
                return frame.text && frame.text->line(row) == text;
            },
            window_testing::start_deadline, window_testing::screen_poll);
    };
    if (!shows(game_texts::introduction_row, game_texts::introduction[0]))
        throw std::runtime_error("no introduction");
    if (full_screen) {
        window_testing::key_down(x.display(), "Alt_L");
        window_testing::tap_key(x.display(), "Return");
        window_testing::key_up(x.display(), "Alt_L");
        if (!wait_until(
                [&] {
                    return window_testing::window_size(x.display(), window) ==
                           std::pair(1280, 1024);
                },
                window_testing::screen_deadline))
            throw std::runtime_error("no full screen");
    }
    std::this_thread::sleep_for(settle);
    const std::string what = full_screen ? "full screen" : "scale 2";
    (full_screen ? figures.full_screen_introduction : figures.scaled_introduction)
        .push_back(cpu_percent(game.process().pid(), what + ", introduction"));
    window_testing::tap_key(x.display(), "space");
    if (!shows(game_texts::place_row, game_texts::descriptions[game_texts::start_location - 1][0]))
        throw std::runtime_error("no turn at " + what);
    std::this_thread::sleep_for(settle);
    (full_screen ? figures.full_screen_prompt : figures.scaled_prompt)
        .push_back(cpu_percent(game.process().pid(), what + ", prompt"));
}

void close_run(XServer& x, Figures& figures, bool during_entry) {
    Game game(x);
    if (during_entry) {
        game.tap("space");
        game.expect_turn();
        window_testing::type_text(game.display(), "nor");
        game.expect_line(game.prompt_row(), "> NOR");
    }
    std::this_thread::sleep_for(settle);
    const std::optional<double> closed = game.close_ms();
    if (!closed) game.fail("the game did not end after the close request");
    figures.close_ms.push_back(*closed);
    std::cerr << "close " << (during_entry ? "during command entry" : "on the introduction")
              << " ms: " << bench::fixed(*closed, 1) << "\n";
}

double minimal_peak_kib(XServer& x) {
    Process minimal(x, {MINIMAL_WINDOW});
    const Window window =
        window_testing::find_window(x.display(), "Minimal", window_testing::start_deadline);
    // Pixels can be read only from a window that lies wholly on the screen.
    if (window != 0) window_testing::place_and_focus(x.display(), window);
    const bool shown =
        window != 0 &&
        wait_until(
            [&] {
                int width = 0, height = 0;
                const auto pixels = window_testing::read_pixels(x.display(), window, width, height);
                return !pixels.empty() && pixels[pixels.size() / 2] == minimal_frame_colour;
            },
            window_testing::screen_deadline, window_testing::screen_poll);
    if (!shown) throw std::runtime_error("the minimal program never showed its frame");
    std::this_thread::sleep_for(settle);
    const std::optional<double> peak = bench::peak_resident_kib(minimal.pid());
    if (!peak) throw std::runtime_error("no peak memory figure for the minimal program");
    std::cerr << "minimal peak resident KiB: " << *peak << "\n";
    return *peak;
}

void print_rows(const Figures& f) {
    using bench::fixed;
    using bench::median;
    const auto cpu_row = [](const std::string& what, const std::vector<double>& runs,
                            double budget) {
        const double value = median(runs);
        bench::print_row("process CPU, " + what,
                         fixed(value, 2) + " % (runs: " + bench::runs_text(runs, 2) + ")",
                         "≤ " + fixed(budget, budget < 1 ? 1 : 0) + " %", value <= budget);
    };
    // A wait sleeps until something happens: nothing measurable.
    constexpr double wait_budget = 0.3;
    cpu_row("introduction waiting for a key, 10 s", f.cpu_introduction, wait_budget);
    cpu_row("help page waiting for a key, 10 s", f.cpu_page_key_wait, wait_budget);
    cpu_row("help page polling for the key that leaves it, 10 s", f.cpu_page_polling, wait_budget);
    cpu_row("end prompt, 10 s", f.cpu_end_prompt, wait_budget);
    cpu_row("prompt with the clock running, nobody typing, 10 s", f.cpu_prompt, 2);
    // Twice the size is four times the pixels to draw where the clock
    // changes; the waits draw nothing and keep their budget.
    cpu_row("introduction, --scale 2 (1280×960), 10 s", f.scaled_introduction, wait_budget);
    cpu_row("prompt with the clock running, --scale 2, 10 s", f.scaled_prompt, 3);
    cpu_row("introduction, full screen under i3 (1280×1024), 10 s", f.full_screen_introduction,
            wait_budget);
    cpu_row("prompt with the clock running, full screen under i3, 10 s", f.full_screen_prompt, 3);

    const double echo_median = median(f.echo_ms);
    const double echo_95 = bench::percentile(f.echo_ms, 0.95);
    const std::string samples = " (" + std::to_string(f.echo_ms.size()) + " presses)";
    bench::print_row("key press (XTEST) to the echoed letter in the window, median",
                     fixed(echo_median, 1) + " ms" + samples, "≤ 67 ms (2 frames)",
                     echo_median <= 2 * frame_ms);
    bench::print_row("key press (XTEST) to the echoed letter in the window, 95th percentile",
                     fixed(echo_95, 1) + " ms" + samples, "≤ 100 ms (3 frames)",
                     echo_95 <= 3 * frame_ms);

    const double repair_median = median(f.repair_ms);
    const double repair_95 = bench::percentile(f.repair_ms, 0.95);
    const std::string repairs = " (" + std::to_string(f.repair_ms.size()) + " covers)";
    bench::print_row("covering window gone to the window whole again, median",
                     fixed(repair_median, 1) + " ms" + repairs, "≤ 100 ms", repair_median <= 100);
    bench::print_row("covering window gone to the window whole again, 95th percentile",
                     fixed(repair_95, 1) + " ms" + repairs, "≤ 100 ms", repair_95 <= 100);

    const double close = median(f.close_ms);
    bench::print_row("close request to process exit, median",
                     fixed(close, 1) + " ms (" + std::to_string(f.close_ms.size()) + " closes)",
                     "≤ 100 ms", close <= 100);

    const double game = median(f.game_peak_kib);
    const double minimal = median(f.minimal_peak_kib);
    bench::print_row("peak resident memory / minimal freeglut program",
                     fixed(game / minimal, 2) + "× (" + fixed(game / 1024, 1) + " MiB / " +
                         fixed(minimal / 1024, 1) + " MiB)",
                     "≤ 1.25×", game <= 1.25 * minimal);
}

}  // namespace

int main() {
    try {
        XServer x;
        Figures figures;
        std::mt19937 phase(20151031);
        for (int run = 0; run < full_runs; ++run) {
            std::cerr << "full run " << run + 1 << " of " << full_runs << "\n";
            full_run(x, figures, phase);
        }
        for (int run = 0; run < full_runs; ++run) {
            large_window_run(false, figures);
            large_window_run(true, figures);
        }
        for (int run = 0; run < close_runs; ++run) {
            close_run(x, figures, false);
            close_run(x, figures, true);
        }
        for (int run = 0; run < minimal_runs; ++run)
            figures.minimal_peak_kib.push_back(minimal_peak_kib(x));
        print_rows(figures);
    } catch (const std::exception& error) {
        std::cerr << "game_bench: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
