#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#if !defined(__linux__)
#include <condition_variable>
#include <mutex>
#endif

namespace console {

// What a thread sleeps on until something it waits for may have happened.
// Whoever changes what a waiter looks at (a flag, a queue, the page) calls
// notify() after the change. A waiter reads count() first, then looks at
// what it waits for, and only then sleeps through System::wait until the
// count moves: a change made after its look has moved the count too, so no
// wake-up falls between the look and the sleep.
//
// On Linux the count is a futex word, so that a sleep that runs out is one
// system call and a notify with nobody asleep is none; a mutex and condition
// variable would add a second call for the mutex on every wake-up. Elsewhere
// (the browser's workers) they stand in.
class Wakeup {
public:
    // The count goes round after 2^32 notifies, which no look and sleep lasts.
    std::uint64_t count() const { return count_.load(); }

    void notify();

    // For the system's wait only: sleeps while the count is still `seen`,
    // until `deadline` when there is one. True when the count moved.
    bool sleep(std::uint64_t seen, std::optional<std::chrono::steady_clock::time_point> deadline);

private:
    std::atomic<std::uint32_t> count_{0};
#if defined(__linux__)
    std::atomic<std::uint32_t> sleepers_{0};
#else
    std::mutex lock_;
    std::condition_variable moved_;
#endif
};

}  // namespace console
