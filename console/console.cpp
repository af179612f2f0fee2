/*
 * Keeps the one installed Console in an atomic pointer that the constructor sets, the destructor
 * clears and current() reads.
 */
#include "console/console.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace console {

namespace {

// Read by every thread that runs a game operation.
std::atomic<Console*> installed{nullptr};

[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "console: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

}  // namespace

Console::Console(System& system_) : system(system_) {
    Console* none = nullptr;
    // The exchange succeeds only from null, and by then every member is built, so current() never
    // hands out a half-made console.
    if (!installed.compare_exchange_strong(none, this)) misuse("a second console was made");
}

Console::~Console() { installed = nullptr; }

Console& current() {
    Console* console = installed.load(std::memory_order_acquire);
    if (console == nullptr) misuse("an operation was called with no console");
    return *console;
}

}  // namespace console
