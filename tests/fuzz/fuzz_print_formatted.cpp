// Arbitrary format bytes and values (NaN, infinities, huge, tiny, negative
// zero) through the number formatter. Checks that every call ends with the
// position inside the format, and that a lone field shows its value to the
// field's precision whenever it shows a number at all.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/number_format.h"
#include "console/operations.h"
#include "tests/fuzz/fresh_console.h"

namespace {

struct Field {
    int integers = 0;
    int decimals = 0;
    bool point = false;
};

// The format is exactly one numeric field and nothing else.
bool lone_field(const std::string& format, Field& field) {
    std::size_t i = 0;
    while (i < format.size() && format[i] == '#') ++field.integers, ++i;
    if (i < format.size() && format[i] == '.') {
        field.point = true;
        ++i;
        while (i < format.size() && format[i] == '#') ++field.decimals, ++i;
    }
    return i == format.size() && field.integers + field.decimals > 0;
}

void check_lone_field(const Field& field, float value, const std::string& output) {
    if (!std::isfinite(value)) {
        if (!output.empty()) std::abort();
        return;
    }
    const bool overflow = !output.empty() && output[0] == '%';
    const std::size_t width =
        static_cast<std::size_t>(field.integers + field.decimals + (field.point ? 1 : 0));
    if (!overflow && output.size() != width) std::abort();
    if (overflow && output.size() <= width) std::abort();
    std::string number = output.substr(overflow ? 1 : 0);
    double shown = std::strtod(number.c_str(), nullptr);
    double tolerance = 0.5 * std::pow(10.0, -field.decimals);
    double error = std::fabs(shown - static_cast<double>(value));
    // The shown digits are exact; the parse back adds at most one ulp of the result.
    if (error > tolerance * (1 + 1e-9) + std::fabs(shown) * 1e-15) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int count = 1 + data[0] % 4;
    if (size < 1 + static_cast<std::size_t>(count) * 4) return 0;
    std::vector<float> values(static_cast<std::size_t>(count));
    std::memcpy(values.data(), data + 1, values.size() * 4);
    const std::string format(reinterpret_cast<const char*>(data + 1 + count * 4),
                             size - 1 - static_cast<std::size_t>(count) * 4);

    fuzzing::FreshConsole fresh;
    console::Console& console = fresh.console();

    int position = 0;
    for (float value : values) {
        std::string output;
        const int start = position;
        position = console::format_number(console.error, format, value, position, output);
        if (position < 0 || (position > 0 && position >= static_cast<int>(format.size())))
            std::abort();
        Field field;
        if (start == 0 && lone_field(format, field)) check_lone_field(field, value, output);
        if (console.error.pending()) {
            console.error.error_number = 0;
            position = 0;
        }
    }

    console::print_formatted(format, values, data[0] & 0x80);
    console.error.error_number = 0;
    if (console::cursor_row() < 1 || console::cursor_row() > 30) std::abort();
    if (console::cursor_column() < 1 || console::cursor_column() > 80) std::abort();
    return 0;
}
