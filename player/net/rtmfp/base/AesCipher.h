#pragma once

// AES with one expanded key, either an encryption or a decryption schedule
// (the equivalent inverse cipher's), and its single-block and CBC modes. A
// caller that needs both directions keeps two ciphers set from one key.
// The rounds are table lookups indexed by data and key bytes: nothing here
// is constant-time.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class AesCipher : public RefObject {
public:
    static constexpr uint32_t kBlockSize = 16;
    // The size codes of setKey.
    enum KeySize : uint32_t { kKey128 = 0, kKey192 = 1, kKey256 = 2 };

    ~AesCipher() override;

    // True while the schedule is not an encryption one, also before any key.
    virtual bool isDecrypting() const { return !(m_flags & kEncrypting); }
    // Reads 16, 24 or 32 key bytes; a missing key or an unknown size code
    // fails and keeps the key there was.
    virtual bool setKey(const uint8_t* key, uint32_t sizeCode, bool forDecryption);
    // One 16-byte block, only in the direction of the schedule.
    virtual bool encryptBlock(const uint8_t* input, uint8_t* output);
    virtual bool decryptBlock(const uint8_t* input, uint8_t* output);
    // count blocks chained from the 16 bytes at iv, which afterwards hold the
    // last ciphertext block, so a following call continues the chain. The
    // output may be the input.
    virtual bool encryptCbc(uint8_t* iv, const uint8_t* input, uint32_t count, uint8_t* output);
    virtual bool decryptCbc(uint8_t* iv, const uint8_t* input, uint32_t count, uint8_t* output);

    int32_t rounds() const { return m_rounds; }

private:
    enum Flags : uint8_t { kEncrypting = 1, kKeyed = 2 };

    bool canEncrypt() const { return (m_flags & kKeyed) && (m_flags & kEncrypting); }
    bool canDecrypt() const { return (m_flags & kKeyed) && !(m_flags & kEncrypting); }
    void encryptWords(uint32_t state[4]) const;
    void decryptWords(uint32_t state[4]) const;
    // One block in the direction of the schedule.
    bool transformBlock(const uint8_t* input, uint8_t* output) const;

    int32_t m_rounds = 0;
    uint32_t m_roundKeys[60] = {};
    uint8_t m_flags = 0;
};

} // namespace coreplayer::rtmfp
