#pragma once

#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "console/terminal/terminal_output.h"
#include "console/text_screen.h"

namespace console {

// What the terminal shows and when it may next be updated: the painter, the
// terminal's size and the update schedule. Whichever thread has a new screen
// to show uses it, under the terminal's lock.
class TerminalView {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr int needed_rows = 30;
    static constexpr int needed_columns = 80;

    TerminalView(TerminalColours colours, const Palette& palette) : painter_(colours, palette) {}

    // A new screen waits to be shown.
    void want_update() { update_wanted_ = true; }
    // The terminal's size changed, or its contents are lost (a resume): the
    // next update draws everything.
    void resize(int rows, int columns);
    // Whether the update wanted may go out now.
    bool update_due(Clock::time_point now) const;
    // How long until it may: -1 when no update is wanted.
    int wait_ms(Clock::time_point now) const;
    // The bytes that show the screen of cells, rows x columns (with the
    // error box over it, if any), the cursor left on `cursor`, and the
    // update's place in the schedule
    // taken. When the terminal is too small they are the notice of the size
    // needed, sent once for each size.
    std::string update(Clock::time_point now, std::span<const Cell> cells, int rows, int columns,
                       CellPosition cursor);

    int rows() const { return rows_; }
    int columns() const { return columns_; }

private:
    TerminalPainter painter_;
    int rows_ = needed_rows;  // until the terminal tells its size
    int columns_ = needed_columns;
    bool notice_shown_ = false;
    bool update_wanted_ = false;
    Clock::time_point next_update_{};
};

// The lines that tell a terminal of columns x rows that it is too small and
// what size the game needs, as fully as fits: shorter words, then wrapped,
// then only the size needed.
std::vector<std::string> size_notice(int columns, int rows);

}  // namespace console
