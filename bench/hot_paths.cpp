// The console's hot paths against the memory operations they are budgeted
// by, measured in the same run: building a frame, the unchanged-page check,
// the command entry's drain of a full event ring, and the frame limiter.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "adventure/command_entry.h"
#include "bench/budget_table.h"
#include "console/console.h"
#include "console/operations.h"
#include "console/posix/posix_system.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int repetitions = 5;
constexpr int limiter_repetitions = 3;
constexpr int limiter_passes = 300;  // 10 s at 30 passes a second
constexpr double limiter_rate = 30;
constexpr double limiter_tolerance = 0.3;
constexpr double frame_budget_ms = 1000.0 / 30;

// The game's clock and waits, with no window: nothing here shows a frame.
class BenchSystem : public console::PosixSystem {
public:
    console::DialogAnswer show_dialog(const console::DialogRequest&, console::DialogStop) override {
        return console::DialogAnswer::abandoned;
    }
    console::KeyboardState keyboard_state() override { return {}; }
    void frame_published() override {}
    void attach(console::Console&) override {}
};

// Never destroyed: the console is the program's whole life, as in the game.
console::Console* game_console = nullptr;

console::ScreenPage& visible_page() { return *game_console->screen.visible(); }

std::size_t page_bytes() { return visible_page().pixels.size(); }

// A page of the game's 16 colours, every pixel set, as text leaves it.
void paint_page() {
    std::vector<std::uint8_t>& pixels = visible_page().pixels;
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<std::uint8_t>((i * 7 + i / 640) % 16);
}

void build_changed_frame(benchmark::State& state) {
    console::ScreenPage& page = visible_page();
    for (auto _ : state) {
        // The last pixel, with every row marked written: the comparison
        // reads the whole page before it finds the change, then the page is
        // copied and converted.
        page.pixels.back() ^= 1;
        page.note_rows_written(1, page.rows());
        game_console->builder.build_frame();
        // What the window does with each frame it draws; without it the ring
        // fills and the builder stops.
        console::mark_older_frames_consumed(game_console->frames);
    }
}

void copy_frame(benchmark::State& state) {
    const std::size_t words = page_bytes();
    std::vector<std::uint32_t> from(words, 0xFF123456u);
    std::vector<std::uint32_t> to(words);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), words * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void check_unchanged_page(benchmark::State& state) {
    game_console->builder.build_frame();
    console::mark_older_frames_consumed(game_console->frames);
    const int newest = game_console->frames.newest;
    console::ScreenPage& page = visible_page();
    // Every row marked written but drawn as it was, as a clear to the same
    // colour leaves it: the most the check compares.
    for (auto _ : state) {
        page.note_rows_written(1, page.rows());
        game_console->builder.build_frame();
    }
    if (game_console->frames.newest != newest) state.SkipWithError("a frame was built");
}

void compare_page(benchmark::State& state) {
    const std::vector<std::uint8_t> page = visible_page().pixels;
    const std::vector<std::uint8_t> shadow = page;
    for (auto _ : state) {
        int order = std::memcmp(page.data(), shadow.data(), page.size());
        benchmark::DoNotOptimize(order);
    }
}

// 8191 codes, the most the event ring holds: letters typed and let go, as a
// player types while a long page prints.
void fill_event_ring() {
    for (int i = 0; i < console::KeyQueue::event_slots - 1; ++i) {
        const std::int32_t letter = 'a' + i / 2 % 26;
        if (i % 2 == 0)
            game_console->keys.key_pressed(letter);
        else
            game_console->keys.key_released(letter);
    }
}

void drain_full_event_ring(benchmark::State& state) {
    for (auto _ : state) {
        fill_event_ring();
        const auto start = Clock::now();
        adventure::drain_entry_keys();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (console::next_key_event() != 0) state.SkipWithError("the drain left key events");
}

void limit_rate_30(benchmark::State& state) {
    // Joins the limiter's schedule, which the previous repetition may have left.
    console::limit_rate(limiter_rate);
    for (auto _ : state) console::limit_rate(limiter_rate);
}

BENCHMARK(build_changed_frame)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(copy_frame)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(check_unchanged_page)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(compare_page)->Repetitions(repetitions)->Unit(benchmark::kMicrosecond);
BENCHMARK(drain_full_event_ring)
    ->Repetitions(repetitions)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(limit_rate_30)
    ->Repetitions(limiter_repetitions)
    ->Iterations(limiter_passes)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// Shows the usual report on stderr and keeps each benchmark's median time per
// iteration, in seconds: processor time, and wall-clock time for the
// benchmarks that ask for it (the drain's own timing, the limiter's pace).
// Processor time keeps the ratios steady on a machine that other work
// shares: a benchmark preempted halfway does not count the wait.
class MedianReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median") continue;
            const double time = run.run_name.time_type.empty() ? run.GetAdjustedCPUTime()
                                                               : run.GetAdjustedRealTime();
            medians[run.run_name.function_name] =
                time / benchmark::GetTimeUnitMultiplier(run.time_unit);
        }
    }

    std::map<std::string, double> medians;
};

void print_rows(const std::map<std::string, double>& median_s) {
    using bench::fixed;
    auto us = [](double s) { return fixed(s * 1e6, 1) + " µs"; };
    const double build = median_s.at("build_changed_frame");
    const double copy = median_s.at("copy_frame");
    bench::print_row("`build_frame`, changed 640×480 page / memcpy of the 1.2 MB frame",
                     fixed(build / copy, 2) + "× (" + us(build) + " / " + us(copy) + ")", "≤ 2×",
                     build <= 2 * copy);
    const double check = median_s.at("check_unchanged_page");
    const double compare = median_s.at("compare_page");
    bench::print_row("unchanged-page check / memcmp of the 300 KB page",
                     fixed(check / compare, 2) + "× (" + us(check) + " / " + us(compare) + ")",
                     "≤ 1.2×", check <= 1.2 * compare);
    const double drain_ms = median_s.at("drain_full_event_ring") * 1e3;
    bench::print_row("drain at the start of `read_command`, 8191 codes waiting",
                     fixed(drain_ms, 1) + " ms", "≤ 33 ms", drain_ms <= frame_budget_ms);
    const double passes = 1 / median_s.at("limit_rate_30");
    bench::print_row("`limit_rate(30)` in a loop for 10 s", fixed(passes, 2) + " passes/s",
                     "30 ± 0.3", std::abs(passes - limiter_rate) <= limiter_tolerance);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    auto* system = new BenchSystem;
    game_console = new console::Console(*system);
    game_console->screen.make_startup_screen();
    console::set_screen_mode(console::graphics_mode);
    paint_page();

    MedianReporter reporter;
    reporter.SetOutputStream(&std::cerr);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    try {
        print_rows(reporter.medians);
    } catch (const std::out_of_range&) {
        std::cerr << "hot_paths: a benchmark did not report (filtered out or failed)\n";
        return 1;
    }
    return 0;
}
