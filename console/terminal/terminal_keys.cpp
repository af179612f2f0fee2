#include "console/terminal/terminal_keys.h"

#include <curses.h>

#include <array>
#include <utility>

#include "console/key_queue.h"

namespace console {

namespace {

constexpr std::uint32_t ctrl_c = 3;
constexpr std::uint32_t ctrl_z = 26;
constexpr std::uint32_t delete_character = 127;

// The modifiers a terminal can report with a key, as the window reports
// them around it: Alt outermost, then Ctrl, then Shift.
struct Modifiers {
    bool shift = false, ctrl = false, alt = false;
};

std::vector<std::int32_t> modifier_codes(Modifiers held) {
    std::vector<std::int32_t> codes;
    if (held.alt) codes.push_back(key::alt_left);
    if (held.ctrl) codes.push_back(key::ctrl_left);
    if (held.shift) codes.push_back(key::shift_left);
    return codes;
}

TerminalKey plain(std::int32_t code, Modifiers held = {}) {
    TerminalKey key;
    key.kind = code != 0 ? TerminalKey::Kind::key : TerminalKey::Kind::none;
    if (code != 0) key.modifiers = modifier_codes(held);
    key.code = code;
    return key;
}

constexpr int function_keys = 12;

std::int32_t function_key_code(int number) {
    if (number <= 10) return key::f1 + (number - 1) * 256;
    return number == 11 ? key::f11 : key::f12;
}

// Terminals send the modified function keys as the ones beyond F12, twelve
// to each combination: F13 to F24 are Shift with F1 to F12, then Ctrl,
// Ctrl+Shift, Alt, and Alt+Shift (of which ncurses' 63 keys hold only three).
TerminalKey numbered_function_key(int number) {
    constexpr std::array<Modifiers, 6> groups = {{
        {},
        {.shift = true},
        {.ctrl = true},
        {.shift = true, .ctrl = true},
        {.alt = true},
        {.shift = true, .alt = true},
    }};
    const int group = (number - 1) / function_keys;
    if (number < 1 || group >= static_cast<int>(groups.size())) return {};
    return plain(function_key_code((number - 1) % function_keys + 1),
                 groups[static_cast<std::size_t>(group)]);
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

// The keys with Shift that terminals report under codes of their own (xterm
// sends Shift+Up and Shift+Down as the scroll keys).
std::int32_t shifted_key_code(std::uint32_t value) {
    switch (value) {
        case KEY_SR:
            return key::up;
        case KEY_SF:
            return key::down;
        case KEY_SLEFT:
            return key::left;
        case KEY_SRIGHT:
            return key::right;
        case KEY_SHOME:
            return key::home;
        case KEY_SEND:
            return key::end;
        case KEY_SPREVIOUS:
            return key::page_up;
        case KEY_SNEXT:
            return key::page_down;
        case KEY_SIC:
            return key::insert;
        case KEY_SDC:
            return key::del;
        case KEY_BTAB:
            return key::tab;
        default:
            return 0;
    }
}

// The names the terminal's description gives the cursor and editing keys
// with modifiers: the key's name and a digit for the combination, as in
// xterm's sequences (2 Shift, 3 Alt, 4 Alt+Shift, 5 Ctrl, 6 Ctrl+Shift,
// 7 Ctrl+Alt, 8 all three); "kUP" and "kDN" alone are Shift with Up and Down.
TerminalKey named_key(std::string_view name) {
    constexpr std::pair<std::string_view, std::int32_t> keys[] = {
        {"kUP", key::up},     {"kDN", key::down}, {"kLFT", key::left},    {"kRIT", key::right},
        {"kHOM", key::home},  {"kEND", key::end}, {"kPRV", key::page_up}, {"kNXT", key::page_down},
        {"kIC", key::insert}, {"kDC", key::del},
    };
    for (const auto& [prefix, code] : keys) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view rest = name.substr(prefix.size());
        if (rest.empty())
            return code == key::up || code == key::down ? plain(code, {.shift = true})
                                                        : TerminalKey{};
        if (rest.size() != 1 || rest[0] < '2' || rest[0] > '8') return {};
        const int bits = rest[0] - '1';
        return plain(code,
                     {.shift = (bits & 1) != 0, .ctrl = (bits & 4) != 0, .alt = (bits & 2) != 0});
    }
    return {};
}

TerminalKey function_key(std::uint32_t value, std::string_view key_name) {
    if (value >= KEY_F(1) && value <= KEY_F(63))
        return numbered_function_key(static_cast<int>(value - KEY_F(0)));
    if (const std::int32_t code = special_key_code(value)) return plain(code);
    if (const std::int32_t code = shifted_key_code(value)) return plain(code, {.shift = true});
    return named_key(key_name);
}

TerminalKey character_key(std::uint32_t value) {
    if (value == ctrl_c) return {TerminalKey::Kind::ctrl_break, {}, key::ctrl_break};
    if (value == ctrl_z) return {TerminalKey::Kind::suspend, {}, 0};
    // A terminal sends these keys as the control characters they type.
    if (value == key::tab || value == key::enter || value == key::escape) return plain(value);
    if (value == delete_character) return plain(key::backspace);
    if (value == 0) return plain(key::character_zero, {.ctrl = true});
    if (value < ' ')
        return plain(key_code_for_character(static_cast<int>(value), true, false), {.ctrl = true});
    // The window knows only the characters of one byte (Latin-1).
    if (value > 0xFF) return {};
    return plain(key_code_for_character(static_cast<int>(value), false, false));
}

}  // namespace

TerminalKey decode_terminal_key(bool function_key_reported, std::uint32_t value, bool alt,
                                std::string_view key_name) {
    TerminalKey key = function_key_reported ? function_key(value, key_name) : character_key(value);
    // Alt may come both as the Escape before a key and in the key's own name.
    if (alt && key.kind == TerminalKey::Kind::key &&
        (key.modifiers.empty() || key.modifiers.front() != key::alt_left))
        key.modifiers.insert(key.modifiers.begin(), key::alt_left);
    return key;
}

}  // namespace console
