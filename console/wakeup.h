#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace console {

// What a thread sleeps on until something it waits for may have happened.
// Whoever changes what a waiter looks at (a flag, a queue, the page) calls
// notify() after the change. A waiter reads count() first, then looks at
// what it waits for, and only then sleeps through System::wait until the
// count moves: a change made after its look has moved the count too, so no
// wake-up falls between the look and the sleep.
class Wakeup {
public:
    std::uint64_t count() const { return count_.load(); }

    void notify() {
        {
            std::lock_guard guard(lock);
            count_.fetch_add(1);
        }
        moved.notify_all();
    }

    // For the system's wait only: the count moves under this lock.
    std::mutex lock;
    std::condition_variable moved;

private:
    std::atomic<std::uint64_t> count_{0};
};

}  // namespace console
