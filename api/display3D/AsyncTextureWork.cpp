/*
 * Runs a texture's uploads on a worker thread and reports their outcome on the player thread. A
 * start takes a private copy of the input, hands the worker m_state to write its result to, and
 * lists the texture with its context. completeUploads() later reads that state, uploads decoded
 * levels if they wait, and dispatches the event. The worker has to be stopped or finished before
 * the record, the compressed data or a final state is touched, which is why the stop comes ahead
 * of those steps.
 */
#include "api/display3D/AsyncTextureWork.h"

#include <algorithm>
#include <vector>

#include "api/display/graphics/BitmapDataObject.h"
#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/display3D/Display3DResourceObjects.h"
#include "api/display3D/TextureUploads.h"
#include "api/events/EventRaising.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "player/gpu/device3d/DeviceTextureBase.h"
#include "player/gpu/device3d/DeviceTextureFormats.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

using razuvez::MethodEnv;

namespace {

CorePlayer& playerOf(razuvez::Toplevel* toplevel)
{
    return *PlayerToplevel::from(toplevel)->playerCore()->player();
}

// The error of a finished upload's state, 0 for "textureReady", -1 for none.
int32_t errorOfState(int32_t state, bool cube)
{
    // The two kinds of texture number their outcomes differently: state 5 is 3679 for a cube and
    // 3674 otherwise. The -1 at 6 for a flat texture and at 7 for a cube matches waitingState(),
    // so levels that still wait raise no event.
    switch (state) {
    case 1:
        return 0;
    case 2:
        return 3677;
    case 3:
        return 3675;
    case 4:
        return cube ? 3678 : 3679;
    case 5:
        return cube ? 3679 : 3674;
    case 6:
        return cube ? 3674 : -1;
    case 7:
        return cube ? -1 : 2015;
    case 8:
        return cube ? -1 : 3790;
    default:
        return -1;
    }
}

} // namespace

void AsyncTextureWork::checkLevelZero(uint32_t miplevel, MethodEnv* env)
{
    if (miplevel != 0)
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, kErrAsyncLevelZeroOnly, {});
}

void AsyncTextureWork::uploadBitmap(DeviceTextureBase& texture, BitmapDataObject* source, bool mismatchOnFailure,
                                    MethodEnv* env)
{
    // The earlier worker ends first, so that sendRecord() sees whether its upload was attempted
    // before startUpload() begins the next one.
    stopUploads();
    sendRecord();
    CorePlayer& player = playerOf(env->toplevel());
    auto job = std::make_unique<TextureUploadWorker::Job>();
    // A BitmapData disposed meanwhile gives a copy without pixels, which
    // the thread reports.
    BitmapDataCore* core = source->core();
    m_record.reset();
    if (core && capturesCalls(m_texture.holder.telemetry())) {
        core->syncToPlatformBitmap();
        if (PlatformBitmap* surface = core->surface(); surface && surface->lock(nullptr)) {
            // The rows are copied while the surface is locked, so the record needs nothing from it
            // after the unlock.
            captureRecord(texture_uploads::lockedBitmapSource(*surface));
            surface->unlock(true);
        }
    }
    job->bitmap = core ? new BitmapDataCore(player, *core, true) : new BitmapDataCore(player);
    job->mismatchOnFailure = mismatchOnFailure;
    texture_uploads::prepareUpload(*texture.device(), texture);
    // Storage is made on this thread, whose context the GL objects belong to.
    texture.allocate(false, 0);
    // Levels of an earlier compressed upload may still be waiting here. They are dropped because
    // this upload takes over m_state.
    m_compressed.release();
    m_worker.startUpload(player, texture, std::move(job), m_state);
    listWithContext();
}

void AsyncTextureWork::uploadBytes(DeviceTextureBase& texture, razuvez::ByteArray& array, uint32_t offset,
                                   int32_t format, int32_t width, int32_t height, bool mismatchOnFailure,
                                   MethodEnv* env)
{
    // Checked before the stop, so a range error leaves an earlier upload and its record as they
    // were.
    texture_uploads::checkByteRange(array, offset, format, width, height, env);
    stopUploads();
    auto job = std::make_unique<TextureUploadWorker::Job>();
    // The first factor is widened to make the whole product 64-bit: 65536 pixels of 4 bytes by
    // 16384 rows is 4294967296, which 32 bits would wrap to 0.
    const uint64_t needed =
        uint64_t(uint32_t(width)) * uint32_t(device3d::textureFormat(format).bytes) * uint32_t(height);
    std::vector<uint8_t> copy;
    const uint8_t* bytes = uploadBytesOf(array, offset, needed, copy);
    if (!bytes)
        raiseBadInputSize(env);
    // The pointer may lead into the script's array or into the local copy, so the job keeps its
    // own bytes for the worker.
    job->bytes.assign(bytes, bytes + needed);
    job->format = format;
    job->width = width;
    job->height = height;
    job->mismatchOnFailure = mismatchOnFailure;
    sendRecord();
    m_record.reset();
    // The record is built from the job, so this has to follow the filling of its fields and
    // precede the move into startUpload().
    if (capturesCalls(m_texture.holder.telemetry()))
        captureRecord(TextureUploadWorker::sourceOf(*job));
    texture_uploads::prepareUpload(*texture.device(), texture);
    texture.allocate(false, 0);
    m_compressed.release();
    m_worker.startUpload(playerOf(env->toplevel()), texture, std::move(job), m_state);
    listWithContext();
}

void AsyncTextureWork::uploadCompressed(DeviceTextureBase& texture, uint8_t compressionSupport,
                                        razuvez::ByteArray& array, uint32_t offset, MethodEnv* env)
{
    sendRecord();
    m_record.reset();
    // A bad offset or header raises here, before anything is started or listed. The previous
    // container is dropped too, so the worker must already be idle, as settle() leaves it.
    m_compressed.prepare(*texture.device(), texture, compressionSupport, array, offset, m_state, env);
    m_worker.startDecode(&atf_upload::AsyncUpload::decode, &m_compressed, m_state);
    listWithContext();
}

void AsyncTextureWork::listWithContext()
{
    // Counted even without a context to list with; completeUploads() compares the count to notice
    // a start made by a listener.
    ++m_starts;
    if (Context3DObject* context = m_texture.context3D())
        context->addTextureWork(this);
}

void AsyncTextureWork::captureRecord(const TextureUploadSource& source)
{
    auto record = std::make_unique<PendingRecord>();
    record->source = source;
    // Copies rowBytes times height bytes, so 100 rows of 400 bytes take 40000. A negative height
    // counts as no rows.
    record->rows.assign(source.pixels, source.pixels + size_t(source.rowBytes) * size_t(std::max(source.height, 0)));
    // The caller's pixels may not outlive the call; sendRecord() points this at the copied rows
    // instead.
    record->source.pixels = nullptr;
    m_record = std::move(record);
}

void AsyncTextureWork::sendRecord()
{
    // Moving the record out means it is sent at most once, and one whose upload never reached the
    // device is dropped.
    const std::unique_ptr<PendingRecord> record = std::move(m_record);
    if (!record || !m_worker.uploadAttempted() || !m_texture.holder.resource())
        return;
    record->source.pixels = record->rows.data();
    texture_uploads::recordUpload(m_texture, record->source, 0, 0);
}

void AsyncTextureWork::textureDisposed()
{
    // With the worker ended, nothing can overwrite the disposed state stored below.
    stopUploads();
    m_record.reset();
    // Whether the worker had ended before dispose is a race the script
    // cannot see: an upload still to report is reported as lost.
    const int32_t state = m_state.load(std::memory_order_acquire);
    if (listedWith() || state == TextureUploadWorker::kInFlight ||
        state == atf_upload::AsyncUpload::waitingState(m_cube))
        m_state.store(kDisposedState, std::memory_order_release);
    m_compressed.release();
}

void AsyncTextureWork::settle()
{
    // The decode reads the container, so the thread must end before release(). A waiting state
    // stays in place; the next tick then finds no decoded data and turns it into a decoding
    // failure.
    stopUploads();
    sendRecord();
    m_compressed.release();
}

void AsyncTextureWork::stopUploads()
{
    m_worker.stop();
}

bool AsyncTextureWork::completeUploads()
{
    int32_t state = m_state.load(std::memory_order_acquire);
    // True keeps the texture listed, so the context asks again at a later tick.
    if (state == TextureUploadWorker::kInFlight)
        return true;
    sendRecord();
    if (state == atf_upload::AsyncUpload::waitingState(m_cube)) {
        // A disposed context keeps the texture waiting, its decoded data dropped.
        Context3DObject* context = listedWith();
        auto* texture = static_cast<DeviceTextureBase*>(m_texture.holder.resource());
        Context3DDevice* device = texture ? texture->device() : nullptr;
        if (!context || context->disposed() || !device) {
            m_compressed.release();
            return true;
        }
        bool refused = false;
        texture_uploads::FullUploadRecorder recorder(m_texture);
        state = m_compressed.uploadLevels(*device, recorder, refused);
        m_state.store(state, std::memory_order_release);
        if (refused)
            texture_uploads::logRefusedUpload("uploadCompressedTextureFromByteArray",
                                              playerOf(m_texture.toplevel()));
        if (state == atf_upload::AsyncUpload::waitingState(m_cube))
            return true;
    }
    const int32_t error = errorOfState(state, m_cube);
    // Taken before the dispatch, since listeners run script: if the count goes from 4 to 5
    // meanwhile, the result is true and the new upload stays listed.
    const uint32_t starts = m_starts;
    razuvez::VmCore* core = m_texture.core();
    if (error == 0) {
        razuvez::String* type = core->internLatin1("textureReady");
        if (m_texture.hasListenersFor(type, false))
            EventRaising::dispatchSimpleEvent(&m_texture, type, false, false);
    } else if (error > 0) {
        // Unlike "textureReady", an error is dispatched without asking for listeners first.
        EventRaising::dispatchErrorEventById(&m_texture, core->internLatin1("error"), false, false, error);
    }
    // A listener that started another upload keeps the texture listed for it.
    return m_starts != starts;
}

} // namespace coreplayer::api
