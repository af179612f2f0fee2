#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "console/decimal_digits.h"

namespace {

// Every digit of the value, from the C library's own conversion: a float
// widened to a double has at most a little over a hundred significant
// digits, so 256 hold all of them.
console::DecimalDigits long_expansion(float value) {
    char text[320];
    std::snprintf(text, sizeof text, "%.255E", std::fabs(static_cast<double>(value)));
    console::DecimalDigits expansion;
    expansion.digits.push_back(text[0]);
    const char* exponent = text + 2;
    while (*exponent != 'E') expansion.digits.push_back(*exponent++);
    expansion.k = static_cast<int>(std::strtol(exponent + 1, nullptr, 10)) + 1;
    return expansion;
}

// How many digits rounding to `places` reads: those down to the place
// 10^-(places + 1), and the first significant one however small the value.
std::size_t digits_needed(const console::DecimalDigits& expansion, int places) {
    return static_cast<std::size_t>(std::max(1, expansion.k + places + 1));
}

void expect_prefix_of_long_expansion(float value, int places) {
    const console::DecimalDigits full = long_expansion(value);
    const console::DecimalDigits shortened = console::leading_digits(value, places);
    const std::size_t needed = digits_needed(full, places);
    ASSERT_EQ(shortened.k, full.k) << "value " << value << ", places " << places;
    ASSERT_EQ(shortened.digits, full.digits.substr(0, needed))
        << "value " << static_cast<double>(value) << " (bits " << std::hex
        << std::bit_cast<std::uint32_t>(value) << std::dec << "), places " << places;
}

TEST(LeadingDigits, AreTheLongExpansionCutAtTheRoundingDigit) {
    const std::vector<float> edges = {0.0f,
                                      -0.0f,
                                      std::numeric_limits<float>::denorm_min(),
                                      std::numeric_limits<float>::min(),
                                      std::numeric_limits<float>::max(),
                                      -std::numeric_limits<float>::max(),
                                      1,
                                      0.5f,
                                      0.05f,
                                      9.96f,
                                      99.995f,
                                      0.0078125f,
                                      16777216.0f,
                                      16777215.5f,
                                      86399.99f,
                                      1e-10f,
                                      1e10f,
                                      0.1f};
    for (const float value : edges)
        for (int places = 0; places <= 60; ++places) expect_prefix_of_long_expansion(value, places);

    // Every exponent, mantissas at random: the clock's values, whole numbers
    // past 2^24, fractions down to the smallest denormal.
    std::mt19937 random(20270102);
    std::uniform_int_distribution<std::uint32_t> bits(0, 0x7F7FFFFFu);  // finite magnitudes
    std::uniform_real_distribution<float> clock_value(0.0f, 86400.0f);
    std::uniform_int_distribution<int> places(0, 40);
    for (int round = 0; round < 200000; ++round) {
        const float value =
            round % 2 == 0 ? std::bit_cast<float>(bits(random)) : clock_value(random);
        expect_prefix_of_long_expansion(round % 3 == 0 ? -value : value, places(random));
    }
}

}  // namespace
