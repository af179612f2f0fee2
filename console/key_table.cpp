#include "console/key_table.h"

#include <array>

namespace console {

namespace {

// A column value: 0 gives no entry, a value under 256 is a character paired
// with the row's scan code, and extended(s) is character 0 with scan code s.
constexpr std::int32_t no_entry = 0;
constexpr std::int32_t extended(int scan_code) { return scan_code * 256; }
// The control code that Ctrl makes of a letter or of [ \ ] ^ _.
constexpr std::int32_t control(char c) { return c & 0x1F; }

struct KeyTableRow {
    std::uint8_t scan_code = 0;            // 0: no key of the keyboard gives this code
    std::array<std::int32_t, 4> values{};  // by ModifierColumn
};

// Rows 0 to 255 by character code; rows 256 to 511 by 256 plus the high
// byte of an extended code.
constexpr int character_rows = 256;
constexpr int table_rows = 512;
using KeyTable = std::array<KeyTableRow, table_rows>;

// A key whose character row is its own code.
struct CharacterKey {
    std::uint8_t code;
    std::uint8_t scan_code;
    std::int32_t none, shift, ctrl, alt;
};

constexpr CharacterKey character_keys[] = {
    {8, 14, 8, 8, 127, extended(14)},                   // Backspace
    {9, 15, 9, extended(15), extended(148), no_entry},  // Tab
    {13, 28, 13, 13, 10, no_entry},                     // Enter
    {27, 1, 27, 27, 27, no_entry},                      // Escape
    {32, 57, 32, 32, 32, no_entry},                     // Space
};

// A key of the typewriter block with its two characters. The window reports
// the shifted character itself, so both rows of a key give their own
// character without Ctrl or Alt, and share the key's Ctrl and Alt values.
struct TypewriterKey {
    std::uint8_t scan_code;
    char plain, shifted;
    std::int32_t ctrl, alt;
};

// clang-format off
constexpr TypewriterKey typewriter_keys[] = {
    {2, '1', '!', no_entry, extended(120)},
    {3, '2', '@', extended(3), extended(121)},
    {4, '3', '#', no_entry, extended(122)},
    {5, '4', '$', no_entry, extended(123)},
    {6, '5', '%', no_entry, extended(124)},
    {7, '6', '^', control('^'), extended(125)},
    {8, '7', '&', no_entry, extended(126)},
    {9, '8', '*', no_entry, extended(127)},
    {10, '9', '(', no_entry, extended(128)},
    {11, '0', ')', no_entry, extended(129)},
    {12, '-', '_', control('_'), extended(130)},
    {13, '=', '+', no_entry, extended(131)},
    {26, '[', '{', control('['), no_entry},
    {27, ']', '}', control(']'), no_entry},
    {39, ';', ':', no_entry, no_entry},
    {40, '\'', '"', no_entry, no_entry},
    {41, '`', '~', no_entry, no_entry},
    {43, '\\', '|', control('\\'), no_entry},
    {51, ',', '<', no_entry, no_entry},
    {52, '.', '>', no_entry, no_entry},
    {53, '/', '?', no_entry, no_entry},
};
// clang-format on

// The letter keys, row by row of the keyboard, with the scan code of each
// row's first key; Ctrl gives the letter's control code and Alt the key's
// extended code.
struct LetterRow {
    const char* letters;
    std::uint8_t first_scan_code;
};

constexpr LetterRow letter_rows[] = {
    {"qwertyuiop", 16},
    {"asdfghjkl", 30},
    {"zxcvbnm", 44},
};

// A key that has only extended codes; its row is 256 plus its scan code.
struct ExtendedKey {
    std::uint8_t scan_code;
    std::uint8_t shift, ctrl, alt;  // the extended codes with each modifier
};

constexpr ExtendedKey extended_keys[] = {
    {59, 84, 94, 104},     // F1
    {60, 85, 95, 105},     // F2
    {61, 86, 96, 106},     // F3
    {62, 87, 97, 107},     // F4
    {63, 88, 98, 108},     // F5
    {64, 89, 99, 109},     // F6
    {65, 90, 100, 110},    // F7
    {66, 91, 101, 111},    // F8
    {67, 92, 102, 112},    // F9
    {68, 93, 103, 113},    // F10
    {133, 135, 137, 139},  // F11
    {134, 136, 138, 140},  // F12
    {71, 71, 119, 151},    // Home
    {72, 72, 141, 152},    // Up
    {73, 73, 132, 153},    // Page Up
    {75, 75, 115, 155},    // Left
    {77, 77, 116, 157},    // Right
    {79, 79, 117, 159},    // End
    {80, 80, 145, 160},    // Down
    {81, 81, 118, 161},    // Page Down
    {82, 82, 146, 162},    // Insert
    {83, 83, 147, 163},    // Delete
};

constexpr KeyTable build_key_table() {
    KeyTable table{};
    for (const CharacterKey& key : character_keys)
        table[key.code] = {key.scan_code, {key.none, key.shift, key.ctrl, key.alt}};
    for (const TypewriterKey& key : typewriter_keys) {
        for (const char c : {key.plain, key.shifted})
            table[static_cast<std::uint8_t>(c)] = {key.scan_code, {c, c, key.ctrl, key.alt}};
    }
    for (const LetterRow& row : letter_rows) {
        std::uint8_t scan_code = row.first_scan_code;
        for (const char* letter = row.letters; *letter != '\0'; ++letter, ++scan_code) {
            const char upper = static_cast<char>(*letter - 'a' + 'A');
            for (const char c : {*letter, upper})
                table[static_cast<std::uint8_t>(c)] = {
                    scan_code, {c, c, control(*letter), extended(scan_code)}};
        }
    }
    for (const ExtendedKey& key : extended_keys)
        table[character_rows + key.scan_code] = {
            key.scan_code,
            {extended(key.scan_code), extended(key.shift), extended(key.ctrl), extended(key.alt)}};
    return table;
}

constexpr KeyTable key_table = build_key_table();

std::int32_t column_value(const KeyTableRow& row, ModifierColumn column) {
    return row.values[static_cast<std::size_t>(column)];
}

std::optional<CharacterEntry> entry_from_value(std::int32_t value, std::uint8_t scan_code) {
    if (value == no_entry) return std::nullopt;
    if (value >= 256) return CharacterEntry{0, static_cast<std::uint8_t>(value / 256)};
    return CharacterEntry{static_cast<std::uint8_t>(value), scan_code};
}

}  // namespace

std::optional<CharacterEntry> character_entry(std::int32_t code, ModifierColumn column) {
    if (code == key::character_zero) code = 0;
    if (code >= 0 && code < character_rows) {
        const KeyTableRow& row = key_table[static_cast<std::size_t>(code)];
        if (row.scan_code == 0) return CharacterEntry{static_cast<std::uint8_t>(code), 0};
        return entry_from_value(column_value(row, column), row.scan_code);
    }
    if (code >= character_rows && code <= 65535) {
        const auto high_byte = static_cast<std::uint8_t>(code / 256);
        const KeyTableRow& row = key_table[character_rows + high_byte];
        if (column_value(row, ModifierColumn::none) == no_entry)
            return CharacterEntry{0, high_byte};
        return entry_from_value(column_value(row, column), row.scan_code);
    }
    return std::nullopt;
}

std::uint8_t key_scan_code(std::int32_t code) {
    if (code < 0 || code >= character_rows) return 0;
    return key_table[static_cast<std::size_t>(code)].scan_code;
}

}  // namespace console
