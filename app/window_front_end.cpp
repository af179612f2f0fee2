#include "app/window_front_end.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/posix/process_exit.h"
#include "console/system.h"
#include "console/x11/window_module.h"

namespace {

// The module lies at the same place beside the game in the build tree as
// where the package installs both (WINDOW_MODULE, relative to the game's
// folder): found from the game's own path, with no search path in the
// binary.
std::string module_path() {
    char exe[4096];
    const ssize_t length = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (length <= 0) return WINDOW_MODULE;
    const std::string path(exe, static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1) + WINDOW_MODULE;
}

[[noreturn]] void cannot_load(const char* program, const char* why) {
    std::fprintf(stderr, "%s: cannot load the window: %s\n", program, why);
    std::fprintf(stderr, "%s: \"%s --terminal\" plays in the terminal\n", program, program);
    console::end_process(console::exit_no_display);
}

}  // namespace

void run_window_front_end(int argc, char** argv, void (*program)()) {
    const char* name = argc > 0 && argv[0] != nullptr ? argv[0] : "one-shot-before-dawn";
    // Bound at once, as the game is: a symbol missing is said here, not
    // found out in the middle of a game.
    void* module = dlopen(module_path().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) cannot_load(name, dlerror());
    auto entry = reinterpret_cast<console::WindowEntry>(dlsym(module, console::window_entry_name));
    if (entry == nullptr) cannot_load(name, dlerror());
    entry(argc, argv, program);
    std::abort();  // a pointer's type cannot say that the entry never returns
}
