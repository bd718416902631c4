#pragma once

// One side of a Diffie-Hellman exchange over byte strings: the group
// (generator and prime), the private key, the own public value and the
// shared secret, all big-endian numbers. A change of the group or the key
// drops the public value and the secret; the public value is worked out
// again when next asked for.

#include <cstdint>

#include "player/net/rtmfp/base/ByteBuffer.h"

namespace coreplayer::rtmfp {

class RandomSource;

class DiffieHellman : public RefObject {
public:
    // The private key and the shared secret are wiped, not just freed.
    ~DiffieHellman() override;

    bool setGenerator(int32_t generator);
    bool setPrime(const uint8_t* bytes, uint32_t length);
    bool setPrivateKey(const uint8_t* bytes, uint32_t length);
    // length bytes from the source; a source that fails leaves no key.
    bool generatePrivateKey(uint32_t length, RandomSource* source);

    // generator^privateKey mod prime without leading zero bytes, or null
    // while the group or the key is missing.
    const uint8_t* publicKey(uint32_t* length);
    // The peer's value must lie strictly between 1 and prime - 1 and, from
    // its highest one bit down, hold at least 16 one bits and 16 zero bits;
    // anything else leaves no secret.
    bool computeSharedSecret(const uint8_t* peerValue, uint32_t length);
    const uint8_t* sharedSecret(uint32_t* length) const;

private:
    enum Flags : uint8_t {
        kGeneratorSet = 1,
        kPrimeSet = 2,
        kPrivateKeySet = 4,
        kPublicKeyValid = 8,
        kSharedSecretValid = 16,
    };

    bool replace(ByteBuffer& buffer, const uint8_t* bytes, uint32_t length, Flags flag);
    void invalidate() { m_flags &= uint8_t(~(kPublicKeyValid | kSharedSecretValid)); }
    bool has(uint8_t flags) const { return (m_flags & flags) == flags; }

    int32_t m_generator = 0;
    ByteBuffer m_prime;
    ByteBuffer m_privateKey;
    ByteBuffer m_publicKey;
    ByteBuffer m_sharedSecret;
    uint8_t m_flags = 0;
};

} // namespace coreplayer::rtmfp
