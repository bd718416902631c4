/*
 * Runs one side of a Diffie-Hellman exchange over byte buffers, with flags recording which inputs
 * are set and which results are valid. The setters store inputs and call invalidate; publicKey
 * computes its result on demand, while sharedSecret only hands out what a successful
 * computeSharedSecret left. Both results come from storePower, with the private key as exponent
 * and the prime as modulus. The prime and private key are needed for either result, the generator
 * for the public key alone.
 */
#include "player/net/rtmfp/base/DiffieHellman.h"

#include <string.h>

#include "player/net/rtmfp/base/BigInt.h"
#include "player/net/rtmfp/base/RandomSource.h"

namespace coreplayer::rtmfp {
namespace {

// Zeroes a buffer's bytes before its length changes or it goes: a buffer
// that grows moves into a new block and frees the old one as it stands.
void wipe(ByteBuffer& buffer)
{
    // explicit_bzero is used because a compiler may drop a plain memset whose bytes are not read
    // again.
    if (buffer.data())
        explicit_bzero(buffer.data(), buffer.length());
}

// base^exponent mod modulus into the buffer in its shortest form.
bool storePower(ByteBuffer& out, const BigInt& base, const ByteBuffer& exponent, const ByteBuffer& modulus)
{
    BigInt e, n, power;
    if (e.fromBytes(exponent.data(), exponent.length()) != kBigIntOk ||
        n.fromBytes(modulus.data(), modulus.length()) != kBigIntOk ||
        modularExponent(power, base, e, n) != kBigIntOk)
        return false;
    // Leading zero bytes are not stored, so the result can be shorter than the modulus: a power
    // below 2^1016 takes at most 127 bytes even under a 128-byte prime.
    uint32_t length = power.byteLength();
    wipe(out);
    return out.setLength(length) && power.toBytes(out.data(), &length) == kBigIntOk;
}

// A value with few one or few zero bits below its highest one is refused:
// such values confine the secret to a small set.
bool hasEnoughOnesAndZeros(const BigInt& value)
{
    uint32_t ones = 0;
    for (int32_t i = 0; i < value.limbCount; ++i)
        ones += uint32_t(__builtin_popcountll(value.limbs[i]));
    // The zeros are counted within bitLength: 2^40 has one 1 and fails the first test, 2^40 - 1
    // has 40 ones but no zeros and fails the second.
    return ones >= 16 && value.bitLength() - ones >= 16;
}

bool isUsablePeerValue(const BigInt& peer, const ByteBuffer& primeBytes)
{
    BigInt prime, one, topLimit;
    if (prime.fromBytes(primeBytes.data(), primeBytes.length()) != kBigIntOk || one.setInt(1) != kBigIntOk ||
        subtractAbs(topLimit, prime, one) != kBigIntOk)
        return false;
    // Leaves 2 to prime - 2. The values 1 and prime - 1 would give only 1 or prime - 1 as the
    // secret, whatever the private key.
    return compare(peer, one) > 0 && compare(peer, topLimit) < 0 && hasEnoughOnesAndZeros(peer);
}

} // namespace

DiffieHellman::~DiffieHellman()
{
    wipe(m_privateKey);
    wipe(m_sharedSecret);
}

bool DiffieHellman::setGenerator(int32_t generator)
{
    // Powers of 1 are all 1, so the public key would not depend on the private one.
    if (generator < 2)
        return false;
    m_generator = generator;
    m_flags |= kGeneratorSet;
    invalidate();
    return true;
}

bool DiffieHellman::replace(ByteBuffer& buffer, const uint8_t* bytes, uint32_t length, Flags flag)
{
    if (!bytes || length == 0)
        return false;
    // Called before the bytes change, so it has happened even if setLength then fails.
    invalidate();
    wipe(buffer);
    if (!buffer.setLength(length))
        return false;
    memcpy(buffer.data(), bytes, length);
    m_flags |= flag;
    return true;
}

bool DiffieHellman::setPrime(const uint8_t* bytes, uint32_t length) { return replace(m_prime, bytes, length, kPrimeSet); }

bool DiffieHellman::setPrivateKey(const uint8_t* bytes, uint32_t length)
{
    return replace(m_privateKey, bytes, length, kPrivateKeySet);
}

bool DiffieHellman::generatePrivateKey(uint32_t length, RandomSource* source)
{
    if (length == 0 || !source)
        return false;
    wipe(m_privateKey);
    if (!m_privateKey.setLength(length))
        return false;
    invalidate();
    // The source writes straight over the old key, so a failed fill also withdraws the flag an
    // earlier key had set.
    if (source->fill(m_privateKey.data(), length)) {
        m_flags |= kPrivateKeySet;
        return true;
    }
    m_flags &= uint8_t(~kPrivateKeySet);
    return false;
}

const uint8_t* DiffieHellman::publicKey(uint32_t* length)
{
    if (!has(kGeneratorSet | kPrimeSet | kPrivateKeySet))
        return nullptr;
    // A failed computation leaves the flag clear, and the next call tries again.
    if (!has(kPublicKeyValid)) {
        BigInt generator;
        if (generator.setInt(m_generator) == kBigIntOk && storePower(m_publicKey, generator, m_privateKey, m_prime))
            m_flags |= kPublicKeyValid;
    }
    if (!has(kPublicKeyValid))
        return nullptr;
    *length = m_publicKey.length();
    // Points into the member buffer, so it must not be used after the key is recomputed or the
    // object is gone.
    return m_publicKey.data();
}

bool DiffieHellman::computeSharedSecret(const uint8_t* peerValue, uint32_t length)
{
    if (!has(kPrimeSet | kPrivateKeySet) || !peerValue || length == 0)
        return false;
    // Cleared first, so a refused peer value cannot leave an earlier peer's secret on offer.
    m_flags &= uint8_t(~kSharedSecretValid);
    BigInt peer;
    // The peer value is checked before the private key is applied to it.
    if (peer.fromBytes(peerValue, length) == kBigIntOk && isUsablePeerValue(peer, m_prime) &&
        storePower(m_sharedSecret, peer, m_privateKey, m_prime))
        m_flags |= kSharedSecretValid;
    return has(kSharedSecretValid);
}

const uint8_t* DiffieHellman::sharedSecret(uint32_t* length) const
{
    if (!has(kSharedSecretValid))
        return nullptr;
    *length = m_sharedSecret.length();
    return m_sharedSecret.data();
}

} // namespace coreplayer::rtmfp
