// Texture and CubeTexture filled from script over the recording back end:
// the checks of every upload in their order with their texts, the level
// sizes each upload needs and passes, the block formats that take plain
// pixels only under strict formats, cube sides, failed device uploads, and
// dispose.

#include <cstring>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using testing3d::RecordingContext3DDevice;
using testing3d::TextureUploadLog;

class UploadTestOwner final : public Context3DOwner {
public:
    void refreshLayer(razuvez::MethodEnv*) override {}
    void afterPresent(Context3DDevice&, bool) override {}
    int32_t displayState() const override { return 2; }
    bool stageScale(float[3]) const override { return false; }
    void contextDisposed(Context3DObject&, bool) override {}
};

class TextureUploadApiTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        movieVersion = 30;
        ScriptProbeFixture::SetUp();
        texts.emplace(core);
        razuvez::VmObject* classObject = toplevel->apiClass(classes::zephyl_display3D_Context3D);
        Atom argv[1] = {classObject->toAtom()};
        EXPECT_EQ(asMovie([&] { return context = classObject->construct(0, argv); }), "[object Context3D]");
        hold(razuvez::atomObject(context));
        auto made = std::make_unique<RecordingContext3DDevice>(device3d::kStandard);
        device = made.get();
        static_cast<Context3DObject*>(razuvez::atomObject(context))->bindDevice(&owner, std::move(made), ~uint64_t(0));
    }

    void TearDown() override
    {
        texts.reset();
        ScriptProbeFixture::TearDown();
    }

    void setStrict(bool formats, bool mipLevels)
    {
        Context3DCompatibility switches = device->compatibility();
        switches.strictTextureFormats = formats;
        switches.strictMipLevels = mipLevels;
        device->setCompatibility(switches);
    }

    Atom integer(int32_t value) { return razuvez::intAtom(value); }
    Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }

    Atom create(const char* method, std::initializer_list<Atom> arguments)
    {
        Atom result = razuvez::undefinedAtom;
        const std::string answer = asMovie([&] { return result = call(context, method, arguments); });
        EXPECT_EQ(answer.rfind("[object ", 0), 0u) << method << ": " << answer;
        if (razuvez::isObjectAtom(result))
            hold(razuvez::atomObject(result));
        return result;
    }
    Atom texture(int32_t width, int32_t height, const char* format)
    {
        return create("createTexture", {integer(width), integer(height), str(format), razuvez::falseAtom});
    }
    Atom cube(int32_t size, const char* format)
    {
        return create("createCubeTexture", {integer(size), str(format), razuvez::falseAtom});
    }
    TextureUploadLog& logOf(Atom object)
    {
        DeviceResource* resource = static_cast<TextureBaseObject*>(razuvez::atomObject(object))->holder.resource();
        if (resource->kind() == device3d::kKindCubeTexture)
            return static_cast<testing3d::StoredCubeTexture*>(resource)->log;
        return static_cast<testing3d::StoredTexture*>(resource)->log;
    }
    std::string on(Atom object, const char* method, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(object, method, arguments); });
    }
    // count bytes counting up from first.
    razuvez::ByteArrayObject* bytes(size_t count, uint8_t first = 0)
    {
        razuvez::ByteArrayObject* made = newByteArray(toplevel);
        hold(made);
        made->byteArray().setLength(uint32_t(count));
        for (size_t i = 0; i < count; ++i)
            made->byteArray().dataPointer()[i] = uint8_t(first + i);
        return made;
    }
    Atom bitmap(int32_t width, int32_t height)
    {
        razuvez::VmObject* classObject = toplevel->apiClass(classes::zephyl_display_BitmapData);
        Atom argv[5] = {classObject->toAtom(), integer(width), integer(height), razuvez::trueAtom,
                        razuvez::VmCore::atomFromUint32(0xff402010)};
        Atom result = razuvez::undefinedAtom;
        asMovie([&] { return result = classObject->construct(4, argv); });
        hold(razuvez::atomObject(result));
        return result;
    }

    std::optional<MessageTexts> texts;
    Atom context = razuvez::undefinedAtom;
    RecordingContext3DDevice* device = nullptr;
    UploadTestOwner owner;

    const std::string badSize = "RangeError: Error #3669: Bad input size.";
    const std::string mipTooLarge = "ArgumentError: Error #3674: Miplevel too large.";
    const std::string mismatch = "ArgumentError: Error #3675: Texture format mismatch.";
    const std::string gone = "Error: Error #3694: The object was disposed by an earlier call of dispose() on it.";
};

using Lines = std::vector<std::string>;

// A 256 x 256 texture has levels 0 to 8: level 8 is 1 x 1 and needs 4
// bytes after the offset; level 9, one past the last, is refused under
// strictMipLevels and taken as 1 x 1 without it; 10 is always refused.
TEST_F(TextureUploadApiTest, EachLevelNeedsItsBytesAfterTheOffset)
{
    const Atom square = texture(256, 256, "bgra");
    TextureUploadLog& log = logOf(square);
    const auto upload = [&](razuvez::ByteArrayObject* data, uint32_t offset, uint32_t level) {
        return on(square, "uploadFromByteArray",
                  {data->toAtom(), razuvez::VmCore::atomFromUint32(offset), razuvez::VmCore::atomFromUint32(level)});
    };
    EXPECT_EQ(upload(bytes(4), 0, 8), "undefined");
    EXPECT_EQ(upload(bytes(3), 0, 8), badSize);
    EXPECT_EQ(upload(bytes(6), 2, 8), "undefined");
    EXPECT_EQ(log.first[0], 2) << "read from the offset";
    EXPECT_EQ(upload(bytes(6), 3, 8), badSize);
    EXPECT_EQ(upload(bytes(4), 4, 8), badSize) << "an offset at the end, even for one pixel";
    EXPECT_EQ(upload(bytes(64 * 64 * 4 - 1), 0, 2), badSize);
    EXPECT_EQ(upload(bytes(64 * 64 * 4), 0, 2), "undefined");
    EXPECT_EQ(upload(bytes(4), 0, 9), mipTooLarge);
    setStrict(true, false);
    EXPECT_EQ(upload(bytes(4), 0, 9), "undefined");
    EXPECT_EQ(upload(bytes(4), 0, 10), mipTooLarge);
    EXPECT_EQ(log.lines, (Lines{"L8 F0 1x1 row4 fmt1", "L8 F0 1x1 row4 fmt1", "L2 F0 64x64 row256 fmt1",
                                "L9 F0 1x1 row4 fmt1"}));
}

// Rows are the level's width in the texture's own format, halved per level
// down to one pixel.
TEST_F(TextureUploadApiTest, LevelRowsFollowTheFormatAndHalveDownToOnePixel)
{
    const Atom packed = texture(64, 64, "bgraPacked4444");
    const Atom narrow = texture(2, 8, "bgra");
    for (uint32_t level = 0; level < 2; ++level)
        EXPECT_EQ(on(packed, "uploadFromByteArray",
                     {bytes(64 * 64 * 2)->toAtom(), integer(0), razuvez::VmCore::atomFromUint32(level)}),
                  "undefined");
    for (uint32_t level = 0; level < 4; ++level)
        EXPECT_EQ(on(narrow, "uploadFromByteArray",
                     {bytes(64)->toAtom(), integer(0), razuvez::VmCore::atomFromUint32(level)}),
                  "undefined");
    EXPECT_EQ(logOf(packed).lines, (Lines{"L0 F0 64x64 row128 fmt10", "L1 F0 32x32 row64 fmt10"}));
    EXPECT_EQ(logOf(narrow).lines,
              (Lines{"L0 F0 2x8 row8 fmt1", "L1 F0 1x4 row4 fmt1", "L2 F0 1x2 row4 fmt1", "L3 F0 1x1 row4 fmt1"}));
}

// Null first (even on a disposed texture), then a disposed texture quietly
// takes nothing, then a context that went, then the cube's side, then the
// level.
TEST_F(TextureUploadApiTest, ChecksRunInTheirOrder)
{
    const Atom flat = texture(8, 8, "bgra");
    const Atom faces = cube(8, "bgra");
    const Atom none = razuvez::nullObjectAtom;
    const std::string nullSource = "TypeError: Error #2007: Parameter source must be non-null.";
    const std::string nullData = "TypeError: Error #2007: Parameter data must be non-null.";
    const Atom big = bytes(8 * 8 * 4)->toAtom();
    EXPECT_EQ(on(faces, "uploadFromByteArray", {big, integer(0), integer(6), integer(99)}),
              "ArgumentError: Error #3673: Cube side must be [0..5].");
    EXPECT_EQ(on(faces, "uploadFromByteArray", {big, integer(0), integer(5), integer(4)}), mipTooLarge);
    EXPECT_EQ(on(faces, "uploadFromBitmapData", {bitmap(8, 8), integer(6), integer(0)}),
              "ArgumentError: Error #3673: Cube side must be [0..5].");

    const Atom disposedFlat = texture(8, 8, "bgra");
    const Atom disposedCube = cube(8, "bgra");
    EXPECT_EQ(on(disposedFlat, "dispose", {}), "undefined");
    EXPECT_EQ(on(disposedFlat, "dispose", {}), "undefined") << "a second dispose does nothing";
    EXPECT_EQ(on(disposedCube, "dispose", {}), "undefined");
    EXPECT_EQ(on(disposedFlat, "uploadFromBitmapData", {none, integer(0)}), nullSource);
    EXPECT_EQ(on(disposedFlat, "uploadFromByteArray", {none, integer(0), integer(0)}), nullData);
    EXPECT_EQ(on(disposedCube, "uploadFromBitmapData", {none, integer(0), integer(0)}), nullSource);
    EXPECT_EQ(on(disposedCube, "uploadFromByteArray", {none, integer(0), integer(0), integer(0)}), nullData);
    EXPECT_EQ(on(disposedFlat, "uploadFromByteArray", {bytes(1)->toAtom(), integer(5), integer(40)}), "undefined");
    EXPECT_EQ(on(disposedCube, "uploadFromByteArray", {big, integer(0), integer(9), integer(0)}), "undefined");

    ASSERT_EQ(asMovie([&] { return call(context, "dispose", {razuvez::falseAtom}); }), "undefined");
    EXPECT_EQ(on(flat, "uploadFromByteArray", {big, integer(0), integer(40)}), gone);
    EXPECT_EQ(on(flat, "uploadFromBitmapData", {bitmap(8, 8), integer(0)}), gone);
    EXPECT_EQ(on(faces, "uploadFromByteArray", {big, integer(0), integer(9), integer(0)}), gone);
    EXPECT_EQ(on(flat, "dispose", {}), "undefined") << "an orphan goes quietly";
    EXPECT_TRUE(logOf(faces).lines.empty());
}

// The block formats refuse plain pixels unless strict formats are on; then
// the pixels go as bgra, bracketed as a full upload. A cube refuses a
// bitmap only in the two plain block formats.
TEST_F(TextureUploadApiTest, BlockFormatsTakePlainPixelsOnlyUnderStrictFormats)
{
    const struct {
        const char* format;
        bool cubeTakesBitmapLoosely;
    } cases[] = {
        {"compressed", false},
        {"compressedAlpha", false},
        {"compressedSRGB", true},
    };
    for (const auto& c : cases) {
        setStrict(false, true);
        const Atom flat = texture(4, 4, c.format);
        const Atom faces = cube(4, c.format);
        EXPECT_EQ(on(flat, "uploadFromBitmapData", {bitmap(4, 4), integer(0)}), mismatch) << c.format;
        EXPECT_EQ(on(flat, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(0)}), mismatch)
            << c.format;
        EXPECT_EQ(on(faces, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(1), integer(0)}),
                  mismatch)
            << c.format;
        EXPECT_EQ(on(faces, "uploadFromBitmapData", {bitmap(4, 4), integer(1), integer(0)}),
                  c.cubeTakesBitmapLoosely ? "undefined" : mismatch)
            << c.format;
        EXPECT_TRUE(logOf(flat).lines.empty()) << c.format;

        setStrict(true, true);
        EXPECT_EQ(on(flat, "uploadFromBitmapData", {bitmap(4, 4), integer(0)}), "undefined") << c.format;
        EXPECT_EQ(on(flat, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(0)}), "undefined")
            << c.format;
        EXPECT_EQ(logOf(flat).lines, (Lines{"begin", "L0 F0 4x4 row16 fmt1", "end", "begin",
                                            "L0 F0 4x4 row16 fmt1", "end"}))
            << c.format;
    }
}

// A cube passes its side as the face, and its level size without raising
// it to 1: past the last level it needs no bytes, but the offset must
// still lie inside the array.
TEST_F(TextureUploadApiTest, CubeSidesAndLevels)
{
    setStrict(true, false);
    const Atom faces = cube(16, "bgra");
    EXPECT_EQ(on(faces, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(3), integer(2)}),
              "undefined");
    EXPECT_EQ(on(faces, "uploadFromByteArray", {bytes(63)->toAtom(), integer(0), integer(3), integer(2)}), badSize);
    EXPECT_EQ(on(faces, "uploadFromByteArray", {bytes(1)->toAtom(), integer(0), integer(0), integer(5)}),
              "undefined");
    EXPECT_EQ(on(faces, "uploadFromByteArray", {bytes(1)->toAtom(), integer(1), integer(0), integer(5)}), badSize);
    EXPECT_EQ(logOf(faces).lines, (Lines{"L2 F3 4x4 row16 fmt1", "L5 F0 0x0 row0 fmt1"}));
}

// A bitmap goes at its own size in bgra with its row bytes, whatever the
// level's size; a disposed bitmap is refused with 2015.
TEST_F(TextureUploadApiTest, BitmapsGoAtTheirOwnSize)
{
    const Atom flat = texture(8, 8, "bgra");
    const Atom faces = cube(8, "bgra");
    const Atom picture = bitmap(3, 5);
    EXPECT_EQ(on(flat, "uploadFromBitmapData", {picture, integer(1)}), "undefined");
    EXPECT_EQ(on(faces, "uploadFromBitmapData", {picture, integer(4), integer(0)}), "undefined");
    PlatformBitmap* surface = static_cast<BitmapDataObject*>(razuvez::atomObject(picture))->core()->surface();
    const std::string row = std::to_string(surface->getRowBytes());
    EXPECT_EQ(logOf(flat).lines, (Lines{"L1 F0 3x5 row" + row + " fmt1"}));
    EXPECT_EQ(logOf(faces).lines, (Lines{"L0 F4 3x5 row" + row + " fmt1"}));
    EXPECT_EQ(logOf(flat).first[0], 0x10) << "blue first";
    EXPECT_EQ(logOf(flat).first[3], 0xff);
    EXPECT_TRUE(surface->lock(nullptr)) << "the upload unlocked the bitmap";
    surface->unlock();

    EXPECT_EQ(on(picture, "dispose", {}), "undefined");
    EXPECT_EQ(on(flat, "uploadFromBitmapData", {picture, integer(0)}),
              "ArgumentError: Error #2015: Invalid BitmapData.");
}

// A failed device upload is 3675 under strict formats; without them content
// takes the call as done.
TEST_F(TextureUploadApiTest, AFailedDeviceUploadIsAMismatchOnlyUnderStrictFormats)
{
    const Atom flat = texture(4, 4, "bgra");
    const Atom faces = cube(4, "bgra");
    logOf(flat).fails = true;
    logOf(faces).fails = true;
    EXPECT_EQ(on(flat, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(0)}), mismatch);
    EXPECT_EQ(on(flat, "uploadFromBitmapData", {bitmap(4, 4), integer(0)}), mismatch);
    EXPECT_EQ(on(faces, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(2), integer(0)}), mismatch);
    setStrict(false, true);
    EXPECT_EQ(on(flat, "uploadFromByteArray", {bytes(64)->toAtom(), integer(0), integer(0)}), "undefined");
    EXPECT_EQ(on(faces, "uploadFromBitmapData", {bitmap(4, 4), integer(2), integer(0)}), "undefined");
    EXPECT_EQ(logOf(flat).lines.size(), 3u);
}

// A byte array another worker shares is read from a copy taken under its
// storage's lock, its length checked again there.
TEST_F(TextureUploadApiTest, SharedByteArraysAreUploadedFromACopy)
{
    const Atom flat = texture(2, 2, "bgra");
    razuvez::ByteArrayObject* shared = bytes(20, 7);
    shared->byteArray().setShareable(true);
    razuvez::ByteArrayObject* other = newByteArray(toplevel);
    hold(other);
    other->byteArray().adoptSharedBuffer(shared->byteArray().buffer());
    ASSERT_TRUE(shared->byteArray().isShared());
    EXPECT_EQ(on(flat, "uploadFromByteArray", {shared->toAtom(), integer(4), integer(0)}), "undefined");
    EXPECT_EQ(logOf(flat).first[0], 11);
    EXPECT_EQ(on(flat, "uploadFromByteArray", {shared->toAtom(), integer(5), integer(0)}), badSize);
}

} // namespace
} // namespace coreplayer::api
