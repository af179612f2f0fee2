#include "adventure/adventure.h"
#include "console/command_line.h"
#include "console/terminal/terminal.h"
#include "console/x11/window.h"

int main(int argc, char** argv) {
    const console::CommandLine line = console::parse_command_line(argc, argv);
    if (line.action == console::CommandLine::Action::run && line.terminal)
        console::run_terminal_console(argc, argv, adventure::run_adventure);
    console::run_console(argc, argv, adventure::run_adventure);
}
