#include "api/display3D/VertexBuffer3DObject.h"

#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceVertexBuffer.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/vector/DoubleVectorObject.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

using razuvez::MethodEnv;

namespace {

constexpr const char* kDisposeMetric = ".3d.as.VertexBuffer.dispose";

} // namespace

razuvez::VmObject* VertexBuffer3DObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<VertexBuffer3DObject>(classObject);
}

VertexBuffer3DObject::~VertexBuffer3DObject()
{
    holder.recordDispose<VertexBuffer3D_disposeRecord>(kDisposeMetric, this, true);
}

DeviceVertexBuffer* VertexBuffer3DObject::buffer() const
{
    return static_cast<DeviceVertexBuffer*>(holder.resource());
}

void VertexBuffer3DObject::uploadFromVector(VertexBuffer3DObject* self, razuvez::DoubleVectorObject* data,
                                            int32_t startVertex, int32_t numVertices, MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceVertexBuffer* buffer = self->buffer();
    if (!buffer)
        return;
    Context3DDevice& device = self->liveDevice(env);
    // In 64 bits: a negative count reads as a huge one and fails.
    const uint64_t values = uint64_t(uint32_t(buffer->dwordsPerVertex())) * uint32_t(numVertices);
    if (data->getLength() < values)
        raiseBadInputSize(env);
    self->stampForUpload(device);
    if (!buffer->missingRanges().markUploaded(startVertex, numVertices))
        raiseBadInputSize(env);
    std::vector<double> copied(static_cast<size_t>(values));
    for (uint32_t i = 0; i < uint32_t(values); ++i)
        copied[i] = razuvez::DoubleVectorObject::getAtUint(data, i);
    buffer->uploadDoubles(copied.data(), startVertex, numVertices);
    recordCall<VertexBuffer3D_uploadDoubleRecord>(self->telemetry(), ".3d.as.VertexBuffer.uploadDouble",
                                                  RecordedObject{self},
                                                  TelemetryBytes{copied.data(), copied.size() * sizeof(double)},
                                                  startVertex, numVertices);
}

void VertexBuffer3DObject::uploadFromByteArray(VertexBuffer3DObject* self, razuvez::ByteArrayObject* data,
                                               int32_t byteOffset, int32_t startVertex, int32_t numVertices,
                                               MethodEnv* env)
{
    PlayerToplevel::from(env->toplevel())->checkNotNull(data, "data");
    DeviceVertexBuffer* buffer = self->buffer();
    if (!buffer)
        return;
    Context3DDevice& device = self->liveDevice(env);
    razuvez::ByteArray& array = data->byteArray();
    const uint32_t length = array.length();
    const uint64_t needed = uint64_t(uint32_t(buffer->dwordsPerVertex())) * uint32_t(numVertices) * 4;
    if (byteOffset < 0 || uint32_t(byteOffset) >= length || length - uint32_t(byteOffset) < needed)
        raiseBadInputSize(env);
    // A shared array is copied under its storage's lock with its length
    // checked again: another worker may shorten it meanwhile.
    std::vector<uint8_t> copy;
    const uint8_t* bytes = uploadBytesOf(array, uint32_t(byteOffset), needed, copy);
    if (!bytes || !buffer->missingRanges().markUploaded(startVertex, numVertices)) {
        std::vector<uint8_t>().swap(copy);
        raiseBadInputSize(env);
    }
    self->stampForUpload(device);
    buffer->upload(bytes, startVertex, numVertices);
    const uint32_t bytesPerVertex = uint32_t(buffer->dwordsPerVertex()) * 4;
    recordCall<VertexBuffer3D_uploadRecord>(self->telemetry(), ".3d.as.VertexBuffer.upload", RecordedObject{self},
                                            TelemetryBytes{bytes, size_t(bytesPerVertex) * uint32_t(numVertices)},
                                            bytesPerVertex, uint32_t(startVertex), uint32_t(numVertices));
}

void VertexBuffer3DObject::dispose(VertexBuffer3DObject* self, MethodEnv*)
{
    if (!self->buffer())
        return;
    self->holder.recordDispose<VertexBuffer3D_disposeRecord>(kDisposeMetric, self, false);
    self->releaseResource();
}

} // namespace coreplayer::api
