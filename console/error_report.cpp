#include "console/error_report.h"

#include "console/console.h"

namespace console {

void raise_error(std::int32_t) {}
bool error_pending() { return current().error.error_number != 0; }
void statement_check(std::uint32_t) {}
std::string_view error_message(std::uint32_t) { return "Unprintable error"; }
void route_arithmetic_trap() {}

}  // namespace console
