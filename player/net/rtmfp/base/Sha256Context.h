#pragma once

// SHA-256, fed in pieces: bytes wait in the block until 64 are there. Input
// after the digest was finished spoils the context for good, so a caller
// that forgot a restart gets a failure rather than a wrong digest.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class Sha256Context : public RefObject {
public:
    static constexpr uint32_t kDigestSize = 32;
    static constexpr uint32_t kBlockSize = 64;

    Sha256Context() { reset(); }
    ~Sha256Context() override;

    void reset();
    // No bytes succeed at once; bytes after finish fail and spoil the context.
    bool update(const uint8_t* bytes, uint32_t count);
    // Pads on the first call; every later call writes the same digest. A
    // spoiled context writes nothing.
    bool finish(uint8_t digest[kDigestSize]);
    // Fails for a missing or spoiled source.
    bool copyFrom(const Sha256Context* other);

    bool isComputed() const { return m_computed; }
    bool isCorrupted() const { return m_corrupted; }

private:
    void compress(const uint8_t* block);
    void addBits(uint32_t byteCount);
    void wipe();

    uint32_t m_hash[8];
    uint32_t m_lengthLow;
    uint32_t m_lengthHigh;
    int32_t m_blockIndex;
    uint8_t m_block[kBlockSize];
    bool m_computed;
    bool m_corrupted;
};

// The digest of count bytes in one call.
bool sha256(const uint8_t* bytes, uint32_t count, uint8_t digest[Sha256Context::kDigestSize]);

} // namespace coreplayer::rtmfp
