#pragma once

// The 24 bytes a movie's DoABC tag carries in place of a compiled block: a
// version word of 0, then the block's 20-byte identity, the SHA-1 digest of
// the block's bytes. The compiled-code record of the block repeats the identity.

#include <array>
#include <cstdint>
#include <span>

namespace abcasm {

class CompiledCodeStub {
public:
    static constexpr size_t kIdentitySize = 20;
    static constexpr size_t kSize = 4 + kIdentitySize;

    // Throws std::runtime_error when the digest cannot be computed.
    static std::array<uint8_t, kIdentitySize> identityOf(std::span<const uint8_t> block);
    static std::array<uint8_t, kSize> forBlock(std::span<const uint8_t> block);
};

}
