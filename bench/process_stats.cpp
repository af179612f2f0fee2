/*
 * Reads a process's figures from the text files under /proc, afresh on each call and with nothing
 * kept between calls. The totals only add up a list that thread_times has already taken, so one
 * snapshot can serve both.
 */
#include "bench/process_stats.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace bench {

namespace {

// Gives an empty string when the file cannot be opened, so a thread that ends mid-scan keeps its
// default of 0 ns.
std::string first_line(const std::filesystem::path& path) {
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

}  // namespace

std::vector<ThreadTime> thread_times(pid_t pid) {
    std::vector<ThreadTime> threads;
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    // With the error code, a pid that has no task directory gives an empty list instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        ThreadTime thread;
        thread.tid = static_cast<pid_t>(std::stol(task.path().filename().string()));
        thread.name = first_line(task.path() / "comm");
        // The first field of schedstat is the time spent on a processor, in ns.
        std::istringstream(first_line(task.path() / "schedstat")) >> thread.cpu_ns;
        std::ifstream status(task.path() / "status");
        // Matching from the start of the line keeps out nonvoluntary_ctxt_switches, which contains
        // the same words.
        for (std::string line; std::getline(status, line);)
            if (line.starts_with("voluntary_ctxt_switches:"))
                std::istringstream(line.substr(line.find(':') + 1)) >> thread.wakeups;
        threads.push_back(thread);
    }
    return threads;
}

// Covers only threads alive at the snapshot, so the total can drop when one exits.
std::int64_t total_cpu_ns(const std::vector<ThreadTime>& threads) {
    std::int64_t total = 0;
    for (const ThreadTime& thread : threads) total += thread.cpu_ns;
    return total;
}

std::int64_t total_wakeups(const std::vector<ThreadTime>& threads) {
    std::int64_t total = 0;
    for (const ThreadTime& thread : threads) total += thread.wakeups;
    return total;
}

std::optional<double> peak_resident_kib(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        double kib = 0;
        // "VmHWM: 5120 kB" gives 5120; lines whose second field is not a number fail the
        // extraction and are passed over.
        if (fields >> key >> kib && key == "VmHWM:") return kib;
    }
    return std::nullopt;
}

}  // namespace bench
