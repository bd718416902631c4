#pragma once

// HMAC-SHA-256 under one key, kept for message after message: the key's
// inner and outer starting states are absorbed once, and each message
// starts from a copy of the inner one.

#include <cstdint>

#include "player/net/rtmfp/base/Sha256Context.h"

namespace coreplayer::rtmfp {

class HmacSha256 : public RefObject {
public:
    static constexpr uint32_t kDigestSize = Sha256Context::kDigestSize;

    // A key longer than a block is replaced by its digest. Readies the
    // first message.
    bool setKey(const uint8_t* key, uint32_t length);
    bool update(const uint8_t* bytes, uint32_t count) { return m_running.update(bytes, count); }
    // The key stays; the next message needs a restart.
    bool finish(uint8_t mac[kDigestSize]);
    void restart() { m_running.copyFrom(&m_innerStart); }

private:
    Sha256Context m_innerStart;
    Sha256Context m_outerStart;
    Sha256Context m_running;
};

bool hmacSha256(const uint8_t* key, uint32_t keyLength, const uint8_t* bytes, uint32_t count,
                uint8_t mac[HmacSha256::kDigestSize]);

} // namespace coreplayer::rtmfp
