// SHA-256, HMAC-SHA-256 and the packet checksum: the published examples,
// a context spoiled by input after its digest, a MAC repeated after a
// restart, and seeded runs against OpenSSL.

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>


#include "player/net/rtmfp/base/HmacSha256.h"
#include "player/net/rtmfp/base/InternetChecksum.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"

namespace coreplayer::rtmfp {
namespace {

// Digests a message in one call. A failure is recorded with EXPECT because ASSERT cannot be used
// in a function that returns a value, so the caller then still gets the zeroed buffer to compare.
Bytes digestOf(const Bytes& message)
{
    Bytes digest(32);
    EXPECT_TRUE(sha256(message.data(), uint32_t(message.size()), digest.data()));
    return digest;
}

Bytes macOf(const Bytes& key, const Bytes& message)
{
    Bytes mac(32);
    EXPECT_TRUE(hmacSha256(key.data(), uint32_t(key.size()), message.data(), uint32_t(message.size()), mac.data()));
    return mac;
}

TEST(Sha256Test, DigestsOfTheStandardsExamples)
{
    // The last message is 56 bytes long. With the padding byte and the eight-byte length it no
    // longer fits one 64-byte block, so the padding spills into a second.
    const struct {
        const char* message;
        const char* digest;
    } cases[] = {
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(digestOf(bytesOfText(c.message)), bytesFromHex(c.digest)) << c.message;
}

TEST(Sha256Test, InputAfterTheDigestSpoilsTheContext)
{
    const Bytes abc = bytesOfText("abc");
    Sha256Context context;
    Bytes first(32), again(32);
    ASSERT_TRUE(context.update(abc.data(), 3));
    ASSERT_TRUE(context.finish(first.data()));
    // Finishing again without new input repeats the digest: the first finish must not leave the
    // context in a state where padding is added twice.
    ASSERT_TRUE(context.finish(again.data()));
    EXPECT_EQ(again, first);
    // An update of no bytes is not input, so it is accepted even after the digest and leaves the
    // context usable.
    EXPECT_TRUE(context.update(nullptr, 0));
    EXPECT_FALSE(context.isCorrupted());

    // Real input after the digest is refused, and the context stays corrupted until a reset.
    EXPECT_FALSE(context.update(abc.data(), 3));
    EXPECT_TRUE(context.isCorrupted());
    // The filler shows that a refused finish leaves the caller's buffer as it was.
    Bytes untouched(32, 0x77);
    EXPECT_FALSE(context.finish(untouched.data()));
    EXPECT_EQ(untouched, Bytes(32, 0x77));
    Sha256Context copy;
    // A corrupted context cannot be copied, and neither can null. The refused copies do no lasting
    // harm: the same object takes a good copy further down.
    EXPECT_FALSE(copy.copyFrom(&context));
    EXPECT_FALSE(copy.copyFrom(nullptr));

    context.reset();
    EXPECT_TRUE(context.update(abc.data(), 3));
    // Null with a length and a null digest buffer are both refused, but neither spoils the
    // message. The copy taken afterwards still finishes with the digest of "abc".
    EXPECT_FALSE(context.update(nullptr, 1));
    EXPECT_FALSE(context.finish(nullptr));
    ASSERT_TRUE(copy.copyFrom(&context));
    ASSERT_TRUE(copy.finish(again.data()));
    EXPECT_EQ(again, first);
}

TEST(Sha256Test, MacsOfThePublishedHmacCases)
{
    const std::string larger = "This is a test using a larger than block-size key and a larger than block-size data. "
                               "The key needs to be hashed before being used by the HMAC algorithm.";
    // The 131-byte keys are longer than the 64-byte block and must be hashed before use, while the
    // shorter ones are used as they are. The mac serves as the failure label, since keys and
    // messages are not all printable.
    const struct {
        Bytes key;
        Bytes message;
        const char* mac;
    } cases[] = {
        {Bytes(20, 0x0b), bytesOfText("Hi There"), "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {bytesOfText("Jefe"), bytesOfText("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {Bytes(20, 0xaa), Bytes(50, 0xdd), "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {bytesFromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Bytes(50, 0xcd),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {Bytes(131, 0xaa), bytesOfText("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {Bytes(131, 0xaa), bytesOfText(larger), "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(macOf(c.key, c.message), bytesFromHex(c.mac)) << c.mac;
    // The expected value of this case has only 16 bytes, so just the front of the MAC is compared.
    const Bytes truncated = macOf(Bytes(20, 0x0c), bytesOfText("Test With Truncation"));
    EXPECT_EQ(Bytes(truncated.begin(), truncated.begin() + 16), bytesFromHex("a3b6167473100ee06e0c796c2955552b"));
}

TEST(Sha256Test, ARestartRepeatsTheMacUnderTheSameKey)
{
    const Bytes key = bytesOfText("Jefe");
    const Bytes message = bytesOfText("what do ya want for nothing?");
    HmacSha256 hmac;
    // A null key with a length is refused, and the object can still be given a proper key
    // afterwards.
    EXPECT_FALSE(hmac.setKey(nullptr, 4));
    ASSERT_TRUE(hmac.setKey(key.data(), uint32_t(key.size())));
    Bytes first(32), second(32);
    ASSERT_TRUE(hmac.update(message.data(), uint32_t(message.size())));
    ASSERT_TRUE(hmac.finish(first.data()));
    EXPECT_FALSE(hmac.update(message.data(), 1)); // the message ended: a restart comes first
    EXPECT_FALSE(hmac.finish(second.data()));
    // The restart drops the ended message but keeps the key, so setKey is not needed again. The 28
    // bytes then go in as 10 and 18, which must give the same MAC as one piece.
    hmac.restart();
    ASSERT_TRUE(hmac.update(message.data(), 10));
    ASSERT_TRUE(hmac.update(message.data() + 10, uint32_t(message.size()) - 10));
    ASSERT_TRUE(hmac.finish(second.data()));
    EXPECT_EQ(second, first);
    // Ties the stepwise object to the one-call function, so the two ways cannot drift apart.
    EXPECT_EQ(first, macOf(key, message));
}

TEST(Sha256Test, TheChecksumAddsAnOddLastByteUnshifted)
{
    // The sum is taken over big-endian 16-bit words, the carry is folded back, and the result is
    // inverted. In the first case 0x0001 + 0xF203 = 0xF204, whose complement is 0x0DFB. In the
    // last, 0x8000 + 0x8000 + 0x0001 = 0x10001 folds to 0x0002 and gives 0xFFFD. No bytes sum to
    // 0, hence 0xFFFF.
    const struct {
        Bytes bytes;
        uint16_t checksum;
    } cases[] = {
        {{0x00, 0x01, 0xF2, 0x03}, 0x0DFB},
        {{0x01}, 0xFFFE},
        {{}, 0xFFFF},
        {{0x00, 0x01, 0xF2}, 0xFF0C}, // 0x0001 + 0x00F2, not + 0xF200
        {{0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},
        {{0x80, 0x00, 0x80, 0x00, 0x00, 0x01}, 0xFFFD}, // the carry folds back in
    };
    for (const auto& c : cases)
        EXPECT_EQ(internetChecksum(c.bytes.data(), uint32_t(c.bytes.size())), c.checksum) << c.bytes.size();
}

TEST(Sha256Test, SeededDigestsAndMacsAgreeWithOpenSsl)
{
    // The fixed seed makes a failing run repeat with the same messages, pieces and keys.
    SeededBytes random(196);
    for (int run = 0; run < 200; ++run) {
        const Bytes message = random.next(random.below(5001));
        Bytes judged(32);
        unsigned judgedLength = 0;
        ASSERT_EQ(EVP_Digest(message.data(), message.size(), judged.data(), &judgedLength, EVP_sha256(), nullptr), 1);
        ASSERT_EQ(digestOf(message), judged) << message.size();

        // The same bytes fed in pieces of random sizes.
        Sha256Context context;
        for (size_t at = 0; at < message.size();) {
            // The minimum keeps the last piece inside the message. A piece of 0 bytes would only
            // make the loop draw again.
            const size_t piece = std::min<size_t>(random.below(150), message.size() - at);
            ASSERT_TRUE(context.update(message.data() + at, uint32_t(piece)));
            at += piece;
        }
        Bytes pieced(32);
        ASSERT_TRUE(context.finish(pieced.data()));
        ASSERT_EQ(pieced, judged) << message.size();

        const Bytes key = random.next(random.below(201));
        Bytes judgedMac(32);
        unsigned macLength = 0;
        // HMAC answers a pointer to the MAC, or null on failure, whereas EVP_Digest above answers
        // 1 for success.
        ASSERT_NE(HMAC(EVP_sha256(), key.data(), int(key.size()), message.data(), message.size(), judgedMac.data(),
                       &macLength),
                  nullptr);
        ASSERT_EQ(macOf(key, message), judgedMac) << key.size() << " " << message.size();
    }
}

} // namespace
} // namespace coreplayer::rtmfp
