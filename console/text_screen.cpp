#include "console/text_screen.h"

#include "console/console.h"

namespace console {

const Palette default_palette{};

void make_startup_screen() {}
void set_screen_mode(std::int32_t) {}
void set_colors(std::uint32_t, std::uint32_t) {}
void clear_screen() {}
void print_text(std::string_view, bool) {}
void write_text(std::string_view, bool) {}
void locate(std::int32_t, std::int32_t) {}
std::int32_t cursor_row() { return 1; }
std::int32_t cursor_column() { return 1; }
void copy_screen_page(std::int32_t, std::int32_t) {}
void draw_glyph(std::uint8_t) {}
void advance_line() {}

}  // namespace console
