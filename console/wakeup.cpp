#include "console/wakeup.h"

#if defined(__linux__)
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>
#endif

namespace console {

#if defined(__linux__)

namespace {

static_assert(std::atomic<std::uint32_t>::is_always_lock_free &&
              sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

std::uint32_t* futex_word(std::atomic<std::uint32_t>& word) {
    return reinterpret_cast<std::uint32_t*>(&word);
}

}  // namespace

// The sleeper counts itself in before the kernel looks at the count, and a
// notify moves the count before it looks at the sleepers (both in one total
// order): either the notify sees the sleeper and wakes it, or the sleeper's
// look sees the moved count and does not sleep.
void Wakeup::notify() {
    count_.fetch_add(1);
    if (sleepers_.load() != 0)
        syscall(SYS_futex, futex_word(count_), FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

bool Wakeup::sleep(std::uint64_t seen,
                   std::optional<std::chrono::steady_clock::time_point> deadline) {
    const auto expected = static_cast<std::uint32_t>(seen);
    // The steady clock is CLOCK_MONOTONIC, which the futex's absolute
    // deadline counts in.
    timespec at{};
    if (deadline) {
        const auto since = deadline->time_since_epoch();
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
        at.tv_sec = static_cast<std::time_t>(seconds.count());
        at.tv_nsec = static_cast<long>(
            std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
    }
    sleepers_.fetch_add(1);
    while (count_.load() == expected) {
        const long result =
            syscall(SYS_futex, futex_word(count_), FUTEX_WAIT_BITSET_PRIVATE, expected,
                    deadline ? &at : nullptr, nullptr, FUTEX_BITSET_MATCH_ANY);
        if (result == -1 && errno == ETIMEDOUT) break;
    }
    sleepers_.fetch_sub(1);
    return count_.load() != expected;
}

#else

void Wakeup::notify() {
    {
        std::lock_guard guard(lock_);
        count_.fetch_add(1);
    }
    moved_.notify_all();
}

bool Wakeup::sleep(std::uint64_t seen,
                   std::optional<std::chrono::steady_clock::time_point> deadline) {
    const auto expected = static_cast<std::uint32_t>(seen);
    std::unique_lock guard(lock_);
    const auto moved = [&] { return count_.load() != expected; };
    if (!deadline) {
        moved_.wait(guard, moved);
        return true;
    }
    return moved_.wait_until(guard, *deadline, moved);
}

#endif

}  // namespace console
