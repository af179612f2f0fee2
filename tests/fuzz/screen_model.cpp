/*
 * Plays the text output's operations on pages held as character cells, then compares the result
 * with the real screen's pixels. Printing goes from print_text to write_text, which hands
 * printable bytes to put; put and the line-feed codes move down through advance_line, the one
 * place that scrolls. All operations act on page 0, apart from copying, so set_screen_mode must
 * run first to make that page. A filled last column can leave a pending line break, which the next
 * text, locate or clear settles. screen_matches checks state first and pixels last.
 */
#include "tests/fuzz/screen_model.h"

#include <array>
#include <cstring>

namespace fuzzing {

namespace {

constexpr int text_mode = 0;
constexpr int highest_page = 7;

// The window stops one row above the page's end, so a 25-row page scrolls rows 1 to 24 and row 25
// stays put.
PageModel page_for(std::int32_t mode, int rows, std::uint8_t foreground) {
    PageModel page;
    page.mode = mode;
    page.rows = rows;
    page.window_bottom = rows - 1;
    page.foreground = foreground;
    page.cells.assign(static_cast<std::size_t>(rows * page.columns), Cell{});
    return page;
}

// The page that a mode change makes: 30 rows in the game's mode, 25 in the
// start-up text mode, which draws light grey.
PageModel page_for_mode(std::int32_t mode) {
    return mode == text_mode ? page_for(mode, 25, 7) : page_for(mode, 30, 15);
}

// Eight pixels as one word: byte i is 0xFF where bit 0x80 >> i of the glyph row is set.
const std::array<std::uint64_t, 256> glyph_row_masks = [] {
    std::array<std::uint64_t, 256> masks{};
    for (int bits = 0; bits < 256; ++bits) {
        std::uint8_t bytes[8];
        // Built as bytes and copied into the word, so the masks line up with pixels loaded by
        // memcpy on either byte order. Bits 0xC0 give two 0xFF bytes, then six zeros.
        for (int i = 0; i < 8; ++i) bytes[i] = bits & (0x80 >> i) ? 0xFF : 0;
        std::memcpy(&masks[static_cast<std::size_t>(bits)], bytes, 8);
    }
    return masks;
}();

// Repeats the value in all eight bytes: 0x0F becomes 0x0F0F0F0F0F0F0F0F. A byte times 0x01 never
// carries into its neighbour.
constexpr std::uint64_t every_byte(std::uint8_t value) { return value * 0x0101010101010101u; }

// Reads 16 rows of 8 pixels for each model cell without a bounds check, so the caller must have
// compared the page's mode and size first.
bool pixels_match(const console::ScreenPage& page, const PageModel& model) {
    for (int r = 1; r <= model.rows; ++r) {
        for (int c = 1; c <= model.columns; ++c) {
            const Cell& cell = model.at(r, c);
            const console::Glyph& glyph = console::vga_font_8x16[cell.code];
            const std::uint64_t fg = every_byte(cell.foreground);
            const std::uint64_t bg = every_byte(cell.background);
            const std::uint8_t* origin = page.pixels.data() +
                                         static_cast<std::size_t>((r - 1) * 16) * page.width +
                                         static_cast<std::size_t>((c - 1) * 8);
            for (int y = 0; y < 16; ++y) {
                const std::uint64_t mask = glyph_row_masks[glyph[static_cast<std::size_t>(y)]];
                std::uint64_t shown = 0;
                std::memcpy(&shown, origin + static_cast<std::size_t>(y) * page.width, 8);
                // Foreground where the mask is set, background elsewhere. With both colours equal,
                // as in a cleared cell, the glyph drops out of the result.
                if (shown != ((fg & mask) | (bg & ~mask))) return false;
            }
        }
    }
    return true;
}

}  // namespace

bool ScreenModel::set_screen_mode(std::int32_t mode) {
    if (mode != text_mode && mode != console::graphics_mode) return true;
    // Setting the current mode again is no error and keeps the cells, cursor, colours and other
    // pages; a real change drops all of them.
    if (!pages_.empty() && pages_[0] && pages_[0]->mode == mode) return false;
    pages_.clear();
    pages_.emplace_back(page_for_mode(mode));
    return false;
}

bool ScreenModel::set_colors(std::uint32_t foreground, std::uint32_t background) {
    if (foreground > 15 || background > 15) return true;
    page().foreground = static_cast<std::uint8_t>(foreground);
    page().background = static_cast<std::uint8_t>(background);
    return false;
}

void ScreenModel::clear_screen() {
    PageModel& p = page();
    // Clears the whole page, including the row below the window, while the cursor goes to the
    // window's top. The colours stay as set.
    for (Cell& cell : p.cells) cell = Cell{' ', p.background, p.background};
    p.row = p.window_top;
    p.column = 1;
    p.pending = false;
}

void ScreenModel::advance_line() {
    PageModel& p = page();
    p.column = 1;
    // locate can put the cursor on the row below the window. From row 30 of 30 the step gives 31,
    // past the bottom at 29, so the window scrolls and the cursor lands on row 29.
    if (++p.row <= p.window_bottom) return;
    // Runs from the top down, so each row is read before it is overwritten.
    for (int r = p.window_top; r < p.window_bottom; ++r)
        for (int c = 1; c <= p.columns; ++c) p.at(r, c) = p.at(r + 1, c);
    for (int c = 1; c <= p.columns; ++c)
        p.at(p.window_bottom, c) = Cell{' ', p.background, p.background};
    p.row = p.window_bottom;
}

bool ScreenModel::put(std::uint8_t code, bool last_byte, bool line_break) {
    PageModel& p = page();
    p.at(p.row, p.column) = Cell{code, p.foreground, p.background};
    if (++p.column <= p.columns) return false;
    // Past column 80 the cursor moves on at once if more bytes or a line break follow. Otherwise
    // it stays on column 80 with the break pending, so text ending exactly at the edge of the
    // bottom row doesn't scroll yet.
    if (line_break || !last_byte) {
        advance_line();
        return true;
    }
    p.column = p.columns;
    p.pending = true;
    return false;
}

void ScreenModel::write_text(std::string_view text, bool line_break) {
    PageModel& p = page();
    // Text first takes the pending break. Empty text with a line break just drops it, because the
    // advance at the end makes that move; doing both would go down two lines. Empty text without a
    // break leaves it pending.
    if (p.pending && !text.empty()) {
        p.pending = false;
        advance_line();
    } else if (p.pending && line_break) {
        p.pending = false;
    }
    bool wrapped = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto code = static_cast<std::uint8_t>(text[i]);
        const bool last_byte = i + 1 == text.size();
        // Reset for each byte, because the final line break depends on whether the last byte
        // wrapped, not an earlier one.
        wrapped = false;
        switch (code) {
            case 7:  // the bell only waits
                break;
            // Spaces up to and including the next multiple of 8: from column 1 they fill columns 1
            // to 8 and leave the cursor on 9. Since 80 is such a multiple, the loop stops there
            // and only the last space can wrap.
            case 9:
                while (p.column % 8 != 0) put(' ', false, line_break);
                wrapped = put(' ', last_byte, line_break);
                break;
            // Each of the two codes moves down a line, so the pair 13, 10 moves two.
            case 10:
            case 13:
                advance_line();
                break;
            case 11:
                p.row = p.window_top;
                p.column = 1;
                break;
            case 12:
                clear_screen();
                break;
            // Moves right without drawing. At column 80 it goes to the start of the next row, but
            // on the window's bottom row it stays where it is rather than scroll.
            case 28:
                if (p.column < p.columns) {
                    ++p.column;
                } else if (p.row < p.window_bottom) {
                    p.column = 1;
                    ++p.row;
                }
                break;
            // The reverse move: from column 1 to column 80 of the row above, except on the
            // window's top row or below the window.
            case 29:
                if (p.column > 1) {
                    --p.column;
                } else if (p.row != p.window_top && p.row <= p.window_bottom) {
                    p.column = p.columns;
                    --p.row;
                }
                break;
            case 30:
                if (p.window_top < p.row && p.row <= p.window_bottom) --p.row;
                break;
            case 31:
                if (p.window_top <= p.row && p.row < p.window_bottom) ++p.row;
                break;
            default:
                wrapped = put(code, last_byte, line_break);
        }
    }
    // With a line break, a last byte in column 80 has already moved down, so 80 characters from
    // column 1 use one line, not two.
    if (line_break && !wrapped) advance_line();
}

void ScreenModel::print_text(std::string_view text, bool line_break) {
    const PageModel& p = page();
    // Text that doesn't fit in the rest of the row starts on a new one: at column 11, 70 bytes fit
    // but 71 give 10 + 71 = 81. Control bytes count too. At column 1 a new row would gain no room,
    // and a pending break is left to write_text.
    if (!p.pending && p.column != 1 && p.column - 1 + static_cast<int>(text.size()) > p.columns)
        advance_line();
    write_text(text, line_break);
}

bool ScreenModel::locate(std::int32_t row, std::int32_t column) {
    PageModel& p = page();
    const bool row_fits = row >= p.window_top && (row <= p.window_bottom || row == p.rows);
    if (!row_fits || column < 1 || column > p.columns) return true;
    p.row = row;
    p.column = column;
    p.pending = false;
    return false;
}

bool ScreenModel::copy_screen_page(std::int32_t source, std::int32_t destination) {
    if (source < 0 || source > highest_page || destination < 0 || destination > highest_page)
        return true;
    // Missing pages are made even when source and destination are the same. Copying 0 to 7 on a
    // one-page screen makes page 7 and leaves 1 to 6 empty.
    for (std::int32_t number : {source, destination}) {
        const auto index = static_cast<std::size_t>(number);
        if (pages_.size() <= index) pages_.resize(index + 1);
        if (!pages_[index]) pages_[index] = page_for(page().mode, page().rows, 15);
    }
    // Just the cells are copied; the destination keeps its own cursor, colours and pending break.
    if (source != destination)
        pages_[static_cast<std::size_t>(destination)]->cells =
            pages_[static_cast<std::size_t>(source)]->cells;
    return false;
}

std::int32_t ScreenModel::cursor_row() const {
    const PageModel& p = active();
    if (!p.pending) return p.row;
    // Reports where the next character would land: a break pending on row 5 gives row 6, and on
    // the bottom row it stays there, since that advance scrolls.
    return p.row < p.window_bottom ? p.row + 1 : p.window_bottom;
}

std::int32_t ScreenModel::cursor_column() const { return active().pending ? 1 : active().column; }

bool screen_matches(const console::TextScreen& screen, const ScreenModel& model) {
    const auto& pages = model.pages();
    if (screen.pages.size() != pages.size()) return false;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const console::ScreenPage* page = screen.pages[i].get();
        // Compares presence alone: a gap in the screen's pages must be a gap in the model's.
        if (!page != !pages[i]) return false;
        if (!page) continue;
        const PageModel& want = *pages[i];
        if (page->mode != want.mode || page->rows() != want.rows || page->columns() != want.columns)
            return false;
        if (page->row != want.row || page->column != want.column ||
            page->line_break_pending != want.pending || page->foreground != want.foreground ||
            page->background != want.background || page->window_top != want.window_top ||
            page->window_bottom != want.window_bottom)
            return false;
        if (!pixels_match(*page, want)) return false;
    }
    return true;
}

}  // namespace fuzzing
