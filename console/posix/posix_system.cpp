/*
 * Implements the System services on the C++ and POSIX clocks, threads and signals. Deadlines given
 * to wait are readings of monotonic_ms, so both must stay on steady_clock; calendar_ms follows the
 * wall clock, which can be set back.
 */
#include "console/posix/posix_system.h"

#include <pthread.h>

#include <chrono>
#include <ctime>
#include <thread>

#include "console/console.h"
#include "console/posix/arithmetic_trap.h"
#include "console/posix/process_exit.h"

namespace console {

std::int64_t PosixSystem::monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t PosixSystem::calendar_ms() {
    timespec now{};
    if (clock_gettime(CLOCK_REALTIME, &now) != 0) return -1;
    // Seconds are widened to 64 bits before the multiplication, so a 32-bit time_t cannot overflow
    // it. Nanoseconds are cut, not rounded: 1,999,999 adds 1 ms.
    return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

std::optional<std::int32_t> PosixSystem::local_seconds_of_day(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return std::nullopt;
    // 01:02:03 gives 3600 + 120 + 3 = 3723.
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

void PosixSystem::sleep_ms(std::int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void PosixSystem::yield() { std::this_thread::yield(); }

bool PosixSystem::wait(Wakeup& wakeup, std::uint64_t seen, std::int64_t deadline_ms) {
    if (deadline_ms == no_deadline) return wakeup.sleep(seen, std::nullopt);
    // The deadline is a reading of monotonic_ms, which is this clock's.
    return wakeup.sleep(
        seen, std::chrono::steady_clock::time_point{std::chrono::milliseconds(deadline_ms)});
}

void PosixSystem::attach(Console& console) { route_arithmetic_trap(console.error); }

void PosixSystem::thread_started(ConsoleThread thread) {
    // Linux allows 15 characters in a thread name; a longer one is refused.
    pthread_setname_np(pthread_self(), thread == ConsoleThread::program ? "program" : "frames");
}

void PosixSystem::park_thread() {
    // Nothing wakes it: the process's exit ends the thread.
    Wakeup never;
    // The loop sleeps again should wait ever return, which keeps the promise not to return.
    for (;;) wait(never, never.count(), no_deadline);
}

void PosixSystem::exit_process(int status) { end_process(status); }

}  // namespace console
