#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace console {

// What one key a terminal reported means to the console.
struct TerminalKey {
    enum class Kind { none, key, ctrl_break, suspend };
    Kind kind = Kind::none;
    // The modifier keys the window would report around the key (pressed
    // before it, released after it) and the key's own code.
    std::vector<std::int32_t> modifiers;
    std::int32_t code = 0;
};

// A key as ncurses reports it: a KEY_ code when `function_key`, else a
// character; `alt` when it came right behind an Escape (how terminals send
// Alt with a key). `key_name` is ncurses' name for a function key that it
// knows only from the terminal's description ("kLFT5" for Ctrl+Left): such
// keys have no KEY_ constant, and their codes differ from one terminal to
// the next.
TerminalKey decode_terminal_key(bool function_key, std::uint32_t value, bool alt,
                                std::string_view key_name = {});

}  // namespace console
