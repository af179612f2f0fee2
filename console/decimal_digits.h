#pragma once

#include <string>

namespace console {

// The leading decimal digits of a float's magnitude, exact: cut off, never
// rounded, so that the formatter rounds once, from the digit after the ones
// it shows.
struct DecimalDigits {
    std::string digits;  // the first significant digit ("0" for zero), then the ones after it
    int k = 1;           // how many of them stand before the decimal point
};

// The digits of |value| (finite) from its first significant digit down to
// the place 10^-(decimal_places + 1), the one that rounding to
// `decimal_places` looks at; at least one digit, however small the value.
DecimalDigits leading_digits(float value, int decimal_places);

}  // namespace console
