// AesCipher: the standard's example vectors in both directions, the
// schedule's direction and keying, CBC chaining across calls, and seeded
// CBC runs against OpenSSL.

#include <gtest/gtest.h>
#include <openssl/evp.h>


#include "player/net/rtmfp/base/AesCipher.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"

namespace coreplayer::rtmfp {
namespace {

const Bytes kPlainText = bytesFromHex("00112233445566778899aabbccddeeff");

// One plain text under the three key sizes. The key isn't listed: the test builds it from
// keyBytes. The rounds follow from the key length as keyBytes / 4 + 6, so 16, 24 and 32 bytes give
// 10, 12 and 14.
const struct {
    uint32_t sizeCode;
    size_t keyBytes;
    int rounds;
    const char* cipherText;
} kExamples[] = {
    {AesCipher::kKey128, 16, 10, "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {AesCipher::kKey192, 24, 12, "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {AesCipher::kKey256, 32, 14, "8ea2b7ca516745bfeafc49904b496089"},
};

TEST(AesCipherTest, TheStandardsExamplesEncryptAndDecrypt)
{
    for (const auto& example : kExamples) {
        const Bytes key = countingBytes(example.keyBytes);
        // A cipher works in one direction only, chosen by the last argument of setKey (true
        // decrypts), so a round trip takes two objects.
        AesCipher encrypt, decrypt;
        ASSERT_TRUE(encrypt.setKey(key.data(), example.sizeCode, false));
        ASSERT_TRUE(decrypt.setKey(key.data(), example.sizeCode, true));
        EXPECT_EQ(encrypt.rounds(), example.rounds);
        EXPECT_FALSE(encrypt.isDecrypting());
        EXPECT_TRUE(decrypt.isDecrypting());
        Bytes out(16), back(16);
        ASSERT_TRUE(encrypt.encryptBlock(kPlainText.data(), out.data()));
        EXPECT_EQ(out, bytesFromHex(example.cipherText)) << example.keyBytes;
        ASSERT_TRUE(decrypt.decryptBlock(out.data(), back.data()));
        EXPECT_EQ(back, kPlainText) << example.keyBytes;
    }
}

TEST(AesCipherTest, OperationsRefuseTheWrongDirectionNoKeyAndMissingBuffers)
{
    const Bytes key = countingBytes(16);
    Bytes iv(16), in(32), out(32);
    AesCipher none, encrypt, decrypt;
    ASSERT_TRUE(encrypt.setKey(key.data(), AesCipher::kKey128, false));
    ASSERT_TRUE(decrypt.setKey(key.data(), AesCipher::kKey128, true));
    // A cipher without a key reports that it decrypts, yet refuses both directions. isDecrypting()
    // therefore doesn't show that a key is set, while rounds() does by being 0.
    EXPECT_TRUE(none.isDecrypting());
    EXPECT_EQ(none.rounds(), 0);
    const struct {
        const char* what;
        AesCipher& cipher;
        bool encrypts;
        bool decrypts;
    } cases[] = {{"no key", none, false, false}, {"encryption key", encrypt, true, false}, {"decryption key", decrypt, false, true}};
    // All three ciphers go through the same calls: each operation has to succeed only where the
    // table says so. The calls with a null buffer must fail even on the cipher keyed for that
    // direction.
    for (const auto& c : cases) {
        EXPECT_EQ(c.cipher.encryptBlock(in.data(), out.data()), c.encrypts) << c.what;
        EXPECT_EQ(c.cipher.encryptCbc(iv.data(), in.data(), 2, out.data()), c.encrypts) << c.what;
        EXPECT_EQ(c.cipher.decryptBlock(in.data(), out.data()), c.decrypts) << c.what;
        EXPECT_EQ(c.cipher.decryptCbc(iv.data(), in.data(), 2, out.data()), c.decrypts) << c.what;
        EXPECT_FALSE(c.cipher.encryptBlock(nullptr, out.data())) << c.what;
        EXPECT_FALSE(c.cipher.decryptBlock(in.data(), nullptr)) << c.what;
        EXPECT_FALSE(c.cipher.encryptCbc(nullptr, in.data(), 1, out.data())) << c.what;
        EXPECT_FALSE(c.cipher.decryptCbc(iv.data(), nullptr, 1, out.data())) << c.what;
    }
}

TEST(AesCipherTest, AnUnknownSizeCodeOrNoKeyKeepsTheEarlierKey)
{
    const Bytes key = countingBytes(16);
    const Bytes other(32, 0xEE);
    AesCipher cipher;
    ASSERT_TRUE(cipher.setKey(key.data(), AesCipher::kKey128, false));
    // Size code 3 is one past the last valid one. Both refused calls also pass a different
    // direction, and this one a different key, so a change made before the refusal would show in
    // the rounds, the direction or the cipher text below.
    EXPECT_FALSE(cipher.setKey(other.data(), 3, true));
    EXPECT_FALSE(cipher.setKey(nullptr, AesCipher::kKey256, true));
    EXPECT_EQ(cipher.rounds(), 10);
    EXPECT_FALSE(cipher.isDecrypting());
    Bytes out(16);
    ASSERT_TRUE(cipher.encryptBlock(kPlainText.data(), out.data()));
    EXPECT_EQ(out, bytesFromHex(kExamples[0].cipherText));
}

TEST(AesCipherTest, CbcCallsContinueTheChainThroughTheIv)
{
    const Bytes key = countingBytes(32);
    const Bytes start = bytesFromHex("0f0e0d0c0b0a09080706050403020100");
    Bytes plain = countingBytes(32);
    AesCipher encrypt, decrypt;
    ASSERT_TRUE(encrypt.setKey(key.data(), AesCipher::kKey256, false));
    ASSERT_TRUE(decrypt.setKey(key.data(), AesCipher::kKey256, true));

    // encryptCbc updates the IV buffer in place: afterwards it holds the last cipher block, here
    // bytes 16 to 31 of the output. That is why each run works on a copy of start.
    Bytes whole(32), wholeIv = start;
    ASSERT_TRUE(encrypt.encryptCbc(wholeIv.data(), plain.data(), 2, whole.data()));
    EXPECT_EQ(wholeIv, Bytes(whole.begin() + 16, whole.end()));

    Bytes pieces(32), iv = start;
    // Two one-block calls sharing one IV buffer must give the same bytes as the single two-block
    // call, since the first leaves its cipher block as the IV of the second.
    ASSERT_TRUE(encrypt.encryptCbc(iv.data(), plain.data(), 1, pieces.data()));
    ASSERT_TRUE(encrypt.encryptCbc(iv.data(), plain.data() + 16, 1, pieces.data() + 16));
    EXPECT_EQ(pieces, whole);
    EXPECT_EQ(iv, wholeIv);

    Bytes back(32);
    // Decryption starts again from the original IV. It too leaves the last cipher block behind,
    // not the last plain one, so the final IV equals the one left by encryption.
    iv = start;
    ASSERT_TRUE(decrypt.decryptCbc(iv.data(), whole.data(), 1, back.data()));
    ASSERT_TRUE(decrypt.decryptCbc(iv.data(), whole.data() + 16, 1, back.data() + 16));
    EXPECT_EQ(back, plain);
    EXPECT_EQ(iv, wholeIv);

    // No blocks: nothing written, the chain where it was.
    Bytes untouched(16, 0x55);
    // Zero blocks count as success, unlike a missing key or buffer, which returns false.
    EXPECT_TRUE(encrypt.encryptCbc(iv.data(), plain.data(), 0, untouched.data()));
    EXPECT_TRUE(decrypt.decryptCbc(iv.data(), plain.data(), 0, untouched.data()));
    EXPECT_EQ(untouched, Bytes(16, 0x55));
    EXPECT_EQ(iv, wholeIv);
}

// Independent reference for one CBC run. The input must be a whole number of 16-byte blocks. The
// checks are EXPECT because ASSERT can't be used in a function that returns a value.
Bytes openSslCbc(const EVP_CIPHER* kind, bool encrypting, const Bytes& key, const Bytes& iv, const Bytes& in)
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    Bytes out(in.size());
    int written = 0;
    EXPECT_EQ(EVP_CipherInit_ex(context, kind, nullptr, key.data(), iv.data(), encrypting ? 1 : 0), 1);
    // Padding is on by default and would make 32 bytes encrypt to 48. With it off,
    // EVP_CipherUpdate alone yields the whole output, so no final call is needed.
    EVP_CIPHER_CTX_set_padding(context, 0);
    EXPECT_EQ(EVP_CipherUpdate(context, out.data(), &written, in.data(), int(in.size())), 1);
    EXPECT_EQ(size_t(written), in.size());
    EVP_CIPHER_CTX_free(context);
    return out;
}

TEST(AesCipherTest, SeededCbcRunsAgreeWithOpenSsl)
{
    const EVP_CIPHER* kinds[] = {EVP_aes_128_cbc(), EVP_aes_192_cbc(), EVP_aes_256_cbc()};
    SeededBytes random(195);
    // The size code picks both the OpenSSL cipher and the key length: 0, 1 and 2 give 16, 24 and
    // 32 bytes. With 1 to 64 blocks each, that makes 192 runs.
    for (uint32_t sizeCode = 0; sizeCode < 3; ++sizeCode) {
        for (uint32_t blocks = 1; blocks <= 64; ++blocks) {
            const Bytes key = random.next(16 + 8 * sizeCode);
            const Bytes iv = random.next(16);
            const Bytes plain = random.next(16 * blocks);
            AesCipher encrypt, decrypt;
            ASSERT_TRUE(encrypt.setKey(key.data(), sizeCode, false));
            ASSERT_TRUE(decrypt.setKey(key.data(), sizeCode, true));
            // chain is a working copy because the call overwrites it; iv itself is needed again
            // for OpenSSL and for the decryption.
            Bytes cipherText(plain.size()), chain = iv;
            ASSERT_TRUE(encrypt.encryptCbc(chain.data(), plain.data(), blocks, cipherText.data()));
            ASSERT_EQ(cipherText, openSslCbc(kinds[sizeCode], true, key, iv, plain)) << sizeCode << " " << blocks;
            // In place too: each block is read before its output is written.
            Bytes text = cipherText;
            chain = iv;
            // Input and output are the same buffer. CBC needs each cipher block once more to
            // decrypt the following one, so it has to be kept before the plain text replaces it.
            ASSERT_TRUE(decrypt.decryptCbc(chain.data(), text.data(), blocks, text.data()));
            ASSERT_EQ(text, plain) << sizeCode << " " << blocks;
            // The reverse check: OpenSSL must also recover the plain text from the cipher text
            // made here.
            ASSERT_EQ(openSslCbc(kinds[sizeCode], false, key, iv, cipherText), plain);
        }
    }
}

} // namespace
} // namespace coreplayer::rtmfp
