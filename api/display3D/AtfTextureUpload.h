#pragma once

// The compressed upload that Texture and CubeTexture share: the container's
// header checked at the array's offset, the GPU family chosen for the
// texture, the container decoded by an AtfReader, and its levels uploaded
// to the device texture. Decoding and uploading end in an outcome that the
// native turns into its error once nothing of the work is left on the heap.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace razuvez {
class ByteArray;
class MethodEnv;
}

namespace coreplayer {
class Context3DDevice;
class DeviceTextureBase;
}

namespace coreplayer::api::atf_upload {

enum class Outcome : int32_t {
    kUploaded,
    kDecodeFailed,
    kFormatMismatch,
    // A cube container whose faces are not square.
    kNotSquare,
    kSizeMismatch,
    kLevelTooLarge,
    // The device refused a level's pixels.
    kDeviceRefused,
};

// The texture's upload state for an outcome: 1 uploaded, 2 decode failed, 3
// mismatch (a refused level too), then for a 2D texture 4 size and 5 level;
// for a cube 4 not square, 5 size and 6 level.
int32_t uploadState(Outcome outcome, bool cube);

// Decodes the container that starts the bytes for the texture, choosing the
// family from the texture's storage or, for a new one, from the device's
// compressed families, and uploads every level.
Outcome decodeAndUpload(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                        uint8_t atfVersion, const uint8_t* data, size_t length);

// The synchronous upload of the container at the array's offset (a shared
// array's read from a copy under its lock): the header checked (RangeError
// 3669 for bytes missing, 3677 for a container the player does not take),
// then decoded and uploaded. The outcome goes to state and its error, if
// any, is raised once the work is gone.
void uploadFromArray(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                     razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state,
                     razuvez::MethodEnv* env);

} // namespace coreplayer::api::atf_upload
