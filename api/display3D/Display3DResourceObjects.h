#pragma once

// The native objects of Program3D, IndexBuffer3D, VertexBuffer3D and the
// texture classes: each holds one counted reference to the device resource
// it stands for, which stays valid (as an orphan) after its device goes.

#include <cstdint>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/gpu/device3d/Context3DTelemetry.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ByteArray;
class ClassClosure;
class MethodEnv;
}

namespace coreplayer {
class Context3DDevice;
class DeviceResource;
}

namespace coreplayer::api {

class Context3DObject;

// Holds the reference of a resource the object takes over.
class DeviceResourceHolder {
public:
    DeviceResourceHolder() = default;
    DeviceResourceHolder(const DeviceResourceHolder&) = delete;
    DeviceResourceHolder& operator=(const DeviceResourceHolder&) = delete;
    ~DeviceResourceHolder() { adopt(nullptr); }

    DeviceResource* resource() const { return m_resource; }
    void adopt(DeviceResource* resource);
    // Error 3694 once the resource's context is gone, else its device.
    Context3DDevice& liveDevice(razuvez::MethodEnv* env) const;
    // Before an upload: the device's pending work on the resource is done
    // and the resource takes a new id.
    void stampForUpload(Context3DDevice& device) const;
    // The resource goes (dispose): pending work done, the reference let go.
    void release();
    // Where the records of the resource's calls go: where its device
    // reports, none once the device went.
    Context3DTelemetry* telemetry() const;
    // The record of the object's dispose, by the script (byCollector false,
    // before the resource goes) or by the collector's finalisation (true),
    // sent only while the object still holds its resource.
    template <typename DisposeRecord>
    void recordDispose(const char* metric, const void* object, bool byCollector) const
    {
        if (m_resource)
            recordCall<DisposeRecord>(telemetry(), metric, RecordedObject{object}, byCollector);
    }

private:
    DeviceResource* m_resource = nullptr;
};

class Display3DResourceObject : public razuvez::VmObject {
public:
    Display3DResourceObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
        : VmObject(dispatchTable, delegate)
    {
    }

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    Context3DDevice& liveDevice(razuvez::MethodEnv* env) const { return holder.liveDevice(env); }
    void stampForUpload(Context3DDevice& device) const { holder.stampForUpload(device); }
    void releaseResource() { holder.release(); }
    Context3DTelemetry* telemetry() const { return holder.telemetry(); }

    DeviceResourceHolder holder;
};

// The bytes an upload reads from a byte array: its own from the offset, or,
// while another worker shares its storage, a copy taken under the storage's
// lock with the length checked again; the copy then lives in copy. Null
// when fewer than needed bytes are left by then.
const uint8_t* uploadBytesOf(razuvez::ByteArray& array, uint32_t offset, uint64_t needed, std::vector<uint8_t>& copy);

// The RangeError every upload raises when its data holds too few bytes or
// values for what it was asked to upload (3669).
[[noreturn]] void raiseBadInputSize(razuvez::MethodEnv* env);

class TextureBaseObject : public EventDispatcherObject {
public:
    TextureBaseObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
        : EventDispatcherObject(dispatchTable, delegate)
    {
    }

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    ~TextureBaseObject() override;

    // The native of TextureBase/dispose.
    static void disposeNative(TextureBaseObject* self, razuvez::MethodEnv* env);
    // What dispose does for the texture's class; nothing in the base.
    virtual void dispose(razuvez::MethodEnv* env);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The context that made the texture, which it keeps.
    Context3DObject* context3D() const;
    void setContext3D(Context3DObject* context);

    DeviceResourceHolder holder;

private:
    razuvez::VmObject* m_context3D = nullptr;
};

} // namespace coreplayer::api
