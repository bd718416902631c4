#include <gtest/gtest.h>

#include "player/core/player/ZephylKey.h"

namespace coreplayer {
namespace {

ZephylKey characterKey(uint32_t code) { return ZephylKey(code, false, false, false, false, false, false, false, false, 0); }
ZephylKey keypadKey(uint32_t code) { return ZephylKey(code, false, false, false, false, false, true, false, false, 0); }
ZephylKey specialKey(uint32_t code) { return ZephylKey(code, true, false, false, false, false, false, false, false, 0); }

TEST(ZephylKeyTest, KeyCodesOfCharactersKeypadKeysAndSpecialKeys)
{
    struct Case {
        ZephylKey key;
        int32_t keyCode;
    };
    const Case cases[] = {
        {characterKey('a'), 65},       {characterKey('A'), 65},        {characterKey('z'), 90},
        {characterKey('0'), 48},       {characterKey('9'), 57},        {characterKey(19), 19},
        {characterKey(' '), 32},       {characterKey(127), 127},       {characterKey(0xE9), 0xE9},
        {characterKey('!'), 49},       {characterKey('"'), 222},       {characterKey('#'), 51},
        {characterKey('$'), 52},       {characterKey('%'), 53},        {characterKey('&'), 55},
        {characterKey('\''), 222},     {characterKey('('), 57},        {characterKey(')'), 48},
        {characterKey('*'), 56},       {characterKey('+'), 187},       {characterKey(','), 188},
        {characterKey('-'), 189},      {characterKey('.'), 190},       {characterKey('/'), 191},
        {characterKey(':'), 186},      {characterKey(';'), 186},       {characterKey('<'), 188},
        {characterKey('='), 187},      {characterKey('>'), 190},       {characterKey('?'), 191},
        {characterKey('@'), 50},       {characterKey('['), 219},       {characterKey('\\'), 220},
        {characterKey(']'), 221},      {characterKey('^'), 54},        {characterKey('_'), 189},
        {characterKey('`'), 192},      {characterKey('{'), 219},       {characterKey('|'), 220},
        {characterKey('}'), 221},      {characterKey('~'), 192},
        {keypadKey('0'), 96},          {keypadKey('5'), 101},          {keypadKey('9'), 105},
        {keypadKey('*'), 106},         {keypadKey('/'), 111},          {keypadKey('='), 0},
        {specialKey(1), 37},           {specialKey(15), 40},           {specialKey(19), 27},
        {specialKey(25), 145},         {specialKey(32), 32},           {specialKey(41), 112},
        {specialKey(55), 126},         {specialKey(56), 91},           {specialKey(58), 93},
        {specialKey(59), 16777216},    {specialKey(77), 16777234},     {specialKey(90), 16777247},
        {specialKey(101), 16},         {specialKey(104), 18},
    };
    for (const Case& c : cases) {
        ZephylKey key = c.key;
        EXPECT_EQ(keyEventToKeyCode(key), c.keyCode) << "code " << c.key.code << " special " << c.key.flag(ZephylKey::kSpecial)
                                                     << " keypad " << c.key.flag(ZephylKey::kKeypad);
    }
}

TEST(ZephylKeyTest, AKnownCodeIsKeptAndAnUnknownSpecialKeyIsAskedAgain)
{
    ZephylKey keypadEquals = keypadKey('=');
    EXPECT_EQ(keypadEquals.keyCode, -1);
    EXPECT_EQ(keyEventToKeyCode(keypadEquals), 0);
    EXPECT_EQ(keypadEquals.keyCode, 0);
    keypadEquals.code = '5';
    EXPECT_EQ(keyEventToKeyCode(keypadEquals), 0) << "kept from the first request";

    ZephylKey unknown = specialKey(9);
    EXPECT_EQ(keyEventToKeyCode(unknown), -1);
    unknown.code = 1;
    EXPECT_EQ(keyEventToKeyCode(unknown), 37) << "computed again";
}

TEST(ZephylKeyTest, TheRecordKeepsItsFlagsAndModifiers)
{
    const ZephylKey key('x', true, false, true, false, true, false, true, true, 0x1234);
    const bool expected[8] = {true, false, true, false, true, false, true, true};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(key.flags[i], expected[i]) << i;
    EXPECT_EQ(key.modifiers, 0x1234u);
    EXPECT_EQ(key.keyCode, ZephylKey::kNotComputed);
}

} // namespace
} // namespace coreplayer
