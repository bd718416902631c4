/*
 * Passes a script's vertex and fragment byte code to the device as one program. An upload first
 * makes sure that the device program and its context are there, then holds both byte arrays while
 * it checks them, records them and lets the device build from their memory directly, without a
 * copy. Errors found here and errors found by the device go through the same Context3DScriptErrors
 * object. After dispose has released the device program, a further upload or dispose does nothing.
 */
#include "api/display3D/Program3DObject.h"

#include "api/display3D/Context3DScriptErrors.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceProgram.h"
#include "vm/builtins/bytes/ByteArrayBuffer.h"
#include "vm/builtins/bytes/ByteArrayInUseScope.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::MethodEnv;

namespace {

// Raised when either program is empty; a program of one byte or more passes this file's length
// test and is left to the device.
constexpr int32_t kErrProgramTooShort = 3615;
constexpr int32_t kErrBigEndianProgram = 3612;
constexpr const char* kDisposeMetric = ".3d.as.Program3D.dispose";

// Tests the byte array's endian setting, not its contents: correct byte code in an array still set
// to big endian is refused.
bool littleEndian(razuvez::ByteArrayObject* program)
{
    return program->stream().endian() == razuvez::DataIOBase::Endian::Little;
}

} // namespace

razuvez::VmObject* Program3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<Program3DObject>(classObject);
}

Program3DObject::~Program3DObject()
{
    // True marks the end of the object itself; dispose() passes false for a script's request.
    holder.recordDispose<Program3D_disposeRecord>(kDisposeMetric, this, true);
}

DeviceProgram* Program3DObject::program() const { return static_cast<DeviceProgram*>(holder.resource()); }

void Program3DObject::upload(Program3DObject* self, razuvez::ByteArrayObject* vertexProgram,
                             razuvez::ByteArrayObject* fragmentProgram, MethodEnv* env)
{
    // This comes before the null checks, so uploading null sources to a disposed program returns
    // quietly, while a live program raises for them.
    DeviceProgram* program = self->program();
    if (!program)
        return;
    Context3DDevice& device = self->liveDevice(env);
    PlayerToplevel* toplevel = PlayerToplevel::from(env->toplevel());
    toplevel->checkNotNull(vertexProgram, "source_vertex");
    toplevel->checkNotNull(fragmentProgram, "source_fragment");
    razuvez::ByteArray& vertex = vertexProgram->byteArray();
    razuvez::ByteArray& fragment = fragmentProgram->byteArray();
    // Both arrays are held for the call, so neither can become shared
    // while the device reads them; a shareable one is refused (3735).
    razuvez::ByteArrayInUseScope::run(vertex, [&] {
        // The work sits in the inner callback because only there are both arrays held; moving a
        // length or pointer read outside would lose that protection.
        razuvez::ByteArrayInUseScope::run(fragment, [&] {
            Context3DScriptErrors errors(env);
            // Emptiness is tested before byte order, so an empty big-endian array reports 3615,
            // not 3612.
            if (vertex.length() == 0 || fragment.length() == 0)
                errors.raise(Context3DErrorSink::kArgumentError, kErrProgramTooShort, {});
            if (!littleEndian(fragmentProgram) || !littleEndian(vertexProgram))
                errors.raise(Context3DErrorSink::kArgumentError, kErrBigEndianProgram, {});
            // Stamped only after both sources have passed the checks above, so an upload refused
            // by them leaves the stamp as it was.
            self->stampForUpload(device);
            // Before the device sees the programs, which may raise.
            recordCall<Program3D_uploadRecord>(self->telemetry(), ".3d.as.Program3D.upload", RecordedObject{self},
                                               TelemetryBytes{vertex.dataPointer(), vertex.buffer()->length()},
                                               TelemetryBytes{fragment.dataPointer(), fragment.buffer()->length()});
            // The pointers lead straight into the script's arrays and errors lives on this
            // callback's stack, so the device must be finished with all of them when the call
            // returns.
            device.uploadProgram(program, vertex.dataPointer(), vertex.buffer()->length(), fragment.dataPointer(),
                                 fragment.buffer()->length(), &errors);
        });
    });
}

void Program3DObject::dispose(Program3DObject* self, MethodEnv*)
{
    // Tested before recording, so disposing again after the release adds no second record.
    if (!self->program())
        return;
    self->holder.recordDispose<Program3D_disposeRecord>(kDisposeMetric, self, false);
    self->releaseResource();
}

} // namespace coreplayer::api
