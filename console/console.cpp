#include "console/console.h"

#include <cassert>

namespace console {

namespace {
Console* installed = nullptr;
}

Console::Console(System& system_) : system(system_) {
    assert(installed == nullptr && "one console at a time");
    clock.start_ms = system.monotonic_ms();
    installed = this;
}

Console::~Console() { installed = nullptr; }

Console& current() { return *installed; }

}  // namespace console
