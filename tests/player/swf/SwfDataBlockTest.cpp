// The shared bytes of a movie: counted holders, and the collector charged
// for owned bytes while they are held.

#include "MovieTestSupport.h"
#include "player/swf/SwfDataBlock.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::test {
namespace {

// Runs a slot pointer to a counted block through setting a collector, swapping the data and
// letting go, and compares the collector's dependent memory with the figure read at the start of
// the test. The slot has to be given its collector first, since replaceOwned takes the collector
// over from the block already there.
class SwfDataBlockTest : public MovieFixture {
protected:
    uint8_t* ownedBytes(size_t n) { return static_cast<uint8_t*>(TVgc::systemAlloc(n, TVgc::kSystemAllocZero)); }
    uint64_t charged() const { return gc->dependentMemory(1); }
};

TEST_F(SwfDataBlockTest, OwnedBytesAreChargedWhileHeld)
{
    const uint64_t before = charged();
    SwfDataBlock* slot = nullptr;
    SwfDataBlock::setMemoryOwner(&slot, gc);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->length, 0);
    SwfDataBlock::replaceOwned(&slot, ownedBytes(300), 300);
    EXPECT_EQ(slot->collector, gc) << "the collector passes to the new block";
    EXPECT_TRUE(slot->ownsData);
    EXPECT_EQ(charged(), before + 300);

    slot->addRef();
    slot->release();
    EXPECT_EQ(charged(), before + 300) << "still held once";
    // Replacing with null leaves a live, empty block in the slot, so the slot can still be read
    // below and needs its own release.
    SwfDataBlock::replace(&slot, nullptr, 0);
    EXPECT_EQ(charged(), before) << "credited when the last holder lets go";
    EXPECT_FALSE(slot->ownsData);
    slot->release();
}

TEST_F(SwfDataBlockTest, UnboundedLengthsCountAsNothing)
{
    const uint64_t before = charged();
    SwfDataBlock* slot = nullptr;
    SwfDataBlock::setMemoryOwner(&slot, gc);
    SwfDataBlock::replaceOwned(&slot, ownedBytes(16), SwfDataBlock::kUnbounded);
    EXPECT_EQ(charged(), before);
    // clear takes the count to zero but leaves the block's own memory allocated, so it goes back
    // through systemFree and not release.
    slot->clear();
    EXPECT_EQ(charged(), before);
    EXPECT_EQ(slot->data, nullptr);
    EXPECT_EQ(slot->refCount, 0);
    TVgc::systemFree(slot);
}

TEST_F(SwfDataBlockTest, TakeDataDetachesOnlyTheSoleOwningHolder)
{
    const uint64_t before = charged();
    SwfDataBlock* slot = nullptr;
    SwfDataBlock::setMemoryOwner(&slot, gc);
    uint8_t* bytes = ownedBytes(64);
    SwfDataBlock::replaceOwned(&slot, bytes, 64);
    slot->addRef();
    EXPECT_EQ(slot->takeData(), nullptr) << "held twice";
    slot->release();
    // The bytes now belong to the caller, which has to free them, and the collector's charge for
    // them is gone.
    EXPECT_EQ(slot->takeData(), bytes);
    EXPECT_EQ(charged(), before);
    TVgc::systemFree(bytes);

    static uint8_t borrowed[4];
    SwfDataBlock* notOwning = SwfDataBlock::create(borrowed, 4);
    EXPECT_EQ(notOwning->takeData(), nullptr);
    notOwning->release();
}

} // namespace
} // namespace coreplayer::test
