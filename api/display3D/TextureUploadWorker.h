#pragma once

// One texture's upload thread. An asynchronous upload hands it a private
// copy of the script's source (a BitmapData's pixels or an array's bytes),
// which the thread uploads to level 0 through a GL context of the player's
// share group made current on it; or a compressed container, which the
// thread only decodes for the player thread to upload. The outcome lands in
// the texture's upload state, which the player thread reads at its next
// tick. Every upload native, dispose and the context's disposal stop the
// thread first, which waits for it to end: the player thread never uploads
// into a texture while its worker does.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/thread/TSafeThread.h"

namespace coreplayer {
class BitmapDataCore;
class CorePlayer;
class DeviceTextureBase;
struct TextureUploadSource;
}

namespace coreplayer::api {

class TextureUploadWorker {
public:
    // What one upload takes, copied on the player thread, and freed there.
    struct Job {
        Job() = default;
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;

        // A copy of the BitmapData's core (its own holder); null for bytes.
        BitmapDataCore* bitmap = nullptr;
        std::vector<uint8_t> bytes;
        // The bytes' format and level size; rows are width pixels.
        int32_t format = 0;
        int32_t width = 0;
        int32_t height = 0;
        // A failed upload is a format mismatch instead of a failed upload.
        bool mismatchOnFailure = false;
    };

    // The rows a byte job uploads.
    static TextureUploadSource sourceOf(const Job& job);

    // The upload states the thread writes.
    static constexpr int32_t kInFlight = 0;
    static constexpr int32_t kDone = 1;
    static constexpr int32_t kFormatMismatch = 3;
    static constexpr int32_t kInvalidBitmapData = 7;
    static constexpr int32_t kUploadFailed = 8;

    TextureUploadWorker();
    ~TextureUploadWorker();
    TextureUploadWorker(const TextureUploadWorker&) = delete;
    TextureUploadWorker& operator=(const TextureUploadWorker&) = delete;

    // The previous thread stopped, state set in flight, then the job runs on
    // a new thread (one of the player's listed threads for a bitmap), which
    // writes the outcome. A thread that cannot start fails the upload.
    void startUpload(CorePlayer& player, DeviceTextureBase& texture, std::unique_ptr<Job> job,
                     std::atomic<int32_t>& state);
    // The same for a decode, which writes the state itself.
    void startDecode(void (*decode)(void* context), void* context, std::atomic<int32_t>& state);
    // Waits for the thread's end, however long it takes, and drops its job.
    void stop();
    // Whether the last upload reached the device on the thread's GL context:
    // only such an upload has a call record. Read once its state is written.
    bool uploadAttempted() const { return m_uploadAttempted.load(std::memory_order_acquire); }

private:
    static constexpr int32_t kThreadKind = 0;

    static void threadMain(host::TSafeThread& thread, void* self);
    void runUpload();
    // The bitmap's pixels uploaded; the outcome state.
    int32_t uploadBitmap(bool contextCurrent);
    int32_t uploadBytes(bool contextCurrent);
    int32_t outcomeOf(bool uploaded) const;

    host::TSafeThread m_thread{kThreadKind};
    // What the running thread works on; set before it starts.
    CorePlayer* m_player = nullptr;
    DeviceTextureBase* m_texture = nullptr;
    std::unique_ptr<Job> m_job;
    std::atomic<int32_t>* m_state = nullptr;
    std::atomic<bool> m_uploadAttempted{false};
    void (*m_decode)(void* context) = nullptr;
    void* m_decodeContext = nullptr;
};

} // namespace coreplayer::api
