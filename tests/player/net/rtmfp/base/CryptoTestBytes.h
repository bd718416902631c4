#pragma once

// Byte strings for the tests of the library's cryptography: from hexadecimal
// or plain text, counting up, or drawn from a seeded generator.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace coreplayer::rtmfp {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesFromHex(const std::string& text)
{
    Bytes bytes;
    for (size_t i = 0; i + 1 < text.size(); i += 2)
        bytes.push_back(uint8_t(std::stoi(text.substr(i, 2), nullptr, 16)));
    return bytes;
}

inline Bytes bytesOfText(const std::string& text) { return {text.begin(), text.end()}; }

inline Bytes joined(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// 00 01 02 ...
inline Bytes countingBytes(size_t count)
{
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i);
    return bytes;
}

class SeededBytes {
public:
    explicit SeededBytes(uint32_t seed) : m_random(seed) {}
    Bytes next(size_t count)
    {
        Bytes bytes(count);
        for (auto& b : bytes)
            b = uint8_t(m_random());
        return bytes;
    }
    // A number in [0, bound).
    uint32_t below(uint32_t bound) { return uint32_t(m_random() % bound); }

private:
    std::mt19937 m_random;
};

} // namespace coreplayer::rtmfp
