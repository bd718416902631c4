#pragma once

// Texts in both code-unit widths and doubles by bit pattern, for the number tests.

#include "vm/core/BigInteger.h"

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace number_test {

inline std::span<const uint8_t> latin1(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

inline std::u16string widen(std::string_view text)
{
    return std::u16string(text.begin(), text.end());
}

inline double fromBits(uint64_t bits)
{
    return std::bit_cast<double>(bits);
}

inline uint64_t bitsOf(double value)
{
    return std::bit_cast<uint64_t>(value);
}

// Lower-case hexadecimal without leading zeros, as the reference tables write it.
inline void setFromHex(razuvez::BigInteger& value, std::string_view hex)
{
    value.setValue(0);
    for (char c : hex) {
        const uint32_t digit = c <= '9' ? uint32_t(c - '0') : uint32_t(c - 'a' + 10);
        value.multAndIncrementBy(16, digit);
    }
}

inline std::string toHex(const razuvez::BigInteger& value)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (int32_t i = value.wordCount() - 1; i >= 0; --i) {
        for (int shift = 28; shift >= 0; shift -= 4)
            text += kDigits[(value.word(i) >> shift) & 0xF];
    }
    const size_t first = text.find_first_not_of('0');
    return first == std::string::npos ? "0" : text.substr(first);
}

} // namespace number_test
