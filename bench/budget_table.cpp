/*
 * Reduces benchmark samples to medians and percentiles and formats them as Markdown table rows.
 * Without samples both statistics are NaN, which fails a "value <= budget" test, so such a row
 * reads MISSED.
 */
#include "bench/budget_table.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace bench {

double median(std::vector<double> values) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// With three values and 0.95 the rank is ceil(2.85) = 3, the largest value. The clamp lifts a rank
// of 0, from a fraction of 0, to 1, so that the index cannot wrap below zero.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) return NAN;
    std::sort(values.begin(), values.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(fraction * static_cast<double>(values.size())));
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::string fixed(double value, int decimals) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(decimals);
    text << value;
    return text.str();
}

// The precisions carry the lengths because a string_view need not end in a null character.
void print_row(std::string_view what, std::string_view figure, std::string_view budget, bool met) {
    std::printf("| %.*s | %.*s | %.*s | %s |\n", static_cast<int>(what.size()), what.data(),
                static_cast<int>(figure.size()), figure.data(), static_cast<int>(budget.size()),
                budget.data(), met ? "met" : "MISSED");
    std::fflush(stdout);
}

std::string runs_text(const std::vector<double>& values, int decimals) {
    std::string text;
    for (double value : values) text += (text.empty() ? "" : ", ") + fixed(value, decimals);
    return text;
}

}  // namespace bench
