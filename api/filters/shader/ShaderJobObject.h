#pragma once

// The native part of a script ShaderJob: the shader and target script gave
// it, and once started the program it runs, the typed target it fills and
// the buffer the player's job workers compute into, a band of rows each.
// The job completes on the player's thread: the buffer goes into the
// target and, unless the start waited, "complete" is dispatched.

#include <atomic>
#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "api/events/ScriptObjectHold.h"
#include "player/render/raster/shader/ShaderService.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class DoubleVectorObject;
class MethodEnv;
}

namespace coreplayer::api {

class BitmapDataObject;
class ShaderJobManager;
class ShaderObject;

class ShaderJobObject final : public EventDispatcherObject {
public:
    // Each side of a job's area is at most this many pixels.
    static constexpr int32_t kMaxSide = 8191;

    ShaderJobObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~ShaderJobObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    static ShaderObject* getShader(ShaderJobObject* self, razuvez::MethodEnv* env);
    static void setShader(ShaderJobObject* self, ShaderObject* shader, razuvez::MethodEnv* env);
    static razuvez::Atom getTarget(ShaderJobObject* self, razuvez::MethodEnv* env);
    static void setTarget(ShaderJobObject* self, razuvez::Atom target, razuvez::MethodEnv* env);
    static int32_t getWidth(ShaderJobObject* self, razuvez::MethodEnv*) { return self->m_width; }
    static void setWidth(ShaderJobObject* self, int32_t width, razuvez::MethodEnv*) { self->m_width = width; }
    static int32_t getHeight(ShaderJobObject* self, razuvez::MethodEnv*) { return self->m_height; }
    static void setHeight(ShaderJobObject* self, int32_t height, razuvez::MethodEnv*) { self->m_height = height; }
    // Rows begun over the job's rows: NaN before the start.
    static double getProgress(ShaderJobObject* self, razuvez::MethodEnv* env);
    // Every refusal raises before the job counts as started, so a start
    // that raised may be tried again.
    static void start(ShaderJobObject* self, bool waitForCompletion, razuvez::MethodEnv* env);
    static void cancel(ShaderJobObject* self, razuvez::MethodEnv* env);

    // ---- What the workers read: fixed from the start to the completion ----

    const ShaderBuild& build() const { return m_build; }
    int32_t jobWidth() const { return m_jobWidth; }
    int32_t jobHeight() const { return m_jobHeight; }
    int32_t rowStride() const { return m_rowStride; }
    uint8_t* output() const { return m_output; }
    // Four bytes a pixel for a bitmap, else the program's floats.
    bool writesBytes() const { return m_bitmapTarget != nullptr; }
    const std::atomic<bool>& cancelled() const { return m_cancelled; }
    std::atomic<int32_t>& rowsDone() { return m_rowsDone; }
    std::atomic<uint32_t>& doneMask() { return m_doneMask; }

private:
    friend class ShaderJobManager;

    // The target's kind and the job's size; ArgumentError 2004 when the
    // target cannot take a job.
    void takeTarget(razuvez::MethodEnv* env);
    // On the player thread, once the job's bands are done.
    void complete(bool dispatch);
    void fillBitmap();
    void fillByteArray();
    void fillVector();
    void releaseOutput();

    ShaderObject* m_shader = nullptr;
    razuvez::Atom m_target = razuvez::nullObjectAtom;
    int32_t m_width = 0;
    int32_t m_height = 0;
    ShaderBuild m_build;
    // The manager's queue, linked while the job waits or runs; the hold
    // keeps the job while only the queue knows it.
    ShaderJobObject* m_next = nullptr;
    std::unique_ptr<ScriptObjectHold> m_queued;
    BitmapDataObject* m_bitmapTarget = nullptr;
    razuvez::ByteArrayObject* m_byteArrayTarget = nullptr;
    razuvez::DoubleVectorObject* m_vectorTarget = nullptr;
    std::atomic<bool> m_cancelled{false};
    bool m_started = false;
    int32_t m_jobWidth = 0;
    int32_t m_jobHeight = 0;
    int32_t m_rowStride = 0;
    // 16-byte aligned, row stride x job height + 64 bytes.
    uint8_t* m_output = nullptr;
    std::atomic<uint32_t> m_doneMask{0};
    std::atomic<int32_t> m_rowsDone{0};
};

} // namespace coreplayer::api
