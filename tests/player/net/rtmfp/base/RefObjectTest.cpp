// The library's reference counting: creators, holders and the pair that
// keyed maps store.

#include <gtest/gtest.h>

#include "player/net/rtmfp/base/RefPair.h"

namespace coreplayer::rtmfp {
namespace {

// Counts its destructions.
class Counted : public RefObject {
public:
    explicit Counted(int* destroyed) : m_destroyed(destroyed) {}
    ~Counted() override { ++*m_destroyed; }

private:
    int* m_destroyed;
};

TEST(RefObjectTest, HoldersKeepWhatTheyHoldAndTheLastReleaseDestroys)
{
    int destroyed = 0;

    // A release at count 2 answers the object and destroys nothing.
    auto* shared = new Counted(&destroyed);
    shared->retain();
    EXPECT_EQ(shared->release(), shared);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(shared->refCount(), 1);
    EXPECT_EQ(shared->release(), nullptr);
    EXPECT_EQ(destroyed, 1);

    // A pair with a null half lends null for it and releases only the other.
    auto* key = new Counted(&destroyed);
    auto* half = new RefPair(key, nullptr);
    EXPECT_EQ(half->first(), key);
    EXPECT_EQ(half->second(), nullptr);
    EXPECT_EQ(key->refCount(), 2);
    half->release();
    EXPECT_EQ(key->refCount(), 1);
    key->release();
    EXPECT_EQ(destroyed, 2);

    // Held by a pair, an element outlives its creator's release and goes
    // with the pair.
    auto* value = new Counted(&destroyed);
    auto* pair = new RefPair(nullptr, value);
    value->release();
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(pair->second(), value);
    EXPECT_EQ(pair->release(), nullptr);
    EXPECT_EQ(destroyed, 3);

    EXPECT_EQ(retainIfSet(nullptr), nullptr);
    releaseIfSet(nullptr);
}

} // namespace
} // namespace coreplayer::rtmfp
