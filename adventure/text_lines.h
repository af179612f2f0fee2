#pragma once

#include <span>
#include <string_view>

namespace adventure {

// A page or a passage of the game's text, one entry per screen line.
using TextLines = std::span<const std::string_view>;

// Prints each line followed by a line break, a statement each.
void print_lines(TextLines lines);

}  // namespace adventure
