#pragma once

// OpenSSL as the judge of the library's keying and packets, and a random
// source whose bytes the tests can read back (private keys, extra random
// options) to recompute what the library derived.

#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "player/net/rtmfp/base/FallbackRandomSource.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"

namespace coreplayer::rtmfp {

inline Bytes judgeHmac(const Bytes& key, const Bytes& message)
{
    uint8_t mac[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), message.data(), message.size(), mac, &length);
    return Bytes(mac, mac + length);
}

inline Bytes judgeSha256(const Bytes& bytes)
{
    uint8_t digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return Bytes(digest, digest + length);
}

// AES-128-CBC with a zero initialisation vector and no padding; empty when
// OpenSSL refuses.
inline Bytes judgeAesCbc(const Bytes& key, const Bytes& input, bool encrypt)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    const uint8_t iv[16] = {};
    Bytes output(input.size() + 16);
    int length = 0, last = 0;
    const bool done = EVP_CipherInit_ex(context, EVP_aes_128_cbc(), nullptr, key.data(), iv, encrypt ? 1 : 0) &&
                      EVP_CIPHER_CTX_set_padding(context, 0) &&
                      EVP_CipherUpdate(context, output.data(), &length, input.data(), int(input.size())) &&
                      EVP_CipherFinal_ex(context, output.data() + length, &last);
    EVP_CIPHER_CTX_free(context);
    if (!done)
        return {};
    output.resize(size_t(length + last));
    return output;
}

// base^exponent mod modulus, big-endian and shortest.
inline Bytes judgeModExp(const Bytes& base, const Bytes& exponent, const Bytes& modulus)
{
    BN_CTX* context = BN_CTX_new();
    BIGNUM* b = BN_bin2bn(base.data(), int(base.size()), nullptr);
    BIGNUM* e = BN_bin2bn(exponent.data(), int(exponent.size()), nullptr);
    BIGNUM* m = BN_bin2bn(modulus.data(), int(modulus.size()), nullptr);
    BIGNUM* r = BN_new();
    BN_mod_exp(r, b, e, m, context);
    Bytes out(size_t(BN_num_bytes(r)));
    BN_bn2bin(r, out.data());
    for (BIGNUM* n : {b, e, m, r})
        BN_free(n);
    BN_CTX_free(context);
    return out;
}

inline Bytes group2PrimeOfJudge()
{
    BIGNUM* prime = BN_get_rfc2409_prime_1024(nullptr);
    Bytes bytes(size_t(BN_num_bytes(prime)));
    BN_bn2bin(prime, bytes.data());
    BN_free(prime);
    return bytes;
}

// Seeded, predictable bytes, every one kept in the order handed out.
class RecordingSource : public FallbackRandomSource {
public:
    explicit RecordingSource(uint64_t seed) { generator().setSeed(seed); }
    bool fill(uint8_t* buffer, uint32_t length) override
    {
        if (!FallbackRandomSource::fill(buffer, length))
            return false;
        drawn.emplace_back(buffer, buffer + length);
        return true;
    }
    std::vector<Bytes> drawn;
};

inline Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline Bytes bytesOfPointer(const uint8_t* bytes, uint32_t length)
{
    return bytes ? Bytes(bytes, bytes + length) : Bytes{};
}

} // namespace coreplayer::rtmfp
