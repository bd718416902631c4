/*
 * Carries pixels from a bitmap, a byte array or an ATF container into a device texture, and writes
 * the matching telemetry records. The immediate paths build a TextureUploadSource, pass through
 * uploadLevel, which prepares the texture, and end in uploadBracketed, which the upload thread
 * calls directly. The source only points at its pixels, so a surface stays locked, or a copy
 * alive, until both the upload and its record are done. The device's compatibility switches decide
 * whether a refused upload raises a script error or is only logged.
 */
#include "api/display3D/TextureUploads.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "api/display/graphics/BitmapDataObject.h"
#include "api/display3D/AsyncTextureWork.h"
#include "api/display3D/AtfTextureUpload.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceCubeTexture.h"
#include "player/gpu/device3d/DeviceRectangleTexture.h"
#include "player/gpu/device3d/DeviceTexture.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api::texture_uploads {

using razuvez::MethodEnv;

namespace {

constexpr int32_t kErrInvalidBitmapData = 2015;
constexpr int32_t kErrMipLevelTooLarge = 3674;
constexpr int32_t kErrFormatMismatch = 3675;

[[noreturn]] void raise(Context3DErrorSink::Kind kind, int32_t id, MethodEnv* env)
{
    Context3DScriptErrors(env).raise(kind, id, {});
}

// The holder must still have its resource: the pointer is dereferenced without a check.
DeviceTextureBase& textureOf(const TextureBaseObject& object)
{
    return *static_cast<DeviceTextureBase*>(object.holder.resource());
}

// Reads the array's bytes (a shared array's from a copy under its lock) and
// uploads them; false when another worker cut the array short meanwhile.
// The copy ends here, before any error is raised.
bool uploadArrayBytes(Context3DDevice& device, const TextureBaseObject& object, razuvez::ByteArray& array,
                      uint32_t offset, uint64_t needed, TextureUploadSource& source, int32_t level, int32_t face,
                      bool& uploaded)
{
    // Declared here because source.pixels may point into it. The pointer is not to be used after
    // this function returns.
    std::vector<uint8_t> copy;
    source.pixels = uploadBytesOf(array, offset, needed, copy);
    if (!source.pixels)
        return false;
    // On the false return above, uploaded keeps the caller's value.
    uploaded = uploadLevel(device, textureOf(object), source, level, face);
    // With strict formats a refused byte upload leaves no record; uploadBitmap records its upload
    // either way.
    if (uploaded || !device.compatibility().strictTextureFormats)
        recordUpload(object, source, level, face);
    return true;
}

} // namespace

// Tests the storage format, not the source's: uploadBracketed uses it to decide whether plain
// pixels need a full upload opened around them.
bool takesUncompressedPixels(int32_t format)
{
    return format == device3d::kCompressed || format == device3d::kCompressedAlpha ||
           format == device3d::kCompressedSrgb || format == device3d::kCompressedAlphaSrgb;
}

Context3DDevice& checkUploadTarget(DeviceTextureBase& texture, bool refusesPixels, MethodEnv* env)
{
    Context3DDevice* device = texture.device();
    // A texture without a device counts as strict, so refused pixels do not raise the format error
    // and the disposed error below is raised instead. With a strict device, refused pixels pass
    // this check, and reportUpload raises if the upload then fails.
    const bool strict = device ? device->compatibility().strictTextureFormats : true;
    if (refusesPixels && !strict)
        raise(Context3DErrorSink::kArgumentError, kErrFormatMismatch, env);
    if (!device)
        raise(Context3DErrorSink::kError, Context3DObject::kErrDisposed, env);
    return *device;
}

void checkMipLevel(const Context3DDevice& device, uint32_t miplevel, int32_t levelCount, MethodEnv* env)
{
    const uint32_t count = uint32_t(levelCount);
    // With 4 levels, 0 to 3 pass and 5 or more raises. Level 4, one past the last, raises only
    // under strictMipLevels, so callers must expect a level equal to the count.
    if (miplevel > count || (miplevel == count && device.compatibility().strictMipLevels))
        raise(Context3DErrorSink::kArgumentError, kErrMipLevelTooLarge, env);
}

void prepareUpload(Context3DDevice& device, DeviceTextureBase& texture)
{
    // Work the device still has pending on the texture is finished before its contents change.
    device.finishPendingWorkOn(&texture);
    texture.restamp();
}

bool uploadLevel(Context3DDevice& device, DeviceTextureBase& texture, const TextureUploadSource& source,
                 int32_t level, int32_t face)
{
    prepareUpload(device, texture);
    return uploadBracketed(texture, source, level, face);
}

bool uploadBracketed(DeviceTextureBase& texture, const TextureUploadSource& source, int32_t level, int32_t face)
{
    // The current level, and for a cube the face, is set before the bracket opens. A rectangle
    // texture has a single level and needs neither.
    if (texture.kind() == device3d::kKindCubeTexture)
        static_cast<DeviceCubeTexture&>(texture).setCurrent(level, face);
    else if (texture.kind() == device3d::kKindTexture)
        static_cast<DeviceTexture&>(texture).setCurrentLevel(level);
    const bool bracketed = takesUncompressedPixels(texture.storageFormat());
    if (bracketed)
        texture.beginFullUpload();
    // The result is kept so that the bracket is closed after a refused upload as well.
    const bool uploaded = texture.uploadFrom(source, level, face);
    if (bracketed)
        texture.endFullUpload();
    return uploaded;
}

void reportUpload(const Context3DDevice& device, bool uploaded, const char* what, MethodEnv* env)
{
    if (uploaded)
        return;
    // The strict counterpart of the early format check in checkUploadTarget: here the error comes
    // only after the device has refused the pixels.
    if (device.compatibility().strictTextureFormats)
        raise(Context3DErrorSink::kArgumentError, kErrFormatMismatch, env);
    logRefusedUpload(what, env);
}

void logRefusedUpload(const char* what, MethodEnv* env)
{
    logRefusedUpload(what, *PlayerToplevel::from(env->toplevel())->playerCore()->player());
}

// Takes the player directly, so it can be called without a script environment; the overload above
// finds the player through env.
void logRefusedUpload(const char* what, CorePlayer& player)
{
    const std::string line = std::string(what) + ": the device did not take the texture's pixels\n";
    player.logLine(line.c_str());
}

void checkByteRange(const razuvez::ByteArray& array, uint32_t offset, int32_t format, int32_t width, int32_t height,
                    MethodEnv* env)
{
    // Worked out in 64 bits, because width, pixel size and height can multiply past 32 bits and a
    // wrapped product would let a short array through.
    const uint64_t needed = uint64_t(uint32_t(width)) * uint32_t(device3d::textureFormat(format).bytes) *
                            uint32_t(height);
    const uint32_t length = array.length();
    // The offset is tested first so that the subtraction cannot wrap. For 64 needed bytes, an
    // array of 100 with offset 40 leaves 60 and raises. An offset equal to the length raises even
    // when nothing is needed.
    if (offset >= length || length - offset < needed)
        raiseBadInputSize(env);
}

void recordUpload(const TextureBaseObject& object, const TextureUploadSource& source, int32_t level, int32_t face,
                  size_t available)
{
    Context3DTelemetry* telemetry = object.holder.telemetry();
    // Leaves before any rows are copied when calls are not being captured.
    if (!capturesCalls(telemetry))
        return;
    const DeviceTextureBase& texture = textureOf(object);
    int32_t levelWidth = 0;
    int32_t levelHeight = 0;
    if (texture.kind() == device3d::kKindTexture) {
        const auto& flat = static_cast<const DeviceTexture&>(texture);
        // The shift can reach zero: a width of 256 is 32 at level 3 and 0 at level 9, and a zero
        // size turns off the cropping below.
        levelWidth = flat.width() >> level;
        levelHeight = flat.height() >> level;
    } else if (texture.kind() == device3d::kKindCubeTexture) {
        levelWidth = levelHeight = static_cast<const DeviceCubeTexture&>(texture).size() >> level;
    } else {
        const auto& rectangle = static_cast<const DeviceRectangleTexture&>(texture);
        levelWidth = rectangle.width();
        levelHeight = rectangle.height();
    }
    const uint8_t* rows = source.pixels;
    uint32_t rowBytes = source.rowBytes;
    int32_t width = source.width;
    int32_t height = source.height;
    // Counts whole rows first. For the two plain block formats, 8 rows of 8 bytes give 64,
    // recorded as 16.
    size_t length = size_t(rowBytes) * size_t(std::max(height, 0));
    // The two plain block formats hold a pixel in a quarter of a byte.
    if (source.sourceFormat == device3d::kCompressed || source.sourceFormat == device3d::kCompressedAlpha)
        length /= 4;
    // A YCoCg level's rows are rows of blocks as well, which that rule does
    // not quarter: never more than the source holds.
    length = std::min(length, available);
    // Declared outside the block because rows may point into it until the record has been written.
    std::vector<uint8_t> levelRows;
    // Crops only a source that covers the level and exceeds it in width or height; one smaller in
    // either direction is recorded as it is.
    if (levelWidth > 0 && levelHeight > 0 && width >= levelWidth && height >= levelHeight &&
        (width > levelWidth || height > levelHeight)) {
        // For a 100 by 50 source at 4 bytes a pixel and a 32 by 16 level, the first 128 bytes of
        // each of the first 16 rows, 400 bytes apart, are packed into 2048 bytes.
        const uint32_t levelRow = uint32_t(levelWidth) * uint32_t(device3d::textureFormat(source.sourceFormat).bytes);
        levelRows.resize(size_t(levelRow) * uint32_t(levelHeight));
        for (int32_t y = 0; y < levelHeight; ++y)
            std::memcpy(levelRows.data() + size_t(y) * levelRow, rows + size_t(y) * rowBytes, levelRow);
        rows = levelRows.data();
        rowBytes = levelRow;
        width = levelWidth;
        height = levelHeight;
        length = levelRows.size();
    }
    const TelemetryBytes data{rows, length};
    const RecordedObject named{&object};
    // The kind chooses the record type: a cube's adds the face, while a rectangle's has no
    // compression kind or level.
    if (texture.kind() == device3d::kKindTexture)
        recordCall<Texture3D_uploadRecord>(telemetry, ".3d.as.Texture.Upload", named, data, int32_t(rowBytes),
                                           source.sourceFormat, texture.compressionKind(), width, height, source.flip,
                                           uint32_t(level));
    else if (texture.kind() == device3d::kKindCubeTexture)
        recordCall<CubeTexture3D_uploadRecord>(telemetry, ".3d.as.CubeTexture.Upload", named, data, int32_t(rowBytes),
                                               source.sourceFormat, texture.compressionKind(), width, height,
                                               source.flip, uint32_t(level), uint32_t(face));
    else
        recordCall<RectangleTexture3D_uploadRecord>(telemetry, ".3d.as.RectangleTexture.Upload", named, data,
                                                    int32_t(rowBytes), source.sourceFormat, width, height, source.flip);
}

namespace {

// The begin or end record of a full upload of the object's texture.
void recordBracket(const TextureBaseObject& object, bool opening)
{
    Context3DTelemetry* telemetry = object.holder.telemetry();
    const RecordedObject named{&object};
    // Only cubes are told apart; a texture of another kind gets the Texture records.
    const bool cube = textureOf(object).kind() == device3d::kKindCubeTexture;
    if (cube && opening)
        recordCall<CubeTexture3D_beginFullUploadRecord>(telemetry, ".3d.as.CubeTexture.beginFullUpload", named);
    else if (cube)
        recordCall<CubeTexture3D_endFullUploadRecord>(telemetry, ".3d.as.CubeTexture.endFullUpload", named);
    else if (opening)
        recordCall<Texture3D_beginFullUploadRecord>(telemetry, ".3d.as.Texture.beginFullUpload", named);
    else
        recordCall<Texture3D_endFullUploadRecord>(telemetry, ".3d.as.Texture.endFullUpload", named);
}

} // namespace

void FullUploadRecorder::begin()
{
    recordBracket(m_object, true);
}

void FullUploadRecorder::level(const TextureUploadSource& source, size_t bytes, int32_t level, int32_t face)
{
    // The byte count caps the recorded length, for levels whose rowBytes times height exceeds the
    // data they hold.
    recordUpload(m_object, source, level, face, bytes);
}

void FullUploadRecorder::end()
{
    recordBracket(m_object, false);
}

// The surface must be locked before this call and stay locked while the source is in use, since
// the pixels are not copied. A bottom-up surface is marked by flip instead of having its rows
// reordered.
TextureUploadSource lockedBitmapSource(PlatformBitmap& surface)
{
    TextureUploadSource source;
    source.pixels = surface.getBits();
    source.rowBytes = uint32_t(surface.getRowBytes());
    source.sourceFormat = device3d::kBgra;
    source.width = surface.width();
    source.height = surface.height();
    source.flip = surface.isBottomUp();
    return source;
}

bool uploadBitmap(Context3DDevice& device, const TextureBaseObject& object, BitmapDataObject* bitmap, int32_t level,
                  int32_t face, MethodEnv* env)
{
    BitmapDataCore* core = bitmap->core();
    if (!core)
        raise(Context3DErrorSink::kArgumentError, kErrInvalidBitmapData, env);
    // The surface is fetched after the sync, so that its bits are the bitmap's current pixels.
    core->syncToPlatformBitmap();
    PlatformBitmap* surface = core->surface();
    // Both failures raise before a lock is held, so the error leaves nothing to unlock.
    if (!surface || !surface->lock(nullptr))
        raise(Context3DErrorSink::kArgumentError, kErrInvalidBitmapData, env);
    const TextureUploadSource source = lockedBitmapSource(*surface);
    const bool uploaded = uploadLevel(device, textureOf(object), source, level, face);
    recordUpload(object, source, level, face);
    // Unlocked only after the record, which reads the same pixels as the upload. A refusal is
    // returned to the caller, not raised, so the unlock is reached then too.
    surface->unlock(true);
    return uploaded;
}

bool uploadBytes(Context3DDevice& device, const TextureBaseObject& object, razuvez::ByteArray& array,
                 uint32_t offset, int32_t format, int32_t width, int32_t height, int32_t level, int32_t face,
                 MethodEnv* env)
{
    // Repeated here although the rectangle upload has already checked, since the array may have
    // changed length in between.
    checkByteRange(array, offset, format, width, height, env);
    const uint64_t rowBytes = uint64_t(uint32_t(width)) * uint32_t(device3d::textureFormat(format).bytes);
    const uint64_t needed = rowBytes * uint32_t(height);
    TextureUploadSource source;
    // Narrowing loses nothing for a height of 1 or more: the check above has shown that the whole
    // level fits within the array's 32-bit length.
    source.rowBytes = uint32_t(rowBytes);
    source.sourceFormat = format;
    source.width = width;
    source.height = height;
    bool uploaded = false;
    // The array was long enough at the check but too short when its bytes were taken, so the same
    // size error is raised.
    if (!uploadArrayBytes(device, object, array, offset, needed, source, level, face, uploaded))
        raiseBadInputSize(env);
    return uploaded;
}

void uploadContainer(const TextureBaseObject& object, DeviceTextureBase& texture, AsyncTextureWork& work,
                     uint8_t compressionSupport, razuvez::ByteArray& array, uint32_t offset, bool async,
                     razuvez::MethodEnv* env)
{
    // Settled on both paths, before a new container can write to the same texture and state cell.
    work.settle();
    Context3DDevice& device = object.holder.liveDevice(env);
    // The asynchronous path still asks for the device above, so that check is made during the
    // script's call, but it passes on only the texture and the array.
    if (async) {
        work.uploadCompressed(texture, compressionSupport, array, offset, env);
        return;
    }
    // On the immediate path the recorder goes along with the upload to write the begin, level and
    // end records; it lives on this stack frame, so it serves this call only.
    FullUploadRecorder recorder(object);
    atf_upload::uploadFromArray(device, texture, compressionSupport, array, offset, work.stateCell(), recorder, env);
}

} // namespace coreplayer::api::texture_uploads
