/*
 * Builds the console, prepares its clock, keys and first screen, then starts the program and frame
 * threads. The preparation comes first because both threads use the console as soon as they run.
 */
#include "console/start_up.h"

#include <thread>

#include "console/console.h"
#include "console/frame_thread.h"
#include "console/lifecycle.h"
#include "console/system.h"

namespace console {

void init_keyboard_and_clock(Console& console) {
    console.clock.take_clock_base();
    console.keys.record_held_keys();
}

Console& start_console(System& system, void (*program)(), FrontEnd front_end) {
    // Not deleted here: the detached threads keep using it after this function returns.
    auto* console = new Console(system);
    system.attach(*console);
    init_keyboard_and_clock(*console);
    if (front_end.cells_only) console->screen.keep_cells_only();
    console->screen.make_startup_screen();
    console->builder.serve(front_end);
    std::thread([console, program] {
        console->system.thread_started(ConsoleThread::program);
        program();
        // Reached when the program function returns by itself; the thread is then handed to
        // park_program.
        park_program(console->life, console->system);
    }).detach();
    // From now on a screen-mode change hand-shakes with the frame builder.
    console->life.frame_building_enabled = true;
    std::thread([console] {
        console->system.thread_started(ConsoleThread::frames);
        run_frame_thread(console->frame_thread_parts());
    }).detach();
    return *console;
}

}  // namespace console
