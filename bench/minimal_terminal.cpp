// The yardstick for the game's start in a terminal: the least an ncursesw
// program does to show one screen of 80x30 cells, then wait for a key. Built
// twice (bench/CMakeLists.txt): with the C++ runtime loaded, as the game
// has it, and bare.
#include <curses.h>

#include <clocale>

namespace {

constexpr int rows = 30;

}  // namespace

int main() {
    std::setlocale(LC_ALL, "");
    initscr();
    cbreak();
    noecho();
    keypad(stdscr, TRUE);
    // The bench driver looks for this line.
    mvaddstr(0, 0, "MINIMAL TERMINAL SCREEN");
    for (int row = 1; row < rows; ++row) mvaddstr(row, 0, "The quick brown fox jumps.");
    refresh();
    getch();
    endwin();
}
