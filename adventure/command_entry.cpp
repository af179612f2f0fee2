#include "adventure/command_entry.h"

#include <cmath>
#include <string_view>

#include "adventure/endings.h"
#include "adventure/statement.h"
#include "adventure/text_lines.h"
#include "console/key_queue.h"
#include "console/operations.h"

namespace adventure {

namespace {

constexpr double frames_per_second = 30;
constexpr double clock_accuracy_s = 0.001;
constexpr std::int64_t ms_per_second = 1000;
constexpr std::int64_t ms_per_minute = 60 * ms_per_second;
constexpr std::int64_t ms_per_day = 86'400 * ms_per_second;

constexpr std::int32_t clock_row = 2;
constexpr std::int32_t clock_column = 32;
constexpr std::string_view clock_format = " ###:##.###";

bool joins_line(std::int32_t key) {
    return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z') || key == ' ';
}

// Backspace removes the last character; letters and the space are appended
// in capitals; every other key, releases included, changes nothing.
void edit_line(std::string& typed, std::int32_t key) {
    if (key == console::key::backspace) {
        if (!typed.empty()) typed.pop_back();
        step();
        return;
    }
    step();
    if (joins_line(key)) {
        const char c = static_cast<char>(key);
        typed.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
        step();
    }
}

void draw_night_clock(std::int64_t remaining_ms) {
    const ClockReading reading = clock_reading(remaining_ms);
    step();
    console::locate(clock_row, clock_column);
    step();
    console::print_formatted(clock_format, {reading.minutes, reading.seconds}, true);
    step();
}

struct EntryPosition {
    std::int32_t row = 1;
    std::int32_t column = 1;
};

// Where the line is typed, and the screen as it stands kept on page 1: every
// frame starts again from this snapshot, which erases the echo and the clock
// of the frame before.
EntryPosition begin_entry() {
    EntryPosition at;
    at.row = console::cursor_row();
    step();
    at.column = console::cursor_column();
    step();
    console::copy_screen_page(0, 1);
    step();
    return at;
}

// At the frame rate: the snapshot back, and the line typed so far on it.
void redraw_entry(const EntryPosition& at, const std::string& typed) {
    console::limit_rate(frames_per_second);
    step();
    console::copy_screen_page(1, 0);
    step();
    console::locate(at.row, at.column);
    step();
    console::print_text(typed, true);
    step();
}

// The clock on the frame, or the dawn ending once the night is over.
void show_night_left(const GameState& state) {
    const std::int64_t remaining =
        remaining_night_ms(state, console::seconds_since_midnight(clock_accuracy_s));
    step();
    if (remaining <= 0) dawn_ending();
    step();
    draw_night_clock(remaining);
}

}  // namespace

// Keys pressed before the entry began are lost. Each pass takes one event
// and one character; it ends when no event was left and a last look finds no
// character either.
void drain_entry_keys() {
    for (;;) {
        step();
        const bool no_event = console::next_key_event() == 0;
        step();
        console::poll_key();
        step();
        const bool no_character = console::poll_key().empty();
        step();
        if (no_event && no_character) return;
    }
}

std::int64_t remaining_night_ms(const GameState& state, double now_s) {
    // Both readings are whole thousandths; rounding only undoes the doubles'
    // binary error.
    std::int64_t remaining = std::llround((state.dawn_deadline - now_s) * ms_per_second);
    // The time of day starts again from 0 at midnight, so after midnight the
    // difference is a day too long. A night never holds more than its own
    // length, so anything longer has crossed midnight.
    if (remaining > std::llround(double{state.night_length} * ms_per_second))
        remaining -= ms_per_day;
    return remaining;
}

ClockReading clock_reading(std::int64_t remaining_ms) {
    const std::int64_t minutes = remaining_ms / ms_per_minute;
    const double seconds =
        static_cast<double>(remaining_ms - minutes * ms_per_minute) / ms_per_second;
    return {static_cast<float>(minutes), static_cast<float>(seconds)};
}

std::string read_command(const GameState& state) {
    const EntryPosition at = begin_entry();
    drain_entry_keys();
    std::string typed;
    step();
    for (;;) {
        step();
        redraw_entry(at, typed);
        // One event a frame, so a burst of typing is worked off in order.
        const std::int32_t key = console::next_key_event();
        step();
        edit_line(typed, key);
        show_night_left(state);
        // From the first frame on, each frame is shown exactly when complete.
        console::present_screen();
        step();
        if (key == console::key::enter) {
            console::auto_present();
            step();
            return typed;
        }
    }
}

}  // namespace adventure
