#pragma once

namespace console {

// The browser's start-up, on the thread emscripten runs `main` on (a worker):
// starts the console with frames as RGBA bytes, tells the page that the game
// runs, and parks. The page's own script feeds keys and draws frames on the
// browser's thread through the functions of web_console.cpp.
[[noreturn]] void run_web_console(void (*program)());

}  // namespace console
