#pragma once

#include <cstdint>

namespace adventure {

// Palette indices: play is light grey on black, the two endings the player
// brings about are green.
inline constexpr std::uint32_t black = 0;
inline constexpr std::uint32_t green = 2;
inline constexpr std::uint32_t light_grey = 7;

}  // namespace adventure
