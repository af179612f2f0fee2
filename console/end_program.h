#pragma once

namespace console {

class KeyQueue;
struct Lifecycle;
class System;
class TextScreen;

// Shows "Press any key to continue" on the last row, waits for a key and
// hands the program to the stop sequence. Program thread; never returns.
[[noreturn]] void end_program(TextScreen& screen, KeyQueue& keys, Lifecycle& life, System& system);

}  // namespace console
