/*
 * Checks console::decode_terminal_key, which turns one report from a terminal into a TerminalKey
 * with a kind, a list of modifiers and a key code. The input is a character or a curses function
 * code, a flag for an Escape that came before it, and optionally the name of the key. One table
 * covers characters and predefined curses codes, a second covers keys recognised by name alone,
 * and the last test covers the reports that give no ordinary key.
 */
#include <curses.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/key_queue.h"
#include "console/terminal/terminal_keys.h"

namespace {

using console::TerminalKey;
namespace key = console::key;

// Each key a terminal reports, and the codes the window gives for the same
// key: the modifiers held around it and the key's own press code.
TEST(TerminalKeys, EachKeyGivesTheWindowsCodes) {
    // Curses numbers modified function keys in blocks of twelve: 13 to 24 are Shift, 25 to 36
    // Ctrl, 37 to 48 Ctrl+Shift, 49 to 60 Alt and 61 to 72 Alt+Shift. F46 is thus 36 + 10,
    // Ctrl+Shift+F10. In the expected codes F2 to F5 follow F1 in steps of 256. A control
    // character gives Ctrl and the letter 96 above it, so 1 becomes 'a', but Enter, Tab and Escape
    // arrive as 13, 9 and 27 and carry no modifier.
    const struct {
        const char* what;
        // Tells whether value is a curses KEY_ code or a character.
        bool function_key;
        std::uint32_t value;
        // Set when an Escape came just before the key; it adds Alt in front of the other
        // modifiers.
        bool alt;
        // Compared as a vector, so the order counts: Alt, then Ctrl, then Shift.
        std::vector<std::int32_t> modifiers;
        std::int32_t code;
    } cases[] = {
        {"letter", false, 'q', false, {}, 'q'},
        {"capital", false, 'Q', false, {}, 'Q'},
        {"digit", false, '7', false, {}, '7'},
        {"space", false, ' ', false, {}, ' '},
        {"Enter", false, '\r', false, {}, key::enter},
        {"keypad Enter", true, KEY_ENTER, false, {}, key::enter},
        {"Tab", false, '\t', false, {}, key::tab},
        {"Shift+Tab", true, KEY_BTAB, false, {key::shift_left}, key::tab},
        {"Escape", false, 27, false, {}, key::escape},
        {"Backspace as DEL", false, 127, false, {}, key::backspace},
        {"Backspace as a key", true, KEY_BACKSPACE, false, {}, key::backspace},
        {"Up", true, KEY_UP, false, {}, key::up},
        {"Down", true, KEY_DOWN, false, {}, key::down},
        {"Left", true, KEY_LEFT, false, {}, key::left},
        {"Right", true, KEY_RIGHT, false, {}, key::right},
        {"Home", true, KEY_HOME, false, {}, key::home},
        {"End", true, KEY_END, false, {}, key::end},
        {"Page Up", true, KEY_PPAGE, false, {}, key::page_up},
        {"Page Down", true, KEY_NPAGE, false, {}, key::page_down},
        {"Insert", true, KEY_IC, false, {}, key::insert},
        {"Delete", true, KEY_DC, false, {}, key::del},
        {"F1", true, KEY_F(1), false, {}, key::f1},
        {"F5", true, KEY_F(5), false, {}, key::f1 + 4 * 256},
        {"F10", true, KEY_F(10), false, {}, key::f10},
        {"F11", true, KEY_F(11), false, {}, key::f11},
        {"F12", true, KEY_F(12), false, {}, key::f12},
        {"Shift+F2 as F14", true, KEY_F(14), false, {key::shift_left}, key::f1 + 256},
        {"Shift+F12 as F24", true, KEY_F(24), false, {key::shift_left}, key::f12},
        {"Ctrl+F1 as F25", true, KEY_F(25), false, {key::ctrl_left}, key::f1},
        {"Ctrl+F11 as F35", true, KEY_F(35), false, {key::ctrl_left}, key::f11},
        {"Ctrl+Shift+F10 as F46",
         true,
         KEY_F(46),
         false,
         {key::ctrl_left, key::shift_left},
         key::f10},
        {"Alt+F4 as F52", true, KEY_F(52), false, {key::alt_left}, key::f1 + 3 * 256},
        {"Alt+Shift+F3 as F63",
         true,
         KEY_F(63),
         false,
         {key::alt_left, key::shift_left},
         key::f1 + 2 * 256},
        {"Shift+Up as scroll back", true, KEY_SR, false, {key::shift_left}, key::up},
        {"Shift+Down as scroll forward", true, KEY_SF, false, {key::shift_left}, key::down},
        {"Shift+Left", true, KEY_SLEFT, false, {key::shift_left}, key::left},
        {"Shift+Right", true, KEY_SRIGHT, false, {key::shift_left}, key::right},
        {"Shift+Home", true, KEY_SHOME, false, {key::shift_left}, key::home},
        {"Shift+End", true, KEY_SEND, false, {key::shift_left}, key::end},
        {"Shift+Page Up", true, KEY_SPREVIOUS, false, {key::shift_left}, key::page_up},
        {"Shift+Page Down", true, KEY_SNEXT, false, {key::shift_left}, key::page_down},
        {"Shift+Insert", true, KEY_SIC, false, {key::shift_left}, key::insert},
        {"Shift+Delete", true, KEY_SDC, false, {key::shift_left}, key::del},
        {"Alt+Shift+Left after an Escape",
         true,
         KEY_SLEFT,
         true,
         {key::alt_left, key::shift_left},
         key::left},
        {"Ctrl+A", false, 1, false, {key::ctrl_left}, 'a'},
        {"Ctrl+H", false, 8, false, {key::ctrl_left}, 'h'},
        {"Ctrl+J", false, 10, false, {key::ctrl_left}, key::enter},
        {"Ctrl+Space", false, 0, false, {key::ctrl_left}, key::character_zero},
        {"Alt+X", false, 'x', true, {key::alt_left}, 'x'},
        {"Alt+Ctrl+A", false, 1, true, {key::alt_left, key::ctrl_left}, 'a'},
        {"Alt+Up", true, KEY_UP, true, {key::alt_left}, key::up},
        {"Latin-1 letter", false, 0xE9, false, {}, 0xE9},
    };
    for (const auto& c : cases) {
        // No name is passed here, so the number and the two flags alone must decide.
        const TerminalKey decoded = console::decode_terminal_key(c.function_key, c.value, c.alt);
        EXPECT_EQ(decoded.kind, TerminalKey::Kind::key) << c.what;
        EXPECT_EQ(decoded.modifiers, c.modifiers) << c.what;
        EXPECT_EQ(decoded.code, c.code) << c.what;
    }
}

// Keys that ncurses knows only by the names in the terminal's description,
// under codes of that terminal's own: the name decides.
TEST(TerminalKeys, NamedKeysWithModifiersGiveTheWindowsCodes) {
    // Lies above KEY_MAX, the highest code curses predefines, so it matches no KEY_ constant and
    // only the name can identify the key.
    constexpr std::uint32_t some_extended_code = KEY_MAX + 40;
    // The digit at the end of a name is 1 plus the sum of Shift 1, Alt 2 and Ctrl 4: kHOM7 is 1 +
    // 2 + 4, Alt+Ctrl+Home, and kEND8 has all three. kUP and kDN without a digit mean Shift. When
    // an Escape came first as well, Alt is still listed once, as the last row with kRIT3 shows.
    const struct {
        const char* name;
        bool alt;
        std::vector<std::int32_t> modifiers;
        std::int32_t code;
    } cases[] = {
        {"kUP", false, {key::shift_left}, key::up},
        {"kDN", false, {key::shift_left}, key::down},
        {"kLFT5", false, {key::ctrl_left}, key::left},
        {"kRIT3", false, {key::alt_left}, key::right},
        {"kUP4", false, {key::alt_left, key::shift_left}, key::up},
        {"kDN6", false, {key::ctrl_left, key::shift_left}, key::down},
        {"kHOM7", false, {key::alt_left, key::ctrl_left}, key::home},
        {"kEND8", false, {key::alt_left, key::ctrl_left, key::shift_left}, key::end},
        {"kPRV5", false, {key::ctrl_left}, key::page_up},
        {"kNXT2", false, {key::shift_left}, key::page_down},
        {"kIC5", false, {key::ctrl_left}, key::insert},
        {"kDC3", false, {key::alt_left}, key::del},
        {"kLFT5", true, {key::alt_left, key::ctrl_left}, key::left},
        {"kRIT3", true, {key::alt_left}, key::right},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.alt ? " after an Escape" : ""));
        const TerminalKey decoded =
            console::decode_terminal_key(true, some_extended_code, c.alt, c.name);
        EXPECT_EQ(decoded.kind, TerminalKey::Kind::key);
        EXPECT_EQ(decoded.modifiers, c.modifiers);
        EXPECT_EQ(decoded.code, c.code);
    }
    // Names that must be refused: kLFT has no digit, 9 is beyond the largest sum, 1 stands for no
    // modifier at all, 55 has a digit too many, and the rest name no known key. The empty name is
    // refused as well.
    for (const char* unknown : {"kLFT", "kLFT9", "kLFT1", "kDN55", "kxIN", "UNKNOWN KEY", ""}) {
        EXPECT_EQ(console::decode_terminal_key(true, some_extended_code, false, unknown).kind,
                  TerminalKey::Kind::none)
            << unknown;
    }
}

TEST(TerminalKeys, CtrlCBreaksCtrlZSuspendsAndTheRestIsNothing) {
    // By the rule for control characters 3 and 26 would become Ctrl with 'c' and 'z', so these two
    // have to be picked out before that rule applies.
    EXPECT_EQ(console::decode_terminal_key(false, 3, false).kind, TerminalKey::Kind::ctrl_break);
    EXPECT_EQ(console::decode_terminal_key(false, 26, false).kind, TerminalKey::Kind::suspend);
    // A character beyond Latin-1 gives nothing, whereas 0xE9 in the first table passes through as
    // its own code.
    EXPECT_EQ(console::decode_terminal_key(false, 0x263A, false).kind, TerminalKey::Kind::none)
        << "no key of the PC keyboard types it";
    // A predefined curses code is not enough by itself: KEY_MOUSE reports an event that has no key
    // code to give.
    EXPECT_EQ(console::decode_terminal_key(true, KEY_MOUSE, false).kind, TerminalKey::Kind::none);
}

}  // namespace
