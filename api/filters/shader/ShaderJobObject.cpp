/*
 * Turns a script's start call into a job the workers can compute, and later moves the result into
 * the script's target. start checks the request, fixes the target, size, program and row stride,
 * allocates the output buffer and queues the job; the manager calls complete when the bands are
 * done. complete picks one of three fill methods by the typed target that is set, frees the buffer
 * and may dispatch the event. The buffer is plain memory owned by the job, while the targets are
 * references the collector must know of.
 */
#include "api/filters/shader/ShaderJobObject.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "api/ApiIndices.h"
#include "api/display/graphics/BitmapDataObject.h"
#include "api/display/graphics/BitmapDataPixels.h"
#include "api/events/EventRaising.h"
#include "api/filters/shader/ShaderDataObject.h"
#include "api/filters/shader/ShaderJobManager.h"
#include "api/filters/shader/ShaderObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/surface/PlatformBitmap.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrOutOfMemory = 1000;
constexpr int32_t kErrInvalidParameter = 2004;
constexpr int32_t kErrNullArgument = 2007;
constexpr int32_t kErrNoByteCode = 2171;
constexpr int32_t kErrAlreadyStarted = 2172;
// The player's interned "complete".
constexpr int32_t kCompleteType = 17;

[[noreturn]] void throwNullArgument(razuvez::MethodEnv* env, const char* name)
{
    env->toplevel()->throwTypeErrorArg(kErrNullArgument, env->core()->newStringLatin1CString(name));
}

// Every object reference the job keeps goes through here, with the job itself as owner. A plain
// assignment would bypass the barrier and leave the slot out of step with clearRCSlot in the
// destructor.
template <typename T>
void storeCounted(razuvez::VmObject* owner, T** slot, T* value)
{
    TVgc::GC::writeBarrierRC(TVgc::GC::collectorOf(owner), owner, slot, value);
}

} // namespace

ShaderJobObject::ShaderJobObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : EventDispatcherObject(dispatchTable, delegate)
{
}

ShaderJobObject::~ShaderJobObject()
{
    // The buffer comes from aligned_alloc, so the collector does not free it; this covers a job
    // that dies without having completed.
    releaseOutput();
    TVgc::GC::clearRCSlot(&m_shader);
    razuvez::clearAtomSlot(&m_target);
    TVgc::GC::clearRCSlot(&m_bitmapTarget);
    TVgc::GC::clearRCSlot(&m_byteArrayTarget);
    TVgc::GC::clearRCSlot(&m_vectorTarget);
}

razuvez::VmObject* ShaderJobObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<ShaderJobObject>(classObject);
}

// A new collected reference in the job must be marked here as well as cleared in the destructor.
// The queue link is not marked, because the manager's hold keeps a queued job alive.
bool ShaderJobObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_shader);
    gc->markAtom(m_target);
    gc->markReference(m_bitmapTarget);
    gc->markReference(m_byteArrayTarget);
    gc->markReference(m_vectorTarget);
    return false;
}

ShaderObject* ShaderJobObject::getShader(ShaderJobObject* self, razuvez::MethodEnv*) { return self->m_shader; }

void ShaderJobObject::setShader(ShaderJobObject* self, ShaderObject* shader, razuvez::MethodEnv*)
{
    storeCounted(self, &self->m_shader, shader);
}

razuvez::Atom ShaderJobObject::getTarget(ShaderJobObject* self, razuvez::MethodEnv*) { return self->m_target; }

void ShaderJobObject::setTarget(ShaderJobObject* self, razuvez::Atom target, razuvez::MethodEnv*)
{
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_target, target);
}

double ShaderJobObject::getProgress(ShaderJobObject* self, razuvez::MethodEnv*)
{
    // With 50 of 200 rows begun this gives 0.25. The count is only a display value, so relaxed
    // order is enough; it says nothing about which pixels are ready.
    return double(self->m_rowsDone.load(std::memory_order_relaxed)) / double(self->m_jobHeight);
}

// Only raises a flag. The job stays in the queue and its workers still set their done bits;
// complete then sees the flag, drops the buffer and leaves the target untouched, with no event.
void ShaderJobObject::cancel(ShaderJobObject* self, razuvez::MethodEnv*)
{
    self->m_cancelled.store(true, std::memory_order_release);
}

// Sorts the target into one of three typed slots, leaving the other two null, and fixes the job's
// size. The slots are written only after the last check, so a refusal leaves them as they were.
void ShaderJobObject::takeTarget(razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    // Unwrapped before its kind is known; the pointer is used only in the branches below, after a
    // test has matched.
    razuvez::VmObject* target = razuvez::atomObject(m_target);
    m_jobWidth = m_width;
    m_jobHeight = m_height;
    BitmapDataObject* bitmap = nullptr;
    razuvez::ByteArrayObject* byteArray = nullptr;
    razuvez::DoubleVectorObject* vector = nullptr;
    if (isApiInstance(m_target, classes::zephyl_display_BitmapData, toplevel))
        bitmap = static_cast<BitmapDataObject*>(target);
    else if (isBuiltinInstance(m_target, razuvez::builtin::classes::zephyl_utils_ByteArray, toplevel))
        byteArray = static_cast<razuvez::ByteArrayObject*>(target);
    else if (isBuiltinInstance(m_target, razuvez::builtin::classes::__AS3___vec_Vector_double, toplevel))
        vector = static_cast<razuvez::DoubleVectorObject*>(target);
    else
        toplevel->throwArgumentError(kErrInvalidParameter);

    if (bitmap) {
        BitmapDataCore* core = bitmap->core();
        if (core)
            core->syncToPlatformBitmap();
        PlatformBitmap* surface = core ? core->surface() : nullptr;
        if (!surface || surface->getRowBytes() == 0)
            toplevel->throwArgumentError(kErrInvalidParameter);
        // A bitmap sets the size itself, and the width and height given by script are ignored.
        // Taking its row stride too lets fillBitmap copy whole rows.
        m_jobWidth = surface->width();
        m_jobHeight = surface->height();
        m_rowStride = surface->getRowBytes();
    } else if (m_jobWidth < 1 || m_jobHeight < 1) {
        m_build = {};
        toplevel->throwArgumentError(kErrInvalidParameter);
    }
    // All three are stored, nulls included, so that a retry with another kind of target replaces
    // the earlier one. A stale bitmap here would make writesBytes true for a byte array job.
    storeCounted(this, &m_bitmapTarget, bitmap);
    storeCounted(this, &m_byteArrayTarget, byteArray);
    storeCounted(this, &m_vectorTarget, vector);
}

// The order of the checks decides which error script sees: already started, no shader, no byte
// code, no target, then a target or program that cannot be used. takeTarget must come before the
// stride is worked out, because that depends on the job's width and on whether it writes bytes.
void ShaderJobObject::start(ShaderJobObject* self, bool waitForCompletion, razuvez::MethodEnv* env)
{
    razuvez::Toplevel* toplevel = env->toplevel();
    if (self->m_started)
        toplevel->throwArgumentError(kErrAlreadyStarted);
    if (!self->m_shader)
        throwNullArgument(env, "shader");
    ShaderDataObject* data = self->m_shader->data();
    if (!data)
        toplevel->throwArgumentError(kErrNoByteCode);
    if (razuvez::isNullOrUndefined(self->m_target))
        throwNullArgument(env, "target");
    self->takeTarget(env);

    self->m_build = data->buildProgram(ShaderUse::kFilterOrJob);
    if (!self->m_build.program) {
        self->m_build = {};
        toplevel->throwArgumentError(kErrInvalidParameter);
    }
    if (!self->writesBytes()) {
        // Float rows are padded to 16 bytes: 3 channels by 5 pixels by 4 bytes is 60, rounded up
        // to 64. The product is taken in 64 bits and capped, so a huge width cannot wrap round
        // before the side limit below refuses it.
        const int64_t rowBytes = int64_t(self->m_build.outputChannels) * self->m_jobWidth * 4;
        self->m_rowStride = int32_t(std::min<int64_t>((rowBytes + 15) & ~int64_t(15), std::numeric_limits<int32_t>::max()));
    }
    // From here script reads a null target, and the typed slot alone keeps the object. After error
    // 1000 below, script must therefore set the target again before another start.
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_target, razuvez::nullObjectAtom);

    // An area out of range skips the allocation and ends in the same error 1000 as failed memory:
    // a side of 8191 passes, 8192 does not.
    const bool sized = self->m_jobWidth >= 1 && self->m_jobWidth <= kMaxSide && self->m_jobHeight >= 1 &&
                       self->m_jobHeight <= kMaxSide && self->m_rowStride > 0;
    if (sized) {
        // aligned_alloc wants a size that is a multiple of the alignment: stride 64 by 10 rows
        // plus 64 is 704, already a multiple of 16, and stays 704.
        const size_t bytes = (size_t(self->m_rowStride) * size_t(self->m_jobHeight) + 64 + 15) & ~size_t(15);
        self->m_output = static_cast<uint8_t*>(std::aligned_alloc(16, bytes));
    }
    if (!self->m_output)
        toplevel->throwError(kErrOutOfMemory);

    // Everything the workers read must be set by now, since addJob wakes them at once and may even
    // compute a band on this thread.
    ShaderJobManager& manager = ShaderJobManager::of(*PlayerToplevel::from(toplevel)->playerCore()->player());
    manager.addJob(self);
    self->m_started = true;
    // Completes the whole queue, so jobs started earlier without waiting also finish here, and
    // without their event.
    if (waitForCompletion)
        manager.waitAll();
}

// May be called repeatedly: the pointer is nulled and free accepts null, so complete and the
// destructor can both call it.
void ShaderJobObject::releaseOutput()
{
    std::free(m_output);
    m_output = nullptr;
}

void ShaderJobObject::complete(bool dispatch)
{
    // Progress reads 1 from here on, for a cancelled job too.
    m_rowsDone.store(m_jobHeight, std::memory_order_relaxed);
    razuvez::Atom delivered = razuvez::nullObjectAtom;
    if (m_cancelled.load(std::memory_order_acquire)) {
        releaseOutput();
        return;
    }
    if (m_bitmapTarget) {
        BitmapDataCore* core = m_bitmapTarget->core();
        PlatformBitmap* surface = core ? core->surface() : nullptr;
        // A bitmap that lost its pixels meanwhile gets nothing.
        if (!surface || surface->getRowBytes() == 0) {
            releaseOutput();
            return;
        }
        fillBitmap();
        delivered = m_bitmapTarget->toAtom();
    } else if (m_byteArrayTarget) {
        fillByteArray();
        delivered = m_byteArrayTarget->toAtom();
    } else if (m_vectorTarget) {
        fillVector();
        delivered = m_vectorTarget->toAtom();
    }
    // Freed before the event goes out, so the buffer is not kept while script handlers run.
    releaseOutput();
    if (!dispatch || razuvez::isNull(delivered))
        return;
    razuvez::String* complete = PlayerToplevel::from(toplevel())->playerCore()->constantString(kCompleteType);
    EventRaising::dispatchShaderEvent(this, complete, false, false,
                                      m_bitmapTarget ? delivered : razuvez::nullObjectAtom,
                                      m_byteArrayTarget ? delivered : razuvez::nullObjectAtom,
                                      m_vectorTarget ? delivered : razuvez::nullObjectAtom);
}

void ShaderJobObject::fillBitmap()
{
    BitmapDataCore& core = *m_bitmapTarget->core();
    PlatformBitmap& surface = *core.surface();
    // Invalidation is held back during the copy and done once for the whole bitmap afterwards.
    core.setSuppressInvalidate(true);
    if (surface.lock(nullptr)) {
        uint8_t* bits = surface.getBits();
        const int32_t rowBytes = surface.getRowBytes();
        // The buffer keeps the stride the surface had at the start. The smaller of the two
        // strides, and of the two heights, keeps the copy within both should the surface differ
        // now.
        const size_t copied = size_t(std::min(m_rowStride, rowBytes));
        const int32_t rows = std::min(m_jobHeight, surface.height());
        for (int32_t y = 0; bits && y < rows; ++y) {
            // The job's rows run from the top down; in a bottom-up surface of 4 rows, row 0 goes
            // to row 3.
            const int32_t to = surface.isBottomUp() ? surface.height() - 1 - y : y;
            std::memcpy(bits + ptrdiff_t(to) * rowBytes, m_output + ptrdiff_t(y) * m_rowStride, copied);
        }
        surface.unlock();
    }
    core.setSuppressInvalidate(false);
    core.invalidateRect(bitmap_pixels::wholeBitmap(core), false);
}

// Packs the rows without their padding: 15 floats a row take 60 bytes here but 64 in the buffer.
// With four channels the largest job needs 8191 x 8191 x 16 = 1073479696 bytes, which fits the
// 32-bit length.
void ShaderJobObject::fillByteArray()
{
    razuvez::ByteArray& bytes = m_byteArrayTarget->byteArray();
    const uint32_t floatsPerRow = uint32_t(m_build.outputChannels) * uint32_t(m_jobWidth);
    const uint32_t rowBytes = floatsPerRow * 4;
    bytes.setLength(rowBytes * uint32_t(m_jobHeight));
    bytes.setPosition(0);
    // Asked for only after the length is set, so that it points at the resized storage.
    uint8_t* to = bytes.dataPointer();
    const bool swap = m_byteArrayTarget->stream().endian() == razuvez::DataIOBase::Endian::Big;
    for (int32_t y = 0; y < m_jobHeight; ++y) {
        // start made the stride of a float job a multiple of 16, so the mask leaves it unchanged.
        const uint8_t* row = m_output + ptrdiff_t(y) * (m_rowStride & ~3);
        uint8_t* out = to + size_t(y) * rowBytes;
        if (!swap) {
            std::memcpy(out, row, rowBytes);
            continue;
        }
        // Reverses each float's four bytes: 1.0 is stored as 00 00 80 3F and goes out as 3F 80 00
        // 00.
        for (uint32_t i = 0; i < floatsPerRow; ++i)
            for (uint32_t b = 0; b < 4; ++b)
                out[4 * i + b] = row[4 * i + 3 - b];
    }
}

void ShaderJobObject::fillVector()
{
    const uint32_t floatsPerRow = uint32_t(m_build.outputChannels) * uint32_t(m_jobWidth);
    m_vectorTarget->setLength(floatsPerRow * uint32_t(m_jobHeight));
    // Runs on across rows while the read position jumps by the stride, so padding is skipped: with
    // 15 floats a row and stride 64, row 1 is read from byte 64 and written from element 15.
    uint32_t index = 0;
    for (int32_t y = 0; y < m_jobHeight; ++y) {
        const uint8_t* row = m_output + ptrdiff_t(y) * m_rowStride;
        for (uint32_t i = 0; i < floatsPerRow; ++i) {
            float value;
            std::memcpy(&value, row + 4 * i, 4);
            razuvez::DoubleVectorObject::setAt(m_vectorTarget, index++, double(value));
        }
    }
}

} // namespace coreplayer::api
