#include "console/posix/arithmetic_trap.h"

#include <semaphore.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

#include "console/error_report.h"

namespace console {

namespace {

// A signal handler may do next to nothing (no allocation, no X, no stdio), so
// the report of a trap runs on a thread of its own that waits for it.
sem_t arithmetic_trapped{};
std::atomic<PendingError*> trap_reported_to{nullptr};

void report_arithmetic_trap() {
    while (sem_wait(&arithmetic_trapped) != 0) {
        // interrupted by another signal: wait on
    }
    trap_reported_to.load()->raise(error_division_by_zero);  // ends the process
}

void on_arithmetic_trap(int) {
    sem_post(&arithmetic_trapped);
    // Returning would run the faulting division again; the report ends the
    // process while this thread waits here.
    for (;;) pause();
}

}  // namespace

void route_arithmetic_trap(PendingError& error) {
    trap_reported_to = &error;
    static std::once_flag reporter_started;
    std::call_once(reporter_started, [] {
        sem_init(&arithmetic_trapped, 0, 0);
        std::thread(report_arithmetic_trap).detach();
    });
    struct sigaction action {};
    action.sa_handler = on_arithmetic_trap;
    sigemptyset(&action.sa_mask);
    sigaction(SIGFPE, &action, nullptr);
}

}  // namespace console
