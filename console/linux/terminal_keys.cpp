/*
 * Turns one curses reading, a function-key code or a character, into a key code with its
 * modifiers. The reader's flag picks the path, because one number can mean two things: 258 is
 * KEY_DOWN as a key code but a letter beyond Latin-1 as a character. Shift and Ctrl are inferred
 * from the value; Alt comes from the caller.
 */
#include "console/linux/terminal_keys.h"

#include <curses.h>

#include "console/key_queue.h"

namespace console {

namespace {

constexpr std::uint32_t ctrl_c = 3;
constexpr std::uint32_t ctrl_z = 26;
constexpr std::uint32_t delete_character = 127;

// Expects 1 to 12. Codes up to F10 are computed in steps of 256, so 3 gives f1 + 512; a number
// above 12 would come out as F12.
std::int32_t function_key_code(int number) {
    if (number <= 10) return key::f1 + (number - 1) * 256;
    return number == 11 ? key::f11 : key::f12;
}

std::int32_t special_key_code(std::uint32_t value) {
    switch (value) {
        case KEY_UP:
            return key::up;
        case KEY_DOWN:
            return key::down;
        case KEY_LEFT:
            return key::left;
        case KEY_RIGHT:
            return key::right;
        case KEY_HOME:
            return key::home;
        case KEY_END:
            return key::end;
        case KEY_PPAGE:
            return key::page_up;
        case KEY_NPAGE:
            return key::page_down;
        case KEY_IC:
            return key::insert;
        case KEY_DC:
            return key::del;
        case KEY_BACKSPACE:
            return key::backspace;
        case KEY_ENTER:
            return key::enter;
        default:
            return 0;
    }
}

// Code 0 stands for no key, so an unmapped value yields kind none instead of a key press.
TerminalKey plain(std::int32_t code, std::vector<std::int32_t> modifiers = {}) {
    TerminalKey key;
    key.kind = code != 0 ? TerminalKey::Kind::key : TerminalKey::Kind::none;
    key.modifiers = std::move(modifiers);
    key.code = code;
    return key;
}

TerminalKey function_key(std::uint32_t value) {
    // Terminals send Shift with F1 to F12 as F13 to F24.
    if (value >= KEY_F(1) && value <= KEY_F(12))
        return plain(function_key_code(static_cast<int>(value - KEY_F(0))));
    // KEY_F(15) less KEY_F(12) is 3, hence Shift+F3.
    if (value >= KEY_F(13) && value <= KEY_F(24))
        return plain(function_key_code(static_cast<int>(value - KEY_F(12))), {key::shift_left});
    if (value == KEY_BTAB) return plain(key::tab, {key::shift_left});
    return plain(special_key_code(value));
}

TerminalKey character_key(std::uint32_t value) {
    if (value == ctrl_c) return {TerminalKey::Kind::ctrl_break, {}, key::ctrl_break};
    if (value == ctrl_z) return {TerminalKey::Kind::suspend, {}, 0};
    // A terminal sends these keys as the control characters they type.
    if (value == key::tab || value == key::enter || value == key::escape) return plain(value);
    if (value == delete_character) return plain(key::backspace);
    if (value == 0) return plain(key::character_zero, {key::ctrl_left});
    // Tab, Enter and Escape also lie below the space, so they must be matched earlier or they
    // would come out with Ctrl.
    if (value < ' ')
        return plain(key_code_for_character(static_cast<int>(value), true, false),
                     {key::ctrl_left});
    // The window knows only the characters of one byte (Latin-1).
    if (value > 0xFF) return {};
    return plain(key_code_for_character(static_cast<int>(value), false, false));
}

}  // namespace

TerminalKey decode_terminal_key(bool function_key_reported, std::uint32_t value, bool alt) {
    TerminalKey key = function_key_reported ? function_key(value) : character_key(value);
    // Alt goes ahead of Shift or Ctrl; break, suspend and none pass through unchanged.
    if (alt && key.kind == TerminalKey::Kind::key)
        key.modifiers.insert(key.modifiers.begin(), key::alt_left);
    return key;
}

}  // namespace console
