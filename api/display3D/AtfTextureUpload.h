#pragma once

// The compressed upload that Texture and CubeTexture share: the container's
// header checked at the array's offset, then decoded and uploaded to the
// device texture (atf_levels); the outcome becomes the native's error once
// nothing of the work is left on the heap.

#include <atomic>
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

// The synchronous upload of the container at the array's offset (a shared
// array's read from a copy under its lock): the header checked (RangeError
// 3669 for bytes missing, 3677 for a container the player does not take),
// then decoded and uploaded. The outcome goes to state and its error, if
// any, is raised once the work is gone.
void uploadFromArray(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                     razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state,
                     razuvez::MethodEnv* env);

} // namespace coreplayer::api::atf_upload
