#include "console/terminal/terminal_output.h"

#include <curses.h>

#include <cstdio>
#include <cstring>

#include "console/code_page_437.h"

namespace console {

namespace {

// The console's colours are numbered as the PC's (blue is 1, red is 4); the
// terminal's standard colours as ANSI's (red is 1, blue is 4).
constexpr int ansi_of_console[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int bright = 8;

int ansi_colour(int colour) { return ansi_of_console[colour & 7] | (colour & bright); }

// A terminfo string as it stands; null when the terminal has none.
const char* terminfo_string(const char* name) {
    const char* value = tigetstr(name);
    return value == reinterpret_cast<const char*>(-1) ? nullptr : value;
}

// A terminfo string without the padding delays ("$<5>") that only very old
// terminals needed: a terminal emulator takes the bytes as fast as they come,
// and written as they stand the delays would show as text.
void append_without_padding(std::string& out, const char* value) {
    for (const char* c = value; *c != '\0'; ++c) {
        if (c[0] == '$' && c[1] == '<') {
            const char* end = std::strchr(c, '>');
            if (end != nullptr) {
                c = end;
                continue;
            }
        }
        out.push_back(*c);
    }
}

// A terminfo string without its padding; empty when the terminal has none.
std::string capability(const char* name) {
    const char* value = terminfo_string(name);
    std::string text;
    if (value != nullptr) append_without_padding(text, value);
    return text;
}

void append_with_parameters(std::string& out, const char* value, int first, int second = 0) {
    if (value == nullptr) return;
    const char* filled = tiparm(value, first, second);
    if (filled != nullptr) append_without_padding(out, filled);
}

}  // namespace

TerminalColours terminal_colours(const char* colorterm, int terminfo_colours) {
    if (colorterm != nullptr &&
        (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
        return TerminalColours::direct;
    return terminfo_colours >= 16 ? TerminalColours::sixteen : TerminalColours::eight;
}

bool can_move_cursor() { return terminfo_string("cup") != nullptr; }

std::string plain_colours() { return capability("sgr0"); }

TerminalPainter::TerminalPainter(TerminalColours colours, const Palette& palette)
    : colours_(colours),
      palette_(palette),
      capabilities_{.clear = capability("clear"),
                    .plain = plain_colours(),
                    .bold = capability("bold"),
                    .cursor_address = terminfo_string("cup"),
                    .foreground = terminfo_string("setaf"),
                    .background = terminfo_string("setab")} {}

void TerminalPainter::move_to(std::string& out, int row, int column) {
    append_with_parameters(out, capabilities_.cursor_address, row - 1, column - 1);
}

void TerminalPainter::reset_colours(std::string& out) {
    out += capabilities_.plain;
    current_foreground_ = current_background_ = -1;
}

void TerminalPainter::set_colours(std::string& out, const Cell& cell) {
    const int foreground = cell.foreground & 15, background = cell.background & 15;
    if (foreground == current_foreground_ && background == current_background_) return;
    char sequence[64];
    switch (colours_) {
        case TerminalColours::direct: {
            // Terminals that take 24-bit colours all read them the same way,
            // and terminfo has no common name for it.
            const std::uint32_t fg = palette_[foreground], bg = palette_[background];
            std::snprintf(sequence, sizeof sequence, "\x1b[38;2;%u;%u;%u;48;2;%u;%u;%um",
                          fg >> 16 & 0xFF, fg >> 8 & 0xFF, fg & 0xFF, bg >> 16 & 0xFF,
                          bg >> 8 & 0xFF, bg & 0xFF);
            out += sequence;
            break;
        }
        case TerminalColours::sixteen:
            if (foreground != current_foreground_)
                append_with_parameters(out, capabilities_.foreground, ansi_colour(foreground));
            if (background != current_background_)
                append_with_parameters(out, capabilities_.background, ansi_colour(background));
            break;
        case TerminalColours::eight:
            // Bold is the only way to a bright foreground, and only sgr0
            // takes it away again.
            if (current_foreground_ >= 0 && (current_foreground_ & bright) &&
                !(foreground & bright))
                reset_colours(out);
            if (foreground & bright) out += capabilities_.bold;
            append_with_parameters(out, capabilities_.foreground, ansi_colour(foreground) & 7);
            append_with_parameters(out, capabilities_.background, ansi_colour(background) & 7);
            break;
    }
    current_foreground_ = foreground;
    current_background_ = background;
}

std::string TerminalPainter::update(std::span<const Cell> cells, int rows, int columns,
                                    CellPosition cursor) {
    std::string out;
    const bool full =
        shown_.size() != cells.size() || shown_rows_ != rows || shown_columns_ != columns;
    if (full) {
        reset_colours(out);
        out += capabilities_.clear;
        shown_.assign(cells.size(), Cell{});
        shown_rows_ = rows;
        shown_columns_ = columns;
    }
    int next_row = 0, next_column = 0;  // where the terminal's cursor stands
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const std::size_t at = static_cast<std::size_t>(row - 1) * columns + (column - 1);
            if (!full && cells[at] == shown_[at]) continue;
            if (row != next_row || column != next_column) move_to(out, row, column);
            set_colours(out, cells[at]);
            append_utf8(out, unicode_of_cp437(cells[at].code));
            shown_[at] = cells[at];
            next_row = row;
            next_column = column + 1;
        }
    }
    // Back where the player reads on, which screen readers follow. A cell
    // drawn right before it leaves the cursor there already.
    const bool drawn = next_row != 0;
    if ((drawn && (next_row != cursor.row || next_column != cursor.column)) ||
        (!drawn && cursor != cursor_))
        move_to(out, cursor.row, cursor.column);
    cursor_ = cursor;
    return out;
}

std::string TerminalPainter::notice(const std::vector<std::string>& lines) {
    std::string out;
    reset_colours(out);
    out += capabilities_.clear;
    for (std::size_t row = 0; row < lines.size(); ++row) {
        move_to(out, static_cast<int>(row) + 1, 1);
        out += lines[row];
    }
    forget();
    return out;
}

}  // namespace console
