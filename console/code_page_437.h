#pragma once

#include <cstdint>
#include <string>

namespace console {

// The Unicode character that looks like the VGA font's glyph for a code page
// 437 code: what a text terminal shows for a cell.
char32_t unicode_of_cp437(std::uint8_t code);

// Appends `c`, a character of Unicode's first 65,536 (as every code's
// character is), in UTF-8.
void append_utf8(std::string& out, char32_t c);

}  // namespace console
