#pragma once

#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/fake_system.h"

namespace testing_support {

// A console on a fake system, as start-up leaves it before the console's
// threads run: the current console of the process, showing the start-up
// screen. A test that needs a thread of the console plays it itself.
// `SystemType` is FakeSystem or a fake of the test's own built on it.
template <class SystemType>
struct ConsoleOn {
    ConsoleOn() { console.screen.make_startup_screen(); }

    SystemType system;
    console::Console console{system};
};

using FakeConsole = ConsoleOn<FakeSystem>;

// The gtest fixture around a fresh FakeConsole for each test.
class ConsoleTest : public ::testing::Test, protected FakeConsole {};

}  // namespace testing_support
