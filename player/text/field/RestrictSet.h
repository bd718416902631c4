#pragma once

// The characters a restrict pattern lets a user enter, one bit per UTF-16
// code unit. "-" makes a range, "\" takes the next unit literally and "^"
// switches between allowing and excluding; a leading "^" starts from
// everything allowed.

#include <cstdint>
#include <memory>
#include <string_view>

namespace coreplayer {

class RestrictSet {
public:
    // An absent or empty pattern leaves the set without bits.
    RestrictSet(std::u16string_view pattern, bool patternSet);

    bool hasBits() const { return m_bits != nullptr; }
    bool patternSet() const { return m_patternSet; }
    bool allows(uint16_t unit) const { return m_bits && (m_bits[unit >> 3] & (1u << (unit & 7))); }
    // The unit itself, or a Latin letter whose other case is allowed, or a
    // line break.
    bool passes(uint16_t unit) const;
    void setBit(uint16_t unit, bool value);

private:
    void compile(std::u16string_view pattern);

    bool m_patternSet;
    std::unique_ptr<uint8_t[]> m_bits;
};

// A to Z as a to z and back; any other unit as itself.
uint16_t otherLatinCase(uint16_t unit);

} // namespace coreplayer
