#pragma once

// The window front end as the module that the game loads when it opens a
// window: run_console under a name that dlsym finds. The module holds only
// the front end; the console's core is the game's, found in the game's own
// exported symbols.
extern "C" [[noreturn]] void one_shot_before_dawn_window(int argc, char** argv, void (*program)());

namespace console {

using WindowEntry = decltype(&one_shot_before_dawn_window);
inline constexpr const char* window_entry_name = "one_shot_before_dawn_window";

}  // namespace console
