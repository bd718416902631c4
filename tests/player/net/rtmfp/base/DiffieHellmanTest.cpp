// DiffieHellman: the small group's public value, the peer values refused,
// the public value worked out again after a change, private keys from a
// source, and two sides of the 2048-bit group agreeing with OpenSSL.

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include "player/net/rtmfp/base/DiffieHellman.h"
#include "player/net/rtmfp/base/FallbackRandomSource.h"
#include "tests/player/net/rtmfp/base/CryptoTestBytes.h"
#include "tests/vm/gc/HeapFixture.h"
#include "tests/vm/gc/OwnedGCFixture.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/MemoryObserver.h"

namespace coreplayer::rtmfp {
namespace {

// BN_num_bytes leaves out leading zero bytes, so this is the number's shortest form. The last
// comparison with a shared secret depends on that. The number stays the caller's to free.
Bytes bytesOfBn(const BIGNUM* bn)
{
    Bytes bytes(size_t(BN_num_bytes(bn)));
    BN_bn2bin(bn, bytes.data());
    return bytes;
}

// The getter allocates a number for its null argument, and it is freed here once its 128 bytes are
// copied.
Bytes group2Prime()
{
    BIGNUM* prime = BN_get_rfc2409_prime_1024(nullptr);
    Bytes bytes = bytesOfBn(prime);
    BN_free(prime);
    return bytes;
}

// A null result becomes an empty vector, which is how the tests see that a side has no public
// value to give. The bytes are copied because a later setting can change the value.
Bytes publicValue(DiffieHellman& side)
{
    uint32_t length = 0;
    const uint8_t* bytes = side.publicKey(&length);
    return bytes ? Bytes(bytes, bytes + length) : Bytes{};
}

// This reads what the last computeSharedSecret left; an empty vector means there is no secret.
Bytes secretOf(const DiffieHellman& side)
{
    uint32_t length = 0;
    const uint8_t* bytes = side.sharedSecret(&length);
    return bytes ? Bytes(bytes, bytes + length) : Bytes{};
}

// A source that has nothing to give.
class EmptySource : public RandomSource {
public:
    bool fill(uint8_t*, uint32_t) override { return false; }
};

class DiffieHellmanTest : public TVgc::HeapFixture {};

TEST_F(DiffieHellmanTest, TheSmallGroupsPublicValueAndAChangeWorkingItOutAgain)
{
    const uint8_t prime = 23, key = 6;
    DiffieHellman side;
    // Nothing is set yet, so there is no value. It takes the generator, the prime and the private
    // key together, and the refused settings below count for none of them.
    EXPECT_EQ(publicValue(side), Bytes{});
    EXPECT_FALSE(side.setGenerator(1));
    EXPECT_FALSE(side.setPrime(&prime, 0));
    EXPECT_FALSE(side.setPrivateKey(nullptr, 1));
    ASSERT_TRUE(side.setGenerator(5));
    ASSERT_TRUE(side.setPrime(&prime, 1));
    EXPECT_EQ(publicValue(side), Bytes{});
    ASSERT_TRUE(side.setPrivateKey(&key, 1));
    // 5^6 is 15625 = 679 * 23 + 8.
    EXPECT_EQ(publicValue(side), Bytes{0x08});
    ASSERT_TRUE(side.setGenerator(7)); // 7^6 = 117649 = 5115 * 23 + 4
    EXPECT_EQ(publicValue(side), Bytes{0x04});
    const uint8_t otherKey = 2;
    ASSERT_TRUE(side.setPrivateKey(&otherKey, 1));
    EXPECT_EQ(publicValue(side), Bytes{0x03}); // 49 mod 23
    const uint8_t even = 22;
    // setPrime accepts an even number. The failure shows only when the public value is asked for,
    // and the value from the earlier prime is not handed out in its place.
    ASSERT_TRUE(side.setPrime(&even, 1));
    EXPECT_EQ(publicValue(side), Bytes{});
}

TEST_F(DiffieHellmanTest, PeerValuesOutOfRangeOrWithFewOnesOrZerosLeaveNoSecret)
{
    const Bytes prime = group2Prime();
    SeededBytes random(27);
    const Bytes key = random.next(16);
    DiffieHellman side, peer;
    const Bytes peerKey = random.next(16);
    for (DiffieHellman* d : {&side, &peer}) {
        ASSERT_TRUE(d->setGenerator(2));
        ASSERT_TRUE(d->setPrime(prime.data(), uint32_t(prime.size())));
    }
    EXPECT_FALSE(side.computeSharedSecret(prime.data(), uint32_t(prime.size()))); // no private key yet
    ASSERT_TRUE(side.setPrivateKey(key.data(), 16));
    ASSERT_TRUE(peer.setPrivateKey(peerKey.data(), 16));
    const Bytes good = publicValue(peer);
    // The side now holds a secret, so the first refusal below also shows that the old one is
    // dropped.
    ASSERT_TRUE(side.computeSharedSecret(good.data(), uint32_t(good.size())));

    Bytes primeLessOne = prime;
    // The prime is odd, so taking 1 from its last byte needs no borrow.
    primeLessOne.back() -= 1;
    Bytes fewOnes(128, 0);
    // 2^1023 + 255 lies below the prime, whose top byte is 0xFF, so the range check lets it
    // through and only the count of one bits can refuse it. The three-byte value below is likewise
    // in range and has too few zeros.
    fewOnes[0] = 0x80;
    fewOnes[127] = 0xFF; // 9 one bits
    Bytes fewZeros(3, 0xFF);
    fewZeros[2] = 0xFE; // 23 ones and 1 zero below the top
    const struct {
        const char* what;
        Bytes value;
    } refused[] = {
        {"0", {0}}, {"1", {1}}, {"p - 1", primeLessOne}, {"p", prime}, {"few ones", fewOnes}, {"few zeros", fewZeros},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(side.computeSharedSecret(c.value.data(), uint32_t(c.value.size()))) << c.what;
        EXPECT_EQ(secretOf(side), Bytes{}) << c.what;
    }
    EXPECT_FALSE(side.computeSharedSecret(nullptr, 4));
    // Refusals cost the side only its secret. Its prime, generator and key are still there, so a
    // good value works at once.
    ASSERT_TRUE(side.computeSharedSecret(good.data(), uint32_t(good.size())));
    // The secret comes in its shortest form and may lose leading zero bytes, so its length is not
    // tested for exactly 128.
    EXPECT_GT(secretOf(side).size(), 100u);
}

TEST_F(DiffieHellmanTest, PrivateKeysComeFromTheSourceOrNotAtAll)
{
    const uint8_t prime = 23;
    DiffieHellman side;
    ASSERT_TRUE(side.setGenerator(5));
    ASSERT_TRUE(side.setPrime(&prime, 1));
    auto* source = new FallbackRandomSource;
    source->generator().setSeed(1);
    EXPECT_FALSE(side.generatePrivateKey(0, source));
    EXPECT_FALSE(side.generatePrivateKey(1, nullptr));
    // Powers of 5 repeat every 22 steps modulo 23, so 167 counts as 167 - 7 * 22 = 13. 5^11 is -1
    // and 5^2 is 2, which gives -2, or 21.
    ASSERT_TRUE(side.generatePrivateKey(1, source)); // 0xA7 = 167; 5^167 mod 23 = 21
    EXPECT_EQ(publicValue(side), Bytes{0x15});
    auto* empty = new EmptySource;
    // When the source fails, the key from the call before is not kept: the public value 0x15 is
    // gone as well.
    EXPECT_FALSE(side.generatePrivateKey(1, empty));
    EXPECT_EQ(publicValue(side), Bytes{});
    empty->release();
    source->release();
}

TEST_F(DiffieHellmanTest, TwoSidesOfThe2048BitGroupAgreeWithOpenSsl)
{
    BIGNUM* primeBn = BN_get_rfc3526_prime_2048(nullptr);
    const Bytes prime = bytesOfBn(primeBn);
    SeededBytes random(14);
    // The two sides use private keys of different lengths, 32 and 256 bytes, which the group has
    // to accept side by side.
    const Bytes keyA = random.next(32), keyB = random.next(256);
    DiffieHellman a, b;
    for (auto [side, key] : {std::pair{&a, &keyA}, std::pair{&b, &keyB}}) {
        ASSERT_TRUE(side->setGenerator(2));
        ASSERT_TRUE(side->setPrime(prime.data(), uint32_t(prime.size())));
        ASSERT_TRUE(side->setPrivateKey(key->data(), uint32_t(key->size())));
    }
    const Bytes publicA = publicValue(a), publicB = publicValue(b);
    ASSERT_TRUE(a.computeSharedSecret(publicB.data(), uint32_t(publicB.size())));
    ASSERT_TRUE(b.computeSharedSecret(publicA.data(), uint32_t(publicA.size())));
    EXPECT_EQ(secretOf(a), secretOf(b));

    BN_CTX* context = BN_CTX_new();
    BIGNUM* peer = BN_bin2bn(publicB.data(), int(publicB.size()), nullptr);
    BIGNUM* key = BN_bin2bn(keyA.data(), int(keyA.size()), nullptr);
    BIGNUM* expected = BN_new();
    // OpenSSL raises B's public value to A's private key, the same sum side a did, so agreement
    // between the two sides is not the only evidence.
    ASSERT_EQ(BN_mod_exp(expected, peer, key, primeBn, context), 1);
    EXPECT_EQ(secretOf(a), bytesOfBn(expected)); // shortest form, as OpenSSL writes it
    BN_free(expected);
    BN_free(key);
    BN_free(peer);
    BN_CTX_free(context);
    BN_free(primeBn);
}


// The buffers a side frees when it goes, and which of them still held
// bytes: the prime and the public value may, the private key and the
// shared secret may not.
class DirtyFreedBlocks : public TVgc::MemoryObserver {
public:
    bool samplesCallStack() const override { return false; }
    void objectAllocated(const void*, size_t) override {}
    // A block counts once, at its first byte that is not zero, so dirty is a number of blocks and
    // not of bytes.
    void objectFreed(const void* address, size_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(address);
        for (size_t i = 0; i < size; ++i) {
            if (bytes[i]) {
                ++dirty;
                return;
            }
        }
    }
    void scriptObjectCreated(const void*, uintptr_t) override {}

    int dirty = 0;
};

class DiffieHellmanWipeTest : public TVgc::OwnedGCFixture {};

TEST_F(DiffieHellmanWipeTest, TheKeyAndTheSecretAreZeroWhenTheSideGoes)
{
    BIGNUM* primeBn = BN_get_rfc3526_prime_2048(nullptr);
    const Bytes prime = bytesOfBn(primeBn);
    BN_free(primeBn);
    SeededBytes random(15);
    const Bytes key = random.next(32), peerKey = random.next(32);
    Bytes peerValue;
    {
        // The peer comes and goes before the observer is set, so its prime and public value don't
        // enter the count.
        DiffieHellman peer;
        ASSERT_TRUE(peer.setGenerator(2));
        ASSERT_TRUE(peer.setPrime(prime.data(), uint32_t(prime.size())));
        ASSERT_TRUE(peer.setPrivateKey(peerKey.data(), uint32_t(peerKey.size())));
        peerValue = publicValue(peer);
    }
    DirtyFreedBlocks observer;
    TVgc::GCThreadScope entered(gc);
    ASSERT_TRUE(gc->setMemoryObserver(&observer));
    {
        DiffieHellman side;
        ASSERT_TRUE(side.setGenerator(2));
        ASSERT_TRUE(side.setPrime(prime.data(), uint32_t(prime.size())));
        ASSERT_TRUE(side.setPrivateKey(key.data(), uint32_t(key.size())));
        // 64 bytes are twice the first key's 32, so the new key needs a larger block than the old
        // one had.
        const Bytes longer = random.next(64);
        ASSERT_TRUE(side.setPrivateKey(longer.data(), uint32_t(longer.size()))) << "the old key's block is freed";
        // Asking for the public value makes the side work it out and store it, which gives the
        // second of the two blocks expected to be dirty.
        ASSERT_FALSE(publicValue(side).empty());
        ASSERT_TRUE(side.computeSharedSecret(peerValue.data(), uint32_t(peerValue.size())));
    }
    // The side's scope has closed, so its buffers have been reported by now; the observer goes
    // only after that.
    gc->setMemoryObserver(nullptr);
    // The count is exact, so it would also fail if the observer had heard of no blocks at all.
    EXPECT_EQ(observer.dirty, 2) << "only the prime and the public value kept their bytes";
}

} // namespace
} // namespace coreplayer::rtmfp
