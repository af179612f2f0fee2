#pragma once

// gtest before Xlib: Xlib defines None and Bool as macros.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/window/windowed_program.h"
#include "tests/window/x_session.h"

namespace window_testing {

// The window tests' fixture: an X server of the test's own and one program
// on it. A failed test reports the program's output, a screenshot named
// after the test and the screen's text.
class WindowTest : public ::testing::Test {
protected:
    // `screen` is the X server's WIDTHxHEIGHTxDEPTH.
    explicit WindowTest(const std::string& screen = "1280x1024x24") : x_(screen) {}

    // Starts the program, after ending the one started before; a fatal
    // failure when its window never comes.
    void start(const std::vector<std::string>& argv,
               WindowPlacement placement = WindowPlacement::by_test);
    // The game, at its introduction.
    void start_game();

    Display* display() const { return x_.display(); }
    Window window() const { return program_ ? program_->window() : 0; }
    WindowedProgram& program() { return *program_; }
    Process& process() { return program_->process(); }

    // Taps each character of the line, then Return.
    void command(std::string_view line);

    void TearDown() override;

    XServer x_;
    std::unique_ptr<WindowedProgram> program_;
};

}  // namespace window_testing
