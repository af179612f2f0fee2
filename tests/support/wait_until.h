#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testing_support {

using namespace std::chrono_literals;

// Long enough for a machine busy with other work; a wait that runs out is a
// fault, never a reason to try again.
inline constexpr std::chrono::milliseconds generous_deadline = 20s;

// Polls `done` until it holds or the deadline passes; true when it held.
// `every` is the pause between looks: a look that reads a window's pixels
// costs milliseconds of its own, so those waits look less often.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds deadline = generous_deadline,
                       std::chrono::milliseconds every = 1ms) {
    const auto give_up = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= give_up) return false;
        std::this_thread::sleep_for(every);
    }
}

}  // namespace testing_support
