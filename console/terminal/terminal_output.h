#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/text_screen.h"

namespace console {

// How a terminal shows colours: the palette's own 24-bit colours, the 16
// standard colours, or 8 with bold for the bright foregrounds.
enum class TerminalColours { direct, sixteen, eight };

// COLORTERM is how terminals say they take 24-bit colours; terminfo knows
// how many indexed colours they have.
TerminalColours terminal_colours(const char* colorterm, int terminfo_colours);

// Whether the terminal ncurses set up can put its cursor on any cell, which
// the painter needs.
bool can_move_cursor();

// Turns screens of cells into what a terminal must be sent to show them,
// sending only the cells that differ from what it shows already. Uses the
// terminal's own control strings (terminfo), so ncurses must be set up.
// The terminal's own colours and attributes back: what to send before
// handing the terminal to anyone but the painter.
std::string plain_colours();

class TerminalPainter {
public:
    TerminalPainter(TerminalColours colours, const Palette& palette);

    // The bytes that make the terminal show `cells` (rows x columns, top row
    // first) at its top-left corner, its cursor left on `cursor`. The colours
    // of the last cell stay set, so that the next update need not send them
    // again: whoever writes to the terminal besides the painter sends
    // plain_colours() first.
    std::string update(std::span<const Cell> cells, int rows, int columns, CellPosition cursor);
    // The terminal's contents are unknown (resized, resumed, overwritten):
    // the next update clears it and draws every cell.
    void forget() {
        shown_.clear();
        cursor_ = {0, 0};
    }
    // Lines from the top of an otherwise empty terminal; the next update
    // draws everything.
    std::string notice(const std::vector<std::string>& lines);

private:
    // The terminal's control strings, looked up once.
    struct Capabilities {
        std::string clear;
        std::string plain;
        std::string bold;
        const char* cursor_address;  // these three take parameters
        const char* foreground;
        const char* background;
    };

    void move_to(std::string& out, int row, int column);
    void set_colours(std::string& out, const Cell& cell);
    void reset_colours(std::string& out);

    TerminalColours colours_;
    Palette palette_;
    Capabilities capabilities_;
    std::vector<Cell> shown_;
    int shown_rows_ = 0;
    int shown_columns_ = 0;
    CellPosition cursor_{0, 0};  // where the terminal's cursor was left; row 0: unknown
    int current_foreground_ = -1;
    int current_background_ = -1;
};

}  // namespace console
