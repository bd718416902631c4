#include <gtest/gtest.h>

#include <vector>

#include "BitmapTagFixture.h"
#include "player/core/PlayerFixture.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/BitmapFillBinding.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SharedCoreHandle.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/GC.h"

namespace coreplayer {
namespace {

using bitmaptest::Bytes;

// A lossless tag of 2 x 2 opaque pixels (red, green / blue, white).
Bytes twoByTwoLosslessTag()
{
    const Bytes packed{0, 0xff, 0, 0, 0, 0, 0xff, 0, 0, 0, 0, 0xff, 0, 0xff, 0xff, 0xff};
    return bitmaptest::makeTag(kTagLossless, bitmaptest::losslessBody(5, 2, 2, -1, bitmaptest::zlibCompress(packed)));
}

class BitmapDataCoreTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 13;
    }
    void TearDown() override
    {
        for (BitmapDataCore* core : made)
            core->removeBinding(nullptr);
        made.clear();
        PlayerFixture::TearDown();
    }

    // Held by the test as a script object would hold it.
    BitmapDataCore* sized(int32_t width, int32_t height, bool transparent, uint32_t colour)
    {
        return keep(new BitmapDataCore(*player, width, height, transparent, colour, true));
    }
    BitmapDataCore* keep(BitmapDataCore* core)
    {
        made.push_back(core);
        return core;
    }
    void drop(BitmapDataCore* core)
    {
        std::erase(made, core);
        core->removeBinding(nullptr);
    }
    uint64_t dependentBytes() const { return gc->policy().dependentMemory(); }

    std::vector<BitmapDataCore*> made;
};

TEST_F(BitmapDataCoreTest, SizesThePlayerRefusesGetNoSurface)
{
    struct Case {
        int32_t version;
        int32_t width;
        int32_t height;
        bool made;
    };
    const Case cases[] = {
        {13, 0, 5, false}, {13, -1, 5, false}, {13, 5, 0, false},   {10, 8192, 1, false},
        {10, 8191, 2048, true}, {13, 30000, 20000, false}, {9, 2881, 1, false}, {13, 1, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "SWF " << c.version << " " << c.width << "x" << c.height);
        movie.version = c.version;
        BitmapDataCore* core = sized(c.width, c.height, true, 0);
        EXPECT_EQ(core->hasValidSurface(), c.made);
        EXPECT_EQ(core->surface() != nullptr, c.made);
        EXPECT_EQ(core->getWidth(), c.made ? c.width : 0);
        drop(core);
    }
    // Allowed without being made here: its 400 MB are not the point.
    movie.version = 13;
    EXPECT_TRUE(player->bitmapSizeAllowed(10000, 10000));
}

TEST_F(BitmapDataCoreTest, FillColourIsForcedOpaqueOrStoredPremultiplied)
{
    struct Case {
        bool transparent;
        uint32_t colour;
        uint32_t stored;
    };
    const Case cases[] = {
        {false, 0x00ff0000, 0xffff0000},
        {false, 0x80ff0000, 0xffff0000},
        {true, 0x80ff0000, 0x80800000},
        {true, 0x00ff0000, 0x00000000},
        {true, 0xff123456, 0xff123456},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.colour << (c.transparent ? " transparent" : " opaque"));
        BitmapDataCore* core = sized(3, 2, c.transparent, c.colour);
        ASSERT_TRUE(core->hasValidSurface());
        EXPECT_EQ(core->transparent(), c.transparent);
        EXPECT_EQ(core->surface()->format(),
                  uint32_t(c.transparent ? kPlatformPremultiplied32 : kPlatformOpaque32));
        for (int32_t y = 0; y < 2; ++y)
            for (int32_t x = 0; x < 3; ++x)
                EXPECT_EQ(core->rowAddress(y)[x], c.stored) << x << "," << y;
    }
}

TEST_F(BitmapDataCoreTest, RowsLieAStrideApartInTheLockedSurface)
{
    BitmapDataCore* core = sized(5, 4, false, 0);
    ASSERT_TRUE(core->hasValidSurface());
    EXPECT_GE(core->stride(), 5);
    EXPECT_EQ(core->stride() * 4, core->surface()->getRowBytes());
    EXPECT_EQ(core->surface()->lockCount(), 1) << "locked for the object's life";
    core->rowAddress(3)[4] = 0xff010203;
    EXPECT_EQ(reinterpret_cast<uint32_t*>(core->surface()->getBits() + 3 * core->surface()->getRowBytes())[4],
              0xff010203u);
    // The base core reads the same memory.
    WidePixel pixel;
    core->readPixel(4, 3, pixel);
    EXPECT_EQ(pixel.red, 1);
    EXPECT_EQ(pixel.blue, 3);
}

TEST_F(BitmapDataCoreTest, CloneCopiesPixelsIntoAnIndependentSurface)
{
    BitmapDataCore* source = sized(4, 3, true, 0x00000000);
    source->rowAddress(1)[2] = 0x80402010;
    BitmapDataCore* copy = keep(new BitmapDataCore(*player, *source, true));
    ASSERT_TRUE(copy->hasValidSurface());
    ASSERT_NE(copy->surface(), source->surface());
    EXPECT_TRUE(copy->transparent());
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 4; ++x)
            EXPECT_EQ(copy->rowAddress(y)[x], source->rowAddress(y)[x]) << x << "," << y;
    copy->rowAddress(0)[0] = 0xffffffff;
    EXPECT_EQ(source->rowAddress(0)[0], 0u);

    source->dispose();
    BitmapDataCore* ofDisposed = keep(new BitmapDataCore(*player, *source, true));
    EXPECT_FALSE(ofDisposed->hasValidSurface());
}

TEST_F(BitmapDataCoreTest, DisposeTwiceLeavesAnEmptyObject)
{
    BitmapDataCore* core = sized(4, 4, false, 0xff00ff);
    core->dispose();
    core->dispose();
    EXPECT_FALSE(core->hasValidSurface());
    EXPECT_EQ(core->surface(), nullptr);
    EXPECT_EQ(core->pixelWords(), nullptr);
    EXPECT_EQ(core->getWidth(), 0);
    EXPECT_EQ(core->getHeight(), 0);
}

TEST_F(BitmapDataCoreTest, SurfacesAreReportedToTheCollectorWhileAScriptObjectHoldsThem)
{
    const uint64_t before = dependentBytes();
    BitmapDataCore* core = sized(10, 10, true, 0);
    EXPECT_EQ(dependentBytes(), before) << "nobody reports yet";
    core->setReportsMemory(true);
    const uint64_t bytes = uint64_t(core->surface()->byteSize());
    EXPECT_GE(bytes, 400u);
    EXPECT_EQ(dependentBytes(), before + bytes);
    EXPECT_EQ(core->reportedBytes(), bytes);
    core->updateMemoryReport();
    EXPECT_EQ(dependentBytes(), before + bytes) << "sent only when the total changes";

    core->dispose();
    EXPECT_EQ(dependentBytes(), before);

    BitmapDataCore* other = sized(8, 8, false, 0);
    other->setReportsMemory(true);
    EXPECT_GT(dependentBytes(), before);
    drop(other);
    EXPECT_EQ(dependentBytes(), before) << "withdrawn when the object dies";
}

TEST_F(BitmapDataCoreTest, BindingsKeepTheObjectAliveAndLearnOfChanges)
{
    BitmapDataCore* core = sized(20, 20, false, 0);
    SCharacter wrapper;
    wrapper.kind = SCharacter::kBitmapWrapper;
    SObject* shown = hold(SObject::create(player));
    shown->setCharacter(&wrapper);
    SObject* filled = hold(SObject::create(player));
    BitmapFillBinding* display = BitmapFillBinding::create(*core, shown, &wrapper);
    BitmapFillBinding* fill = BitmapFillBinding::create(*core, filled, nullptr);
    EXPECT_EQ(display->pixelSnapping(), BitmapFillBinding::kSnapAuto);
    EXPECT_FALSE(display->smoothing());
    EXPECT_TRUE(display->dirtyRect().isEmpty());
    EXPECT_EQ(core->refCount(), 3);

    shown->clearFlags(SObject::kChangeMarks);
    filled->clearFlags(SObject::kChangeMarks);
    core->invalidateRect(SRECT{5, 6, 5, 6}, true);
    const SRECT& dirty = display->dirtyRect();
    EXPECT_EQ((std::vector<int32_t>{dirty.xmin, dirty.xmax, dirty.ymin, dirty.ymax}),
              (std::vector<int32_t>{4, 7, 4, 7}));
    EXPECT_TRUE(shown->hasFlags(SObject::kChangeMark27));
    EXPECT_FALSE(shown->hasFlags(SObject::kChanged));
    EXPECT_TRUE(filled->hasFlags(SObject::kChanged));
    EXPECT_TRUE(fill->dirtyRect().isEmpty());

    // Between the script's lock and unlock nobody hears of changes.
    filled->clearFlags(SObject::kChangeMarks);
    core->setSuppressInvalidate(true);
    core->invalidateRect(SRECT{0, 1, 0, 1}, true);
    EXPECT_FALSE(filled->hasFlags(SObject::kChanged));
    core->setSuppressInvalidate(false);

    // The script lets go first; the fills keep the pixels.
    drop(core);
    EXPECT_EQ(core->refCount(), 2);
    EXPECT_TRUE(core->hasValidSurface());
    display->release();
    fill->release();
    shown->setCharacter(nullptr);
}

TEST_F(BitmapDataCoreTest, BitmapCharacterIsSharedUntilTheFirstWrite)
{
    bitmaptest::CharacterCore tag(twoByTwoLosslessTag());
    buildCharacterBits(*tag.core, *player, nullptr, true);
    ASSERT_FALSE(tag.core->hasBits()) << "only the header is read when the tag is defined";
    SCharacter character;
    character.kind = SCharacter::kBitmap;
    character.bitmapCore = tag.core.get();

    BitmapDataCore* lazy = keep(new BitmapDataCore(*player, character));
    EXPECT_TRUE(lazy->sharesCharacterCore());
    EXPECT_EQ(lazy->surface(), nullptr);
    EXPECT_TRUE(lazy->hasValidSurface()) << "it can be built";
    EXPECT_EQ(lazy->getWidth(), 2);
    EXPECT_EQ(lazy->getHeight(), 2);
    EXPECT_EQ(tag.core->pinCount(), 1);
    EXPECT_FALSE(tag.core->hasBits()) << "nothing decoded for sharing";

    BitmapDataCore* twin = keep(new BitmapDataCore(*player, *lazy, true));
    EXPECT_TRUE(twin->sharesCharacterCore()) << "a clone of a lazy one shares too";
    EXPECT_EQ(tag.core->pinCount(), 2);

    lazy->syncToPlatformBitmap();
    EXPECT_FALSE(lazy->sharesCharacterCore());
    ASSERT_NE(lazy->surface(), nullptr);
    EXPECT_FALSE(lazy->transparent());
    EXPECT_EQ(lazy->rowAddress(0)[0], 0xffff0000u);
    EXPECT_EQ(lazy->rowAddress(0)[1], 0xff00ff00u);
    EXPECT_EQ(lazy->rowAddress(1)[0], 0xff0000ffu);
    EXPECT_EQ(lazy->rowAddress(1)[1], 0xffffffffu);
    EXPECT_EQ(tag.core->pinCount(), 1);
    EXPECT_EQ(tag.core->sharedHandle()->holderCount(), 2) << "the character and the twin";

    // Disposing a sharer lets the decoded pixels go at once.
    twin->dispose();
    EXPECT_FALSE(tag.core->hasBits());
    EXPECT_EQ(tag.core->pinCount(), 0);
    EXPECT_EQ(tag.core->sharedHandle()->holderCount(), 1) << "only the character's own hold";
}

TEST_F(BitmapDataCoreTest, OnlyBitmapCharactersAreShared)
{
    SCharacter shape;
    shape.kind = SCharacter::kShape;
    BitmapDataCore* core = keep(new BitmapDataCore(*player, shape));
    EXPECT_FALSE(core->sharesCharacterCore());
    EXPECT_FALSE(core->hasValidSurface());
}

TEST_F(BitmapDataCoreTest, ScrollMovesPixelsWithinTheSurface)
{
    BitmapDataCore* core = sized(3, 3, false, 0);
    for (int32_t y = 0; y < 3; ++y)
        for (int32_t x = 0; x < 3; ++x)
            core->rowAddress(y)[x] = 0xff000000 | uint32_t(y * 3 + x);
    core->scroll(1, 1);
    EXPECT_EQ(core->rowAddress(1)[1], 0xff000000u);
    EXPECT_EQ(core->rowAddress(2)[2], 0xff000004u);
    EXPECT_EQ(core->rowAddress(0)[0], 0xff000000u) << "what is uncovered keeps its pixels";
}

TEST_F(BitmapDataCoreTest, NoGpuCopyIsMadeFromHeapSurfaces)
{
    BitmapDataCore* core = sized(2, 2, false, 0);
    EXPECT_EQ(core->makeGpuCopy(), nullptr);
    EXPECT_TRUE(core->gpuCopyFailed());
    core->invalidateRect(SRECT{0, 1, 0, 1}, true);
    EXPECT_FALSE(core->gpuCopyFailed()) << "asked again after a change";
}

} // namespace
} // namespace coreplayer
