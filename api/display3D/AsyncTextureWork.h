#pragma once

// The asynchronous half of a Texture, CubeTexture or RectangleTexture: its
// upload thread and upload state, the compressed container in flight, and
// the completion that the context runs once a tick. The completion reports
// each outcome once: "textureReady" (only to a listener) or an ErrorEvent
// with the state's error; a texture whose decoded levels wait for the
// player thread gets them uploaded first.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "api/display3D/AtfTextureUpload.h"
#include "api/display3D/Context3DOwner.h"
#include "api/display3D/TextureUploadWorker.h"
#include "player/gpu/device3d/DeviceTextureBase.h"

namespace razuvez {
class ByteArray;
class MethodEnv;
}

namespace coreplayer {
class DeviceTextureBase;
}

namespace coreplayer::api {

class BitmapDataObject;
class TextureBaseObject;

class AsyncTextureWork final : public Context3DTextureWork {
public:
    static constexpr int32_t kErrAsyncLevelZeroOnly = 3791;
    // Set by dispose over work not yet reported: reported as 3677.
    static constexpr int32_t kDisposedState = 2;

    // cube picks the cube's table of states.
    AsyncTextureWork(TextureBaseObject& texture, bool cube) : m_texture(texture), m_cube(cube) {}

    // Error 3791 for a level other than 0, before any other check.
    static void checkLevelZero(uint32_t miplevel, razuvez::MethodEnv* env);

    // Starts the upload of a private copy of the bitmap (not validated
    // here), or of width x height pixels of the format from the offset of
    // the array (RangeError 3669 when it holds fewer). The device's work on
    // the texture is done and its storage made on this thread first.
    void uploadBitmap(DeviceTextureBase& texture, BitmapDataObject* source, bool mismatchOnFailure,
                      razuvez::MethodEnv* env);
    void uploadBytes(DeviceTextureBase& texture, razuvez::ByteArray& array, uint32_t offset, int32_t format,
                     int32_t width, int32_t height, bool mismatchOnFailure, razuvez::MethodEnv* env);
    // The container at the offset, its header checked as a synchronous
    // upload checks it, decoded on the upload thread.
    void uploadCompressed(DeviceTextureBase& texture, uint8_t compressionSupport, razuvez::ByteArray& array,
                          uint32_t offset, razuvez::MethodEnv* env);
    // After dispose: work in flight, waiting or not yet reported reports
    // 3677 at the next tick.
    void textureDisposed();

    // Waits for the upload thread, as every upload native does first;
    // decoded levels still waiting are dropped, which the next tick
    // reports as 3677.
    void settle();

    // Waits for the upload thread to end, whatever it was doing.
    void stopUploads() override;
    bool completeUploads() override;

    int32_t state() const { return m_state.load(std::memory_order_acquire); }
    // The synchronous compressed upload writes its outcome here too.
    std::atomic<int32_t>& stateCell() { return m_state; }

private:
    // What the call record of an upload on the thread shows, taken on this
    // thread when the upload starts (the record reads the player's state),
    // while 3D calls are captured.
    struct PendingRecord {
        TextureUploadSource source;
        std::vector<uint8_t> rows;
    };

    // Lists the texture with its context; started counts the starts.
    void listWithContext();
    void captureRecord(const TextureUploadSource& source);
    // The finished upload's record, when it reached the device, sent from
    // this thread ahead of anything that follows the upload.
    void sendRecord();

    TextureBaseObject& m_texture;
    bool m_cube;
    uint32_t m_starts = 0;
    std::atomic<int32_t> m_state{0};
    atf_upload::AsyncUpload m_compressed;
    std::unique_ptr<PendingRecord> m_record;
    // Last: it goes first, its thread ended before what the thread uses.
    TextureUploadWorker m_worker;
};

} // namespace coreplayer::api
