#pragma once

#include <span>
#include <string>
#include <string_view>

namespace console {

class PendingError;
class TextScreen;

// Writes the values through the format's numeric fields ("#", "##.###", ".##")
// at the cursor, without the line-fit rule of print_text.
void print_formatted(TextScreen& screen, PendingError& error, std::string_view format,
                     std::span<const float> values, bool line_break);

// Places one value into the next numeric field at or after `position`,
// appending to `output`; returns where the next value continues (0: the start).
int format_number(PendingError& error, std::string_view format, float value, int position,
                  std::string& output);

}  // namespace console
