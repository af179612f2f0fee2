#pragma once

#include <functional>

namespace console {

class KeyQueue;

// Watches the game window, on an X connection and a thread of its own, for
// what freeglut never reports: the Pause key, Ctrl+Break, the lock keys'
// toggles (and Ctrl+Num Lock, the other Pause key), the window losing the
// keyboard focus (which releases the held Shift, Ctrl and Alt, whose key-ups
// then go to another window) and gaining it again (which records those the
// keyboard holds by then), and the window destroyed by another client
// (freeglut goes on as if it were still there), for which it calls
// `destroyed` on its own thread. Main thread, once, after the window exists;
// `window` is its X id, `keys` the queue it feeds.
void start_key_watcher(KeyQueue& keys, const char* display_name, unsigned long window,
                       std::function<void()> destroyed);

}  // namespace console
