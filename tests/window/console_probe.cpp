// A small program on the real console for the window and browser tests: a known screen,
// a clock that visibly ticks, and every key that reaches the queue written
// back on the screen. Escape ends it through the end prompt; F2 raises the
// ordinary error 5 and reaches a statement boundary, which opens the error
// report ("Line:7").
//
// Screen: row 1 and 2 fixed text, row 3 "TICK n" (tenths of a second),
// row 4 "HELD" and the codes of the modifiers HeldKeys holds, rows 6 to 15 the key events, rows 18
// to 27 the poll_key texts, row 29 a fixed hint. Events and texts are written as space-separated
// tokens: a key code ("97", "-97"), a poll_key text as its character codes joined by ","
// ("97", "0,72"), and a run of one token as "token*count" ("97*15").

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/error_report.h"
#include "console/key_queue.h"
#include "console/operations.h"
#include "console/text_screen.h"
#include "tests/window/console_probe.h"

namespace {

using namespace console;

constexpr int tick_row = 3;
constexpr int held_row = 4;
constexpr std::int32_t modifiers[] = {key::shift_right, key::shift_left, key::ctrl_right,
                                      key::ctrl_left,   key::alt_right,  key::alt_left};
constexpr int events_first_row = 6, events_last_row = 15;
constexpr int characters_first_row = 18, characters_last_row = 27;
// One short of the row, so that writing a full line never moves the cursor on.
constexpr std::size_t line_width = 79;
constexpr std::int32_t error_key = key::f1 + 256;  // F2
constexpr std::uint32_t error_statement = 7;

void check(std::uint32_t statement) {
    if (attention()) statement_check(statement);
}

void show_line(int row, std::string text) {
    text.resize(line_width, ' ');
    locate(row, 1);
    print_text(text, false);
}

std::vector<std::string> run_tokens(const std::vector<std::string>& entries) {
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < entries.size();) {
        std::size_t run = 1;
        while (i + run < entries.size() && entries[i + run] == entries[i]) ++run;
        tokens.push_back(run == 1 ? entries[i] : entries[i] + "*" + std::to_string(run));
        i += run;
    }
    return tokens;
}

// The newest entries win when they no longer fit.
void show_entries(const std::vector<std::string>& entries, int first_row, int last_row) {
    std::vector<std::string> lines{""};
    for (const std::string& token : run_tokens(entries)) {
        if (!lines.back().empty() && lines.back().size() + 1 + token.size() > line_width)
            lines.emplace_back();
        if (!lines.back().empty()) lines.back() += ' ';
        lines.back() += token;
    }
    const std::size_t rows = static_cast<std::size_t>(last_row - first_row + 1);
    std::size_t first = lines.size() > rows ? lines.size() - rows : 0;
    for (int row = first_row; row <= last_row; ++row, ++first)
        show_line(row, first < lines.size() ? lines[first] : "");
}

// HeldKeys is the console's own: no game operation shows it.
std::string held_modifiers() {
    std::string text = "HELD";
    for (std::int32_t code : modifiers)
        if (current().keys.key_held(code)) text += " " + std::to_string(code);
    return text;
}

std::string character_codes(const std::string& text) {
    std::string codes;
    for (char c : text) {
        if (!codes.empty()) codes += ',';
        codes += std::to_string(static_cast<unsigned char>(c));
    }
    return codes;
}

}  // namespace

void console_probe() {
    set_screen_mode(graphics_mode);
    check(1);
    set_colors(7, 0);
    check(2);
    show_line(1, "CONSOLE PROBE");
    show_line(2, "Every key that reaches the queue is written below.");
    show_line(5, "EVENTS");
    show_line(17, "CHARACTERS");
    show_line(29, "Escape ends the probe");
    check(3);

    std::vector<std::string> events;
    std::vector<std::string> characters;
    std::int64_t shown_tick = -1;
    std::string shown_held;
    for (;;) {
        check(4);
        bool escape = false;
        bool error = false;
        const std::size_t known_events = events.size();
        while (std::int32_t code = next_key_event()) {
            events.push_back(std::to_string(code));
            escape = escape || code == key::escape;
            error = error || code == error_key;
        }
        const std::size_t known_characters = characters.size();
        for (std::string text = poll_key(); !text.empty(); text = poll_key())
            characters.push_back(character_codes(text));
        check(5);
        if (events.size() != known_events) show_entries(events, events_first_row, events_last_row);
        if (characters.size() != known_characters)
            show_entries(characters, characters_first_row, characters_last_row);
        const std::int64_t tick = elapsed_ms() / 100;
        if (tick != shown_tick) show_line(tick_row, "TICK " + std::to_string(tick));
        shown_tick = tick;
        if (std::string held = held_modifiers(); held != shown_held) {
            show_line(held_row, held);
            shown_held = held;
        }
        check(6);
        if (error) {
            raise_error(error_illegal_function_call);
            check(error_statement);
        }
        if (escape) end_program();
        limit_rate(30);
    }
}
