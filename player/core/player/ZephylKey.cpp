/*
 * Turns a platform key record into the key code script sees and caches it in the record. The
 * record's flags choose one of three mappings: special keys, keypad keys or plain characters. Each
 * mapping handles regular ranges by arithmetic and the rest by table.
 */
#include "player/core/player/ZephylKey.h"

namespace coreplayer {

namespace {

// Equal to ZephylKey::kNotComputed, so storing it in the record leaves the key uncached.
constexpr int32_t kUnknownSpecial = -1;
constexpr int32_t kFirstMediaKeyCode = 16777216;

struct SpecialKey {
    uint32_t code;
    int32_t keyCode;
};

constexpr SpecialKey kSpecialKeys[] = {
    {1, 37},  {2, 39},  {3, 36},   {4, 35},   {5, 45},   {6, 46},   {7, 12},   {8, 8},    {13, 13},
    {14, 38}, {15, 40}, {16, 33},  {17, 34},  {18, 9},   {19, 27},  {22, 19},  {23, 20},  {24, 144},
    {25, 145}, {32, 32}, {56, 91}, {57, 92},  {58, 93},  {101, 16}, {102, 17}, {103, 15}, {104, 18},
};

// US key codes of the printable characters from '!' to '~'; letters and
// digits are filled in by rule.
constexpr int32_t kPunctuationKeyCodes[] = {
    49,  222, 51,  52,  53,  55,  222, 57,  48,  56,  187, 188, 189, 190, 191, // ! " # $ % & ' ( ) * + , - . /
    0,   0,   0,   0,   0,   0,   0,   0,   0,   0,                            // digits
    186, 186, 188, 187, 190, 191, 50,                                         // : ; < = > ? @
};
constexpr int32_t kBracketKeyCodes[] = {219, 220, 221, 54, 189, 192}; // [ \ ] ^ _ `
constexpr int32_t kBraceKeyCodes[] = {219, 220, 221, 192};            // { | } ~

int32_t specialKeyCode(uint32_t code)
{
    // A run of 15 consecutive codes: 41 gives 112 and 55 gives 126.
    if (code >= 41 && code <= 55)
        return int32_t(code) + 71;
    if (code >= 59 && code <= 90)
        return kFirstMediaKeyCode + int32_t(code - 59);
    for (const SpecialKey& key : kSpecialKeys) {
        if (key.code == code)
            return key.keyCode;
    }
    return kUnknownSpecial;
}

int32_t keypadKeyCode(uint32_t code)
{
    // Keypad digits get codes of their own, apart from the main row: '0' (48) gives 96, while
    // characterKeyCode leaves it at 48.
    if (code >= '0' && code <= '9')
        return int32_t(code) + 48;
    // '*' (42) gives 106 and '/' (47) gives 111; a keypad character outside both ranges gives 0.
    if (code >= '*' && code <= '/')
        return int32_t(code) + 64;
    return 0;
}

int32_t characterKeyCode(uint32_t code)
{
    // Both cases of a letter share the capital's code, so 'a' and 'A' give 65.
    if (code >= 'a' && code <= 'z')
        return int32_t(code - 'a' + 'A');
    if ((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9'))
        return int32_t(code);
    // The table is indexed from '!', so '#' (35) reads entry 2, which is 51. Digits have returned
    // above, so their zero entries only keep the later indices aligned.
    if (code >= '!' && code <= '@')
        return kPunctuationKeyCodes[code - '!'];
    if (code >= '[' && code <= '`')
        return kBracketKeyCodes[code - '['];
    if (code >= '{' && code <= '~')
        return kBraceKeyCodes[code - '{'];
    // Characters the ranges above don't cover, such as the space (32), pass through unchanged.
    return int32_t(code);
}

} // namespace

ZephylKey::ZephylKey(uint32_t code, bool flag0, bool flag1, bool flag2, bool flag3, bool flag4, bool flag5,
                     bool flag6, bool flag7, uint32_t modifiers)
    : code(code), flags{flag0, flag1, flag2, flag3, flag4, flag5, flag6, flag7}, modifiers(modifiers)
{
}

int32_t keyEventToKeyCode(ZephylKey& key)
{
    // A cached code is not checked against the record again, so code and flags must be final
    // before the first call.
    if (key.keyCode != ZephylKey::kNotComputed)
        return key.keyCode;
    int32_t keyCode;
    // The special flag wins when the keypad flag is set too.
    if (key.flag(ZephylKey::kSpecial))
        keyCode = specialKeyCode(key.code);
    else if (key.flag(ZephylKey::kKeypad))
        keyCode = keypadKeyCode(key.code);
    else
        keyCode = characterKeyCode(key.code);
    key.keyCode = keyCode;
    return keyCode;
}

} // namespace coreplayer
