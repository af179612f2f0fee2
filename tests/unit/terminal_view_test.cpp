#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/terminal/terminal_view.h"

namespace {

using namespace std::chrono_literals;
using console::size_notice;
using console::TerminalView;

// The terminal looks for a screen to show as soon as it starts, before the
// game's first frame exists: that look shows nothing and must not hold the
// first screen back by an update's interval.
TEST(TerminalViewSchedule, TheFirstScreenIsDueAtOnceAfterALookBeforeAnyFrame) {
    TerminalView view(console::TerminalColours::sixteen, console::default_palette);
    view.resize(30, 80);
    const TerminalView::Clock::time_point start = TerminalView::Clock::now();
    ASSERT_TRUE(view.update_due(start));
    EXPECT_EQ(view.update(start, {}, 0, 0, {}), "");
    EXPECT_FALSE(view.update_due(start + 1ms)) << "nothing is wanted until a frame comes";
    view.want_update();
    EXPECT_TRUE(view.update_due(start + 5ms));
    EXPECT_EQ(view.wait_ms(start + 5ms), 0);
}

TEST(SizeNotice, FitsTheTerminalAsFullyAsItCan) {
    const struct {
        int columns, rows;
        std::vector<std::string> lines;
    } cases[] = {
        {79, 29, {"One Shot Before Dawn needs a terminal of 80x30; this one is 79x29."}},
        {120, 12, {"One Shot Before Dawn needs a terminal of 80x30; this one is 120x12."}},
        // Shorter words before wrapping.
        {60, 20, {"Needs a terminal of 80x30; this one is 60x20."}},
        {40, 10, {"Needs 80x30; this is 40x10."}},
        // Then wrapped: the longest text whose lines fit in the rows.
        {25, 4, {"One Shot Before Dawn", "needs a terminal of", "80x30; this one is 25x4."}},
        {24, 2, {"Needs a terminal of", "80x30; this one is 24x2."}},
        {11, 4, {"Needs", "80x30; this", "is 11x4."}},
        {20, 2, {"Needs 80x30; this is", "20x2."}},
        // Then only the size needed.
        {20, 1, {"80x30"}},
        {3, 1, {"80x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        EXPECT_EQ(size_notice(c.columns, c.rows), c.lines);
    }
}

// Every size down to 20x2 is told both sizes, within its columns and rows.
TEST(SizeNotice, EverySmallSizeIsToldBothSizesInItsRowsAndColumns) {
    for (int columns = 20; columns <= 100; ++columns) {
        for (int rows = 2; rows <= 40; ++rows) {
            if (columns >= 80 && rows >= 30) continue;
            const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
            SCOPED_TRACE(size);
            const std::vector<std::string> lines = size_notice(columns, rows);
            ASSERT_LE(static_cast<int>(lines.size()), rows);
            std::string text;
            for (const std::string& line : lines) {
                ASSERT_LE(static_cast<int>(line.size()), columns) << line;
                text += line + " ";
            }
            EXPECT_NE(text.find("80x30"), std::string::npos) << text;
            EXPECT_NE(text.find(size), std::string::npos) << text;
        }
    }
}

}  // namespace
