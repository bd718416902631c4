#pragma once

// The compressed upload that Texture and CubeTexture share: the container's
// header checked at the array's offset, then decoded and uploaded to the
// device texture (atf_levels); the outcome becomes the native's error once
// nothing of the work is left on the heap.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/gpu/device3d/AtfTextureLevels.h"

namespace razuvez {
class ByteArray;
class MethodEnv;
}

namespace coreplayer {
class AtfReader;
class Context3DDevice;
class DeviceTextureBase;
}

namespace coreplayer::api::atf_upload {

// The synchronous upload of the container at the array's offset (a shared
// array's read from a copy under its lock): the header checked (RangeError
// 3669 for bytes missing, 3677 for a container the player does not take),
// then decoded and uploaded. The outcome goes to state and its error, if
// any, is raised once the work is gone. The observer hears of the levels.
void uploadFromArray(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                     razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state,
                     atf_levels::LevelUploadObserver& observer, razuvez::MethodEnv* env);

// The asynchronous upload of one texture's container: copied on the player
// thread, decoded on the texture's upload thread, its levels uploaded on
// the player thread at the next tick.
class AsyncUpload {
public:
    AsyncUpload();
    ~AsyncUpload();
    AsyncUpload(const AsyncUpload&) = delete;
    AsyncUpload& operator=(const AsyncUpload&) = delete;

    // The state of a texture whose container is decoded and whose levels
    // wait for the player thread: 6, a cube's 7.
    static int32_t waitingState(bool cube);

    // The offset and header checked as for a synchronous upload (raising
    // their errors), then the container copied for decode.
    void prepare(Context3DDevice& device, DeviceTextureBase& texture, uint8_t compressionSupport,
                 razuvez::ByteArray& array, uint32_t offset, std::atomic<int32_t>& state, razuvez::MethodEnv* env);
    // On the upload thread: the waiting state with the levels decoded, else
    // the failure's state (2 or 3). No GPU work.
    static void decode(void* self);
    // On the player thread, with the texture's device: the decoded levels
    // uploaded, the decoded data dropped; answers the state. refused tells
    // that the device refused a level and the upload counts as done. The
    // observer hears of the levels.
    int32_t uploadLevels(Context3DDevice& device, atf_levels::LevelUploadObserver& observer, bool& refused);
    // Drops the container and what was decoded of it.
    void release();

private:
    Context3DDevice* m_device = nullptr;
    DeviceTextureBase* m_texture = nullptr;
    uint8_t m_compressionSupport = 0;
    uint8_t m_version = 0;
    int32_t m_swfVersionCeiling = 0;
    std::atomic<int32_t>* m_state = nullptr;
    std::vector<uint8_t> m_container;
    std::unique_ptr<AtfReader> m_reader;
};

} // namespace coreplayer::api::atf_upload
