#pragma once

// What the database fuzzer and its seed writer share: the key an encrypted
// input is opened with, and the input's layout: one flag byte (bit 0 set:
// encrypted) and then the bytes of a database file.

#include <array>
#include <cstdint>

namespace fuzzseeds {

inline std::array<uint8_t, 16> sqlFuzzKey() {
    std::array<uint8_t, 16> key{};
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = static_cast<uint8_t>(0xa5 ^ (i * 29));
    return key;
}

constexpr uint8_t kSqlInputEncrypted = 1;

} // namespace fuzzseeds
