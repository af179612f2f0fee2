#include "console/number_format.h"

namespace console {

void print_formatted(std::string_view, std::span<const float>, bool) {}
int format_number(std::string_view, float, int, std::string&) { return 0; }

}  // namespace console
