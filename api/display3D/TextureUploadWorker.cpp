/*
 * Runs one upload or decode at a time on a thread of its own and publishes the result through an
 * atomic state that the caller owns. Both start calls stop the previous thread before they touch
 * the members, which is why those plain fields need no lock. The thread then either calls the
 * decode function or makes the background GL context current, uploads the job to level 0 and
 * stores the outcome last. A guard covers the bitmap path, where an out-of-memory abort would skip
 * the normal cleanup.
 */
#include "api/display3D/TextureUploadWorker.h"

#include <algorithm>
#include <limits>

#include "api/display3D/TextureUploads.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/gc/AbortUnwindObject.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer::api {

namespace {

// The wait of a stop: no practical end, the thread finishes its job first.
constexpr uint32_t kStopWaitMs = uint32_t(std::numeric_limits<int32_t>::max());

TVgc::HeapEntryFrame* currentEntryFrame()
{
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    return heap ? heap->currentFrame() : nullptr;
}

// Known to the thread's heap entry frame while the bitmap step runs: an
// out-of-memory abort leaves the step by long jump, and the upload must
// still end as failed, its pixels unlocked and its GL context released,
// rather than stay in flight for ever.
class BitmapStepGuard : public TVgc::AbortUnwindObject {
public:
    BitmapStepGuard(CorePlayer& player, std::atomic<int32_t>& state, bool contextCurrent)
        : m_player(player), m_state(state), m_contextCurrent(contextCurrent), m_frame(currentEntryFrame())
    {
        // With no heap or no entered frame there is nothing to register with, and the guard does
        // nothing.
        if (m_frame)
            m_frame->trackLock(this);
    }
    ~BitmapStepGuard() override
    {
        if (m_frame)
            m_frame->forgetLock(this);
    }
    BitmapStepGuard(const BitmapStepGuard&) = delete;
    BitmapStepGuard& operator=(const BitmapStepGuard&) = delete;

    void lockedSurface(PlatformBitmap* surface) { m_locked = surface; }

    // Does by hand what the long jump skips in uploadBitmap and runUpload: unlock, release the
    // context, then write the state last, since the player thread may act on the texture as soon
    // as it sees a final state.
    void unwind() override
    {
        if (m_locked)
            m_locked->unlock(true);
        if (m_contextCurrent)
            m_player.releaseBackgroundGpuContext();
        m_state.store(TextureUploadWorker::kUploadFailed, std::memory_order_release);
    }

private:
    CorePlayer& m_player;
    std::atomic<int32_t>& m_state;
    bool m_contextCurrent;
    PlatformBitmap* m_locked = nullptr;
    TVgc::HeapEntryFrame* m_frame;
};

} // namespace

TextureUploadWorker::Job::~Job()
{
    if (bitmap)
        bitmap->removeBinding(nullptr);
}

TextureUploadWorker::TextureUploadWorker() = default;

TextureUploadWorker::~TextureUploadWorker()
{
    stop();
}

void TextureUploadWorker::startUpload(CorePlayer& player, DeviceTextureBase& texture, std::unique_ptr<Job> job,
                                      std::atomic<int32_t>& state)
{
    // Comes first because the old thread reads the job, texture and state pointers that are
    // replaced below.
    stop();
    m_player = &player;
    m_texture = &texture;
    m_state = &state;
    // threadMain picks its path by this pointer, so one left from an earlier decode would run in
    // place of the upload.
    m_decode = nullptr;
    m_uploadAttempted.store(false, std::memory_order_relaxed);
    // Read before the move, which leaves job null.
    const bool bitmap = job->bitmap != nullptr;
    m_job = std::move(job);
    player.prepareBackgroundGpuContext();
    // Set before the thread starts; set afterwards, it could overwrite the outcome of a quick
    // upload and leave the state in flight.
    state.store(kInFlight, std::memory_order_release);
    if (!m_thread.start(&threadMain, this, 0, "Context3DTextureUpload",
                        bitmap ? &player.registries().threadList : nullptr))
        state.store(kUploadFailed, std::memory_order_release);
}

void TextureUploadWorker::startDecode(void (*decode)(void* context), void* context, std::atomic<int32_t>& state)
{
    stop();
    m_decode = decode;
    m_decodeContext = context;
    m_uploadAttempted.store(false, std::memory_order_relaxed);
    m_state = &state;
    state.store(kInFlight, std::memory_order_release);
    // If the thread cannot start, the decode runs here on the caller's thread, so startDecode
    // returns only once it has finished.
    if (!m_thread.start(&threadMain, this, 0, "Context3DTextureDecode", nullptr))
        decode(context);
}

void TextureUploadWorker::stop()
{
    if (m_thread.isRunning()) {
        m_thread.requestStop();
        // The wait is 2147483647 ms, nearly 25 days.
        m_thread.stopAndWait(kStopWaitMs);
    }
    // Dropped only after the thread has ended, because the upload reads the job's bytes or bitmap
    // in place.
    m_job.reset();
}

void TextureUploadWorker::threadMain(host::TSafeThread&, void* self)
{
    auto* worker = static_cast<TextureUploadWorker*>(self);
    if (worker->m_decode) {
        worker->m_decode(worker->m_decodeContext);
        return;
    }
    // A thread whose start entered no heap enters it here, so that an
    // out-of-memory abort of the bitmap step comes back to this thread.
    if (TVgc::GCHeap::instance() && !currentEntryFrame()) {
        // A false return with the state still in flight means the run ended without an outcome, so
        // it is stored as failed. A state already written, by the guard's unwind for instance, is
        // kept.
        if (!PlayerEntryGuard::runInHeap([](void* self) { static_cast<TextureUploadWorker*>(self)->runUpload(); },
                                         worker) &&
            worker->m_state->load(std::memory_order_acquire) == kInFlight)
            worker->m_state->store(kUploadFailed, std::memory_order_release);
        return;
    }
    worker->runUpload();
}

void TextureUploadWorker::runUpload()
{
    const bool contextCurrent = m_player->makeBackgroundGpuContextCurrent();
    const int32_t outcome = m_job->bitmap ? uploadBitmap(contextCurrent) : uploadBytes(contextCurrent);
    if (contextCurrent)
        m_player->releaseBackgroundGpuContext();
    // Stored after the context is released. The release ordering also publishes the relaxed write
    // of m_uploadAttempted to a thread that reads this state with acquire.
    m_state->store(outcome, std::memory_order_release);
}

// The source borrows job.bytes, so the job must outlive it. A zero width or height counts as 1: 16
// by 0 at 4 bytes a pixel gives one row of 64 bytes.
TextureUploadSource TextureUploadWorker::sourceOf(const Job& job)
{
    TextureUploadSource source;
    source.pixels = job.bytes.data();
    source.rowBytes = uint32_t(std::max(job.width, 1)) * uint32_t(device3d::textureFormat(job.format).bytes);
    source.sourceFormat = job.format;
    source.width = std::max(job.width, 1);
    source.height = std::max(job.height, 1);
    return source;
}

int32_t TextureUploadWorker::outcomeOf(bool uploaded) const
{
    if (uploaded)
        return kDone;
    return m_job->mismatchOnFailure ? kFormatMismatch : kUploadFailed;
}

int32_t TextureUploadWorker::uploadBitmap(bool contextCurrent)
{
    BitmapDataCore& bitmap = *m_job->bitmap;
    // Lives only within this function, so it is gone before runUpload releases the context, and an
    // abort cannot release it twice.
    BitmapStepGuard guard(*m_player, *m_state, contextCurrent);
    if (!bitmap.hasValidSurface())
        return kInvalidBitmapData;
    bitmap.syncToPlatformBitmap();
    PlatformBitmap* surface = bitmap.surface();
    if (!surface || !surface->lock(nullptr))
        return kInvalidBitmapData;
    guard.lockedSurface(surface);
    int32_t outcome = kUploadFailed;
    // The bitmap is checked before the context, so an unusable bitmap gives kInvalidBitmapData
    // even when no context could be made current; a good one then gives kUploadFailed.
    if (contextCurrent) {
        TextureUploadSource source = texture_uploads::lockedBitmapSource(*surface);
        source.contextCurrent = true;
        m_uploadAttempted.store(true, std::memory_order_relaxed);
        outcome = outcomeOf(texture_uploads::uploadBracketed(*m_texture, source, 0, 0));
    }
    // Cleared before the unlock, so that an unwind from here on does not unlock the surface a
    // second time.
    guard.lockedSurface(nullptr);
    surface->unlock(true);
    return outcome;
}

int32_t TextureUploadWorker::uploadBytes(bool contextCurrent)
{
    if (!contextCurrent)
        return kUploadFailed;
    TextureUploadSource source = sourceOf(*m_job);
    source.contextCurrent = true;
    m_uploadAttempted.store(true, std::memory_order_relaxed);
    return outcomeOf(texture_uploads::uploadBracketed(*m_texture, source, 0, 0));
}

} // namespace coreplayer::api
