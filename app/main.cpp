/*
 * Picks the front end from the command line and passes it the game as a function: the terminal
 * console if line.terminal is set, otherwise the window.
 */
#include "adventure/adventure.h"
#include "app/window_front_end.h"
#include "console/command_line.h"
#include "console/posix/command_line_answer.h"
#include "console/terminal/terminal.h"

int main(int argc, char** argv) {
    const console::CommandLine line = console::parse_command_line(argc, argv);
    console::answer_command_line(line, argc > 0 && argv[0] ? argv[0] : "one-shot-before-dawn");
    if (line.terminal) console::run_terminal_console(argc, argv, adventure::run_adventure);
    run_window_front_end(argc, argv, adventure::run_adventure);
}
