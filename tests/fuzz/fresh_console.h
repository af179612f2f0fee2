#pragma once

#include <memory>

#include "console/console.h"
#include "tests/support/fake_system.h"

namespace fuzzing {

// A fresh console for one input, in the game's screen mode: its page 0 is a
// copy of the page that setting the mode makes, and nothing else is left from
// earlier inputs. Mapping a new 300 KB page for every input would cost more
// than the input itself, so the page's memory passes from one input to the
// next; pages 1 and up are made by the input, as they are in the game.
class FreshConsole {
public:
    FreshConsole();
    FreshConsole(const FreshConsole&) = delete;
    FreshConsole& operator=(const FreshConsole&) = delete;
    ~FreshConsole();

    console::Console& console() { return console_; }

private:
    testing_support::FakeSystem system_;
    console::Console console_;
};

}  // namespace fuzzing
