#include "console/decimal_digits.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace console {

namespace {

// The compilers this game builds with all have it; -pedantic only asks.
__extension__ typedef unsigned __int128 Wide;

// A float is m * 2^e with m below 2^24 and e from -149 to 104: its integer
// part fits in 128 bits, and its fraction, at most 149 bits, in a 192-bit
// fixed-point number whose point stands above the top limb.
struct Fraction {
    std::uint64_t limbs[3] = {};  // least significant first

    bool zero() const { return (limbs[0] | limbs[1] | limbs[2]) == 0; }

    // Multiplies by ten; the digit that moves across the point.
    char next_digit() {
        std::uint64_t carry = 0;
        for (std::uint64_t& limb : limbs) {
            const Wide product = Wide{limb} * 10 + carry;
            limb = static_cast<std::uint64_t>(product);
            carry = static_cast<std::uint64_t>(product >> 64);
        }
        return static_cast<char>('0' + carry);
    }
};

constexpr int fraction_bits = 192;

void append_integer(Wide value, std::string& digits) {
    char reversed[40];
    int count = 0;
    do {
        reversed[count++] = static_cast<char>('0' + static_cast<int>(value % 10));
        value /= 10;
    } while (value != 0);
    while (count > 0) digits += reversed[--count];
}

}  // namespace

DecimalDigits leading_digits(float value, int decimal_places) {
    // std::bit_cast, which the browser build's C++ library lacks.
    std::uint32_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    const std::uint32_t biased_exponent = bits >> 23 & 0xFF;
    std::uint32_t mantissa = bits & 0x7FFFFF;
    int exponent = -149;
    if (biased_exponent != 0) {
        mantissa |= 0x800000;
        exponent = static_cast<int>(biased_exponent) - 150;
    }

    Wide integer = 0;
    Fraction fraction;
    if (exponent >= 0) {
        integer = Wide{mantissa} << exponent;
    } else {
        const int shift = -exponent;
        const std::uint32_t fraction_part =
            shift >= 24 ? mantissa : mantissa & ((std::uint32_t{1} << shift) - 1);
        if (shift < 24) integer = mantissa >> shift;
        // The fraction's bits, moved up so that its point is the limbs' top.
        const int place = fraction_bits - shift;
        const Wide placed = Wide{fraction_part} << (place % 64);
        fraction.limbs[place / 64] = static_cast<std::uint64_t>(placed);
        if (place / 64 + 1 < 3)
            fraction.limbs[place / 64 + 1] = static_cast<std::uint64_t>(placed >> 64);
    }

    DecimalDigits result;
    result.digits.reserve(static_cast<std::size_t>(std::max(decimal_places, 0)) + 42);
    // Places after the point still to give, down to the rounding digit's.
    int places = std::max(decimal_places, 0) + 1;
    if (integer != 0 || fraction.zero()) {
        append_integer(integer, result.digits);
        result.k = static_cast<int>(result.digits.size());
    } else {
        // Below one: the zeros after the point move the first digit down.
        result.k = 0;
        char digit = fraction.next_digit();
        --places;
        while (digit == '0') {
            --result.k;
            digit = fraction.next_digit();
            --places;
        }
        result.digits += digit;
    }
    for (; places > 0; --places) result.digits += fraction.next_digit();
    return result;
}

}  // namespace console
