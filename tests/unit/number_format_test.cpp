/*
 * Checks console::format_number, which appends one float to a string through the next "#" field of
 * a format, and console::print_formatted, which puts such text on the screen. A call returns the
 * position at which the following value goes on, 0 meaning the start of the format, so the tests
 * chain calls by passing that number back in. Random values are compared with a separately
 * computed rounding, and the fixture's tests read the drawn page back as text. An error stays
 * pending and silences later calls, so a test that provokes one gives each case a new FakeConsole.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "console/number_format.h"
#include "console/operations.h"
#include "tests/support/fake_console.h"
#include "tests/support/fake_system.h"
#include "tests/support/screen_reader.h"

namespace {

constexpr float not_a_number = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Labels a failing table row. std::to_string prints six decimals, so 1e-40f reads as 0.000000 here
// and looks the same as 0.
std::string describe(std::string_view format, const std::vector<float>& values) {
    std::string text = "format \"" + std::string(format) + "\", values";
    for (const float value : values) text += " " + std::to_string(value);
    return text;
}

// What print_formatted would write: every value placed where the previous
// one stopped.
std::string format_all(console::PendingError& error, std::string_view format,
                       const std::vector<float>& values) {
    std::string output;
    int position = 0;
    // With "#-#" and 1, 2, 3 the first call writes "1-" and returns 2, the second writes "2" and
    // returns 0, and the third starts over with "3-", giving "1-23-". An empty list of values
    // gives an empty string.
    for (const float value : values)
        position = console::format_number(error, format, value, position, output);
    return output;
}

// The expected text covers the output of all the values together. The views point at string
// literals, so they stay valid for as long as the table is used.
struct FormatCase {
    std::string_view format;
    std::vector<float> values;
    std::string_view expected;
};

TEST(FormatNumber, FormatsValuesThroughTheirFields) {
    // A value that needs more integer positions than its field has is written in full behind a
    // "%": 1000 in "###" gives "%1000", and 9.96 in "#.#" rounds up to "%10.0". Values are
    // formatted independently, so 59.9996 seconds become 60.000 and nothing carries into the
    // minutes. A negative value keeps its sign even when it rounds to zero; in "#.##" that sign
    // takes the only integer position, so -0.0001 loses its 0 and becomes "-.00".
    const std::vector<FormatCase> cases = {
        // The night clock: minutes and seconds.
        {" ###:##.###", {9, 59.5f}, "   9:59.500"},
        {" ###:##.###", {0, 0.25f}, "   0: 0.250"},
        {" ###:##.###", {0, 0}, "   0: 0.000"},
        {" ###:##.###", {0, 0.05f}, "   0: 0.050"},
        {" ###:##.###", {2, 5.0625f}, "   2: 5.063"},
        {" ###:##.###", {0, 59.9996f}, "   0:60.000"},
        {" ###:##.###", {100, 1}, " 100: 1.000"},
        {" ###:##.###", {1000, 1}, " %1000: 1.000"},
        {" ###:##.###", {10, 0}, "  10: 0.000"},
        // One value stops before the seconds field.
        {" ###:##.###", {7}, "   7:"},
        // No integer positions: no 0 before the point.
        {".##", {0.5f}, ".50"},
        {".##", {0}, ".00"},
        {"#.##", {0.5f}, "0.50"},
        // Rounding, halves away from zero, and carries that lengthen the number.
        {"#", {0.6f}, "1"},
        {"#", {2.5f}, "3"},
        {"##", {-2.5f}, "-3"},
        {"##", {-0.5f}, "-1"},
        {"#.##", {0.0096f}, "0.01"},
        {"#.##", {0.0996f}, "0.10"},
        {"#.###", {2.0625f}, "2.063"},
        {"#.###", {0.0006f}, "0.001"},
        {"#.###", {0.0004f}, "0.000"},
        {"#.#", {9.96f}, "%10.0"},
        {".##", {0.996f}, "%1.00"},
        // The minus sign takes an integer position.
        {"###", {-5}, " -5"},
        {"###", {-123}, "%-123"},
        {"###", {1234}, "%1234"},
        {"##.###", {-12.5f}, "%-12.500"},
        {".##", {-0.5f}, "%-.50"},
        {".##", {-0.05f}, "%-.05"},
        {"#.##", {-0.0001f}, "-.00"},
        // A negative zero is zero.
        {"###", {-0.0f}, "  0"},
        {"#.##", {-0.0f}, "0.00"},
        {".##", {-0.0f}, ".00"},
        // Huge and tiny values: the exact digits of the single-precision number.
        {"###", {1e30f}, "%1000000015047466219876688855040"},
        {"###", {-1e30f}, "%-1000000015047466219876688855040"},
        {"#", {std::numeric_limits<float>::max()}, "%340282346638528859811704183484516925440"},
        {"#.###", {1e-30f}, "0.000"},
        {".##", {std::numeric_limits<float>::denorm_min()}, ".00"},
        {"#.####################################################",
         {std::numeric_limits<float>::denorm_min()},
         "0.0000000000000000000000000000000000000000000014012985"},
        // Points: printed by "#.", literal when not touching a run of "#".
        {"#.", {5}, "5."},
        {"a. #", {5}, "a. 5"},
        {"##.##.#", {1.5f, 0.25f}, " 1.50.3"},
        // Literals around fields, and the format starting again.
        {"###", {1, 22}, "  1 22"},
        {"<#>", {1, 2, 3}, "<1><2><3>"},
        {"x=##.# y", {3.14f}, "x= 3.1 y"},
        {"#-#", {1, 2, 3}, "1-23-"},
    };
    for (const FormatCase& c : cases) {
        testing_support::FakeConsole fake;
        SCOPED_TRACE(describe(c.format, c.values));
        EXPECT_EQ(format_all(fake.console.error, c.format, c.values), c.expected);
        // A number too wide for its field is marked in the text only; it must not raise an error.
        EXPECT_FALSE(fake.console.error.pending());
    }
}

// In " ###:##.###" the second field starts at index 5, right after the colon, which the first call
// has already written. The call that uses up the last field also writes the literals behind it,
// such as the "c" of "a#b#c", and returns 0.
TEST(FormatNumber, ReturnsWhereTheNextValueContinues) {
    testing_support::FakeConsole fake;
    std::string output;
    EXPECT_EQ(console::format_number(fake.console.error, " ###:##.###", 9, 0, output), 5);
    EXPECT_EQ(console::format_number(fake.console.error, " ###:##.###", 59.5f, 5, output), 0);
    EXPECT_EQ(console::format_number(fake.console.error, "a#b#c", 1, 0, output), 3);
    EXPECT_EQ(console::format_number(fake.console.error, "a#b#c", 2, 3, output), 0);
    // One string collects all four calls, which shows that format_number appends and leaves
    // earlier text alone.
    EXPECT_EQ(output, "   9:59.500a1b2c");
}

// Every field of a wide enough format must agree with the value rounded to
// three decimals, halves away from zero. The oracle works on the exact
// integer value * 1000 (a float times 1000 fits a double's mantissa).
TEST(FormatNumber, AgreesWithExactRoundingAcrossMagnitudes) {
    testing_support::FakeConsole fake;
    std::mt19937 random(20240611);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    // Magnitudes stay near or below 10 to the 8th, so the digits and a minus sign fit the ten
    // integer positions of the format and no "%" can appear.
    std::uniform_int_distribution<int> exponent(-7, 7);
    // Numerators up to 2 to the 22nd fit a float's 24-bit mantissa, and dividing by a power of two
    // is exact. A draw of 81 with shift 4 is therefore exactly 5.0625.
    std::uniform_int_distribution<int> dyadic_numerator(-(1 << 22), 1 << 22);
    std::uniform_int_distribution<int> dyadic_shift(0, 14);
    std::bernoulli_distribution coin;
    for (int round = 0; round < 20000; ++round) {
        // Dyadic fractions such as 5.0625 hit exact halves; the others do not.
        const float value = coin(random)
                                ? static_cast<float>(dyadic_numerator(random)) /
                                      static_cast<float>(1 << dyadic_shift(random))
                                : static_cast<float>((coin(random) ? -1 : 1) * mantissa(random) *
                                                     std::pow(10.0, exponent(random)));
        // llround rounds halves away from zero, the same rule the formatter must follow: 5.0625
        // gives 5062.5 and then 5063, and -5.0625 gives -5063.
        const long long thousandths = std::llround(static_cast<double>(value) * 1000.0);
        const long long magnitude = thousandths < 0 ? -thousandths : thousandths;
        std::string decimals = std::to_string(magnitude % 1000);
        // Restores the zeros that to_string drops: 5063 % 1000 is 63, which must read "063".
        decimals.insert(0, 3 - decimals.size(), '0');
        // The sign comes from the value and not from the rounded thousandths, because -0.0001
        // rounds to 0 but is still written as "-0.000".
        std::string expected =
            (value < 0 ? "-" : "") + std::to_string(magnitude / 1000) + "." + decimals;
        // The format is 14 characters wide: ten integer positions, the point and three decimals.
        // The expected text is never longer, so the subtraction cannot wrap around.
        expected.insert(0, 14 - expected.size(), ' ');

        std::string output;
        EXPECT_EQ(console::format_number(fake.console.error, "##########.###", value, 0, output),
                  0);
        ASSERT_EQ(output, expected) << "value " << static_cast<double>(value);
    }
    // One check after the loop is enough, since an error raised in any round would still be
    // pending here.
    EXPECT_FALSE(fake.console.error.pending());
}

// Random formats and values: every call ends, copies a fieldless format once,
// leaves nothing for a non-finite value, and returns 0 or the start of a field.
TEST(FormatNumber, SurvivesRandomFormatsAndValues) {
    std::mt19937 random(7);
    // Holds the field character, the point, which may belong to a field or be a literal, and three
    // plain literals. Length 0 is possible too, so empty formats are tried.
    const std::string_view alphabet = "#.:x ";
    std::uniform_int_distribution<std::size_t> letter(0, alphabet.size() - 1);
    std::uniform_int_distribution<int> length(0, 10);
    const std::vector<float> values = {0,        -0.0f,    1,      -1,       0.5f,         -99.995f,
                                       1e20f,    -3.4e38f, 1e-40f, 123.456f, not_a_number, infinity,
                                       -infinity};
    std::uniform_int_distribution<std::size_t> pick(0, values.size() - 1);
    for (int round = 0; round < 3000; ++round) {
        std::string format;
        for (int index = length(random); index > 0; --index) format += alphabet[letter(random)];
        const bool has_field = format.find('#') != std::string::npos;
        // A round may end with an error pending, which would make every later call write nothing,
        // so the next round needs its own console.
        testing_support::FakeConsole fake;
        std::string output;
        int position = 0;
        for (int count = 0; count < 4; ++count) {
            const float value = values[pick(random)];
            SCOPED_TRACE(describe(format, {value}));
            const std::string before = output;
            position = console::format_number(fake.console.error, format, value, position, output);
            // A format without a field fails on the first value, while position is still 0, so its
            // copy starts at the first character. A non-finite value takes precedence: nothing is
            // copied then, even if the format has no field.
            if (!has_field || !std::isfinite(value)) {
                EXPECT_EQ(fake.console.error.error_number, 5u);
                EXPECT_EQ(position, 0);
                EXPECT_EQ(output, std::isfinite(value) ? before + format : before);
                break;
            }
            // These three are ASSERTs because the code below indexes the format with position;
            // substr throws when the position lies beyond the end.
            ASSERT_FALSE(fake.console.error.pending());
            ASSERT_GE(position, 0);
            ASSERT_LT(position, static_cast<int>(std::max<std::size_t>(format.size(), 1)));
            if (position > 0) {
                const std::string_view rest = std::string_view(format).substr(position);
                // A field may begin with its point. In "##.##.#" the first value uses "##.##" and
                // returns 5, where the rest is ".#". Position 0 is exempt, because a format may
                // open with literals.
                EXPECT_TRUE(rest[0] == '#' || rest.starts_with(".#")) << "position " << position;
            }
        }
    }
}

TEST(FormatNumber, FormatWithoutFieldCopiesItsLiteralsOnceThenFails) {
    struct Case {
        std::string_view format;
        int position;
        std::string_view expected;
    };
    // Copying starts at the given position and wraps around once: "abc" from 1 gives "bca". A
    // position beyond the end, such as 7, counts as 0. The value 3 appears in none of the results.
    for (const Case& c : {Case{"x: y", 0, "x: y"}, Case{"", 0, ""}, Case{". .", 0, ". ."},
                          Case{"abc", 1, "bca"}, Case{"abc", 7, "abc"}}) {
        testing_support::FakeConsole fake;
        SCOPED_TRACE(describe(c.format, {}) + " from " + std::to_string(c.position));
        std::string output;
        EXPECT_EQ(console::format_number(fake.console.error, c.format, 3, c.position, output), 0);
        EXPECT_EQ(output, c.expected);
        EXPECT_EQ(fake.console.error.error_number, 5u);
    }
}

TEST(FormatNumber, NonFiniteValueAddsNothingAndFails) {
    for (const float value : {not_a_number, infinity, -infinity}) {
        testing_support::FakeConsole fake;
        SCOPED_TRACE(value);
        // Starts with the text the minutes would have left, and at the seconds field, so the test
        // sees both that earlier output survives and that the position returns to 0 instead of
        // staying at 5.
        std::string output = "   9:";
        EXPECT_EQ(console::format_number(fake.console.error, " ###:##.###", value, 5, output), 0);
        EXPECT_EQ(output, "   9:");
        EXPECT_EQ(fake.console.error.error_number, 5u);
    }
}

TEST(FormatNumber, AddsNothingWhileAnErrorIsPending) {
    testing_support::FakeConsole fake;
    console::raise_error(console::error_subscript_out_of_range);
    // Without a pending error the calls below would write normally, so the test stops here if
    // raising it had no effect on this console.
    ASSERT_TRUE(fake.console.error.pending());
    std::string output;
    EXPECT_EQ(console::format_number(fake.console.error, " ###:##.###", 9, 0, output), 0);
    EXPECT_EQ(console::format_number(fake.console.error, " ###:##.###", 59.5f, 5, output), 0);
    EXPECT_EQ(output, "");
    // The skipped calls must leave the first error in place and not replace it with one of their
    // own.
    EXPECT_EQ(fake.console.error.error_number,
              static_cast<std::uint32_t>(console::error_subscript_out_of_range));
}

// Inside these tests "console." is the inherited member and "console::" the namespace; a name
// before "::" is looked up without regard to objects, so the two do not clash.
class PrintFormatted : public testing_support::ConsoleTest {
protected:
    void SetUp() override { console::set_screen_mode(console::graphics_mode); }

    testing_support::ScreenText screen() {
        // Hands over the page's pixels and not its cells, so the comparisons cover what was really
        // drawn.
        const console::ScreenPage* page = console.screen.active();
        return testing_support::read_screen(page->pixels, page->width, page->height);
    }
    // Columns count from 1, so column 32 gets 31 blanks in front. A column below 1 would turn into
    // a huge size and throw.
    static std::string at_column(int column, std::string_view text) {
        return std::string(static_cast<std::size_t>(column - 1), ' ') + std::string(text);
    }
};

TEST_F(PrintFormatted, DrawsTheClockAtTheCursorAndBreaksTheLine) {
    console::locate(2, 32);
    console::print_formatted(" ###:##.###", {10, 0}, true);
    EXPECT_EQ(testing_support::compare_lines({"", at_column(32, "  10: 0.000"), ""}, screen()), "");
    EXPECT_EQ(console::cursor_row(), 3);
    EXPECT_EQ(console::cursor_column(), 1);
    EXPECT_FALSE(console.error.pending());
}

TEST_F(PrintFormatted, StartsAtTheCursorEvenWhenTheTextDoesNotFitTheRow) {
    console::locate(1, 75);
    // Columns 75 to 80 take six characters and "78" goes on in the next row, leaving the cursor at
    // column 3. The value is below 2 to the 24th, so a float holds it exactly.
    console::print_formatted("########", {12345678}, false);
    EXPECT_EQ(testing_support::compare_lines({at_column(75, "123456"), "78", ""}, screen()), "");
    EXPECT_EQ(console::cursor_row(), 2);
    EXPECT_EQ(console::cursor_column(), 3);
}

TEST_F(PrintFormatted, FormatWithoutFieldShowsItsLiteralsWithoutLineBreak) {
    console::locate(5, 1);
    // The second value is dropped and the requested line break is skipped, so the cursor stays
    // right behind the three letters.
    console::print_formatted("abc", {1, 2}, true);
    EXPECT_EQ(testing_support::compare_lines({"", "", "", "", "abc", ""}, screen()), "");
    EXPECT_EQ(console::cursor_row(), 5);
    EXPECT_EQ(console::cursor_column(), 4);
    EXPECT_EQ(console.error.error_number, 5u);
}

TEST_F(PrintFormatted, NonFiniteValueStopsTheLaterValues) {
    console::locate(3, 1);
    // Text written before the failure remains: "  1" fills three columns and the cursor waits at
    // column 4, with neither the 2 nor the line break following.
    console::print_formatted("###", {1, -infinity, 2}, true);
    EXPECT_EQ(testing_support::compare_lines({"", "", "  1", ""}, screen()), "");
    EXPECT_EQ(console::cursor_row(), 3);
    EXPECT_EQ(console::cursor_column(), 4);
    EXPECT_EQ(console.error.error_number, 5u);
}

TEST_F(PrintFormatted, DoesNothingWhileAnErrorIsPending) {
    console::raise_error(console::error_subscript_out_of_range);
    console::print_formatted(" ###:##.###", {9, 59.5f}, true);
    EXPECT_EQ(testing_support::compare_lines({""}, screen()), "");
    EXPECT_EQ(console::cursor_row(), 1);
    EXPECT_EQ(console::cursor_column(), 1);
    EXPECT_EQ(console.error.error_number,
              static_cast<std::uint32_t>(console::error_subscript_out_of_range));
}

}  // namespace
