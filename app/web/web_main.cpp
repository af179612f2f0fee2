/*
 * Starts the game in the web console, passing run_adventure as its program.
 */
#include "adventure/adventure.h"
#include "console/web/web_console.h"

int main() { console::run_web_console(adventure::run_adventure); }
