// SortedSet and the maps on it: duplicates and replacement, keys that share
// a hash, walks that change the set, and long seeded runs against the
// standard containers. The keyed hash is checked against OpenSSL's SipHash.

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "player/net/rtmfp/base/ByteBuffer.h"
#include "player/net/rtmfp/base/KeyedMap.h"
#include "tests/vm/gc/HeapFixture.h"

namespace coreplayer::rtmfp {
namespace {

// An element ordered by its number, told apart by its tag.
class Numbered : public RefObject {
public:
    // The destroyed counter is optional and must outlive the element, since the destructor writes
    // to it.
    Numbered(uint64_t number, int tag = 0, int* destroyed = nullptr) : number(number), tag(tag), m_destroyed(destroyed)
    {
    }
    ~Numbered() override
    {
        if (m_destroyed)
            ++*m_destroyed;
    }
    const uint64_t number;
    const int tag;

private:
    int* m_destroyed;
};

// The set hands over untyped pointers to RefObject, so they are cast back to that type first and
// only then down to Numbered.
bool lessNumber(const void* a, const void* b)
{
    return static_cast<const Numbered*>(static_cast<const RefObject*>(a))->number <
           static_cast<const Numbered*>(static_cast<const RefObject*>(b))->number;
}
// Tags are left out of both comparisons, so two elements with one number are equal to the set
// while a test can still tell which one it got.
bool equalNumber(const void* a, const void* b)
{
    return static_cast<const Numbered*>(static_cast<const RefObject*>(a))->number ==
           static_cast<const Numbered*>(static_cast<const RefObject*>(b))->number;
}

const Numbered* numbered(const RefObject* element) { return static_cast<const Numbered*>(element); }

// The buffer comes back with one reference, which the caller must release.
ByteBuffer* bufferOf(const std::string& bytes)
{
    return new ByteBuffer(reinterpret_cast<const uint8_t*>(bytes.data()), uint32_t(bytes.size()));
}

// Keys that share one content hash, as a peer could choose them: the two
// six-byte blocks below hash alike, and the hash of a concatenation depends
// only on the hashes of its blocks, so every string of such blocks collides.
std::string collidingKey(int i)
{
    // Bits 0 to 5 of i each choose a block, so i from 0 to 63 gives 64 different keys of 36 bytes.
    // For i = 1 the key is EtGGXz followed by five times btKUKp; i = 64 would repeat key 0.
    std::string key;
    for (int block = 0; block < 6; ++block)
        key += (i >> block) & 1 ? "EtGGXz" : "btKUKp";
    return key;
}

class SortedSetTest : public TVgc::HeapFixture {};

TEST_F(SortedSetTest, WithoutReplacementALaterEqualElementComesFirst)
{
    SortedSet set(&lessNumber, &equalNumber, &retainIfSet, &releaseIfSet);
    // A fixed seed makes the levels drawn for the elements the same on each run.
    set.levelGenerator().setSeed(7);
    Numbered earlier(5, 1), later(5, 2), key(5);
    earlier.retain();
    later.retain();
    ASSERT_TRUE(set.insert(&earlier));
    ASSERT_TRUE(set.insert(&later));
    EXPECT_EQ(set.count(), 2);
    EXPECT_EQ(numbered(set.find(&key))->tag, 2);
    // One call removes one element, the one that find would give. The later element goes first and
    // uncovers the earlier one.
    ASSERT_TRUE(set.remove(&key));
    EXPECT_EQ(set.count(), 1);
    EXPECT_EQ(numbered(set.find(&key))->tag, 1);
    ASSERT_TRUE(set.remove(&key));
    EXPECT_EQ(set.count(), 0);
    EXPECT_FALSE(set.remove(&key));
    // One reference dates from construction and one from retain() above. The set's own third one
    // was given back when the element was removed.
    EXPECT_EQ(earlier.refCount(), 2) << "released as it went";
    earlier.release();
    later.release();

    EXPECT_EQ(set.firstElement(), nullptr);
    EXPECT_FALSE(set.popFirst());
}

TEST_F(SortedSetTest, PutReplacesAndReleasesAndKeysOfOneHashAreAllFound)
{
    int destroyed = 0;
    auto* comparator = new ByteBufferKeyComparator;
    KeyedMap map(comparator, true);
    // The map holds its own reference to the comparator, so the creator's can go at once and the
    // comparator lives as long as the map needs it.
    comparator->release();
    ByteBuffer* key = bufferOf("peer");
    auto* first = new Numbered(1, 0, &destroyed);
    auto* second = new Numbered(2, 0, &destroyed);
    ASSERT_TRUE(map.put(key, first));
    // After this the map holds the only reference to the value, so replacing it must destroy it,
    // which the counter shows.
    first->release();
    ASSERT_TRUE(map.put(key, second));
    second->release();
    EXPECT_EQ(destroyed, 1) << "the replaced value went";
    EXPECT_EQ(map.count(), 1);
    EXPECT_EQ(map.get(key), second);
    key->release();

    // Keys a peer may choose so that they share one content hash.
    std::vector<ByteBuffer*> keys;
    // Each buffer serves as both key and value, so a lookup that lands on the wrong colliding key
    // gives a visibly wrong pointer. These 59 keys and the earlier one make the 60 counted below.
    for (int i = 1; i < 60; ++i) {
        keys.push_back(bufferOf(collidingKey(i)));
        ASSERT_TRUE(map.put(keys.back(), keys.back()));
    }
    EXPECT_EQ(keys[0]->hash(), keys[1]->hash()) << "the keys collide under the content hash";
    // Index 58 holds the key for i = 59, which differs from the first key in several blocks and
    // not just one.
    EXPECT_EQ(keys[0]->hash(), keys[58]->hash());
    for (ByteBuffer* k : keys) {
        EXPECT_EQ(map.get(k), k);
        // The copy is another object with the same bytes, so finding the key through it rules out
        // a comparison of pointers.
        ByteBuffer copy(k->data(), k->length());
        EXPECT_EQ(map.get(&copy), k) << "found by contents";
        k->release();
    }
    EXPECT_EQ(map.count(), 60);
    // The two blocks on their own are what all the collisions above are built on.
    ByteBuffer a(reinterpret_cast<const uint8_t*>("btKUKp"), 6), b(reinterpret_cast<const uint8_t*>("EtGGXz"), 6);
    EXPECT_EQ(a.hash(), b.hash());
}

TEST_F(SortedSetTest, AWalkOverASnapshotSurvivesRemovalsAndClearStartsAgainFromLevelZero)
{
    IntKeyMap map;
    map.levelGenerator().setSeed(11);
    for (uint64_t k = 0; k < 50; ++k) {
        auto* value = new Numbered(k);
        map.put(k, value);
        value->release();
    }
    std::vector<uint64_t> visited;
    // At k = 0 the callback removes keys 1 and 49, yet both are still visited later, as the walk
    // goes over a snapshot. Over the whole walk 49 - k runs through all the keys, so the map ends
    // empty. Removing a key that is already gone, or key 50, changes nothing.
    map.forEachSafe([&](uint64_t k, RefObject*) {
        visited.push_back(k);
        map.remove(k + 1);
        map.remove(49 - k);
        return true;
    });
    EXPECT_EQ(visited.size(), 50u) << "the snapshot is visited whole";
    EXPECT_EQ(map.count(), 0);

    int seen = 0;
    // A null value is a real entry and is counted. Use contains to learn whether a key is there,
    // since a null from a lookup could mean either thing.
    map.put(3, nullptr);
    map.put(UINT64_MAX, nullptr);
    // The first call makes seen 1, and 1 < 1 is false, so the second entry must not be reached.
    map.forEach([&](uint64_t, RefObject*) { return ++seen < 1; });
    EXPECT_EQ(seen, 1) << "a false answer stops the walk";
    map.clear();
    EXPECT_EQ(map.topLevel(), 0);
    EXPECT_EQ(map.count(), 0);
    ASSERT_TRUE(map.put(9, nullptr));
    // The set-level contains takes a pointer to the key, unlike put, which takes the number
    // itself.
    const uint64_t nine = 9;
    EXPECT_TRUE(map.contains(&nine));
    EXPECT_EQ(map.count(), 1);
}

// Seeded runs of inserts, finds, removals and pops against std::multiset,
// keys from a small range so that duplicates are many; and of a keyed map
// against std::map, over random keys and over keys of one content hash.
TEST_F(SortedSetTest, RandomRunsAgreeWithTheStandardContainers)
{
    for (uint32_t seed : {1u, 2u, 3u}) {
        std::mt19937 random(seed);
        SortedSet set(&lessNumber, &equalNumber, &retainIfSet, &releaseIfSet);
        set.levelGenerator().setSeed(seed);
        std::multiset<uint64_t> judge;
        for (int step = 0; step < 10000; ++step) {
            // Two hundred numbers over 10000 steps make equal elements common. Two choices in five
            // insert, one removes, one pops and one looks up, so the set is also pushed back
            // towards empty.
            const uint64_t number = random() % 200;
            const Numbered key(number);
            switch (random() % 5) {
            case 0:
            case 1: {
                auto* element = new Numbered(number);
                ASSERT_TRUE(set.insert(element));
                element->release();
                judge.insert(number);
                break;
            }
            case 2: {
                const auto there = judge.find(number);
                ASSERT_EQ(set.remove(&key), there != judge.end()) << seed << " step " << step;
                // Erasing by iterator takes out one element, as set.remove does. Erasing by value
                // would take out all the equal ones and the two sides would part.
                if (there != judge.end())
                    judge.erase(there);
                break;
            }
            case 3:
                ASSERT_EQ(set.popFirst(), !judge.empty());
                // The multiset's first element is its smallest, which is the one popFirst has to
                // take.
                if (!judge.empty())
                    judge.erase(judge.begin());
                break;
            default:
                ASSERT_EQ(set.contains(&key), judge.count(number) > 0);
            }
            ASSERT_EQ(set.count(), int32_t(judge.size()));
        }
        std::vector<uint64_t> ours;
        set.forEach([&](RefObject* element) {
            ours.push_back(numbered(element)->number);
            return true;
        });
        EXPECT_EQ(ours, std::vector<uint64_t>(judge.begin(), judge.end())) << "in order";
    }

    // Both rounds do the same steps; only the keys differ, decimal texts of 0 to 299 in one and
    // the 64 colliding keys in the other.
    for (bool colliding : {false, true}) {
        std::mt19937 random(colliding ? 5 : 4);
        auto* comparator = new ByteBufferKeyComparator;
        KeyedMap map(comparator, true);
        comparator->release();
        std::map<std::string, uint64_t> judge;
        for (int step = 0; step < 10000; ++step) {
            const std::string bytes = colliding ? collidingKey(int(random() % 64)) : std::to_string(random() % 300);
            ByteBuffer* key = bufferOf(bytes);
            switch (random() % 3) {
            case 0: {
                // The step number is the value, so a put that failed to replace an older value
                // would be caught by a later get.
                auto* value = new Numbered(step);
                ASSERT_TRUE(map.put(key, value));
                value->release();
                judge[bytes] = step;
                break;
            }
            case 1:
                // A std::map erases 0 or 1 entries by key, which lines up with the true or false
                // of remove.
                ASSERT_EQ(map.remove(key), judge.erase(bytes) == 1);
                break;
            default: {
                // The map keeps ownership of what get returns, so it is not released here.
                const RefObject* value = map.get(key);
                const auto there = judge.find(bytes);
                ASSERT_EQ(value != nullptr, there != judge.end());
                if (value)
                    ASSERT_EQ(numbered(value)->number, there->second);
            }
            }
            // Released on each step whatever was done with it, as the map holds its own reference
            // to any key it stored.
            key->release();
            ASSERT_EQ(map.count(), int32_t(judge.size()));
        }
    }
}

// The keyed hash is SipHash-2-4: the same 64 bits as OpenSSL's for keys and
// lengths across the block boundaries.
TEST(SipHashTest, AgreesWithOpenSsl)
{
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "SIPHASH", nullptr);
    ASSERT_NE(mac, nullptr);
    uint8_t keyBytes[16];
    for (int i = 0; i < 16; ++i)
        keyBytes[i] = uint8_t(i);
    uint64_t key[2];
    // SipHash reads its key as two little-endian words, so copying the bytes straight in gives the
    // same key as OpenSSL's on a little-endian machine.
    std::memcpy(key, keyBytes, 16);
    std::vector<uint8_t> message(64);
    for (size_t i = 0; i < message.size(); ++i)
        message[i] = uint8_t(i);
    // Lengths 0 to 7 leave only a partial last block, 8 and 16 end exactly on a boundary, and 15
    // and 63 have full blocks with seven bytes over.
    for (size_t length : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(15), size_t(16), size_t(63)}) {
        EVP_MAC_CTX* context = EVP_MAC_CTX_new(mac);
        size_t size = 8;
        // OpenSSL's SipHash gives 16 bytes unless told otherwise, and the longer form is a
        // different hash, so the size has to be set to 8 before the run.
        OSSL_PARAM params[] = {OSSL_PARAM_construct_size_t(OSSL_MAC_PARAM_SIZE, &size), OSSL_PARAM_construct_end()};
        ASSERT_EQ(EVP_MAC_init(context, keyBytes, 16, params), 1);
        ASSERT_EQ(EVP_MAC_update(context, message.data(), length), 1);
        uint8_t out[8];
        size_t written = 0;
        ASSERT_EQ(EVP_MAC_final(context, out, &written, sizeof out), 1);
        EVP_MAC_CTX_free(context);
        uint64_t theirs = 0;
        // The output bytes are little-endian, so they are gathered from the last down to the first
        // and out[0] ends up lowest.
        for (int i = 7; i >= 0; --i)
            theirs = theirs << 8 | out[i];
        EXPECT_EQ(sipHash24(key, message.data(), length), theirs) << length;
    }
    EVP_MAC_free(mac);
    // A fixed expected value over the first 15 message bytes, so this line doesn't depend on
    // OpenSSL.
    EXPECT_EQ(sipHash24(key, message.data(), 15), 0xa129ca6149be45e5ull) << "the reference vector";
}

} // namespace
} // namespace coreplayer::rtmfp
