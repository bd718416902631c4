// Texture and CubeTexture filled from script over the recording back end:
// the checks of every upload in their order with their texts, the level
// sizes each upload needs and passes, the block formats that take plain
// pixels only under strict formats, cube sides, failed device uploads,
// dispose, and ATF containers: their header checks, the family chosen for
// a new texture, and how their levels reach the device. The asynchronous
// uploads run on real worker threads; the fixture's tick comes once they
// have ended, so each test sees the outcome a next tick would.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <set>
#include <thread>
#include <utility>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "api/display3D/Texture3DObject.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/api/display3D/CallRecordPeer.h"
#include "tests/player/gpu/device3d/RecordingContext3DDevice.h"
#include "tests/player/gpu/texture/AtfFileWriter.h"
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
        VyrRuntime::instance().setMaxSwfVersion(0);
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
        if (resource->kind() == device3d::kKindRectangleTexture)
            return static_cast<testing3d::StoredRectangleTexture*>(resource)->log;
        return static_cast<testing3d::StoredTexture*>(resource)->log;
    }
    std::string on(Atom object, const char* method, std::initializer_list<Atom> arguments)
    {
        return asMovie([&] { return call(object, method, arguments); });
    }
    DeviceTextureBase& deviceTexture(Atom object)
    {
        return *static_cast<DeviceTextureBase*>(
            static_cast<TextureBaseObject*>(razuvez::atomObject(object))->holder.resource());
    }
    razuvez::ByteArrayObject* array(const std::vector<uint8_t>& content)
    {
        razuvez::ByteArrayObject* made = newByteArray(toplevel);
        hold(made);
        made->byteArray().setLength(uint32_t(content.size()));
        if (!content.empty())
            std::memcpy(made->byteArray().dataPointer(), content.data(), content.size());
        return made;
    }
    std::string uploadAtf(Atom object, const std::vector<uint8_t>& file, uint32_t offset = 0)
    {
        return on(object, "uploadCompressedTextureFromByteArray",
                  {array(file)->toAtom(), razuvez::VmCore::atomFromUint32(offset)});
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
    const std::string decodingFailed = "ArgumentError: Error #3677: Texture decoding failed. Internal error.";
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

using testimages::AtfFile;
using testimages::Bytes;

// Non-zero bytes, so that no level reads as empty.
Bytes filled(size_t size, uint8_t seed)
{
    Bytes out(size);
    for (size_t i = 0; i < size; ++i)
        out[i] = uint8_t((seed + i * 7) | 1);
    return out;
}

// Code 3 (5 with alpha): every level's DXT, PVRTC and ETC1 blocks stored
// raw; withDxt false leaves the DXT part empty and emptyEtc1 the ETC1 one.
AtfFile rawBlockFile(int32_t log2Width, int32_t log2Height, int32_t levels, bool alpha = false, bool cube = false,
                     bool withDxt = true, bool emptyEtc1 = false)
{
    AtfFile f;
    f.format = alpha ? 5 : 3;
    f.cube = cube;
    f.log2Width = log2Width;
    f.log2Height = log2Height;
    f.levels = levels;
    for (int32_t face = 0; face < (cube ? 6 : 1); ++face) {
        for (int32_t j = 0; j < levels; ++j) {
            const size_t w = size_t(std::max(1, (1 << log2Width) >> j));
            const size_t h = size_t(std::max(1, (1 << log2Height) >> j));
            const size_t blocks = ((w + 3) / 4) * ((h + 3) / 4);
            const size_t pvrtc = (std::max<size_t>(8, w) / 4) * (std::max<size_t>(8, h) / 4);
            const uint8_t seed = uint8_t(face * 16 + j);
            f.subBlocks.push_back(withDxt ? filled(blocks * (alpha ? 16 : 8), seed) : Bytes{});
            f.subBlocks.push_back(filled(pvrtc * 8, uint8_t(seed + 100)));
            f.subBlocks.push_back(emptyEtc1 ? Bytes{} : filled(blocks * 8 * (alpha ? 2 : 1), uint8_t(seed + 200)));
        }
    }
    return f;
}

// Raw 5-6-5 (code 9) or 4-4-4-4 (code 7) levels.
AtfFile rawPixelFile(uint8_t code, int32_t log2Width, int32_t log2Height, int32_t levels, int32_t version = -1)
{
    AtfFile f;
    f.version = version;
    f.format = code;
    f.log2Width = log2Width;
    f.log2Height = log2Height;
    f.levels = levels;
    for (int32_t j = 0; j < levels; ++j) {
        const size_t w = size_t(std::max(1, (1 << log2Width) >> j));
        const size_t h = size_t(std::max(1, (1 << log2Height) >> j));
        f.subBlocks.push_back(filled(w * h * 2, uint8_t(j)));
    }
    return f;
}

class AtfTextureUploadApiTest : public TextureUploadApiTest {};

// The header at the offset, in order: six bytes, "ATF", the extended
// header's ceiling and version, the container within the array. Nothing is
// read past the array: an extended header cut before its length word is
// short of bytes, and a container of six bytes has no format byte.
TEST_F(AtfTextureUploadApiTest, TheHeaderIsCheckedBeforeAnythingDecodes)
{
    setStrict(false, true);
    const Atom packed = texture(2, 2, "bgrPacked565");
    const Bytes file = rawPixelFile(9, 1, 1, 1).bytes();
    Bytes shifted = {9, 9, 9};
    shifted.insert(shifted.end(), file.begin(), file.end());
    Bytes cutShort = file;
    cutShort.pop_back();
    Bytes notAtf = file;
    notAtf[2] = 'G';
    const Bytes extendedStub = {'A', 'T', 'F', 0, 0, 0, 0xff, 2};
    const struct {
        Bytes bytes;
        uint32_t offset;
        std::string outcome;
    } cases[] = {
        {file, 0, "undefined"},
        {shifted, 3, "undefined"},
        {Bytes(file.begin(), file.begin() + 5), 0, badSize},
        {shifted, 4, decodingFailed},
        {file, uint32_t(file.size() - 5), badSize},
        {file, 0x80000000u, badSize},
        {notAtf, 0, decodingFailed},
        {cutShort, 0, badSize},
        {extendedStub, 0, badSize},
        {Bytes{'A', 'T', 'F', 0, 0, 0}, 0, decodingFailed},
        {rawPixelFile(9, 1, 1, 1, 0).bytes(), 0, decodingFailed},
        {rawPixelFile(9, 1, 1, 1, 2).bytes(), 0, "undefined"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(uploadAtf(packed, c.bytes, c.offset), c.outcome) << c.offset << " of " << c.bytes.size();

    // Version 3 needs a ceiling of 46; any extended header 30.
    const Bytes version3 = rawPixelFile(9, 1, 1, 1, 3).bytes();
    VyrRuntime::instance().setMaxSwfVersion(45);
    EXPECT_EQ(uploadAtf(packed, version3), decodingFailed);
    EXPECT_EQ(uploadAtf(packed, rawPixelFile(9, 1, 1, 1, 2).bytes()), "undefined");
    VyrRuntime::instance().setMaxSwfVersion(46);
    EXPECT_EQ(uploadAtf(packed, version3), "undefined");
    VyrRuntime::instance().setMaxSwfVersion(29);
    EXPECT_EQ(uploadAtf(packed, rawPixelFile(9, 1, 1, 1, 2).bytes()), decodingFailed);
    EXPECT_EQ(uploadAtf(packed, file), "undefined") << "the short header needs no ceiling";

    const Atom none = razuvez::nullObjectAtom;
    EXPECT_EQ(on(packed, "uploadCompressedTextureFromByteArray", {none, integer(0)}),
              "TypeError: Error #2007: Parameter data must be non-null.");
    const Atom disposed = texture(2, 2, "bgrPacked565");
    EXPECT_EQ(on(disposed, "dispose", {}), "undefined");
    EXPECT_EQ(uploadAtf(disposed, notAtf), "undefined");
    ASSERT_EQ(asMovie([&] { return call(context, "dispose", {razuvez::falseAtom}); }), "undefined");
    EXPECT_EQ(uploadAtf(packed, notAtf), gone);
}

// A new block texture takes the first family the device has whose part
// holds data: the alpha formats try ETC2, DXT, ETC1 and PVRTC by the bits
// 0x80, 0x10, 0x20, 0x40, the plain ones by 0x08, 0x01, 0x02, 0x04 (PVRTC
// only for a square 2D texture). With none, the texture becomes bgra and
// takes 32-bit pixels. An empty ETC1 part ends the alpha formats' search.
TEST_F(AtfTextureUploadApiTest, ANewTextureTakesTheFirstFamilyTheDeviceHas)
{
    device->texturesStartEmpty = true;
    const struct {
        const char* format;
        uint32_t support;
        AtfFile file;
        int32_t width;
        int32_t height;
        const char* line;
        int32_t kind;
        int32_t storage;
    } cases[] = {
        {"compressedAlpha", 0x11, rawBlockFile(3, 3, 1, true), 8, 8, "L0 F0 8x8 row32 fmt8", 0x10, 8},
        {"compressedAlpha", 0x11, rawBlockFile(3, 3, 1, true, false, false), 8, 8, "L0 F0 8x8 row32 fmt1", 0, 1},
        {"compressed", 0x11, rawBlockFile(3, 3, 1), 8, 8, "L0 F0 8x8 row16 fmt6", 0x01, 6},
        {"compressed", 0x06, rawBlockFile(3, 3, 1, false, false, true, true), 8, 8, "L0 F0 8x8 row16 fmt6", 0x04, 6},
        {"compressed", 0x06, rawBlockFile(3, 2, 1, false, false, true, true), 8, 4, "L0 F0 8x4 row32 fmt1", 0, 1},
        {"compressedAlpha", 0x60, rawBlockFile(3, 3, 1, true, false, true, true), 8, 8, "L0 F0 8x8 row32 fmt1", 0,
         1},
        {"compressedSRGB", 0x02, rawBlockFile(3, 3, 1), 8, 8, "L0 F0 8x8 row16 fmt6", 0x02, 12},
        {"compressedSRGB", 0x00, rawBlockFile(3, 3, 1), 8, 8, "L0 F0 8x8 row32 fmt1", 0, 11},
    };
    for (const auto& c : cases) {
        device->compressionSupport = c.support;
        const Atom made = texture(c.width, c.height, c.format);
        EXPECT_EQ(uploadAtf(made, c.file.bytes()), "undefined") << c.format << " " << c.support;
        EXPECT_EQ(logOf(made).lines, (Lines{"begin", c.line, "end"})) << c.format << " " << c.support;
        EXPECT_EQ(deviceTexture(made).compressionKind(), c.kind) << c.format << " " << c.support;
        EXPECT_EQ(deviceTexture(made).storageFormat(), c.storage) << c.format << " " << c.support;
    }

    // Under strict formats the code must fit the creation format first.
    const Atom plain = texture(8, 8, "bgra");
    EXPECT_EQ(uploadAtf(plain, rawBlockFile(3, 3, 1).bytes()), mismatch);
    EXPECT_TRUE(logOf(plain).lines.empty());
}

// A texture whose storage keeps a family (as a GL texture's does from its
// creation) takes only that family's part: a container whose data is all in
// other families' parts is a mismatch, and nothing is uploaded, where it
// would upload empty levels and report success.
TEST_F(AtfTextureUploadApiTest, AContainerWithNothingInTheStoragesFamilyIsAMismatch)
{
    setStrict(false, true);
    const struct {
        const char* name;
        const char* format;
        int32_t kind;
        AtfFile file;
        std::string outcome;
        Lines lines;
    } cases[] = {
        {"DXT storage, DXT part", "compressed", 0x01, rawBlockFile(3, 3, 1), "undefined",
         {"begin", "L0 F0 8x8 row16 fmt6", "end"}},
        {"DXT storage, ETC1 and PVRTC parts only", "compressed", 0x01, rawBlockFile(3, 3, 1, false, false, false),
         mismatch, {}},
        {"ETC1 storage, ETC1 part empty", "compressed", 0x02, rawBlockFile(3, 3, 1, false, false, true, true), mismatch,
         {}},
        // The reader itself refuses an alpha container's empty DXT part.
        {"alpha DXT storage, DXT part empty", "compressedAlpha", 0x10, rawBlockFile(3, 3, 1, true, false, false),
         decodingFailed, {}},
    };
    for (const auto& c : cases) {
        const Atom made = texture(8, 8, c.format);
        deviceTexture(made).setCompressionKind(c.kind);
        ASSERT_TRUE(deviceTexture(made).isValid()) << c.name;
        EXPECT_EQ(uploadAtf(made, c.file.bytes()), c.outcome) << c.name;
        EXPECT_EQ(logOf(made).lines, c.lines) << c.name;
        EXPECT_EQ(deviceTexture(made).compressionKind(), c.kind) << c.name << ": the storage keeps its family";
    }
}

// Sizes are compared before kinds: a 2D texture refuses another size with
// 3679; a cube a container not square with 3678 and another size with
// 3679; a cube container into a 2D texture and the reverse are mismatches.
TEST_F(AtfTextureUploadApiTest, ContainersMustMatchTheTexturesShapeAndKind)
{
    setStrict(false, true);
    const std::string sizeMismatch = "ArgumentError: Error #3679: Texture size does not match.";
    const Atom flat = texture(8, 8, "bgra");
    const Atom faces = cube(8, "bgra");
    EXPECT_EQ(uploadAtf(flat, rawBlockFile(2, 3, 1).bytes()), sizeMismatch);
    EXPECT_EQ(uploadAtf(flat, rawBlockFile(3, 3, 1, false, true).bytes()), mismatch);
    EXPECT_EQ(uploadAtf(faces, rawBlockFile(3, 2, 1, false, true).bytes()),
              "ArgumentError: Error #3678: Texture needs to be square.");
    EXPECT_EQ(uploadAtf(faces, rawBlockFile(2, 2, 1, false, true).bytes()), sizeMismatch);
    EXPECT_EQ(uploadAtf(faces, rawBlockFile(3, 3, 1).bytes()), mismatch);
    EXPECT_EQ(uploadAtf(flat, rawPixelFile(9, 3, 3, 1).bytes()), mismatch) << "5-6-5 levels into bgra";
    EXPECT_TRUE(logOf(flat).lines.empty());
    EXPECT_TRUE(logOf(faces).lines.empty());
}

// Each level's rows: blocks or pixels of the level's width, at least one;
// a cube's ATF faces land swapped in pairs.
TEST_F(AtfTextureUploadApiTest, LevelsGoWithTheirRowsAndCubeFacesSwapInPairs)
{
    setStrict(false, true);
    const Atom packed = texture(64, 64, "bgraPacked4444");
    EXPECT_EQ(uploadAtf(packed, rawPixelFile(7, 6, 6, 2).bytes()), "undefined");
    EXPECT_EQ(logOf(packed).lines, (Lines{"begin", "L0 F0 64x64 row128 fmt10", "L1 F0 32x32 row64 fmt10", "end"}));

    const Atom narrow = texture(2, 8, "bgra");
    EXPECT_EQ(uploadAtf(narrow, rawBlockFile(1, 3, 4).bytes()), "undefined");
    EXPECT_EQ(logOf(narrow).lines, (Lines{"begin", "L0 F0 2x8 row8 fmt1", "L1 F0 1x4 row4 fmt1",
                                          "L2 F0 1x2 row4 fmt1", "L3 F0 1x1 row4 fmt1", "end"}));

    const Atom faces = cube(4, "bgra");
    EXPECT_EQ(uploadAtf(faces, rawBlockFile(2, 2, 1, false, true).bytes()), "undefined");
    EXPECT_EQ(logOf(faces).lines, (Lines{"begin", "L0 F1 4x4 row16 fmt1", "L0 F0 4x4 row16 fmt1",
                                         "L0 F3 4x4 row16 fmt1", "L0 F2 4x4 row16 fmt1", "L0 F5 4x4 row16 fmt1",
                                         "L0 F4 4x4 row16 fmt1", "end"}));

    logOf(narrow).fails = true;
    EXPECT_EQ(uploadAtf(narrow, rawBlockFile(1, 3, 4).bytes()), "undefined") << "quiet without strict formats";
    setStrict(true, true);
    EXPECT_EQ(uploadAtf(narrow, rawBlockFile(1, 3, 4).bytes()), mismatch);
}

// A shared array is read from a copy taken under its storage's lock.
TEST_F(AtfTextureUploadApiTest, ASharedArrayIsDecodedFromACopy)
{
    setStrict(false, true);
    const Atom packed = texture(2, 2, "bgrPacked565");
    razuvez::ByteArrayObject* shared = array(rawPixelFile(9, 1, 1, 1).bytes());
    shared->byteArray().setShareable(true);
    razuvez::ByteArrayObject* other = newByteArray(toplevel);
    hold(other);
    other->byteArray().adoptSharedBuffer(shared->byteArray().buffer());
    ASSERT_TRUE(shared->byteArray().isShared());
    EXPECT_EQ(on(packed, "uploadCompressedTextureFromByteArray", {shared->toAtom(), integer(0)}), "undefined");
    EXPECT_EQ(logOf(packed).lines, (Lines{"begin", "L0 F0 2x2 row4 fmt9", "end"}));
    EXPECT_EQ(logOf(packed).first[0], 1) << "the level's first byte";
}

// A rectangle texture has one level of its own size in its format; its
// byte size is checked before its device, and a refused upload returns.
TEST_F(TextureUploadApiTest, RectangleTexturesTakeOneLevelOfTheirSize)
{
    const Atom half = create("createRectangleTexture", {integer(16), integer(16), str("rgbaHalfFloat"),
                                                        razuvez::falseAtom});
    const auto upload = [&](razuvez::ByteArrayObject* data, uint32_t offset) {
        return on(half, "uploadFromByteArray", {data->toAtom(), razuvez::VmCore::atomFromUint32(offset)});
    };
    EXPECT_EQ(upload(bytes(2047), 0), badSize);
    EXPECT_EQ(upload(bytes(2048), 0), "undefined");
    EXPECT_EQ(upload(bytes(2050), 2), "undefined");
    EXPECT_EQ(upload(bytes(2048), 2048), badSize) << "an offset at the end";
    const Atom wide = create("createRectangleTexture", {integer(6), integer(3), str("bgra"), razuvez::falseAtom});
    const Atom picture = bitmap(5, 2);
    EXPECT_EQ(on(wide, "uploadFromBitmapData", {picture}), "undefined");
    const std::string row = std::to_string(
        static_cast<BitmapDataObject*>(razuvez::atomObject(picture))->core()->surface()->getRowBytes());
    EXPECT_EQ(logOf(half).lines, (Lines{"L0 F0 16x16 row128 fmt2", "L0 F0 16x16 row128 fmt2"}));
    EXPECT_EQ(logOf(wide).lines, (Lines{"L0 F0 5x2 row" + row + " fmt1"}));

    logOf(wide).fails = true;
    EXPECT_EQ(on(wide, "uploadFromByteArray", {bytes(72)->toAtom(), integer(0)}), "undefined");
    EXPECT_EQ(on(picture, "dispose", {}), "undefined");
    EXPECT_EQ(on(wide, "uploadFromBitmapData", {picture}), "ArgumentError: Error #2015: Invalid BitmapData.");
    EXPECT_EQ(on(wide, "uploadFromBitmapData", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter source must be non-null.");

    EXPECT_EQ(on(half, "dispose", {}), "undefined");
    EXPECT_EQ(on(half, "dispose", {}), "undefined");
    EXPECT_EQ(upload(bytes(1), 5), "undefined") << "a disposed texture takes nothing";
    EXPECT_EQ(on(half, "uploadFromByteArray", {razuvez::nullObjectAtom, integer(0)}),
              "TypeError: Error #2007: Parameter data must be non-null.");
    ASSERT_EQ(asMovie([&] { return call(context, "dispose", {razuvez::falseAtom}); }), "undefined");
    EXPECT_EQ(on(wide, "uploadFromByteArray", {bytes(71)->toAtom(), integer(0)}), badSize) << "size before device";
    EXPECT_EQ(on(wide, "uploadFromByteArray", {bytes(72)->toAtom(), integer(0)}), gone);
    EXPECT_EQ(on(wide, "uploadFromBitmapData", {bitmap(2, 2)}), gone);
}

// A player whose upload workers get a GL context, or none when refuses is
// set; it counts the contexts made and released and notes the threads that
// asked.
class BackgroundGpuPlayer final : public CorePlayer {
public:
    using CorePlayer::CorePlayer;

    bool makeBackgroundGpuContextCurrent() override
    {
        std::lock_guard<std::mutex> hold(lock);
        threads.insert(std::this_thread::get_id());
        if (refuses)
            return false;
        ++made;
        return true;
    }
    void releaseBackgroundGpuContext() override
    {
        std::lock_guard<std::mutex> hold(lock);
        ++released;
    }

    std::mutex lock;
    std::set<std::thread::id> threads;
    int32_t made = 0;
    int32_t released = 0;
    bool refuses = false;
};

class AsyncTextureUploadApiTest : public TextureUploadApiTest {
protected:
    CorePlayer* makePlayer() override { return gpuPlayer = new BackgroundGpuPlayer(globals.get(), gc, nullptr); }

    Context3DObject* context3D() { return static_cast<Context3DObject*>(razuvez::atomObject(context)); }
    // The next tick once the upload threads have ended: the fixture's tick
    // comes when it says, and never before a worker is done.
    void tick()
    {
        context3D()->stopAsyncWork();
        context3D()->completeAsyncUploads();
    }
    // "ready" and "error <id> <text>" lines for the texture's events.
    void listen(Atom texture, const char* name)
    {
        names[razuvez::atomObject(texture)] = name;
        add(texture, "textureReady", listener("ready"));
        add(texture, "error", listener("error", [this](EventObject* e) {
                journal.back() += " " + text(get(e->toAtom(), "errorID")) + " " + text(get(e->toAtom(), "text"));
            }));
    }
    std::string text(Atom value) { return razuvez::StringUtf8View(core->convertToString(value)).c_str(); }
    Atom level(uint32_t value) { return razuvez::VmCore::atomFromUint32(value); }

    BackgroundGpuPlayer* gpuPlayer = nullptr;
    const std::string levelZeroOnly = "Error: Error #3791: Asynchronous upload is available for miplevel 0 only.";
};

// The level comes first, even before a null source or a disposed texture;
// then the checks of a synchronous upload, in their order.
TEST_F(AsyncTextureUploadApiTest, OnlyLevelZeroIsCheckedBeforeAnythingElse)
{
    const Atom flat = texture(8, 8, "bgra");
    const Atom disposedFlat = texture(8, 8, "bgra");
    ASSERT_EQ(on(disposedFlat, "dispose", {}), "undefined");
    const Atom none = razuvez::nullObjectAtom;
    for (const Atom target : {flat, disposedFlat}) {
        EXPECT_EQ(on(target, "uploadFromBitmapDataAsync", {none, level(1)}), levelZeroOnly);
        EXPECT_EQ(on(target, "uploadFromByteArrayAsync", {none, integer(0), level(3)}), levelZeroOnly);
    }
    EXPECT_EQ(on(flat, "uploadFromBitmapDataAsync", {none, level(0)}),
              "TypeError: Error #2007: Parameter source must be non-null.");
    EXPECT_EQ(on(flat, "uploadFromByteArrayAsync", {none, integer(0), level(0)}),
              "TypeError: Error #2007: Parameter data must be non-null.");
    EXPECT_EQ(on(disposedFlat, "uploadFromByteArrayAsync", {bytes(1)->toAtom(), integer(0), level(0)}), "undefined");
    EXPECT_EQ(on(flat, "uploadFromByteArrayAsync", {bytes(8 * 8 * 4)->toAtom(), integer(1), level(0)}), badSize);
    setStrict(false, false);
    const Atom block = texture(8, 8, "compressed");
    EXPECT_EQ(on(block, "uploadFromBitmapDataAsync", {bitmap(8, 8), level(0)}), mismatch);
    ASSERT_EQ(asMovie([&] { return call(context, "dispose", {razuvez::falseAtom}); }), "undefined");
    EXPECT_EQ(on(flat, "uploadFromBitmapDataAsync", {bitmap(8, 8), level(0)}), gone);
    EXPECT_EQ(gpuPlayer->made, 0) << "no worker started";
}

// The worker uploads level 0 with a context of its own current, on a thread
// of its own; the next tick reports the outcome once, to a listener only.
TEST_F(AsyncTextureUploadApiTest, TheWorkerUploadsOnItsOwnContextAndTheTickReportsOnce)
{
    const Atom flat = texture(4, 2, "bgra");
    const Atom quiet = texture(4, 2, "bgra");
    listen(flat, "flat");
    EXPECT_EQ(on(flat, "uploadFromByteArrayAsync", {bytes(4 * 2 * 4, 7)->toAtom(), integer(0), level(0)}),
              "undefined");
    EXPECT_EQ(on(quiet, "uploadFromBitmapDataAsync", {bitmap(4, 2), level(0)}), "undefined");
    EXPECT_TRUE(journal.empty()) << "nothing before the tick";
    tick();
    EXPECT_EQ(journal, (Lines{"ready:2@flat"}));
    tick();
    EXPECT_EQ(journal, (Lines{"ready:2@flat"})) << "both left the list, the quiet one without an event";
    EXPECT_EQ(logOf(flat).lines, (Lines{"L0 F0 4x2 row16 fmt1 current"}));
    EXPECT_EQ(logOf(flat).first[0], 7);
    ASSERT_EQ(logOf(quiet).lines.size(), 1u);
    EXPECT_NE(logOf(quiet).lines[0].find(" current"), std::string::npos);
    EXPECT_EQ(gpuPlayer->made, 2);
    EXPECT_EQ(gpuPlayer->released, 2);
    EXPECT_EQ(gpuPlayer->threads.count(std::this_thread::get_id()), 0u) << "never on the player thread";
}

// Each outcome of the table: a BitmapData disposed before the worker ran,
// a device that refuses the pixels (a mismatch under strict formats, else a
// failed upload), a worker without a GL context, a texture disposed in flight.
TEST_F(AsyncTextureUploadApiTest, EachOutcomeArrivesAsItsEvent)
{
    struct Case {
        const char* name;
        std::function<void(Atom)> start;
        std::string event;
    };
    const auto bytesUpload = [&](Atom target) {
        EXPECT_EQ(on(target, "uploadFromByteArrayAsync", {bytes(64)->toAtom(), integer(0), level(0)}), "undefined");
    };
    const Case cases[] = {
        {"disposed bitmap",
         [&](Atom target) {
             const Atom picture = bitmap(4, 4);
             EXPECT_EQ(on(picture, "dispose", {}), "undefined");
             EXPECT_EQ(on(target, "uploadFromBitmapDataAsync", {picture, level(0)}), "undefined");
         },
         "error:2@t 2015 Error #2015: Invalid BitmapData."},
        {"refused, strict",
         [&](Atom target) {
             setStrict(true, false);
             logOf(target).fails = true;
             bytesUpload(target);
         },
         "error:2@t 3675 Error #3675: Texture format mismatch."},
        {"refused",
         [&](Atom target) {
             setStrict(false, false);
             logOf(target).fails = true;
             bytesUpload(target);
         },
         "error:2@t 3790 Error #3790: Texture upload failed."},
        {"no context",
         [&](Atom target) {
             gpuPlayer->refuses = true;
             bytesUpload(target);
         },
         "error:2@t 3790 Error #3790: Texture upload failed."},
        {"disposed texture",
         [&](Atom target) {
             bytesUpload(target);
             EXPECT_EQ(on(target, "dispose", {}), "undefined");
         },
         "error:2@t 3677 Error #3677: Texture decoding failed. Internal error."},
    };
    for (const Case& c : cases) {
        gpuPlayer->refuses = false;
        journal.clear();
        const Atom target = texture(4, 4, "bgra");
        listen(target, "t");
        c.start(target);
        tick();
        EXPECT_EQ(journal, (Lines{c.event})) << c.name;
    }
    EXPECT_EQ(gpuPlayer->made, gpuPlayer->released) << "every context released";
}

// An out-of-memory abort while the worker uploads a bitmap comes back to
// the worker's own entry into the heap: the upload ends as failed (state
// 8), its GL context released and its thread ended, where it would stay in
// flight for ever. In a child process, which is this program run again:
// the aborted heap is never given back.
TEST_F(AsyncTextureUploadApiTest, AnOutOfMemoryAbortInTheWorkerEndsTheUploadAsFailed)
{
    const Atom flat = texture(4, 4, "bgra");
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const char* sanitizerOptions = std::getenv("ASAN_OPTIONS");
    const std::string kept = sanitizerOptions ? sanitizerOptions : "";
    setenv("ASAN_OPTIONS", (kept + ":detect_leaks=0").c_str(), 1);
    EXPECT_EXIT(
        {
            TVgc::GCHeap::instance()->holdDestruction();
            logOf(flat).runsOutOfMemory = true;
            const std::string started = on(flat, "uploadFromBitmapDataAsync", {bitmap(4, 4), level(0)});
            context3D()->stopAsyncWork();
            const AsyncTextureWork& work = static_cast<Texture3DObject*>(razuvez::atomObject(flat))->async;
            std::fprintf(stderr, "%s state %d made %d released %d aborted %d\n", started.c_str(), work.state(),
                         gpuPlayer->made, gpuPlayer->released,
                         TVgc::GCHeap::instance()->status() == TVgc::kMemoryAbort);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "undefined state 8 made 1 released 1 aborted 1\n");
    setenv("ASAN_OPTIONS", kept.c_str(), 1);
}

// A second upload waits for the first worker and replaces its outcome: one
// event, the second's, from one entry in the list.
TEST_F(AsyncTextureUploadApiTest, ASecondUploadReplacesTheFirstAndReportsOnce)
{
    const Atom flat = texture(4, 4, "bgra");
    listen(flat, "flat");
    const Atom picture = bitmap(4, 4);
    EXPECT_EQ(on(picture, "dispose", {}), "undefined");
    EXPECT_EQ(on(flat, "uploadFromBitmapDataAsync", {picture, level(0)}), "undefined");
    EXPECT_EQ(on(flat, "uploadFromByteArrayAsync", {bytes(64, 3)->toAtom(), integer(0), level(0)}), "undefined");
    tick();
    tick();
    EXPECT_EQ(journal, (Lines{"ready:2@flat"})) << "the second's outcome, not the first's 2015";
    EXPECT_EQ(logOf(flat).lines.size(), 1u);
    EXPECT_EQ(logOf(flat).first[0], 3);
}

// A synchronous upload waits for the worker too; a listener that starts
// another upload keeps the texture listed for it.
TEST_F(AsyncTextureUploadApiTest, EveryEntryPointWaitsAndAListenerMayUploadAgain)
{
    const Atom flat = texture(4, 4, "bgra");
    names[razuvez::atomObject(flat)] = "flat";
    bool again = true;
    add(flat, "textureReady", listener("ready", [&](EventObject*) {
            if (std::exchange(again, false))
                EXPECT_EQ(on(flat, "uploadFromByteArrayAsync", {bytes(64, 9)->toAtom(), integer(0), level(0)}),
                          "undefined");
        }));
    EXPECT_EQ(on(flat, "uploadFromByteArrayAsync", {bytes(64, 1)->toAtom(), integer(0), level(0)}), "undefined");
    EXPECT_EQ(on(flat, "uploadFromByteArray", {bytes(64, 2)->toAtom(), integer(0), level(0)}), "undefined");
    ASSERT_EQ(logOf(flat).lines.size(), 2u);
    EXPECT_NE(logOf(flat).lines[0].find(" current"), std::string::npos) << "the worker's came first";
    EXPECT_EQ(logOf(flat).lines[1].find(" current"), std::string::npos);
    tick();
    tick();
    tick();
    EXPECT_EQ(journal, (Lines{"ready:2@flat", "ready:2@flat"}));
    EXPECT_EQ(logOf(flat).first[0], 9);
}

// Compressed containers decode on the worker and upload at the tick: a
// size mismatch reports 3679 (a cube's non-square one 3678), a texture
// disposed between decode and upload 3677, a context disposed meanwhile
// keeps it waiting.
TEST_F(AsyncTextureUploadApiTest, CompressedUploadsDecodeOnTheWorkerAndUploadAtTheTick)
{
    setStrict(false, true);
    const auto async = [&](Atom target, const Bytes& file) {
        return on(target, "uploadCompressedTextureFromByteArray",
                  {array(file)->toAtom(), integer(0), razuvez::trueAtom});
    };
    const Atom packed = texture(8, 8, "bgrPacked565");
    const Atom small = texture(4, 4, "bgrPacked565");
    const Atom faces = cube(8, "bgra");
    const Atom dropped = texture(8, 8, "bgrPacked565");
    listen(packed, "packed");
    listen(small, "small");
    listen(faces, "faces");
    listen(dropped, "dropped");
    EXPECT_EQ(async(packed, rawPixelFile(9, 3, 3, 2).bytes()), "undefined");
    EXPECT_EQ(async(small, rawPixelFile(9, 3, 3, 1).bytes()), "undefined");
    EXPECT_EQ(async(faces, rawBlockFile(3, 2, 1, false, true).bytes()), "undefined");
    EXPECT_EQ(async(dropped, rawPixelFile(9, 3, 3, 1).bytes()), "undefined");
    EXPECT_EQ(async(packed, Bytes{'A', 'T', 'X', 0, 0, 0}), decodingFailed) << "the header is checked at the call";
    EXPECT_EQ(async(packed, rawPixelFile(9, 3, 3, 2).bytes()), "undefined");
    context3D()->stopAsyncWork();
    EXPECT_TRUE(logOf(packed).lines.empty()) << "nothing uploads on the worker";
    EXPECT_EQ(on(dropped, "dispose", {}), "undefined");
    tick();
    EXPECT_EQ(journal, (Lines{"ready:2@packed", "error:2@small 3679 Error #3679: Texture size does not match.",
                              "error:2@faces 3678 Error #3678: Texture needs to be square.",
                              "error:2@dropped 3677 Error #3677: Texture decoding failed. Internal error."}));
    EXPECT_EQ(logOf(packed).lines, (Lines{"begin", "L0 F0 8x8 row16 fmt9", "L1 F0 4x4 row8 fmt9", "end"}));

    journal.clear();
    const Atom waiting = texture(8, 8, "bgrPacked565");
    listen(waiting, "waiting");
    EXPECT_EQ(async(waiting, rawPixelFile(9, 3, 3, 1).bytes()), "undefined");
    context3D()->stopAsyncWork();
    razuvez::VmObject* kept = razuvez::atomObject(context);
    ASSERT_EQ(asMovie([&] { return call(context, "dispose", {razuvez::falseAtom}); }), "undefined");
    static_cast<Context3DObject*>(kept)->completeAsyncUploads();
    EXPECT_TRUE(journal.empty()) << "a disposed context's textures stay waiting";
}

// The worker's decode refuses a container with nothing in the storage's
// family as the synchronous upload does: the tick reports the mismatch and
// no level is uploaded.
TEST_F(AsyncTextureUploadApiTest, ACompressedUploadWithNothingInTheStoragesFamilyReportsAMismatch)
{
    setStrict(false, true);
    const Atom block = texture(8, 8, "compressed");
    deviceTexture(block).setCompressionKind(0x01);
    listen(block, "block");
    EXPECT_EQ(on(block, "uploadCompressedTextureFromByteArray",
                 {array(rawBlockFile(3, 3, 1, false, false, false).bytes())->toAtom(), integer(0), razuvez::trueAtom}),
              "undefined");
    tick();
    EXPECT_EQ(journal, (Lines{"error:2@block 3675 Error #3675: Texture format mismatch."}));
    EXPECT_TRUE(logOf(block).lines.empty());
}

// A rectangle texture's asynchronous uploads: checked as its synchronous
// ones, reported at the tick; dispose right after one reports 3677.
TEST_F(AsyncTextureUploadApiTest, RectangleTexturesUploadOnTheWorkerToo)
{
    const Atom half = create("createRectangleTexture", {integer(16), integer(16), str("rgbaHalfFloat"),
                                                        razuvez::falseAtom});
    const Atom wide = create("createRectangleTexture", {integer(6), integer(3), str("bgra"), razuvez::falseAtom});
    listen(half, "half");
    listen(wide, "wide");
    EXPECT_EQ(on(half, "uploadFromByteArrayAsync", {bytes(2048)->toAtom(), integer(2048)}), badSize);
    EXPECT_EQ(on(half, "uploadFromByteArrayAsync", {bytes(2047)->toAtom(), integer(0)}), badSize);
    EXPECT_EQ(on(half, "uploadFromByteArrayAsync", {bytes(2048)->toAtom(), integer(0)}), "undefined");
    const Atom picture = bitmap(6, 3);
    EXPECT_EQ(on(wide, "uploadFromBitmapDataAsync", {picture}), "undefined");
    tick();
    EXPECT_EQ(journal, (Lines{"ready:2@half", "ready:2@wide"}));
    EXPECT_EQ(logOf(half).lines, (Lines{"L0 F0 16x16 row128 fmt2 current"}));

    journal.clear();
    EXPECT_EQ(on(picture, "dispose", {}), "undefined");
    EXPECT_EQ(on(wide, "uploadFromBitmapDataAsync", {picture}), "undefined");
    EXPECT_EQ(on(half, "uploadFromByteArrayAsync", {bytes(2048)->toAtom(), integer(0)}), "undefined");
    EXPECT_EQ(on(half, "dispose", {}), "undefined");
    tick();
    EXPECT_EQ(journal, (Lines{"error:2@wide 2015 Error #2015: Invalid BitmapData.",
                              "error:2@half 3677 Error #3677: Texture decoding failed. Internal error."}));
    EXPECT_EQ(on(half, "uploadFromByteArrayAsync", {bytes(1)->toAtom(), integer(0)}), "undefined")
        << "a disposed texture takes nothing";
    EXPECT_EQ(on(half, "uploadFromBitmapDataAsync", {razuvez::nullObjectAtom}),
              "TypeError: Error #2007: Parameter source must be non-null.");
}

// The worker's uploads send their call records from the player thread: at
// the tick that reports them, or, for an upload another replaces, when the
// next upload starts; with what the script gave when the upload started.
// An upload that never reached the device (no GL context, a disposed
// BitmapData) sends none.
TEST_F(AsyncTextureUploadApiTest, WorkerUploadsSendTheirRecordsFromThePlayerThread)
{
    testing3d::CallRecordPeer peer(*player);
    peer.startCapture();
    const Atom flat = texture(4, 2, "bgra");
    const Atom wide = create("createRectangleTexture", {integer(6), integer(3), str("bgra"), razuvez::falseAtom});
    const Atom picture = bitmap(6, 3);
    peer.records();
    using testing3d::CallRecordPeer;
    const std::string ft = CallRecordPeer::id(razuvez::atomObject(flat));
    const std::string wt = CallRecordPeer::id(razuvez::atomObject(wide));
    const std::string flatRecord = CallRecordPeer::record(
        "Texture.Upload", "Texture3D_upload",
        "textureId=" + ft + ",srcdata=bytes[32],srcbytesperline=16,srcformat=1,srccompressedformat=0,srcw=4,srch=2,"
                            "inverted=false,miplevel=0");
    const std::string wideRecord = CallRecordPeer::record(
        "RectangleTexture.Upload", "RectangleTexture3D_upload",
        "textureId=" + wt + ",srcdata=bytes[72],srcbytesperline=24,srcformat=1,srcw=6,srch=3,inverted=false");
    const auto flatBytes = [&] {
        return on(flat, "uploadFromByteArrayAsync", {bytes(4 * 2 * 4, 7)->toAtom(), integer(0), level(0)});
    };
    struct Case {
        const char* step;
        std::function<std::string()> run;
        std::vector<std::string> records;
    } cases[] = {
        {"bytes and a bitmap started", [&] {
             const std::string first = flatBytes();
             return first != "undefined" ? first : on(wide, "uploadFromBitmapDataAsync", {picture});
         }, {}},
        {"their tick", [&] { tick(); return std::string("undefined"); }, {flatRecord, wideRecord}},
        {"an upload replaced before its tick", [&] {
             const std::string first = flatBytes();
             return first != "undefined" ? first : flatBytes();
         }, {flatRecord}},
        {"the replacing upload's tick", [&] { tick(); return std::string("undefined"); }, {flatRecord}},
        {"a disposed bitmap", [&] {
             on(picture, "dispose", {});
             const std::string started = on(wide, "uploadFromBitmapDataAsync", {picture});
             tick();
             return started;
         }, {}},
        {"no GL context", [&] {
             gpuPlayer->refuses = true;
             const std::string started = flatBytes();
             tick();
             gpuPlayer->refuses = false;
             return started;
         }, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        EXPECT_EQ(c.run(), "undefined");
        EXPECT_EQ(peer.records(), c.records);
    }
}

} // namespace
} // namespace coreplayer::api
