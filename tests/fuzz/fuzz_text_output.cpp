// Sequences of print_text, write_text, locate, set_colors, clear_screen, page
// copies and mode changes with arbitrary bytes, positions, colours and page
// numbers, each input on a fresh console. A model of the pages as cells says
// what every operation does: after each one the cursor and the error agree
// with it, and at the end of the input every pixel of every page shows the
// model's cells.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "console/text_screen.h"
#include "tests/fuzz/fresh_console.h"
#include "tests/fuzz/screen_model.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool empty() const { return at_ == size_; }
    std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    std::string text() {
        std::size_t length = byte();
        std::string out;
        while (length-- > 0 && at_ < size_) out.push_back(static_cast<char>(data_[at_++]));
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Page 0, the highest page (made beyond a gap of missing pages) and the
// numbers just out of range. Each page made costs a 300 KB allocation, which
// would make up most of an input's time, so one page at most.
std::int32_t page_number(std::uint8_t byte) {
    constexpr std::int32_t numbers[] = {-1, 0, 7, 8};
    return numbers[byte % 4];
}

void check_cursor(console::Console& console, const fuzzing::ScreenModel& model) {
    const console::ScreenPage& page = *console.screen.active();
    const fuzzing::PageModel& want = model.active();
    if (page.row != want.row || page.column != want.column ||
        page.line_break_pending != want.pending)
        std::abort();
    if (console.screen.cursor_row() != model.cursor_row()) std::abort();
    if (console.screen.cursor_column() != model.cursor_column()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzing::FreshConsole fresh;
    console::Console& console = fresh.console();
    console::TextScreen& screen = console.screen;
    fuzzing::ScreenModel model;
    model.set_screen_mode(console::graphics_mode);

    // A mode change makes a new 300 KB page, the most costly thing an input
    // can do; past the first few they only slow the search down.
    int mode_changes_left = 3;
    Input in(data, size);
    while (!in.empty()) {
        const std::uint8_t op = in.byte();
        bool fails = false;
        switch (op % 7) {
            case 0:
            case 1: {
                const std::string text = in.text();
                const bool line_break = op & 0x80;
                if (op % 7 == 0) {
                    screen.print_text(text, line_break);
                    model.print_text(text, line_break);
                } else {
                    screen.write_text(text, line_break);
                    model.write_text(text, line_break);
                }
                break;
            }
            case 2: {
                const std::int32_t row = static_cast<std::int8_t>(in.byte());
                const std::int32_t column = static_cast<std::int8_t>(in.byte());
                screen.locate(row, column);
                fails = model.locate(row, column);
                break;
            }
            case 3: {
                const std::uint32_t foreground = in.byte() % 20;
                const std::uint32_t background = in.byte() % 20;
                screen.set_colors(foreground, background);
                fails = model.set_colors(foreground, background);
                break;
            }
            case 4:
                screen.clear_screen();
                model.clear_screen();
                break;
            case 5: {
                const std::int32_t source = page_number(in.byte());
                const std::int32_t destination = page_number(in.byte());
                screen.copy_screen_page(source, destination);
                fails = model.copy_screen_page(source, destination);
                break;
            }
            case 6: {
                const std::int32_t mode = in.byte() % 14;
                if (mode_changes_left-- <= 0) break;
                screen.set_screen_mode(mode);
                fails = model.set_screen_mode(mode);
                break;
            }
        }
        if (console.error.pending() != fails) std::abort();
        // The end of a statement: the fake answers Yes, so the error is cleared.
        if (fails) console.error.statement_check(0);
        check_cursor(console, model);
    }
    if (!fuzzing::screen_matches(console.screen, model)) std::abort();
    return 0;
}
