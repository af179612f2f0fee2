#include "console/number_format.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "console/decimal_digits.h"
#include "console/error_report.h"
#include "console/text_screen.h"

namespace console {

namespace {

// A numeric field of the format: a run of "#", optionally a point and a
// second run of "#", with at least one "#" in all.
struct Field {
    int integer_positions = 0;
    int decimal_positions = 0;
    bool has_point = false;
    std::size_t length = 0;
};

std::size_t hashes_from(std::string_view format, std::size_t position) {
    std::size_t count = 0;
    while (position + count < format.size() && format[position + count] == '#') ++count;
    return count;
}

// A point belongs to a field when it ends a run of "#" or a run of "#"
// follows it; any other point is a literal.
std::optional<Field> field_at(std::string_view format, std::size_t position) {
    const std::size_t integers = hashes_from(format, position);
    std::size_t end = position + integers;
    bool has_point = false;
    std::size_t decimals = 0;
    if (end < format.size() && format[end] == '.') {
        decimals = hashes_from(format, end + 1);
        has_point = integers > 0 || decimals > 0;
        if (has_point) end += 1 + decimals;
    }
    if (integers == 0 && decimals == 0) return std::nullopt;
    return Field{static_cast<int>(integers), static_cast<int>(decimals), has_point, end - position};
}

// The value's digits down to the one that rounding to the field's decimal
// places looks at, and its sign.
struct Expansion {
    std::string digits;  // the digit before the point, then the ones after it
    int k = 1;           // digits standing before the decimal point of the value
    bool negative = false;
};

Expansion expand(float value, const Field& field) {
    DecimalDigits exact = leading_digits(value, field.decimal_positions);
    // A negative zero shows as zero: "-0" or "-.00" would claim a sign the
    // number does not have.
    return {std::move(exact.digits), exact.k, value < 0.0f};
}

char digit_at(const std::string& digits, std::size_t index) {
    return index < digits.size() ? digits[index] : '0';
}

struct FieldText {
    std::string text;
    std::size_t digits_taken = 0;  // how many leading digits of the expansion it shows
};

FieldText build_field(const Field& field, const Expansion& expansion) {
    int k = expansion.k;
    int integer_room = field.integer_positions - (expansion.negative ? 1 : 0);
    if (integer_room == 0 && k == 1 && expansion.digits[0] == '0') k = 0;
    const int shown = std::max(k, 0);
    // Compared with the shown digits rather than k, so that a minus sign with
    // no integer position left for it (-.05 in .##) is marked as well.
    const bool overflow = shown > integer_room;
    if (overflow) integer_room = shown;
    const int zeros = k < 0 ? -k : 0;
    int pad = integer_room - shown;
    const bool leading_zero = shown == 0 && pad > 0;
    if (leading_zero) --pad;

    FieldText result;
    if (overflow) result.text += '%';
    result.text.append(static_cast<std::size_t>(pad), ' ');
    if (expansion.negative) result.text += '-';
    if (leading_zero) result.text += '0';
    for (int index = 0; index < shown; ++index)
        result.text += digit_at(expansion.digits, static_cast<std::size_t>(index));
    if (field.has_point) result.text += '.';
    for (int index = 0; index < field.decimal_positions; ++index)
        result.text += index < zeros ? '0'
                                     : digit_at(expansion.digits,
                                                static_cast<std::size_t>(shown + index - zeros));
    result.digits_taken =
        static_cast<std::size_t>(shown + std::max(0, field.decimal_positions - zeros));
    return result;
}

// Rounds once, half away from zero: the shown digits go up by one, and a
// carry out of the first of them lengthens the number, which can overflow
// the field (9.96 in #.# becomes %10.0).
std::string format_field(const Field& field, Expansion expansion) {
    FieldText first = build_field(field, expansion);
    if (digit_at(expansion.digits, first.digits_taken) < '5') return std::move(first.text);
    std::size_t index = first.digits_taken;
    bool carry = true;
    while (carry && index > 0) {
        char& digit = expansion.digits[--index];
        carry = digit == '9';
        digit = carry ? '0' : static_cast<char>(digit + 1);
    }
    if (carry) {
        expansion.digits.insert(expansion.digits.begin(), '1');
        ++expansion.k;
    }
    return build_field(field, expansion).text;
}

struct Placement {
    int next_position = 0;
    bool failed = false;  // no field in the format, or no number to place
};

// Copies the literals from `start` up to the next field, going round to the
// format's start once; the field's position, or none when the scan came back
// to `start` without meeting a field (the format holds none).
std::optional<std::size_t> copy_up_to_field(std::string_view format, std::size_t start,
                                            std::string& output) {
    std::size_t p = start;
    do {
        if (field_at(format, p)) return p;
        output += format[p];
        p = (p + 1) % format.size();
    } while (p != start);
    return std::nullopt;
}

// Copies the literals after a field up to the next field or the format's
// end; where the next value continues (0: the start).
int copy_after_field(std::string_view format, std::size_t p, std::string& output) {
    for (; p < format.size(); ++p) {
        if (field_at(format, p)) return static_cast<int>(p);
        output += format[p];
    }
    return 0;
}

// format_number without the error: print_formatted must put the text on the
// screen before the error becomes pending, since the screen ignores writes
// while an error waits for its report.
Placement place_value(std::string_view format, float value, int position, std::string& output) {
    if (!std::isfinite(value) || format.empty()) return {0, true};
    const std::size_t start = position > 0 && static_cast<std::size_t>(position) < format.size()
                                  ? static_cast<std::size_t>(position)
                                  : 0;
    const std::optional<std::size_t> field_start = copy_up_to_field(format, start, output);
    if (!field_start) return {0, true};
    const Field field = *field_at(format, *field_start);
    output += format_field(field, expand(value, field));
    return {copy_after_field(format, *field_start + field.length, output), false};
}

}  // namespace

int format_number(PendingError& error, std::string_view format, float value, int position,
                  std::string& output) {
    if (error.pending()) return 0;
    const Placement placement = place_value(format, value, position, output);
    if (placement.failed) error.raise(error_illegal_function_call);
    return placement.next_position;
}

void print_formatted(TextScreen& screen, PendingError& error, std::string_view format,
                     std::span<const float> values, bool line_break) {
    if (error.pending()) return;
    std::string output;
    int position = 0;
    for (const float value : values) {
        const Placement placement = place_value(format, value, position, output);
        if (placement.failed) {
            screen.write_readout(output, false);
            error.raise(error_illegal_function_call);
            return;
        }
        position = placement.next_position;
    }
    screen.write_readout(output, line_break);
}

}  // namespace console
