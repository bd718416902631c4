/*
 * Copies triangle indices supplied by a script into a device index buffer, from a vector of 32-bit
 * values or from raw 16-bit values in a byte array. Both uploads test the request against the
 * source's length, claim the target range in the buffer's missing ranges, gather the indices in a
 * local array, pass that to the device buffer and then record the same array for telemetry. Once
 * the device buffer is gone, uploads and dispose return quietly, but a null source still raises
 * because it is tested first.
 */
#include "api/display3D/IndexBuffer3DObject.h"

#include <cstring>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceIndexBuffer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/UIntVectorObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::MethodEnv;

namespace {

constexpr const char* kDisposeMetric = ".3d.as.IndexBuffer.dispose";

} // namespace

razuvez::VmObject* IndexBuffer3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<IndexBuffer3DObject>(classObject);
}

IndexBuffer3DObject::~IndexBuffer3DObject()
{
    // The last argument is true here and false in dispose(), so the record tells destruction of
    // the object from a script's own dispose.
    holder.recordDispose<IndexBuffer3D_disposeRecord>(kDisposeMetric, this, true);
}

// The cast is unchecked, so the holder must carry a DeviceIndexBuffer; a null resource stays null,
// which the callers take as disposed.
DeviceIndexBuffer* IndexBuffer3DObject::buffer() const { return static_cast<DeviceIndexBuffer*>(holder.resource()); }

void IndexBuffer3DObject::uploadFromVector(IndexBuffer3DObject* self, razuvez::UIntVectorObject* data,
                                           int32_t startOffset, int32_t count, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceIndexBuffer* buffer = self->buffer();
    if (!buffer)
        return;
    // A vector longer than count is accepted: reading starts at element 0 and the rest is ignored,
    // since startOffset applies to the device buffer alone.
    if (count < 0 || data->getLength() < uint32_t(count))
        raiseBadInputSize(env);
    Context3DDevice& device = self->liveDevice(env);
    self->stampForUpload(device);
    // The target range is judged here; startOffset has no other test in this method. The code
    // below relies on raiseBadInputSize not returning.
    if (!buffer->missingRanges().markUploaded(startOffset, count))
        raiseBadInputSize(env);
    std::vector<uint32_t> indices(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        indices[size_t(i)] = razuvez::UIntVectorObject::getAtUint(data, uint32_t(i));
    buffer->uploadInts(indices.data(), startOffset, count);
    recordCall<IndexBuffer3D_upload32Record>(self->telemetry(), ".3d.as.IndexBuffer.upload32", RecordedObject{self},
                                             TelemetryBytes{indices.data(), indices.size() * 4}, startOffset, count);
}

void IndexBuffer3DObject::uploadFromByteArray(IndexBuffer3DObject* self, razuvez::ByteArrayObject* data,
                                              int32_t byteOffset, int32_t startOffset, int32_t count, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceIndexBuffer* buffer = self->buffer();
    if (!buffer)
        return;
    Context3DDevice& device = self->liveDevice(env);
    razuvez::ByteArray& array = data->byteArray();
    const uint32_t length = array.length();
    // Widened to 64 bits before doubling, so the product cannot wrap; a negative count gives a
    // huge value here but is refused by the next test.
    const uint64_t needed = uint64_t(uint32_t(count)) * 2;
    // The order matters: byteOffset is known to be below length before the subtraction, which
    // therefore cannot wrap. With length 10 and byteOffset 4, a count of 3 needs 6 bytes and
    // passes, while 4 needs 8 and raises. An offset equal to length is refused even for count 0,
    // so an empty array never passes.
    if (byteOffset < 0 || startOffset < 0 || count < 0 || uint32_t(byteOffset) >= length ||
        length - uint32_t(byteOffset) < needed)
        raiseBadInputSize(env);
    // The bytes are taken (a shared array's copied, its length checked
    // again) before the ranges change, so that a short copy leaves them.
    std::vector<uint8_t> copy;
    const uint8_t* bytes = uploadBytesOf(array, uint32_t(byteOffset), needed, copy);
    if (!bytes || !buffer->missingRanges().markUploaded(startOffset, count)) {
        // Swapping with an empty temporary frees the storage at once, where clear() would keep the
        // capacity; bytes may point into it and must not be read afterwards.
        std::vector<uint8_t>().swap(copy);
        raiseBadInputSize(env);
    }
    self->stampForUpload(device);
    std::vector<uint16_t> indices(static_cast<size_t>(count));
    // byteOffset may be odd, so bytes need not be aligned for 16-bit reads; memcpy has no such
    // need. The byte order is taken as it stands.
    std::memcpy(indices.data(), bytes, size_t(count) * 2);
    buffer->upload(indices.data(), startOffset, count);
    recordCall<IndexBuffer3D_upload16Record>(self->telemetry(), ".3d.as.IndexBuffer.upload16", RecordedObject{self},
                                             TelemetryBytes{indices.data(), indices.size() * 2}, uint32_t(startOffset),
                                             uint32_t(count));
}

void IndexBuffer3DObject::dispose(IndexBuffer3DObject* self, MethodEnv*)
{
    if (!self->buffer())
        return;
    // Recorded while the buffer is still held; releasing comes last.
    self->holder.recordDispose<IndexBuffer3D_disposeRecord>(kDisposeMetric, self, false);
    self->releaseResource();
}

} // namespace coreplayer::api
