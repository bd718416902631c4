/*
 * Builds byte vectors for the tests from integer literals, each narrowed to its low eight bits,
 * and appends a string's characters with no length or terminator.
 */
#pragma once

// Byte strings of the telemetry tests.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace coreplayer::telemetry_test {

using Bytes = std::vector<uint8_t>;

inline Bytes bytesOf(std::initializer_list<int> values)
{
    Bytes bytes;
    for (int value : values)
        bytes.push_back(uint8_t(value));
    return bytes;
}

inline void append(Bytes& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

} // namespace coreplayer::telemetry_test
