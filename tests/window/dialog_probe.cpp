// Shows the real error dialog once and tells the answer by its exit status:
//   dialog_probe yes_no   the report of an ordinary error (Yes / No)
//   dialog_probe ok       the report of a critical error (OK)
// SIGUSR1 sets the dialog's abandon flag, as a stop of the game would.
#include <csignal>
#include <cstdio>
#include <string_view>

#include "console/x11/error_dialog.h"
#include "tests/window/dialog_probe.h"

namespace {

std::atomic<bool> abandon{false};

void on_abandon(int) { abandon = true; }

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
        return exit_usage;
    }
    std::signal(SIGUSR1, on_abandon);
    return exit_status(console::show_error_dialog(request, abandon));
}
