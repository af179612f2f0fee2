// Sequences of print_text, write_text, locate, set_colors, clear_screen and
// page copies with arbitrary bytes, positions and colours. After every
// operation the cursor is on the screen and every pixel is a palette index;
// a text of plain characters moves the cursor exactly as a simple model of
// wrapping and scrolling says.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/console.h"
#include "console/operations.h"
#include "console/text_screen.h"
#include "tests/support/fake_system.h"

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

bool plain(const std::string& text) {
    for (unsigned char c : text)
        if (c == 7 || c == 9 || c == 10 || c == 11 || c == 12 || c == 13 || (c >= 28 && c <= 31))
            return false;
    return true;
}

struct Cursor {
    int row;
    int column;
    bool pending;
};

// Where the cursor ends after write_text of `length` plain characters.
Cursor model_write(Cursor at, int bottom, std::size_t length, bool line_break) {
    auto advance = [&] {
        at.column = 1;
        if (++at.row > bottom) at.row = bottom;
    };
    if (at.pending && length > 0) {
        at.pending = false;
        advance();
    } else if (at.pending && line_break) {
        at.pending = false;
    }
    bool wrapped = false;
    for (std::size_t i = 0; i < length; ++i) {
        wrapped = false;
        if (++at.column == 81) {
            if (line_break || i + 1 < length) {
                advance();
                wrapped = true;
            } else {
                at.column = 80;
                at.pending = true;
            }
        }
    }
    if (line_break && !wrapped) advance();
    return at;
}

void check_cursor(console::Console& console) {
    const console::ScreenPage* page = console.screen.active();
    if (page == nullptr) std::abort();
    if (page->row < 1 || page->row > page->rows()) std::abort();
    if (page->column < 1 || page->column > page->columns()) std::abort();
}

// Eight pixels at a time: a palette index never has a bit above the fourth.
void check_pixels(console::Console& console) {
    for (const auto& page : console.screen.pages) {
        if (!page) continue;
        const std::size_t size = page->pixels.size();
        for (std::size_t i = 0; i < size; i += 8) {
            std::uint64_t eight = 0;
            std::memcpy(&eight, page->pixels.data() + i, std::min<std::size_t>(8, size - i));
            if (eight & 0xF0F0F0F0F0F0F0F0) std::abort();
        }
    }
}

// One console for the whole run: making a page costs far more than a case.
console::Console& fresh_console() {
    static testing_support::FakeSystem system;
    static console::Console console(system);
    console.error.error_number = 0;
    console::set_screen_mode(console::graphics_mode);
    console::set_colors(15, 0);
    console::clear_screen();
    return console;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    console::Console& console = fresh_console();
    Input in(data, size);
    while (!in.empty()) {
        const std::uint8_t op = in.byte();
        switch (op % 7) {
            case 0:
            case 1: {
                const std::string text = in.text();
                const bool line_break = op & 0x80;
                console::ScreenPage& page = *console.screen.active();
                Cursor before{page.row, page.column, page.line_break_pending};
                const bool fits = before.pending || before.column == 1 ||
                                  before.column - 1 + static_cast<int>(text.size()) <= 80;
                if (op % 7 == 0)
                    console::print_text(text, line_break);
                else
                    console.screen.write_text(text, line_break);
                if (plain(text) && (op % 7 == 1 || fits)) {
                    Cursor want = model_write(before, page.window_bottom, text.size(), line_break);
                    if (page.row != want.row || page.column != want.column ||
                        page.line_break_pending != want.pending)
                        std::abort();
                }
                break;
            }
            case 2:
                console::locate(static_cast<std::int8_t>(in.byte()),
                                static_cast<std::int8_t>(in.byte()));
                break;
            case 3:
                console::set_colors(in.byte() % 20, in.byte() % 20);
                break;
            case 4:
                console::clear_screen();
                break;
            case 5:
                console::copy_screen_page(in.byte() % 3, in.byte() % 3);
                break;
            case 6:
                if (console::cursor_row() < 1 || console::cursor_row() > 30) std::abort();
                if (console::cursor_column() < 1 || console::cursor_column() > 80) std::abort();
                break;
        }
        // The end of a statement: the fake answers Yes, so a failure is cleared.
        if (console.error.pending()) console::statement_check(0);
        check_cursor(console);
    }
    check_pixels(console);
    return 0;
}
