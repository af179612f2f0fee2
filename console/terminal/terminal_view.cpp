#include "console/terminal/terminal_view.h"

#include <algorithm>
#include <cstdint>

namespace console {

namespace {

// At most 30 updates a second, the window's frame rate, on a schedule as the
// game's frame limiter keeps: each update moves it on by exactly one interval,
// so an update may go out a little before its time (the leeway) without the
// rate ever passing 30 a second. The game's frames come on a schedule of 30 a
// second of their own, and one that arrived a trifle early would otherwise
// wait out the difference. An update later than the catch-up restarts the
// schedule.
constexpr auto update_interval = std::chrono::microseconds(33'334);
constexpr auto update_leeway = std::chrono::milliseconds(4);
constexpr auto update_catch_up = std::chrono::milliseconds(16);

// The text's words in lines of at most `width` characters; none when a word
// is longer.
std::vector<std::string> wrapped(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        if (word.size() > width) return {};
        if (!lines.empty() && lines.back().size() + 1 + word.size() <= width)
            lines.back() += " " + word;
        else
            lines.push_back(word);
        start = end + 1;
    }
    return lines;
}

}  // namespace

void TerminalView::resize(int rows, int columns) {
    rows_ = rows;
    columns_ = columns;
    painter_.forget();
    notice_shown_ = false;
    update_wanted_ = true;
}

bool TerminalView::update_due(Clock::time_point now) const {
    return update_wanted_ && now >= next_update_ - update_leeway;
}

int TerminalView::wait_ms(Clock::time_point now) const {
    if (!update_wanted_) return -1;
    const auto left = next_update_ - update_leeway - now;
    return static_cast<int>(
        std::max<std::int64_t>(0, std::chrono::ceil<std::chrono::milliseconds>(left).count()));
}

std::string TerminalView::update(Clock::time_point now, std::span<const Cell> cells, int rows,
                                 int columns, CellPosition cursor) {
    update_wanted_ = false;
    // Before the first frame there is nothing to show, and so no update for
    // the first screen to keep its distance from.
    if (cells.empty()) return {};
    next_update_ = now - next_update_ <= update_catch_up ? next_update_ + update_interval
                                                         : now + update_interval;
    if (rows_ >= needed_rows && columns_ >= needed_columns) {
        notice_shown_ = false;
        return painter_.update(cells, rows, columns, cursor);
    }
    // Too small: a notice says so, and the night goes on meanwhile.
    if (notice_shown_) return {};
    notice_shown_ = true;
    return painter_.notice(size_notice(columns_, rows_));
}

std::vector<std::string> size_notice(int columns, int rows) {
    const std::string needed = std::to_string(TerminalView::needed_columns) + "x" +
                               std::to_string(TerminalView::needed_rows);
    const std::string size = std::to_string(columns) + "x" + std::to_string(rows);
    const std::string texts[] = {
        "One Shot Before Dawn needs a terminal of " + needed + "; this one is " + size + ".",
        "Needs a terminal of " + needed + "; this one is " + size + ".",
        "Needs " + needed + "; this is " + size + ".",
    };
    const auto width = static_cast<std::size_t>(std::max(columns, 0));
    for (const std::string& text : texts)
        if (text.size() <= width) return {text};
    for (const std::string& text : texts) {
        std::vector<std::string> lines = wrapped(text, width);
        if (!lines.empty() && static_cast<int>(lines.size()) <= rows) return lines;
    }
    return {needed.substr(0, width)};
}

}  // namespace console
