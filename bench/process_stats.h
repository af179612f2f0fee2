#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace bench {

// One thread's processor time so far, from the scheduler's own accounting
// (nanoseconds, not clock ticks).
struct ThreadTime {
    pid_t tid = 0;
    std::string name;
    std::int64_t cpu_ns = 0;
    // Voluntary context switches: each is a sleep, and so one wake-up.
    std::int64_t wakeups = 0;
};

std::vector<ThreadTime> thread_times(pid_t pid);
std::int64_t total_cpu_ns(const std::vector<ThreadTime>& threads);
std::int64_t total_wakeups(const std::vector<ThreadTime>& threads);

// The process's peak resident set (VmHWM), in KiB.
std::optional<double> peak_resident_kib(pid_t pid);

}  // namespace bench
