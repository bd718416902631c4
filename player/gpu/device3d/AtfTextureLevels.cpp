/*
 * Fills a 2D or cube texture from an ATF container in two stages. The first, decode(), checks the
 * format byte, builds a reader and settles the block family: a texture with storage keeps the one
 * its compression kind names, while a new block texture takes the first supported family with data
 * and records it as its kind. The second, uploadLevels(), compares the reader's header with the
 * texture's size and base format, then hands over the non-empty levels face by face. It needs the
 * reader that a successful first stage leaves behind. An Outcome carries the result of either
 * stage, and uploadState() turns it into a number.
 */
#include "player/gpu/device3d/AtfTextureLevels.h"

#include <algorithm>

#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/gpu/texture/AtfReader.h"

namespace coreplayer::atf_levels {

namespace {

constexpr uint32_t kFlagCube = 0x1000;
constexpr uint32_t kFlagYCoCg = 0x20000;

// A decode can succeed and still leave every level empty, when the container holds nothing for the
// family asked for, so callers test this after decode() returns true. A reader with no levels
// counts as unfilled.
bool anyLevelFilled(const AtfReader& reader)
{
    for (int32_t level = 0; level < reader.levelCount(); ++level)
        if (!reader.levelEmpty(level))
            return true;
    return false;
}

// The family a texture with storage keeps, by its compression kind.
int32_t targetOfKind(int32_t kind, bool pvrtcShape)
{
    // Each kind is a single bit as decodeForNewTexture() stores it, plain formats in the low four
    // bits and alpha formats in the high four, so 0x01 and 0x10 both give DXT. Kind 0, stored
    // after the software fallback, reaches the default and stays software on later uploads.
    switch (kind) {
    case 0x01:
    case 0x10:
        return kAtfTargetDxt;
    case 0x02:
    case 0x20:
        return kAtfTargetEtc1;
    case 0x04:
    case 0x40:
        return pvrtcShape ? kAtfTargetPvrtc : kAtfTargetSoftware;
    case 0x08:
    case 0x80:
        return kAtfTargetEtc2;
    default:
        return kAtfTargetSoftware;
    }
}

// A new block texture's family: the first the device takes whose decoding
// fills a level, its kind then the texture's; else 32-bit pixels, the
// texture becoming a bgra one.
bool decodeForNewTexture(DeviceTextureBase& texture, AtfReader& reader, uint32_t support, bool pvrtcShape)
{
    // The bit serves twice: it is tested against the device's support mask, and it becomes the
    // texture's compression kind when the attempt succeeds.
    struct Attempt {
        uint32_t bit;
        int32_t target;
    };
    const int32_t format = texture.format();
    const bool alphaGroup = format == device3d::kCompressedAlpha || format == device3d::kCompressedAlphaSrgb ||
                            format == device3d::kCompressedYCoCgAlpha ||
                            format == device3d::kCompressedYCoCgAlphaSrgb;
    const bool plainGroup = format == device3d::kCompressed || format == device3d::kCompressedSrgb;
    // Formats outside both groups go straight to software pixels and keep their compression kind
    // and storage format untouched.
    if (!alphaGroup && !plainGroup)
        return reader.decode(kAtfTargetSoftware);
    const Attempt alphaAttempts[] = {
        {0x80, kAtfTargetEtc2}, {0x10, kAtfTargetDxt}, {0x20, kAtfTargetEtc1}, {0x40, kAtfTargetPvrtc}};
    const Attempt plainAttempts[] = {
        {0x08, kAtfTargetEtc2}, {0x01, kAtfTargetDxt}, {0x02, kAtfTargetEtc1}, {0x04, kAtfTargetPvrtc}};
    // Array order is the preference. With support 0x90 and an alpha format, ETC2 (0x80) is tried
    // first; if it fills no level, DXT (0x10) is next, and success there stores kind 0x10, which
    // targetOfKind() maps back to DXT for the next upload.
    for (const Attempt& attempt : alphaGroup ? alphaAttempts : plainAttempts) {
        if ((support & attempt.bit) == 0 || (attempt.target == kAtfTargetPvrtc && !pvrtcShape))
            continue;
        // A failed decode moves on to the next family, even for ETC1 in the alpha group; the early
        // end of the search below needs a decode that succeeded but filled nothing.
        if (!reader.decode(attempt.target))
            continue;
        if (anyLevelFilled(reader)) {
            texture.setCompressionKind(int32_t(attempt.bit));
            return true;
        }
        // The alpha group's search ends at an ETC1 part without data.
        if (alphaGroup && attempt.target == kAtfTargetEtc1)
            break;
    }
    if (!reader.decode(kAtfTargetSoftware))
        return false;
    if (texture.kind() == device3d::kKindCubeTexture)
        texture.setStorageFormat(device3d::kBgra);
    texture.setCompressionKind(0);
    return true;
}

// Whether levels of the reader's pixel type go into a texture of base
// format c, and the bytes of a pixel or of a 4 x 4 block.
bool fitsBaseFormat(uint32_t flags, int32_t c, int32_t& pixelBytes, int32_t& blockBytes)
{
    // The low byte is the pixel type and the higher bits are flags: 0x20024 is type 36 with
    // kFlagYCoCg set, giving 16-byte blocks.
    const uint32_t type = flags & 0xff;
    // On success exactly one of the two sizes is non-zero, and uploadLevels() uses that to choose
    // between block rows and pixel rows.
    pixelBytes = blockBytes = 0;
    switch (type) {
    case 16:
        pixelBytes = 2;
        return c == device3d::kBgraPacked4444;
    case 19:
        pixelBytes = 2;
        return c == device3d::kBgrPacked565;
    case 18:
    case 21:
        pixelBytes = 4;
        return c == device3d::kBgra;
    case 25:
    case 32:
    case 36:
    case 54:
    case 55:
    case 56:
        blockBytes = type == 36 || type == 56 ? 16 : 8;
        if (flags & kFlagYCoCg)
            return c == device3d::kCompressedYCoCgAlpha && type != 32;
        if (c == device3d::kCompressed)
            return type != 36;
        return c == device3d::kCompressedAlpha && type != 32;
    default:
        return false;
    }
}

// Every level of every face of the decoded container into the texture,
// faces of a cube swapped in pairs (0 and 1, 2 and 3, 4 and 5).
Outcome uploadLevels(Context3DDevice& device, DeviceTextureBase& texture, const AtfReader& reader,
                     LevelUploadObserver* observer)
{
    const bool cube = texture.kind() == device3d::kKindCubeTexture;
    const int32_t width = int32_t(reader.headerWord(kAtfWordWidth));
    const int32_t height = int32_t(reader.headerWord(kAtfWordHeight));
    const int32_t levels = int32_t(reader.headerWord(kAtfWordLevelsMinusOne)) + 1;
    const uint32_t flags = reader.headerWord(kAtfWordFlags);
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
    if (cube) {
        if (width != height)
            return Outcome::kNotSquare;
        textureWidth = textureHeight = static_cast<DeviceCubeTexture&>(texture).size();
    } else {
        textureWidth = static_cast<DeviceTexture&>(texture).width();
        textureHeight = static_cast<DeviceTexture&>(texture).height();
    }
    // The size and format checks come before any call that changes the device or the texture, so a
    // mismatch leaves the texture's pixels as they were.
    if (width != textureWidth || height != textureHeight)
        return Outcome::kSizeMismatch;
    const int32_t c = device3d::textureFormat(texture.storageFormat()).baseFormat;
    int32_t pixelBytes = 0;
    int32_t blockBytes = 0;
    if (!fitsBaseFormat(flags, c, pixelBytes, blockBytes) || ((flags & kFlagCube) != 0) != cube)
        return Outcome::kFormatMismatch;
    device.finishPendingWorkOn(&texture);
    texture.restamp();
    texture.beginFullUpload();
    if (observer)
        observer->begin();
    const uint32_t levelCount = uint32_t(device3d::mipLevelCount(uint32_t(width), uint32_t(cube ? 0 : height)));
    const bool strictMipLevels = device.compatibility().strictMipLevels;
    bool refused = false;
    for (int32_t face = 0; face < reader.faceCount(); ++face) {
        for (int32_t level = 0; level < levels; ++level) {
            // This test precedes the empty-level test, so even an empty level beyond the chain is
            // refused. If mipLevelCount() gives 4, levels 0 to 3 pass, level 4 passes unless
            // strictMipLevels is set, and level 5 is always refused.
            if (uint32_t(level) > levelCount || (uint32_t(level) == levelCount && strictMipLevels))
                return Outcome::kLevelTooLarge;
            // Emptiness is asked per level, not per face, so a skipped level is skipped on all
            // faces.
            if (reader.levelEmpty(level))
                continue;
            const int32_t levelWidth = width >> level;
            const int32_t levelHeight = height >> level;
            TextureUploadSource source;
            source.pixels = reader.levelData(level, face);
            // The clamp keeps small levels at one whole block or pixel. With 8-byte blocks, a
            // level 16 wide has rows of 4 * 8 = 32 bytes, and one 2 wide has 8 rather than 0.
            source.rowBytes = uint32_t(blockBytes ? std::max(levelWidth / 4, 1) * blockBytes
                                                  : std::max(levelWidth, 1) * pixelBytes);
            source.sourceFormat = c;
            // A cube passes its level's side as it is.
            source.width = cube ? levelWidth : std::max(levelWidth, 1);
            source.height = cube ? levelHeight : std::max(levelHeight, 1);
            const int32_t target = cube ? face ^ 1 : 0;
            if (cube)
                static_cast<DeviceCubeTexture&>(texture).setCurrent(level, target);
            else
                static_cast<DeviceTexture&>(texture).setCurrentLevel(level);
            // The upload stands on the left of the || so that it still runs after an earlier
            // refusal; one refused level marks the result without stopping the rest.
            refused = !texture.uploadFrom(source, level, target) || refused;
            if (observer)
                observer->level(source, reader.levelSize(level), level, target);
        }
    }
    texture.endFullUpload();
    if (observer)
        observer->end();
    return refused ? Outcome::kDeviceRefused : Outcome::kUploaded;
}

} // namespace

int32_t uploadState(Outcome outcome, bool cube)
{
    // The numbers depend on the shape. A cube reports 4 for not square, 5 for a wrong size and 6
    // for a level too large; a 2D texture has no square test, so its wrong size is 4 and its level
    // too large is 5.
    switch (outcome) {
    case Outcome::kUploaded:
        return 1;
    case Outcome::kDecodeFailed:
        return 2;
    case Outcome::kFormatMismatch:
    case Outcome::kDeviceRefused:
        return 3;
    case Outcome::kNotSquare:
        return 4;
    case Outcome::kSizeMismatch:
        return cube ? 5 : 4;
    case Outcome::kLevelTooLarge:
        return cube ? 6 : 5;
    }
    return 2;
}

// Here kUploaded means only that decoding worked. The reader is reset first and set last, so it is
// null after every other outcome. For a texture without storage, this stage may already change the
// compression kind and storage format.
Outcome decode(const Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
               uint8_t atfVersion, int32_t swfVersionCeiling, const uint8_t* data, size_t length,
               std::unique_ptr<AtfReader>& reader)
{
    reader.reset();
    const bool strict = device.compatibility().strictTextureFormats;
    // The format byte follows the header; an extended header read as a
    // short one shows the code 127.
    const size_t codeAt = atfVersion != 0 ? 12 : 6;
    // The byte at codeAt must exist before it is read, so at least 13 bytes are needed with a
    // non-zero atfVersion and 7 otherwise.
    if (length <= codeAt)
        return Outcome::kDecodeFailed;
    const int32_t code = data[codeAt] & 0x7f;
    // Codes 12 and 13 need atfVersion 3 or later, and nothing above 13 is accepted.
    if ((code > 11 && atfVersion < 3) || code > 13)
        return Outcome::kDecodeFailed;
    const bool cube = texture.kind() == device3d::kKindCubeTexture;
    // PVRTC is considered for cubes and for 2D textures of equal sides. The cube test must come
    // first, because the casts assume that any other kind is a DeviceTexture.
    const bool pvrtcShape =
        cube || static_cast<DeviceTexture&>(texture).width() == static_cast<DeviceTexture&>(texture).height();
    auto made = std::make_unique<AtfReader>(swfVersionCeiling, data, length, strict);
    bool decoded = false;
    if (texture.isValid()) {
        decoded = made->decode(targetOfKind(texture.compressionKind(), pvrtcShape));
        // A container whose only data is in parts of other families has no
        // level this texture takes: uploading nothing would keep the old
        // pixels (or none) and report success.
        if (decoded && !anyLevelFilled(*made))
            return Outcome::kFormatMismatch;
    } else {
        if (strict && !device3d::atfFormatMatches(texture.format(), code))
            return Outcome::kFormatMismatch;
        decoded = decodeForNewTexture(texture, *made, compressionSupport, pvrtcShape);
    }
    if (!decoded)
        return Outcome::kDecodeFailed;
    reader = std::move(made);
    return Outcome::kUploaded;
}

// Second half for callers that ran decode() separately; pass the same texture and the reader that
// call produced.
Outcome uploadDecoded(Context3DDevice& device, DeviceTextureBase& texture, const AtfReader& reader,
                      LevelUploadObserver* observer)
{
    return uploadLevels(device, texture, reader, observer);
}

Outcome decodeAndUpload(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                        uint8_t atfVersion, int32_t swfVersionCeiling, const uint8_t* data, size_t length,
                        LevelUploadObserver* observer)
{
    std::unique_ptr<AtfReader> reader;
    const Outcome decoded =
        decode(device, texture, compressionSupport, atfVersion, swfVersionCeiling, data, length, reader);
    if (decoded != Outcome::kUploaded)
        return decoded;
    return uploadLevels(device, texture, *reader, observer);
}

} // namespace coreplayer::atf_levels
