// Device resources: identity and counted references, deferred deletion and
// orphans, the ranges and levels not uploaded yet, index extremes, formats
// and the memory estimate.

#include <gtest/gtest.h>

#include "player/gpu/device3d/Context3DDeviceNull.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"

namespace coreplayer::testing3d {
namespace {

using namespace device3d;

// Resources are created on a recording device and driven through their bookkeeping, with no pixels
// or vertices drawn. Creation returns a counted reference that the test must release, and the
// device keeps a registry, a budget per kind and a source of ids that the resources use while it
// lives. Upload marks feed the missing ranges and the complete levels, which tell whether a
// resource can be used. The last test repeats parts of this on the stand-by device, which accepts
// calls but offers no storage.
TEST(DeviceResourceTest, ResourcesAreCountedRegisteredAndOrphanedWhenTheirDeviceGoes)
{
    // The device sits in a unique_ptr so that it can be destroyed while a resource is still
    // referenced.
    auto device = std::make_unique<RecordingContext3DDevice>();
    DeviceIndexBuffer* indices = device->createIndexBuffer(6, 0);
    DeviceProgram* program = device->createProgram();
    EXPECT_NE(indices->id(), 0u);
    EXPECT_EQ(program->id(), indices->id() + 1);
    EXPECT_EQ(device->resources().size(), 2u);
    const uint32_t before = program->id();
    // Restamping draws a fresh id from the device, so an id kept from before no longer matches the
    // resource.
    program->restamp();
    EXPECT_GT(program->id(), before);

    indices->addRef();
    indices->release();
    EXPECT_EQ(device->resources().size(), 2u);
    program->release();
    EXPECT_EQ(device->resources().size(), 1u);

    device.reset();
    EXPECT_EQ(indices->device(), nullptr) << "an orphan lives on for its script object";
    // The id comes from the device, so restamping an orphan yields 0, a value no live resource had
    // above. The final release must still work without a device.
    indices->restamp();
    EXPECT_EQ(indices->id(), 0u);
    indices->release();
}

TEST(DeviceResourceTest, TexturesGiveTheirBudgetBackWhenDeleted)
{
    RecordingContext3DDevice device;
    ASSERT_TRUE(device.reserveResource(kKindTexture, 48));
    device.addCompressed(0, 48);
    DeviceTexture* texture = device.createTexture(8, 8, kCompressedSrgb, false, 0);
    // The reservation was made against a kind, before the texture existed. The charged bytes tie
    // it to this texture, so that its deletion knows how much to return to the budget.
    texture->setChargedBytes(48);
    ASSERT_TRUE(device.reserveResource(kKindCubeTexture, 600));
    DeviceCubeTexture* cube = device.createCubeTexture(8, kBgra, false, 0);
    cube->setChargedBytes(600);
    texture->release();
    EXPECT_EQ(device.bytesUsed(kKindTexture), 0u);
    EXPECT_EQ(device.countUsed(kKindTexture), 0u);
    cube->release();
    EXPECT_EQ(device.bytesUsed(kKindCubeTexture), 0u);
}

TEST(DeviceResourceTest, MissingRangesSplitShortenAndVanish)
{
    MissingRanges ranges;
    // After a reset the whole buffer is missing. Ranges include their start but not their end, so
    // uploading 0 to 50 and 60 to 100 leaves {50, 60}, ten elements.
    ranges.reset(100);
    EXPECT_TRUE(ranges.markUploaded(0, 50));
    EXPECT_TRUE(ranges.markUploaded(60, 40));
    EXPECT_EQ(ranges.ranges(), (std::vector<MissingRanges::Range>{{50, 60}}));
    // 90 + 20 is 110, past the 100 elements, and the call is refused as a whole: the part that
    // would fit is not marked. A start of 101 fails even with nothing to upload, while 100 with a
    // count of 0 is allowed.
    EXPECT_FALSE(ranges.markUploaded(90, 20)) << "past the end";
    EXPECT_FALSE(ranges.markUploaded(101, 0));
    EXPECT_EQ(ranges.ranges(), (std::vector<MissingRanges::Range>{{50, 60}})) << "a refused upload changes nothing";
    EXPECT_TRUE(ranges.markUploaded(100, 0));
    EXPECT_TRUE(ranges.markUploaded(50, 10));
    EXPECT_FALSE(ranges.hasMissing());

    ranges.reset(100);
    EXPECT_TRUE(ranges.markUploaded(40, 20));
    EXPECT_EQ(ranges.ranges(), (std::vector<MissingRanges::Range>{{0, 40}, {60, 100}})) << "split in two";
    // The upload covers 30 to 70 and so cuts into both missing ranges at once: the first now ends
    // at 30 and the second starts at 70.
    EXPECT_TRUE(ranges.markUploaded(30, 40));
    EXPECT_EQ(ranges.ranges(), (std::vector<MissingRanges::Range>{{0, 30}, {70, 100}})) << "both shortened";
    EXPECT_TRUE(ranges.markUploaded(0, 100));
    EXPECT_FALSE(ranges.hasMissing());
}

TEST(DeviceResourceTest, IndexCopiesTrackTheSmallestAndLargestIndex)
{
    RecordingContext3DDevice device;
    DeviceIndexBuffer* indices = device.createIndexBuffer(4, 0);
    EXPECT_EQ(indices->minIndex(), 0);
    const uint16_t whole[4] = {5, 9, 7, 5};
    uint16_t copied[4] = {};
    // The first copy replaces the initial extremes: the smallest becomes 5 and is not held at the
    // starting 0.
    EXPECT_TRUE(indices->copyIndices16(whole, copied, 4));
    EXPECT_EQ(indices->minIndex(), 5);
    EXPECT_EQ(indices->maxIndex(), 9);
    EXPECT_EQ(copied[1], 9);
    // 0x10002 loses its upper half and counts as index 2, so the smallest drops from 5 to 2. The
    // largest stays 9, because copying one index does not discard what the earlier copy recorded.
    const uint32_t part[1] = {0x10002};
    EXPECT_TRUE(indices->copyIndices32(part, nullptr, 1));
    EXPECT_EQ(indices->minIndex(), 2) << "a 32-bit value keeps its low 16 bits";
    EXPECT_EQ(indices->maxIndex(), 9);
    EXPECT_FALSE(indices->copyIndices16(whole, nullptr, 5));
    indices->release();
}

TEST(DeviceResourceTest, StreamingTexturesBecomeUsableFromTheirLowestCompleteLevel)
{
    RecordingContext3DDevice device;
    // A 256 pixel side gives levels 0 to 8, and the last argument lets the texture be used from
    // level 2 on. Levels 8 down to 2 must all be present first, so the loop still sees -1 just
    // before level 2 is marked.
    DeviceTexture* texture = device.createTexture(256, 256, kBgra, false, 2);
    EXPECT_EQ(texture->lowestCompleteLevel(), -1);
    for (int32_t level = 8; level >= 2; --level) {
        EXPECT_EQ(texture->lowestCompleteLevel(), -1) << level;
        texture->setCurrentLevel(level);
        texture->markLevelUploaded();
    }
    EXPECT_EQ(texture->lowestCompleteLevel(), 2);
    // With false the question covers the chain from the streaming level down to the smallest, with
    // true it is about level 0 alone. The texture can therefore pass one and fail the other.
    EXPECT_TRUE(texture->isComplete(false));
    EXPECT_FALSE(texture->isComplete(true));
    texture->setCurrentLevel(1);
    texture->markLevelUploaded();
    EXPECT_EQ(texture->lowestCompleteLevel(), 1);
    texture->markSurfaceRendered(0);
    EXPECT_EQ(texture->lowestCompleteLevel(), 0);
    EXPECT_TRUE(texture->isComplete(true));
    texture->release();

    DeviceCubeTexture* cube = device.createCubeTexture(4, kBgra, false, 0);
    // Without streaming the lowest level is reported as 0 even before any upload, so it says
    // nothing about content. isComplete has to be asked for that.
    EXPECT_EQ(cube->lowestCompleteLevel(), 0) << "no streaming: level 0";
    for (int32_t face = 0; face < 5; ++face)
        cube->markSurfaceRendered(face);
    EXPECT_FALSE(cube->isComplete(true)) << "face 5 is missing";
    // The arguments are level 0 and face 5. That completes the base level on six faces, but the
    // smaller levels are still missing, so the full chain is not complete.
    cube->setCurrent(0, 5);
    cube->markLevelUploaded();
    EXPECT_TRUE(cube->isComplete(true));
    EXPECT_FALSE(cube->isComplete(false));
    cube->release();
}

TEST(DeviceResourceTest, MemoryEstimatesCountBlocksAndTheMipChain)
{
    // 256 x 256 x 4 bytes is 262144, and the mip chain adds half of that again. Compressed sizes
    // round up to 4 x 4 blocks: 6 x 4 pixels take two blocks, so 2 x 8 = 16 bytes, or 2 x 16 = 32
    // with alpha and 48 with mips.
    EXPECT_EQ(textureMemoryEstimate(256, 256, kBgra, false), 393216u);
    EXPECT_EQ(textureMemoryEstimate(6, 4, kCompressed, true), 16u);
    EXPECT_EQ(textureMemoryEstimate(6, 4, kCompressedAlpha, false), 48u);
    EXPECT_EQ(textureMemoryEstimate(1, 1, kRgbaFloat, true), 16u);
    EXPECT_EQ(mipLevelCount(256, 128), 9);
    EXPECT_EQ(mipLevelCount(0), 0);
    // Zero passes as a power of two, so a caller that needs a positive size must test for zero
    // itself.
    EXPECT_TRUE(isPowerOfTwo(0));
    EXPECT_FALSE(isPowerOfTwo(96));
}

TEST(DeviceResourceTest, WithoutACompressedUploadTexturesStoreSrgbOrPlainPixels)
{
    RecordingContext3DDevice device;
    const struct {
        int32_t format;
        int32_t stored;
    } cases[] = {
        {kCompressedSrgb, kBgraSrgb},        {kCompressedAlphaSrgb, kBgraSrgb}, {kBgraSrgb, kBgraSrgb},
        {kCompressedYCoCgAlphaSrgb, kBgraSrgb}, {kCompressed, kBgra},           {kCompressedYCoCgAlpha, kBgra},
        {kBgra, kBgra},
    };
    for (const auto& c : cases) {
        DeviceTexture* texture = device.createTexture(8, 8, c.format, false, 0);
        // Compression kind 0 means no compressed data came, so storage falls back to plain pixels.
        // The sRGB formats keep their sRGB storage, and format() goes on reporting what was asked
        // for.
        texture->setCompressionKind(0);
        EXPECT_EQ(texture->storageFormat(), c.stored) << c.format;
        EXPECT_EQ(texture->format(), c.format);
        texture->release();
    }
    DeviceTexture* kept = device.createTexture(8, 8, kCompressed, false, 0);
    kept->setCompressionKind(1);
    EXPECT_EQ(kept->storageFormat(), kCompressed);
    EXPECT_EQ(kept->compressionKind(), 1);
    kept->release();
}

TEST(DeviceResourceTest, AtfCodesMatchTheirFormatFamilies)
{
    const struct {
        int32_t format;
        std::vector<int32_t> accepted;
    } cases[] = {
        {kBgra, {0, 1}},           {kBgraSrgb, {0, 1}},           {kCompressed, {2, 3, 12}},
        {kCompressedSrgb, {2, 3, 12}}, {kCompressedAlpha, {4, 5, 13}}, {kCompressedAlphaSrgb, {4, 5, 13}},
        {kRgbaFloat, {}},          {kCompressedYCoCgAlpha, {}},   {16, {}},
    };
    for (const auto& c : cases) {
        // The loop tries codes 0 to 15, so a code accepted by mistake fails as surely as one
        // wrongly refused. The sRGB formats share the codes of their plain partners, and formats
        // with an empty list take none.
        for (int32_t code = 0; code < 16; ++code) {
            const bool expected = std::find(c.accepted.begin(), c.accepted.end(), code) != c.accepted.end();
            EXPECT_EQ(atfFormatMatches(c.format, code), expected) << c.format << " " << code;
        }
    }
}

TEST(DeviceResourceTest, StandByResourcesAreNeverValid)
{
    Context3DDeviceNull standby;
    EXPECT_EQ(standby.profile(), kProfileUnchosen);
    EXPECT_EQ(standby.maxTextureSize(), 2048);
    DeviceTexture* texture = standby.createTexture(64, 64, kCompressedSrgb, false, 0);
    EXPECT_FALSE(texture->isValid());
    // Allocation fails but the upload reports success even with no data, so a caller cannot use
    // the upload's result to tell that nothing was stored.
    EXPECT_FALSE(texture->allocate(true, 0));
    EXPECT_TRUE(texture->upload(nullptr, 0, 0, 0));
    // The kind is ignored and stays 0, and the storage format is plain kBgra even though the
    // texture was created as sRGB.
    texture->setCompressionKind(1);
    EXPECT_EQ(texture->storageFormat(), kBgra);
    EXPECT_EQ(texture->compressionKind(), 0);
    DeviceIndexBuffer* indices = standby.createIndexBuffer(30, 1);
    EXPECT_FALSE(indices->isValid());
    EXPECT_EQ(indices->bufferUsage(), 1);
    DeviceProgram* program = standby.createProgram();
    // Unlike the texture and the index buffer, a program counts as valid here.
    EXPECT_TRUE(program->isValid());
    // These two creators return null where the others return an object that is not usable, so
    // callers have to test the pointer.
    EXPECT_EQ(standby.createRectangleTexture(4, 4, kBgra, false), nullptr);
    EXPECT_EQ(standby.createVideoTexture(), nullptr);
    EXPECT_FALSE(standby.setRenderTarget(texture, false, 0, 0, 0)) << "no storage to render into";
    std::string info;
    standby.driverInfo(info);
    EXPECT_EQ(info, "Invalid");
    // The list type is spelled out because the three pointers have different types, from which no
    // common element type could be deduced.
    for (DeviceResource* resource : std::initializer_list<DeviceResource*>{texture, indices, program})
        resource->release();
}

} // namespace
} // namespace coreplayer::testing3d
