/*
 * Encrypts and decrypts a session's packets with AES in CBC mode. Both directions lay out the
 * first block alike: an optional sequence number, then a checksum unless a MAC follows the
 * ciphertext, then the start of the plaintext. That block is assembled in a local buffer, and the
 * rest is processed straight from the caller's memory. Encrypting uses up one send number per
 * packet when numbering is on. Decrypting tests the MAC or the checksum and the number first, and
 * records the number only once the packet is accepted.
 */
#include "player/net/rtmfp/SessionCrypto.h"

#include <string.h>

#include "player/net/rtmfp/LibraryInternals.h"
#include "player/net/rtmfp/base/AesCipher.h"
#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/DiffieHellman.h"
#include "player/net/rtmfp/base/HmacSha256.h"
#include "player/net/rtmfp/base/InternetChecksum.h"
#include "player/net/rtmfp/base/RangeSet.h"
#include "player/net/rtmfp/base/Vlu.h"

namespace coreplayer::rtmfp {
namespace {

constexpr uint32_t kBlock = AesCipher::kBlockSize;
constexpr uint32_t kChecksumSize = 2;
// A sequence number is read within the first block, before its checksum.
constexpr uint32_t kSequenceSpan = 14;
// An accepted number closes everything more than this far below it.
constexpr uint64_t kReplayWindow = 32;

// High byte first, the order in which decryptPacket puts the two bytes together again.
void storeChecksum(uint8_t* at, uint16_t checksum)
{
    at[0] = uint8_t(checksum >> 8);
    at[1] = uint8_t(checksum);
}

// Compares every byte, so the time taken tells nothing of where a MAC
// first differs.
bool sameBytes(const uint8_t* a, const uint8_t* b, uint32_t count)
{
    uint8_t difference = 0;
    for (uint32_t i = 0; i < count; ++i)
        difference |= uint8_t(a[i] ^ b[i]);
    return difference == 0;
}

} // namespace

SessionCrypto::~SessionCrypto()
{
    drop(encryptCipher);
    drop(decryptCipher);
    drop(keyAgreement);
    drop(sendHmac);
    drop(receiveHmac);
    drop(receivedSequences);
    drop(nearComponent);
    drop(farComponent);
}

AesCipher* SessionCrypto::createCipher()
{
    return new AesCipher;
}

bool SessionCrypto::ensureCiphers()
{
    if (!encryptCipher)
        encryptCipher = createCipher();
    if (!decryptCipher)
        decryptCipher = createCipher();
    return encryptCipher && decryptCipher;
}

// When the second setKey fails, the encryption cipher already has the new key, so after a false
// return neither direction should be used until keys are set again.
bool SessionCrypto::setBothKeys(const uint8_t key[kKeySize])
{
    return ensureCiphers() && encryptCipher->setKey(key, AesCipher::kKey128, false) &&
           decryptCipher->setKey(key, AesCipher::kKey128, true);
}

bool SessionCrypto::encryptPacket(uint8_t* plaintext, uint32_t length, uint8_t* output, uint32_t* outLength)
{
    // A MAC longer than the digest could only be padded with stray bytes.
    if (!encryptCipher || !plaintext || !output || !outLength || hmacSendLength < 0 ||
        uint32_t(hmacSendLength) > HmacSha256::kDigestSize)
        return false;
    uint8_t block[kBlock];
    uint32_t sequenceBytes = 0;
    // The number is consumed here even if a later step fails. That leaves a gap in the numbering
    // but never puts one number on two packets.
    if (sequenceSendMode == kInsistOrAccept)
        sequenceBytes = encodeVlu(sendSequence++, block);
    const bool withChecksum = hmacSendLength == 0;
    const uint32_t header = sequenceBytes + (withChecksum ? kChecksumSize : 0);
    // An empty packet with neither sequence number nor checksum still
    // takes a whole block: no ciphertext would be no packet at all.
    const uint32_t padding = header + length == 0 ? kBlock : (kBlock - (header + length) % kBlock) % kBlock;
    // A 20-byte plaintext with a checksum and no number has a header of 2, so padding is 16 - 22 %
    // 16 = 10 and the ciphertext is 32 bytes. The full-block case skips this memset because the
    // caller's buffer has room for only 15 padding bytes.
    if (padding < kBlock)
        memset(plaintext + length, 0xFF, padding);
    // The padding is covered too, since the receiver can't tell it from plaintext when it checks
    // the sum.
    if (withChecksum)
        storeChecksum(block + sequenceBytes, internetChecksum(plaintext, length + padding));
    if (padding == kBlock)
        memset(block, 0xFF, kBlock);
    else
        memcpy(block + header, plaintext, kBlock - header);
    // In the 20-byte example the first block takes 14 plaintext bytes behind the checksum, and the
    // other 6 with their 10 padding bytes form the second block, starting at plaintext + 14.
    const uint32_t cipherLength = header + length + padding;
    uint8_t iv[kBlock] = {};
    if (!encryptCipher->encryptCbc(iv, block, 1, output) ||
        !encryptCipher->encryptCbc(iv, plaintext + (kBlock - header), (cipherLength - kBlock) / kBlock,
                                   output + kBlock))
        return false;
    *outLength = cipherLength;
    if (!withChecksum) {
        if (!sendHmac)
            return false;
        // The MAC is taken over the ciphertext. finish writes a whole digest behind it, which is
        // why the output needs 32 spare bytes even when hmacSendLength counts fewer of them.
        sendHmac->restart();
        if (!sendHmac->update(output, cipherLength) || !sendHmac->finish(output + cipherLength))
            return false;
        *outLength += uint32_t(hmacSendLength);
    }
    return true;
}

bool SessionCrypto::readSequence(const uint8_t* block, uint64_t* sequence, uint32_t* used) const
{
    *used = decodeVlu(block, sequence, block + kSequenceSpan);
    // A zero length from decodeVlu means that no number could be read within the span. A number
    // already in the set is a duplicate and is refused as well.
    return *used && !receivedSequences->contains(*sequence);
}

void SessionCrypto::acceptSequence(uint64_t sequence)
{
    receivedSequences->add(sequence);
    // With 0 to 10 received and then 50, there are two ranges and addRange(0, 18) fills in the
    // missing numbers up to there, while 19 to 49 may still arrive late. The test against 32 also
    // keeps the subtraction from wrapping.
    if (receivedSequences->rangeCount() >= 2 && sequence > kReplayWindow)
        receivedSequences->addRange(0, sequence - kReplayWindow);
}

bool SessionCrypto::decryptPacket(const uint8_t* packet, uint32_t length, uint8_t* output, uint32_t* outLength)
{
    if (!decryptCipher || !packet || !output || !outLength)
        return false;
    const uint32_t macLength = uint32_t(hmacReceiveLength);
    // There must be at least one whole cipher block, and nothing but whole blocks, in front of the
    // MAC: with a 10-byte MAC, 42 bytes pass as two blocks and 40 are refused.
    if (length < macLength + kBlock || (length - macLength) % kBlock)
        return false;
    const uint32_t cipherLength = length - macLength;
    if (macLength) {
        uint8_t mac[HmacSha256::kDigestSize];
        if (!receiveHmac || macLength > sizeof mac)
            return false;
        receiveHmac->restart();
        if (!receiveHmac->update(packet, cipherLength) || !receiveHmac->finish(mac) ||
            !sameBytes(mac, packet + cipherLength, macLength))
            return false;
    }
    uint8_t iv[kBlock] = {};
    uint8_t block[kBlock];
    if (!decryptCipher->decryptCbc(iv, packet, 1, block))
        return false;
    uint64_t sequence = 0;
    uint32_t sequenceBytes = 0;
    // Here the presence of the set decides whether a number is expected, not sequenceReceiveMode.
    if (receivedSequences && !readSequence(block, &sequence, &sequenceBytes))
        return false;
    const uint32_t header = sequenceBytes + (macLength ? 0 : kChecksumSize);
    memcpy(output, block + header, kBlock - header);
    if (!decryptCipher->decryptCbc(iv, packet + kBlock, cipherLength / kBlock - 1, output + (kBlock - header)))
        return false;
    const uint32_t plainLength = cipherLength - header;
    if (!macLength) {
        const uint16_t sent = uint16_t(block[sequenceBytes] << 8 | block[sequenceBytes + 1]);
        if (internetChecksum(output, plainLength) != sent)
            return false;
    }
    // This comes after the checksum test, because a damaged packet must not mark its number as
    // received and so shut out the real one.
    if (receivedSequences)
        acceptSequence(sequence);
    *outLength = plainLength;
    return true;
}

} // namespace coreplayer::rtmfp
