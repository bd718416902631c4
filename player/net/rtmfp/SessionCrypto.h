#pragma once

// Everything one session's packets are protected with: the two ciphers, the
// HMACs when packets carry one, sequence numbering, and while keying is
// under way the key agreement and both key components; afterwards the two
// nonces the player shows as the connection's near and far nonce.

#include <cstdint>

#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

class AesCipher;
class ByteBuffer;
class DiffieHellman;
class HmacSha256;
class RangeSet;

class SessionCrypto : public RefObject {
public:
    static constexpr uint32_t kNonceSize = 32;
    static constexpr uint32_t kKeySize = 16;
    // Modes of HMAC and sequence numbering, on the send side and the
    // receive side.
    enum Mode : int32_t {
        kOfferOrDecline = 0,
        kInsistOrAccept = 1,
        kNeverOrRequire = 2,
    };

    ~SessionCrypto() override;

    virtual AesCipher* createCipher();
    // Creates whichever cipher is missing.
    bool ensureCiphers();
    // AES-128 with the same key both ways.
    bool setBothKeys(const uint8_t key[kKeySize]);

    // The plaintext buffer carries up to 15 padding bytes after length; the
    // output has room for the padded length and 32 bytes.
    bool encryptPacket(uint8_t* plaintext, uint32_t length, uint8_t* output, uint32_t* outLength);
    // The plaintext without sequence number and checksum, padding included.
    // Every refusal leaves the session as it was.
    bool decryptPacket(const uint8_t* packet, uint32_t length, uint8_t* output, uint32_t* outLength);

    AesCipher* encryptCipher = nullptr;
    AesCipher* decryptCipher = nullptr;
    DiffieHellman* keyAgreement = nullptr;
    int32_t group = -1;
    HmacSha256* sendHmac = nullptr;
    int32_t hmacSendMode = 0;
    int32_t hmacSendLength = 0;
    HmacSha256* receiveHmac = nullptr;
    int32_t hmacReceiveMode = 0;
    int32_t hmacReceiveLength = 0;
    int32_t sequenceSendMode = 0;
    uint64_t sendSequence = 0;
    int32_t sequenceReceiveMode = 0;
    RangeSet* receivedSequences = nullptr;
    ByteBuffer* nearComponent = nullptr;
    ByteBuffer* farComponent = nullptr;
    uint8_t nearNonce[kNonceSize] = {};
    uint8_t farNonce[kNonceSize] = {};

private:
    bool readSequence(const uint8_t* block, uint64_t* sequence, uint32_t* used) const;
    void acceptSequence(uint64_t sequence);
};

} // namespace coreplayer::rtmfp
