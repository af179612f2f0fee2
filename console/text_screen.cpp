/*
 * Keeps the emulated screen as pages of character cells, with palette-index pixels beside them
 * unless the front end shows cells only, and carries out the program's text, colour, cursor, page
 * and mode calls on them. Each text call goes through write_bytes, which acts on control
 * characters or draws glyphs at the cursor, wrapping and scrolling the window as it goes. Drawing,
 * scrolling, clearing and copying happen under page_lock and mark the rows they touched, so that
 * the frame builder and later page copies handle just those. A mode change replaces all pages,
 * after the builder has stepped aside if frames are being built. Calls that find an error pending
 * do nothing, apart from the two cursor queries.
 */
#include "console/text_screen.h"

#include <algorithm>
#include <cassert>
#include <cstring>

#include "console/error_report.h"
#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

namespace {

// Channels must be 0 to 255: they are not masked, so a larger one would spill into its neighbour.
// 170, 85, 0 gives 0xFFAA5500.
constexpr std::uint32_t opaque(std::uint32_t red, std::uint32_t green, std::uint32_t blue) {
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// The 80x25 text screen that stands before the game picks its mode.
constexpr std::int32_t text_mode = 0;
// Colours are palette indices, not RGB values: 7 picks the entry 170, 170, 170.
constexpr std::uint32_t light_grey = 7;
constexpr std::uint32_t black = 0;
constexpr std::uint32_t highest_colour = 15;
// Pages are numbered 0 to 7; anything larger would let one call allocate
// pages without bound.
constexpr std::int32_t highest_page = 7;

// Codes that act instead of drawing. All but the tab are carried out by control(); the tab draws
// spaces, so write_bytes hands it to put_tab before control() sees it.
constexpr std::uint8_t code_bell = 7;
constexpr std::uint8_t code_tab = 9;
constexpr std::uint8_t code_line_feed = 10;
constexpr std::uint8_t code_home = 11;
constexpr std::uint8_t code_form_feed = 12;
constexpr std::uint8_t code_carriage_return = 13;
constexpr std::uint8_t code_cursor_right = 28;
constexpr std::uint8_t code_cursor_left = 29;
constexpr std::uint8_t code_cursor_up = 30;
constexpr std::uint8_t code_cursor_down = 31;
constexpr std::int64_t bell_ms = 250;

// The console lays out only the start-up text screen and the game's 640x480
// mode; asking for any other mode is an illegal call.
bool mode_rejected(std::int32_t mode) { return mode != text_mode && mode != graphics_mode; }

// The size must be set before anything that calls rows() or columns(), which are worked out from
// it. Without pixels the vector stays empty, and that emptiness is what the drawing code tests.
std::unique_ptr<ScreenPage> blank_page(std::uint16_t width, std::uint16_t height,
                                       std::uint16_t mode, std::shared_ptr<Palette> palette,
                                       bool with_pixels) {
    auto page = std::make_unique<ScreenPage>();
    page->width = width;
    page->height = height;
    page->mode = mode;
    // The last row stays outside the scrolling window: 480 / 16 = 30 rows give a window ending at
    // 29, and 400 / 16 = 25 rows one ending at 24. Only locate puts the cursor on that row.
    page->window_bottom = static_cast<std::int16_t>(page->rows() - 1);
    if (with_pixels) page->pixels.assign(std::size_t{width} * height, 0);
    page->cells.assign(static_cast<std::size_t>(page->rows()) * page->columns(), Cell{});
    page->palette = std::move(palette);
    return page;
}

// Each call copies the default palette into a table of its own, so a mode change also brings the
// default colours back. The mode must have passed mode_rejected: any value but text_mode gets the
// graphics page.
std::unique_ptr<ScreenPage> page_for_mode(std::int32_t mode, bool with_pixels) {
    auto own_palette = std::make_shared<Palette>(default_palette);
    if (mode == text_mode) {
        auto page = blank_page(640, 400, text_mode, std::move(own_palette), with_pixels);
        page->foreground = light_grey;
        page->background = black;
        return page;
    }
    return blank_page(640, 480, graphics_mode, std::move(own_palette), with_pixels);
}

std::uint8_t masked(const ScreenPage& page, std::uint32_t colour) {
    return static_cast<std::uint8_t>(colour & page.colour_mask);
}

// A cell cleared in the page's colours: nothing drawn on its background.
Cell blank_cell(const ScreenPage& page) {
    return {0, masked(page, page.foreground), masked(page, page.background)};
}

// Rows count from 1. The row just past the last is allowed as an end pointer, but not for access.
Cell* cell_row(ScreenPage& page, int row) {
    return page.cells.data() + static_cast<std::size_t>(row - 1) * page.columns();
}

// Counts pixel lines from 0, unlike cell_row, and may be used only when the page keeps pixels.
std::uint8_t* pixel_row(ScreenPage& page, int y) {
    return page.pixels.data() + static_cast<std::size_t>(y) * page.width;
}

// Draws at the cursor without moving it, so the cursor must be on the page. Row 2, column 3 starts
// at pixel 16, 16. Each glyph byte is one line of 8 pixels, its top bit leftmost.
void draw_glyph(ScreenPage& page, std::uint8_t code, bool readout) {
    const Glyph& glyph = (*page.font)[code];
    const std::uint8_t fg = masked(page, page.foreground);
    const std::uint8_t bg = masked(page, page.background);
    const int x0 = (page.column - 1) * cell_width;
    const int y0 = (page.row - 1) * cell_height;
    if (!page.pixels.empty()) {
        for (int y = 0; y < cell_height; ++y) {
            std::uint8_t* out = pixel_row(page, y0 + y) + x0;
            for (int x = 0; x < cell_width; ++x) out[x] = glyph[y] & (0x80 >> x) ? fg : bg;
        }
    }
    page.cell(page.row, page.column) = Cell{code, fg, bg, readout};
    page.note_rows_written(page.row, page.row);
}

// Goes to the start of the next row, scrolling the window up by one when that lies below it. From
// the last row, outside the window, it scrolls too: with a window of 1 to 29, row 30 becomes 31
// and the cursor ends on 29.
void advance_line(ScreenPage& page) {
    page.column = 1;
    ++page.row;
    if (page.row <= page.window_bottom) return;
    // The first pixel lines of the window's top and bottom rows. A window of 1 to 29 gives 0 and
    // 448, so 448 lines move up by 16 and the last 16 are filled with the background.
    const int top_y = (page.window_top - 1) * cell_height;
    const int bottom_y = (page.window_bottom - 1) * cell_height;
    if (!page.pixels.empty()) {
        // Source and destination overlap, which memcpy does not allow.
        std::memmove(pixel_row(page, top_y), pixel_row(page, top_y + cell_height),
                     static_cast<std::size_t>(bottom_y - top_y) * page.width);
        std::memset(pixel_row(page, bottom_y), masked(page, page.background),
                    static_cast<std::size_t>(cell_height) * page.width);
    }
    const auto columns = static_cast<std::size_t>(page.columns());
    // A forward copy is right here, since the rows move towards lower addresses.
    std::copy(cell_row(page, page.window_top + 1), cell_row(page, page.window_bottom + 1),
              cell_row(page, page.window_top));
    std::fill_n(cell_row(page, page.window_bottom), columns, blank_cell(page));
    page.note_rows_written(page.window_top, page.window_bottom);
    page.row = page.window_bottom;
    // The reading place follows its row up. On the window's top row it stays, as there is no
    // higher row to follow to, and below the window nothing moved.
    if (page.window_top < page.reading.row && page.reading.row <= page.window_bottom)
        --page.reading.row;
}

// Clears the whole page, the row below the window included, but sends the cursor to the window's
// top.
void clear_page(ScreenPage& page) {
    std::fill(page.pixels.begin(), page.pixels.end(), masked(page, page.background));
    std::fill(page.cells.begin(), page.cells.end(), blank_cell(page));
    page.note_rows_written(1, page.rows());
    page.row = page.window_top;
    page.column = 1;
    page.reading = {page.window_top, 1};
    // A line break held from the last text belongs to the old screen: keeping
    // it would start the cleared screen's first text on row 2.
    page.line_break_pending = false;
}

// Draws one glyph and moves right. Past the last column it wraps, or, for the
// last byte of a text without a line break, holds the break for the next text.
// Returns whether it wrapped.
bool put_glyph(ScreenPage& page, std::uint8_t code, bool last_byte, bool line_break, bool readout) {
    draw_glyph(page, code, readout);
    ++page.column;
    if (page.column <= page.columns()) return false;
    if (line_break || !last_byte) {
        advance_line(page);
        return true;
    }
    // The cursor stays on the last column so that it never points off the page; the flag alone
    // tells a full row from one whose last column is still free.
    page.column = static_cast<std::int16_t>(page.columns());
    page.line_break_pending = true;
    return false;
}

// Fills up to and including the next column that is a multiple of 8: from column 1 it draws eight
// spaces and leaves the cursor on 9, from column 8 just one. With 80 columns the loop stops at 80
// at the latest, so only the final space can wrap and its result is the one that counts.
bool put_tab(ScreenPage& page, bool last_byte, bool line_break, bool readout) {
    while (page.column % 8 != 0) put_glyph(page, ' ', false, line_break, readout);
    return put_glyph(page, ' ', last_byte, line_break, readout);
}

// Steps on to the next row at the end of a row, but never scrolls: at the end of the window's
// bottom row, or on a row below it, the cursor stays.
void cursor_right(ScreenPage& page) {
    if (page.column < page.columns()) {
        ++page.column;
    } else if (page.row < page.window_bottom) {
        page.column = 1;
        ++page.row;
    }
}

// The reverse of cursor_right: from column 1 it goes to the end of the row above, except at the
// window's top or on a row below the window.
void cursor_left(ScreenPage& page) {
    if (page.column > 1) {
        --page.column;
    } else if (page.row != page.window_top && page.row <= page.window_bottom) {
        page.column = static_cast<std::int16_t>(page.columns());
        --page.row;
    }
}

// Makes `to` a copy of `from`, of the same size. The command entry restores
// the screen from its snapshot every frame, while only its own row and the
// clock's differ from it: when `to` was last made a copy of `from` and
// `from` has not changed since, only the rows `to` wrote since are copied.
void copy_page_contents(const ScreenPage& from, ScreenPage& to) {
    // The version catches any write to the source since the last copy. The pointer is only
    // compared, never followed.
    const bool only_written = to.copy_of == &from && to.copy_of_version == from.version;
    const std::size_t row_pixels = std::size_t{from.width} * cell_height;
    const auto columns = static_cast<std::size_t>(from.columns());
    for (int row = 1; row <= from.rows(); ++row) {
        // Bit 0 stands for row 1, so row 5 is tested in bit 4.
        if (only_written && (to.written_rows >> (row - 1) & 1) == 0) continue;
        const auto index = static_cast<std::size_t>(row - 1);
        if (!from.pixels.empty())
            std::memcpy(to.pixels.data() + index * row_pixels,
                        from.pixels.data() + index * row_pixels, row_pixels);
        std::copy_n(from.cells.begin() + static_cast<std::ptrdiff_t>(index * columns), columns,
                    to.cells.begin() + static_cast<std::ptrdiff_t>(index * columns));
        // The frame builder must convert the copied rows again, though they were not drawn here.
        to.unbuilt_rows |= std::uint64_t{1} << index;
    }
    // Counts as a write, so that a page copied from this one earlier is not taken for up to date.
    // The two pages are now equal, so no row counts as written since.
    ++to.version;
    to.copy_of = &from;
    to.copy_of_version = from.version;
    to.written_rows = 0;
}

}  // namespace

const Palette default_palette = [] {
    Palette palette{};
    const std::uint32_t colours[16][3] = {
        {0, 0, 0},     {0, 0, 170},    {0, 170, 0},    {0, 170, 170},
        {170, 0, 0},   {170, 0, 170},  {170, 85, 0},   {170, 170, 170},
        {85, 85, 85},  {85, 85, 255},  {85, 255, 85},  {85, 255, 255},
        {255, 85, 85}, {255, 85, 255}, {255, 255, 85}, {255, 255, 255},
    };
    for (int i = 0; i < 16; ++i) palette[i] = opaque(colours[i][0], colours[i][1], colours[i][2]);
    return palette;
}();

// Waits until the frame builder has let go of the pages; a stop meanwhile
// parks the program here, since the builder may never answer again.
void TextScreen::pause_frame_builder() {
    // Only an idle state becomes a request; an answer already given is not overwritten. The
    // request is stored before the wake-up, so that the builder finds it when it looks.
    auto expected = ModeChange::idle;
    mode_change_state.compare_exchange_strong(expected, ModeChange::requested);
    // The builder answers on its next pass, which this wakes.
    life_.page_changed = true;
    life_.frame_wakeup.notify();
    for (;;) {
        // The count is read before the state is tested and then handed to the wait, so that an
        // answer arriving between the test and the wait is not slept through.
        const std::uint64_t seen = life_.program_wakeup.count();
        if (mode_change_state.load() == ModeChange::builder_paused) return;
        if (life_.exiting.load()) park_program(life_, system_);
        system_.wait(life_.program_wakeup, seen, no_deadline);
    }
}

// Frees every old page, so a ScreenPage pointer taken earlier must not be used afterwards. The new
// page is built before the call, which keeps the time under the lock short.
void TextScreen::replace_pages(std::unique_ptr<ScreenPage> page0) {
    {
        MutexLock held(page_lock);
        pages.clear();
        pages.push_back(std::move(page0));
        active_page = 0;
        visible_page = 0;
    }
}

// What the program finds, not a change it made: the frame thread owes it a
// frame only if the program leaves it standing (see the frame thread).
void TextScreen::make_startup_screen() { replace_pages(page_for_mode(text_mode, pixels_kept_)); }

// With assertions compiled out this can return null, which is why its callers test the result.
ScreenPage* TextScreen::program_page() {
    ScreenPage* page = active();
    assert(page != nullptr && "the start-up screen was never made");
    return page;
}

void TextScreen::set_screen_mode(std::int32_t mode) {
    if (error_.pending()) return;
    if (mode_rejected(mode)) {
        error_.raise(error_illegal_function_call);
        return;
    }
    // Asking for the mode already set changes nothing: text, colours and cursor all stay.
    if (const ScreenPage* page0 = page(0); page0 && page0->mode == mode) return;
    const bool hand_shake =
        life_.display_mode.load() != DisplayMode::manual && life_.frame_building_enabled.load();
    if (hand_shake) pause_frame_builder();
    replace_pages(page_for_mode(mode, pixels_kept_));
    if (!hand_shake) {
        note_page_changed(life_);
        return;
    }
    // The state goes back to idle before the wake-up, so that the woken builder does not find the
    // old request still standing.
    mode_change_state = ModeChange::idle;
    // The builder stood aside while the pages were replaced; now it may
    // take them.
    life_.page_changed = true;
    life_.frame_wakeup.notify();
}

// Changes no cell already drawn; the colours serve later glyphs, clears and the rows that
// scrolling brings in. Both are checked first, so an illegal pair leaves both as they were.
void TextScreen::set_colors(std::uint32_t foreground, std::uint32_t background) {
    if (error_.pending()) return;
    if (foreground > highest_colour || background > highest_colour) {
        error_.raise(error_illegal_function_call);
        return;
    }
    ScreenPage* page = program_page();
    if (!page) return;
    page->foreground = foreground;
    page->background = background;
}

void TextScreen::clear_screen() {
    if (error_.pending()) return;
    ScreenPage* page = program_page();
    if (!page) return;
    {
        MutexLock held(page_lock);
        clear_page(*page);
    }
    note_page_changed(life_);
}

void TextScreen::print_text(std::string_view text, bool line_break) {
    if (error_.pending()) return;
    ScreenPage* page = program_page();
    if (!page) return;
    {
        MutexLock held(page_lock);
        // A text that does not fit in the rest of the row starts on a new one: at column 75, 6
        // bytes still fit (74 + 6 = 80) and 7 do not. At column 1 a new row would gain nothing,
        // and a held break is carried out by write_bytes, so breaking here as well would skip a
        // row. Control characters count as bytes too.
        if (!page->line_break_pending && page->column != 1 &&
            page->column - 1 + text.size() > static_cast<std::size_t>(page->columns()))
            advance_line(*page);
        write_bytes(*page, text, line_break);
    }
    note_page_changed(life_);
}

// Unlike print_text, starts right at the cursor and lets the text wrap wherever the row ends.
void TextScreen::write_text(std::string_view text, bool line_break) {
    if (error_.pending()) return;
    ScreenPage* page = program_page();
    if (!page) return;
    {
        MutexLock held(page_lock);
        write_bytes(*page, text, line_break);
    }
    note_page_changed(life_);
}

// Takes active() instead of program_page(), so that having no page is simply ignored, without the
// assertion.
void TextScreen::write_readout(std::string_view text, bool line_break) {
    if (error_.pending()) return;
    ScreenPage* page = active();
    if (!page) return;
    {
        MutexLock held(page_lock);
        write_bytes(*page, text, line_break, /*readout=*/true);
    }
    note_page_changed(life_);
}

void TextScreen::locate(std::int32_t row, std::int32_t column) {
    if (error_.pending()) return;
    ScreenPage* page = program_page();
    if (!page) return;
    // The last row is allowed although it lies below the window: with a window of 1 to 29, row 30
    // fits.
    const bool row_fits =
        row >= page->window_top && (row <= page->window_bottom || row == page->rows());
    const bool column_fits = column >= 1 && column <= page->columns();
    if (!row_fits || !column_fits) {
        error_.raise(error_illegal_function_call);
        return;
    }
    page->row = static_cast<std::int16_t>(row);
    page->column = static_cast<std::int16_t>(column);
    // A held break would otherwise move the next text one row below the place just set.
    page->line_break_pending = false;
}

// Reports a held break as if already made: after a text that filled row 5, the cursor reads as row
// 6, column 1. On the window's bottom row the number stays, since the break will scroll.
std::int32_t TextScreen::cursor_row() {
    const ScreenPage* page = program_page();
    if (!page) return 1;
    if (!page->line_break_pending) return page->row;
    return page->row < page->window_bottom ? page->row + 1 : page->window_bottom;
}

std::int32_t TextScreen::cursor_column() {
    const ScreenPage* page = program_page();
    if (!page) return 1;
    return page->line_break_pending ? 1 : page->column;
}

void TextScreen::copy_screen_page(std::int32_t source, std::int32_t destination) {
    if (error_.pending()) return;
    const ScreenPage* page0 = page(0);
    assert(page0 != nullptr && "the start-up screen was never made");
    if (!page0) return;
    if (source < 0 || source > highest_page || destination < 0 || destination > highest_page) {
        error_.raise(error_illegal_function_call);
        return;
    }
    bool fits = false;
    bool shown = false;
    {
        MutexLock held(page_lock);
        // Pages come into being on first use, with page 0's size, mode and palette table; numbers
        // skipped by the resize stay null. This comes before the test for equal numbers, so
        // copying a page to itself still creates it.
        for (std::int32_t number : {source, destination}) {
            if (page(number)) continue;
            if (pages.size() <= static_cast<std::size_t>(number))
                pages.resize(static_cast<std::size_t>(number) + 1);
            pages[number] =
                blank_page(page0->width, page0->height, page0->mode, page0->palette, pixels_kept_);
        }
        if (source == destination) return;
        const ScreenPage& from = *page(source);
        ScreenPage& to = *page(destination);
        // The destination must have the same shape and be able to hold every colour index of the
        // source.
        fits = from.bytes_per_pixel == to.bytes_per_pixel && from.height == to.height &&
               from.width == to.width && to.colour_mask >= from.colour_mask;
        if (fits) copy_page_contents(from, to);
        shown = destination == visible_page;
    }
    if (!fits) error_.raise(error_illegal_function_call);
    if (fits && shown) note_page_changed(life_);
}

// Carries out a control character; false when the code is drawn as a glyph.
// The bell sleeps without the page lock so the frame builder is never held up.
bool TextScreen::control(ScreenPage& page, std::uint8_t code) {
    switch (code) {
        case code_bell:
            // The caller's lock is given up for the sleep and taken again before returning, as
            // write_bytes goes on writing. The page stays valid meanwhile, because only this
            // thread replaces pages.
            page_lock.unlock();
            system_.sleep_ms(bell_ms);
            page_lock.lock();
            return true;
        // Either code alone makes a full line break, so the pair of them moves down two rows.
        case code_line_feed:
        case code_carriage_return:
            advance_line(page);
            return true;
        case code_home:
            page.row = page.window_top;
            page.column = 1;
            return true;
        case code_form_feed:
            clear_page(page);
            return true;
        case code_cursor_right:
            cursor_right(page);
            return true;
        case code_cursor_left:
            cursor_left(page);
            return true;
        // Up and down keep the column and stop at the window's edges without scrolling; on a row
        // below the window neither does anything.
        case code_cursor_up:
            if (page.window_top < page.row && page.row <= page.window_bottom) --page.row;
            return true;
        case code_cursor_down:
            if (page.window_top <= page.row && page.row < page.window_bottom) ++page.row;
            return true;
        default:
            return false;
    }
}

void TextScreen::write_bytes(ScreenPage& page, std::string_view text, bool line_break,
                             bool readout) {
    // A held break is made once text follows. For an empty text with a line break only the flag is
    // dropped, since the last line of this method makes that one break; an empty text without one
    // leaves it held.
    if (page.line_break_pending && (!text.empty() || line_break)) {
        page.line_break_pending = false;
        if (!text.empty()) advance_line(page);
    }
    bool wrapped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        const bool last_byte = i + 1 == text.size();
        // Reset for each byte, so that only a wrap by the last one stands in for the line break:
        // 80 glyphs from column 1 with a line break end on the next row, not two rows down.
        wrapped = false;
        if (code == code_tab)
            wrapped = put_tab(page, last_byte, line_break, readout);
        else if (!control(page, code))
            wrapped = put_glyph(page, code, last_byte, line_break, readout);
    }
    // Must come before the final break, whose scrolling then moves the place up with its text:
    // written on row 29 of a window ending there, it ends as row 28.
    if (!readout) page.reading = {page.row, page.column};
    if (line_break && !wrapped) advance_line(page);
}

}  // namespace console
