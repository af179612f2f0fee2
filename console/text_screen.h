#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "console/thread_annotations.h"
#include "console/vga_font.h"

namespace console {

inline constexpr int cell_width = 8;
inline constexpr int cell_height = 16;
inline constexpr std::int32_t graphics_mode = 12;  // 640x480, 16 colours, 80x30 cells

// 256 entries 0xAARRGGBB; the first 16 are the default palette, the rest 0.
using Palette = std::array<std::uint32_t, 256>;
extern const Palette default_palette;

// What one character cell shows: its code page 437 code and its colours.
// Kept beside the pixels so that a front end drawing characters instead of
// pixels (the text terminal) reads the screen without recognising glyphs.
struct Cell {
    std::uint8_t code = 0;
    std::uint8_t foreground = 0;
    std::uint8_t background = 0;
    // Last written as a formatted number (the night clock): a readout that
    // changes many times a second, which a text read aloud leaves out.
    bool readout = false;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A cell's place: row and column, from 1.
struct CellPosition {
    std::int16_t row = 1;
    std::int16_t column = 1;
    friend bool operator==(const CellPosition&, const CellPosition&) = default;
};

struct ScreenPage {
    std::uint16_t width = 640;
    std::uint16_t height = 480;
    std::uint8_t bytes_per_pixel = 1;
    std::uint8_t bits_per_pixel = 4;
    std::uint32_t colour_mask = 15;
    std::uint16_t mode = graphics_mode;
    std::uint32_t foreground = 15;
    std::uint32_t background = 0;
    const Font* font = &vga_font_8x16;
    std::int16_t window_top = 1;
    std::int16_t window_bottom = 29;
    std::int16_t column = 1;
    std::int16_t row = 1;
    bool line_break_pending = false;
    // Where the player reads on: just after the last text written, before the
    // line break it asked for, moved up with the rows when they scroll. A
    // formatted number (the night clock) stands in a field of its own and
    // leaves it, so at the prompt it is after the line typed. A terminal puts
    // its cursor here, which screen readers and braille displays follow.
    CellPosition reading;
    // Width x height palette indices, top row first; none when the front end
    // shows cells only.
    std::vector<std::uint8_t> pixels;
    std::vector<Cell> cells;           // columns x rows, top row first; moved with the pixels
    std::shared_ptr<Palette> palette;  // page 0's table, shared by the other pages

    // So that a page copy moves only what differs. Every write moves
    // `version`; a page made a copy of another keeps which one, that page's
    // version then, and the cell rows it has written itself since (bit r-1
    // for row r; a page has at most 30 rows).
    std::uint64_t version = 0;
    const ScreenPage* copy_of = nullptr;
    std::uint64_t copy_of_version = 0;
    std::uint64_t written_rows = 0;
    // The cell rows whose pixels or cells changed since the frame builder
    // last took this page, in the same bits: it compares and converts only
    // those. A new page has all of them.
    std::uint64_t unbuilt_rows = ~std::uint64_t{0};

    void note_rows_written(int first, int last) {
        ++version;
        std::uint64_t rows = 0;
        for (int r = first; r <= last; ++r) rows |= std::uint64_t{1} << (r - 1);
        written_rows |= rows;
        unbuilt_rows |= rows;
    }

    int rows() const { return height / cell_height; }
    int columns() const { return width / cell_width; }
    Cell& cell(int cell_row, int cell_column) {
        return cells[static_cast<std::size_t>(cell_row - 1) * columns() + (cell_column - 1)];
    }
};

// Where a screen-mode change stands in its hand-shake with the frame builder.
enum class ModeChange : std::int32_t { idle = 0, requested = 1, builder_paused = 2 };

struct Lifecycle;
class PendingError;
class System;

// The emulated screen. The program thread is its only writer; the frame
// builder reads the visible page. Writers hold page_lock while they change
// pixels or pages, and the builder holds it while it copies the page, so a
// frame never reads memory being written; neither holds it while waiting.
// A change of screen mode hand-shakes with the builder through the
// lifecycle's flags; an illegal call becomes the pending error; the bell
// sleeps on the system's clock.
class TextScreen {
public:
    TextScreen(Lifecycle& life, PendingError& error, System& system)
        : life_(life), error_(error), system_(system) {}

    // For a front end that shows cells only (the terminal): from now on its
    // pages keep no pixels, which spares drawing every glyph's 128 and the
    // 300 KB a page would touch before its first frame.
    void keep_cells_only() { pixels_kept_ = false; }
    // The blank 80x25 text screen that stands until the game sets its mode;
    // it presents as a black 640x400 frame.
    void make_startup_screen();

    void set_screen_mode(std::int32_t mode);
    void set_colors(std::uint32_t foreground, std::uint32_t background);
    void clear_screen();
    void print_text(std::string_view text, bool line_break);
    void write_text(std::string_view text, bool line_break);
    // As write_text, for a formatted number: leaves the place the player
    // reads, and marks its cells as a readout.
    void write_readout(std::string_view text, bool line_break);
    void locate(std::int32_t row, std::int32_t column);
    std::int32_t cursor_row();
    std::int32_t cursor_column();
    void copy_screen_page(std::int32_t source, std::int32_t destination);

    Mutex page_lock;
    std::vector<std::unique_ptr<ScreenPage>> pages GUARDED_BY(page_lock);  // nullptr: no such page
    int active_page GUARDED_BY(page_lock) = 0;
    int visible_page GUARDED_BY(page_lock) = 0;
    std::atomic<ModeChange> mode_change_state{ModeChange::idle};

    // The program thread looks pages up without the lock: it is the only
    // writer, so nothing changes them under it. Other threads use visible().
    ScreenPage* active() NO_THREAD_SAFETY_ANALYSIS { return page(active_page); }
    ScreenPage* visible() REQUIRES(page_lock) { return page(visible_page); }
    ScreenPage* page(int number) NO_THREAD_SAFETY_ANALYSIS {
        return number >= 0 && number < static_cast<int>(pages.size()) ? pages[number].get()
                                                                      : nullptr;
    }

private:
    // The page the program writes to. start_console makes the start-up
    // screen before the program's first statement: without a page the
    // console was never started, which a debug build stops at.
    ScreenPage* program_page();
    void pause_frame_builder();
    void write_bytes(ScreenPage& page, std::string_view text, bool line_break, bool readout = false)
        REQUIRES(page_lock);
    bool control(ScreenPage& page, std::uint8_t code) REQUIRES(page_lock);
    void replace_pages(std::unique_ptr<ScreenPage> page0);

    Lifecycle& life_;
    PendingError& error_;
    System& system_;
    bool pixels_kept_ = true;
};

}  // namespace console
