/*
 * Constructing a Console makes it the instance whose address console::current() gives.
 */
#include <gtest/gtest.h>

#include "console/console.h"
#include "tests/support/fake_system.h"

TEST(Console, OneInstanceIsCurrent) {
    testing_support::FakeSystem system;
    console::Console console(system);
    EXPECT_EQ(&console::current(), &console);
}
