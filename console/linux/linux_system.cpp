#include "console/linux/linux_system.h"

#include "console/linux/error_dialog.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace console {

std::int64_t LinuxSystem::monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::time_t LinuxSystem::calendar_time() { return std::time(nullptr); }

std::optional<std::int32_t> LinuxSystem::local_seconds_of_day(std::time_t when) {
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return std::nullopt;
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec;
}

void LinuxSystem::sleep_ms(std::int64_t ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void LinuxSystem::yield() { std::this_thread::yield(); }

DialogAnswer LinuxSystem::show_dialog(const DialogRequest& request,
                                      const std::atomic<bool>& abandon) {
    return show_error_dialog(request, abandon);
}

KeyboardState LinuxSystem::keyboard_state() { return {}; }

void LinuxSystem::park_thread() {
    for (;;) std::this_thread::sleep_for(std::chrono::milliseconds(16));
}

void LinuxSystem::exit_process(int status) {
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(status);
}

}  // namespace console
