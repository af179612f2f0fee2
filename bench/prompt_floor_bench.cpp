// The game at its first prompt, the night clock running and nobody typing,
// against the floor: a freeglut program of the game's own that changes the
// clock's 88x16 pixels 30 times a second and shows them the way the game's
// window does (bench/prompt_floor.cpp). In each run both programs stand at
// once, each in an Xvfb of its own, and are measured over the same window of
// time, so that whatever else the machine does then weighs on both alike;
// the figure is the ratio of the medians, since that noise still moves
// single runs by a fifth or more. Every run's figures and each thread's
// share and wake-ups go to stderr.

// gtest before Xlib (the session helper reports through it): Xlib defines
// None and Bool as macros.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "bench/budget_table.h"
#include "bench/process_stats.h"
#include "tests/support/game_texts.h"
#include "tests/window/windowed_program.h"
#include "tests/window/x_session.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int runs = 5;
constexpr auto window = 20s;
// After the screen appears the program may still be finishing what led to it.
constexpr auto settle = 1s;
constexpr std::uint32_t floor_ground = 0xFF2040C0u;
constexpr double budget = 1.3;

struct Sample {
    double cpu_percent = 0;
    double wakeups_per_second = 0;
};

// The process between two readings `seconds` apart: its processor time in
// percent of one core and its threads' wake-ups a second; each thread's
// share to stderr.
Sample between(const std::vector<bench::ThreadTime>& before,
               const std::vector<bench::ThreadTime>& after, double seconds,
               const std::string& what) {
    std::map<pid_t, bench::ThreadTime> started;
    for (const auto& thread : before) started[thread.tid] = thread;
    std::cerr << what << ":";
    for (const auto& thread : after) {
        const bench::ThreadTime& then = started[thread.tid];
        const double share = static_cast<double>(thread.cpu_ns - then.cpu_ns) / (seconds * 1e9);
        const double wakeups = static_cast<double>(thread.wakeups - then.wakeups) / seconds;
        std::cerr << " " << thread.tid << "(" << thread.name << ")=" << bench::fixed(share * 100, 3)
                  << " % " << bench::fixed(wakeups, 1) << "/s";
    }
    Sample sample;
    sample.cpu_percent =
        static_cast<double>(bench::total_cpu_ns(after) - bench::total_cpu_ns(before)) /
        (seconds * 1e9) * 100;
    sample.wakeups_per_second =
        static_cast<double>(bench::total_wakeups(after) - bench::total_wakeups(before)) / seconds;
    std::cerr << " total=" << bench::fixed(sample.cpu_percent, 3) << " % "
              << bench::fixed(sample.wakeups_per_second, 1) << " wake-ups/s\n";
    return sample;
}

// The game at its first prompt, in an X server of its own.
struct GameAtPrompt {
    GameAtPrompt() {
        if (game.window() == 0 || !game.wait_for_introduction())
            throw std::runtime_error("the game's introduction never showed\n" +
                                     game.process().output());
        window_testing::tap_key(x.display(), "space");
        if (!game.wait_for_turn(game_texts::start_location))
            throw std::runtime_error("no turn at the first place\n" + game.process().output());
    }
    pid_t pid() { return game.process().pid(); }

    window_testing::XServer x;
    window_testing::WindowedProgram game{x, {GAME_BINARY}};
};

// The floor program showing its window, in an X server of its own.
struct FloorShown {
    FloorShown() {
        const Window shown =
            window_testing::find_window(x.display(), "Floor", window_testing::start_deadline);
        if (shown != 0) window_testing::place_and_focus(x.display(), shown);
        const bool drawn =
            shown != 0 &&
            window_testing::wait_until(
                [&] {
                    int width = 0, height = 0;
                    const auto pixels =
                        window_testing::read_pixels(x.display(), shown, width, height);
                    return !pixels.empty() && pixels[pixels.size() / 2] == floor_ground;
                },
                window_testing::screen_deadline, window_testing::screen_poll);
        if (!drawn) throw std::runtime_error("the floor program never showed\n" + floor.output());
    }
    pid_t pid() const { return floor.pid(); }

    window_testing::XServer x;
    window_testing::Process floor{x, {PROMPT_FLOOR}};
};

// Both over the same window of time: the game's sample, then the floor's.
std::pair<Sample, Sample> measure_both(pid_t game, pid_t floor) {
    const std::vector<bench::ThreadTime> game_before = bench::thread_times(game);
    const std::vector<bench::ThreadTime> floor_before = bench::thread_times(floor);
    const auto start = Clock::now();
    std::this_thread::sleep_for(window);
    const std::vector<bench::ThreadTime> game_after = bench::thread_times(game);
    const std::vector<bench::ThreadTime> floor_after = bench::thread_times(floor);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return {between(game_before, game_after, seconds, "game at the prompt"),
            between(floor_before, floor_after, seconds, "floor")};
}

}  // namespace

int main() {
    try {
        std::vector<double> game_cpu, floor_cpu, game_wakeups, floor_wakeups;
        for (int run = 0; run < runs; ++run) {
            std::cerr << "prompt floor run " << run + 1 << " of " << runs << "\n";
            FloorShown floor_program;
            GameAtPrompt game_program;
            std::this_thread::sleep_for(settle);
            const auto [game, floor] = measure_both(game_program.pid(), floor_program.pid());
            floor_cpu.push_back(floor.cpu_percent);
            floor_wakeups.push_back(floor.wakeups_per_second);
            game_cpu.push_back(game.cpu_percent);
            game_wakeups.push_back(game.wakeups_per_second);
        }
        using bench::fixed;
        using bench::median;
        const double game = median(game_cpu), floor = median(floor_cpu);
        bench::print_row(
            "process CPU, prompt with the clock running, 20 s / a bare freeglut window changing "
            "the clock's 88×16 pixels 30 times a second",
            fixed(game / floor, 2) + "× (" + fixed(game, 2) + " % / " + fixed(floor, 2) +
                " %; runs: " + bench::runs_text(game_cpu, 2) + " / " +
                bench::runs_text(floor_cpu, 2) + ")",
            "≤ " + fixed(budget, 1) + "×", game <= budget * floor);
        // A figure without a budget: what the ratio above is made of.
        std::printf(
            "| wake-ups a second of all threads there, game / bare window | %s / %s | "
            "(none) | figure |\n",
            fixed(median(game_wakeups), 1).c_str(), fixed(median(floor_wakeups), 1).c_str());
    } catch (const std::exception& error) {
        std::cerr << "prompt_floor_bench: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
