#include "adventure/adventure.h"
#include "console/linux/window.h"

int main(int argc, char** argv) { console::run_console(argc, argv, adventure::run_adventure); }
