#include "console/code_page_437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using console::unicode_of_cp437;

TEST(CodePage437, PicturesBoxesAndBlanks) {
    const struct {
        std::uint8_t code;
        char32_t unicode;
    } cases[] = {
        {0, U' '},        {32, U' '},       {255, U' '},       // drawn empty
        {1, U'\u263A'},   {2, U'\u263B'},   {3, U'\u2665'},    // smileys, hearts
        {7, U'\u2022'},   {9, U'\u25CB'},   {10, U'\u25D9'},   // bullet, rings
        {13, U'\u266A'},  {15, U'\u263C'},  {16, U'\u25BA'},   // note, sun, pointer
        {24, U'\u2191'},  {27, U'\u2190'},  {31, U'\u25BC'},   // arrows
        {127, U'\u2302'},                                      // house
        {'A', U'A'},      {'~', U'~'},      {128, U'\u00C7'},  // text and accents
        {176, U'\u2591'}, {178, U'\u2593'}, {219, U'\u2588'},  // shades, block
        {179, U'\u2502'}, {196, U'\u2500'}, {201, U'\u2554'}, {188, U'\u255D'},  // boxes
        {220, U'\u2584'}, {223, U'\u2580'}, {225, U'\u00DF'}, {254, U'\u25A0'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicode_of_cp437(c.code), c.unicode) << "code " << int{c.code};
}

// Apart from the three blanks, every code shows its own character, none of
// them a control a terminal would act on.
TEST(CodePage437, EveryOtherCodeIsADistinctPrintableCharacter) {
    std::set<char32_t> seen;
    for (int code = 0; code < 256; ++code) {
        const char32_t unicode = unicode_of_cp437(static_cast<std::uint8_t>(code));
        EXPECT_FALSE(unicode < 0x20 || (unicode >= 0x7F && unicode < 0xA0)) << "code " << code;
        if (code != 0 && code != 32 && code != 255) {
            EXPECT_TRUE(seen.insert(unicode).second) << "code " << code << " repeats";
        }
    }
}

}  // namespace
