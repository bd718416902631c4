/*
 * Hashes the whole block with OpenSSL's SHA-1 and places the digest behind a zero version word.
 */
#include "tools/abc/CompiledCodeStub.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/evp.h>

namespace abcasm {

std::array<uint8_t, CompiledCodeStub::kIdentitySize> CompiledCodeStub::identityOf(std::span<const uint8_t> block)
{
    std::array<uint8_t, kIdentitySize> digest{};
    unsigned int length = 0;
    if (EVP_Digest(block.data(), block.size(), digest.data(), &length, EVP_sha1(), nullptr) != 1 || length != kIdentitySize)
        throw std::runtime_error("SHA-1 digest of the block failed");
    return digest;
}

std::array<uint8_t, CompiledCodeStub::kSize> CompiledCodeStub::forBlock(std::span<const uint8_t> block)
{
    // Value-initialised, so bytes 0 to 3 already are the version word; the digest fills bytes 4 to
    // 23.
    std::array<uint8_t, kSize> stub{};
    const auto identity = identityOf(block);
    std::copy(identity.begin(), identity.end(), stub.begin() + 4);
    return stub;
}

}
