// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include "tests/window/failure_report.h"

#include <iostream>
#include <string>

#include "tests/support/screen_reader.h"
#include "tests/window/x_session.h"

namespace window_testing {

// Prints what can still be had, in order of need: the program's output comes first because it
// requires no window, then the screenshot and text if the window can be read. Call it while a test
// is current, since the screenshot's name comes from gtest's current test.
void report_failure(Display* display, Window window, Process* program,
                    std::string_view program_label) {
    if (program) std::cerr << program_label << " output:\n" << program->output();
    if (window == 0 || display == nullptr) return;
    int width = 0, height = 0;
    auto pixels = read_pixels(display, window, width, height);
    if (pixels.empty()) return;
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    std::cerr << "screenshot: " << save_screenshot(pixels, width, height, name) << "\n";
    // Only an unscaled frame fits the reader's 8 by 16 cells; other sizes get the screenshot
    // alone.
    if (width == 640 && height == 480) {
        auto text = testing_support::read_bgra_screen(pixels, width, height);
        for (const std::string& line : text.lines()) std::cerr << "| " << line << "\n";
    }
}

}  // namespace window_testing
