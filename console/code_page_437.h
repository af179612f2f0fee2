#pragma once

#include <cstdint>

namespace console {

// The Unicode character that looks like the VGA font's glyph for a code page
// 437 code: what a text terminal shows for a cell.
char32_t unicode_of_cp437(std::uint8_t code);

}  // namespace console
