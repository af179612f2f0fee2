#include <cstring>

#include "adventure/adventure.h"
#include "console/linux/terminal.h"
#include "console/linux/window.h"

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "--terminal") == 0)
        console::run_terminal_console(argc, argv, adventure::run_adventure);
    console::run_console(argc, argv, adventure::run_adventure);
}
