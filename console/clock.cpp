#include "console/clock.h"

#include "console/console.h"

namespace console {

std::int64_t elapsed_ms() { return 0; }
double seconds_since_midnight(double) { return 0; }
void limit_rate(double) {}
void take_clock_base() {}

}  // namespace console
