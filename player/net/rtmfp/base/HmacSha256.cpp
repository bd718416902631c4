/*
 * Computes the code as an outer hash over an inner digest, both begun from saved states that have
 * already absorbed one padded key block. setKey must come first: it saves both states and copies
 * the inner one to m_running, which update feeds and finish closes. The outer pass runs on a local
 * copy, so the saved states survive for the next message.
 */
#include "player/net/rtmfp/base/HmacSha256.h"

#include <string.h>

namespace coreplayer::rtmfp {
namespace {

void absorbPaddedKey(Sha256Context& context, const uint8_t* paddedKey, uint8_t pad)
{
    uint8_t block[Sha256Context::kBlockSize];
    for (uint32_t i = 0; i < sizeof block; ++i)
        block[i] = paddedKey[i] ^ pad;
    context.reset();
    context.update(block, sizeof block);
    explicit_bzero(block, sizeof block);
}

} // namespace

bool HmacSha256::setKey(const uint8_t* key, uint32_t length)
{
    if (!key && length)
        return false;
    uint8_t paddedKey[Sha256Context::kBlockSize] = {};
    if (length > sizeof paddedKey) {
        // The 32-byte digest leaves the other half of the block zero, the same padding a short key
        // gets.
        if (!sha256(key, length, paddedKey))
            return false;
    } else if (length) {
        memcpy(paddedKey, key, length);
    }
    absorbPaddedKey(m_innerStart, paddedKey, 0x36);
    absorbPaddedKey(m_outerStart, paddedKey, 0x5C);
    // Unlike a plain memset, this wipe is not dropped as a dead store.
    explicit_bzero(paddedKey, sizeof paddedKey);
    return m_running.copyFrom(&m_innerStart);
}

bool HmacSha256::finish(uint8_t mac[kDigestSize])
{
    if (!mac || m_outerStart.isCorrupted())
        return false;
    uint8_t inner[kDigestSize];
    if (!m_running.finish(inner))
        return false;
    Sha256Context outer;
    const bool done = outer.copyFrom(&m_outerStart) && outer.update(inner, sizeof inner) && outer.finish(mac);
    explicit_bzero(inner, sizeof inner);
    return done;
}

bool hmacSha256(const uint8_t* key, uint32_t keyLength, const uint8_t* bytes, uint32_t count,
                uint8_t mac[HmacSha256::kDigestSize])
{
    HmacSha256 hmac;
    return hmac.setKey(key, keyLength) && hmac.update(bytes, count) && hmac.finish(mac);
}

} // namespace coreplayer::rtmfp
