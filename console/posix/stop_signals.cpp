#include "console/posix/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <thread>

#include "console/lifecycle.h"

namespace console {

namespace {

sigset_t stop_signal_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&set, number);
    return set;
}

}  // namespace

void block_stop_signals() {
    const sigset_t set = stop_signal_set();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

// A thread of its own rather than a handler: the request wakes the frame
// thread through its Wakeup, which a handler may not touch, and the main
// thread may sleep in a loop that no handler can reach.
void close_on_stop_signals(Lifecycle& life) {
    std::thread([&life] {
        const sigset_t set = stop_signal_set();
        for (;;) {
            int number = 0;
            if (sigwait(&set, &number) == 0) request_close(life);
        }
    }).detach();
}

}  // namespace console
