#pragma once

// The native objects of Program3D, IndexBuffer3D, VertexBuffer3D and the
// texture classes: each holds one counted reference to the device resource
// it stands for, which stays valid (as an orphan) after its device goes.

#include "api/events/EventDispatcherObject.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer {
class DeviceResource;
}

namespace coreplayer::api {

// Holds the reference of a resource the object takes over.
class DeviceResourceHolder {
public:
    DeviceResourceHolder() = default;
    DeviceResourceHolder(const DeviceResourceHolder&) = delete;
    DeviceResourceHolder& operator=(const DeviceResourceHolder&) = delete;
    ~DeviceResourceHolder() { adopt(nullptr); }

    DeviceResource* resource() const { return m_resource; }
    void adopt(DeviceResource* resource);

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

    DeviceResourceHolder holder;
};

class TextureBaseObject : public EventDispatcherObject {
public:
    TextureBaseObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
        : EventDispatcherObject(dispatchTable, delegate)
    {
    }

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    DeviceResourceHolder holder;
};

} // namespace coreplayer::api
