#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bench {

double median(std::vector<double> values);
// The value below which `fraction` of the values lie (nearest rank).
double percentile(std::vector<double> values, double fraction);

// "12.3" with the given number of decimals.
std::string fixed(double value, int decimals);
// "1.20, 0.98, 1.05": every run's figure, in the order measured.
std::string runs_text(const std::vector<double>& values, int decimals);

// One row of the performance table: what was measured, the figure, the
// budget it is held to, and whether it met it. Printed on stdout as a
// Markdown table row; bench/run.sh prints the header above the rows of every
// program.
void print_row(std::string_view what, std::string_view figure, std::string_view budget, bool met);

}  // namespace bench
