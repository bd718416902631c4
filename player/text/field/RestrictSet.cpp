/*
 * Compiles a pattern of characters and ranges into a bitmap with one bit for each of the 65536
 * UTF-16 units, so that a test needs no second look at the pattern. An empty pattern builds no
 * bitmap.
 */
#include "player/text/field/RestrictSet.h"

#include <cstring>

#include "player/text/device/EChar.h"

namespace coreplayer {

namespace {

constexpr size_t kBitBytes = 65536 / 8;

} // namespace

uint16_t otherLatinCase(uint16_t unit)
{
    if (unit >= 'A' && unit <= 'Z')
        return uint16_t(unit + ('a' - 'A'));
    if (unit >= 'a' && unit <= 'z')
        return uint16_t(unit - ('a' - 'A'));
    return unit;
}

RestrictSet::RestrictSet(std::u16string_view pattern, bool patternSet) : m_patternSet(patternSet)
{
    if (!pattern.empty())
        compile(pattern);
}

void RestrictSet::compile(std::u16string_view pattern)
{
    m_bits = std::make_unique<uint8_t[]>(kBitBytes);
    // A leading caret starts with everything allowed, and the loop then meets the same caret and
    // turns to clearing: "^a-z" allows all but a to z.
    std::memset(m_bits.get(), pattern.front() == u'^' ? 0xff : 0, kBitBytes);
    bool value = true;
    uint32_t previous = 0;
    bool range = false;
    bool escape = false;
    for (const char16_t unit : pattern) {
        if (!escape && unit == u'-') {
            range = true;
            continue;
        }
        if (!escape && unit == u'\\') {
            escape = true;
            continue;
        }
        if (!escape && unit == u'^') {
            value = !value;
            continue;
        }
        if (range) {
            // The 32-bit counter can pass 0xFFFF and end the loop, where a 16-bit one would wrap.
            for (uint32_t u = previous; u <= unit; ++u)
                setBit(uint16_t(u), value);
            previous = 0;
        } else {
            setBit(uint16_t(unit), value);
            previous = unit;
        }
        range = escape = false;
    }
}

void RestrictSet::setBit(uint16_t unit, bool value)
{
    if (!m_bits)
        return;
    const uint8_t mask = uint8_t(1u << (unit & 7));
    if (value)
        m_bits[unit >> 3] |= mask;
    else
        m_bits[unit >> 3] &= uint8_t(~mask);
}

bool RestrictSet::passes(uint16_t unit) const
{
    // Either case will do: with "A-Z", q passes because Q is allowed.
    return isParagraphEnd(unit) || allows(unit) || allows(otherLatinCase(unit));
}

} // namespace coreplayer
