/*
 * Keeps script objects tied to their device resources and gets upload data ready to read. A holder
 * takes over one reference, reaches the device through the resource, and finishes pending work
 * before letting the resource go. Texture objects add a counted, traced reference to the context
 * that made them.
 */
#include "api/display3D/Display3DResourceObjects.h"

#include "api/display3D/Context3DObject.h"
#include "api/display3D/Context3DScriptErrors.h"
#include "api/library/ApiScriptSupport.h"
#include "player/gpu/device3d/Context3DDevice.h"
#include "player/gpu/device3d/DeviceResource.h"
#include "vm/builtins/bytes/ByteArray.h"
#include "vm/builtins/bytes/ByteArrayBuffer.h"

namespace coreplayer::api {

void DeviceResourceHolder::adopt(DeviceResource* resource)
{
    // No reference is added here: the caller hands over its own. The slot already holds the new
    // value when the old resource is released, so code run by that release never finds the old
    // pointer in it.
    DeviceResource* old = m_resource;
    m_resource = resource;
    if (old)
        old->release();
}

Context3DDevice& DeviceResourceHolder::liveDevice(razuvez::MethodEnv* env) const
{
    Context3DDevice* device = m_resource->device();
    if (!device)
        Context3DScriptErrors(env).raise(Context3DErrorSink::kError, Context3DObject::kErrDisposed, {});
    return *device;
}

void DeviceResourceHolder::stampForUpload(Context3DDevice& device) const
{
    device.finishPendingWorkOn(m_resource);
    m_resource->restamp();
}

void DeviceResourceHolder::release()
{
    // The device is reached through the resource, so its work has to finish before adopt drops the
    // reference.
    if (Context3DDevice* device = m_resource->device())
        device->finishPendingWorkOn(m_resource);
    adopt(nullptr);
}

Context3DTelemetry* DeviceResourceHolder::telemetry() const
{
    Context3DDevice* device = m_resource ? m_resource->device() : nullptr;
    return device ? device->telemetry() : nullptr;
}

razuvez::VmObject* Display3DResourceObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<Display3DResourceObject>(classObject);
}

const uint8_t* uploadBytesOf(razuvez::ByteArray& array, uint32_t offset, uint64_t needed, std::vector<uint8_t>& copy)
{
    // The unshared path does no range check; the caller must have checked offset and needed
    // beforehand.
    if (!array.isShared())
        return array.dataPointer() + offset;
    razuvez::ByteArrayBuffer* storage = array.buffer();
    const uint32_t length = storage->length();
    // The first test keeps the unsigned subtraction from wrapping. With length 100, offset 40 and
    // needed 50, 60 bytes remain and are copied; needed 61 gives null.
    if (offset >= length || length - offset < needed)
        return nullptr;
    copy.resize(length - offset);
    const uint32_t copied = storage->copyBytes(offset, copy.data(), uint32_t(copy.size()));
    // The storage may have shrunk since length was read, so the count really copied decides.
    if (copied < needed)
        return nullptr;
    return copy.data();
}

void raiseBadInputSize(razuvez::MethodEnv* env)
{
    constexpr int32_t kErrBadInputSize = 3669;
    Context3DScriptErrors(env).raise(Context3DErrorSink::kRangeError, kErrBadInputSize, {});
}

razuvez::VmObject* TextureBaseObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<TextureBaseObject>(classObject);
}

void TextureBaseObject::disposeNative(TextureBaseObject* self, razuvez::MethodEnv* env)
{
    self->dispose(env);
}

void TextureBaseObject::dispose(razuvez::MethodEnv*) {}

TextureBaseObject::~TextureBaseObject()
{
    TVgc::GC::clearRCSlot(&m_context3D);
}

bool TextureBaseObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    EventDispatcherObject::gcTrace(gc, cursor);
    gc->markReference(m_context3D);
    return false;
}

Context3DObject* TextureBaseObject::context3D() const
{
    return static_cast<Context3DObject*>(m_context3D);
}

void TextureBaseObject::setContext3D(Context3DObject* context)
{
    // The slot is reference counted, so a plain assignment would bypass the count that the
    // destructor's clearRCSlot gives back.
    TVgc::GC::writeBarrierRC(gc(), this, &m_context3D, context);
}

} // namespace coreplayer::api
