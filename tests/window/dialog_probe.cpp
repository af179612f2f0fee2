// Shows the real error dialog once and tells the answer by its exit status:
//   dialog_probe yes_no   the report of an ordinary error (Yes / No)
//   dialog_probe ok       the report of a critical error (OK)
// SIGUSR1 stops the program as the game's stop sequence does: it sets the
// flag the box is given, then notifies the wake-up the box sleeps on.
#include <pthread.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <string_view>
#include <thread>

#include "console/x11/x11_system.h"
#include "tests/window/dialog_probe.h"

namespace {

std::atomic<bool> stopping{false};
console::Wakeup stop_wakeup;

}  // namespace

int main(int argc, char** argv) {
    using namespace dialog_probe;
    std::string_view kind = argc == 2 ? argv[1] : "";
    console::DialogRequest request;
    if (kind == "yes_no")
        request = {std::string(yes_no_caption), std::string(yes_no_text),
                   console::DialogButtons::yes_no};
    else if (kind == "ok")
        request = {std::string(ok_caption), std::string(ok_text), console::DialogButtons::ok};
    else {
        std::fprintf(stderr, "usage: dialog_probe yes_no|ok\n");
        return console::exit_usage;
    }
    // Blocked in every thread, taken by the stopper alone.
    sigset_t stop_signal;
    sigemptyset(&stop_signal);
    sigaddset(&stop_signal, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stop_signal, nullptr);
    std::thread([stop_signal] {
        int number = 0;
        while (sigwait(&stop_signal, &number) != 0) {
        }
        stopping = true;
        stop_wakeup.notify();
    }).detach();

    console::X11System system;
    return exit_status(system.show_dialog(request, {stopping, stop_wakeup}));
}
