#pragma once

// The steps that the uploads of Texture and CubeTexture share: the checks
// every upload makes in their fixed order, the device bookkeeping before an
// upload, the upload itself with its full-upload bracket, and what a failed
// device upload turns into.

#include <cstddef>
#include <cstdint>
#include <limits>

#include "player/gpu/device3d/AtfTextureLevels.h"

namespace razuvez {
class ByteArray;
class MethodEnv;
}

namespace coreplayer {
class Context3DDevice;
class CorePlayer;
class DeviceTextureBase;
class PlatformBitmap;
struct TextureUploadSource;
}

namespace coreplayer::api {

class AsyncTextureWork;
class BitmapDataObject;
class TextureBaseObject;

namespace texture_uploads {

// The block formats that take uncompressed pixels, as bgra.
bool takesUncompressedPixels(int32_t format);

// After the null and disposed checks: a block format that takes
// uncompressed pixels refuses them with 3675 unless the device's
// strictTextureFormats is on (refusesPixels says whether the texture's
// class takes them for this call), and a device that went raises 3694.
Context3DDevice& checkUploadTarget(DeviceTextureBase& texture, bool refusesPixels, razuvez::MethodEnv* env);
// 3674 for a level past the last, or at the level count under strictMipLevels.
void checkMipLevel(const Context3DDevice& device, uint32_t miplevel, int32_t levelCount, razuvez::MethodEnv* env);

// The device's pending work on the texture done and its stamp renewed,
// before an upload.
void prepareUpload(Context3DDevice& device, DeviceTextureBase& texture);
// One level (and face) from the source, its level (and face) made the
// texture's current one, bracketed as a full upload for the block formats
// that take uncompressed pixels. Answers the device's result.
bool uploadBracketed(DeviceTextureBase& texture, const TextureUploadSource& source, int32_t level, int32_t face);
// Both, on the player thread.
bool uploadLevel(Context3DDevice& device, DeviceTextureBase& texture, const TextureUploadSource& source,
                 int32_t level, int32_t face);
// A failed upload: 3675 under strictTextureFormats; otherwise content
// takes the call as done, and the failure goes to the player's log.
void reportUpload(const Context3DDevice& device, bool uploaded, const char* what, razuvez::MethodEnv* env);
// The player's log line for an upload the device refused while the call
// returns as done.
void logRefusedUpload(const char* what, razuvez::MethodEnv* env);
void logRefusedUpload(const char* what, CorePlayer& player);

// RangeError 3669 unless the array holds width x height pixels of the
// format after the offset, which must lie inside it.
void checkByteRange(const razuvez::ByteArray& array, uint32_t offset, int32_t format, int32_t width, int32_t height,
                    razuvez::MethodEnv* env);

// The upload's call record for the texture's script object, while 3D
// calls are captured: the record of its class with the source's rows, or
// only the level's rectangle of a source larger than the level. available
// is what the source holds where that is less than its rows may say.
void recordUpload(const TextureBaseObject& object, const TextureUploadSource& source, int32_t level, int32_t face,
                  size_t available = std::numeric_limits<size_t>::max());

// The call records of a full upload of the object's texture (an ATF
// container's levels): the bracket's begin and end records of its class
// around each level's upload record, while 3D calls are captured.
class FullUploadRecorder final : public atf_levels::LevelUploadObserver {
public:
    explicit FullUploadRecorder(const TextureBaseObject& object) : m_object(object) {}

    void begin() override;
    void level(const TextureUploadSource& source, size_t bytes, int32_t level, int32_t face) override;
    void end() override;

private:
    const TextureBaseObject& m_object;
};

// A locked bitmap's pixels as an upload's source, bgra rows as they lie.
TextureUploadSource lockedBitmapSource(PlatformBitmap& surface);
// The bitmap's pixels as the level's source of the object's texture: its
// core brought up to date in its platform bitmap and locked for the upload
// and its record, else ArgumentError 2015. Answers the device's result,
// the bitmap unlocked again.
bool uploadBitmap(Context3DDevice& device, const TextureBaseObject& object, BitmapDataObject* bitmap, int32_t level,
                  int32_t face, razuvez::MethodEnv* env);
// width x height pixels of the format from the offset of the array, which
// must hold them after it (RangeError 3669), into the object's texture;
// recorded unless the device refused them under strictTextureFormats.
// Answers the device's result.
bool uploadBytes(Context3DDevice& device, const TextureBaseObject& object, razuvez::ByteArray& array,
                 uint32_t offset, int32_t format, int32_t width, int32_t height, int32_t level, int32_t face,
                 razuvez::MethodEnv* env);
// An ATF container from the offset of the array into the object's texture
// or cube, after the object's earlier upload settled: decoded now with the
// full upload's records, or, asynchronously, on the object's upload thread
// with its levels uploaded at the next tick.
void uploadContainer(const TextureBaseObject& object, DeviceTextureBase& texture, AsyncTextureWork& work,
                     uint8_t compressionSupport, razuvez::ByteArray& array, uint32_t offset, bool async,
                     razuvez::MethodEnv* env);

} // namespace texture_uploads

} // namespace coreplayer::api
