#include "api/display3D/Display3DResourceObjects.h"

#include "api/library/ApiScriptSupport.h"
#include "player/gpu/device3d/DeviceResource.h"

namespace coreplayer::api {

void DeviceResourceHolder::adopt(DeviceResource* resource)
{
    DeviceResource* old = m_resource;
    m_resource = resource;
    if (old)
        old->release();
}

razuvez::VmObject* Display3DResourceObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<Display3DResourceObject>(classObject);
}

razuvez::VmObject* TextureBaseObject::createInstance(razuvez::ClassClosure* classObject)
{
    return newNative<TextureBaseObject>(classObject);
}

} // namespace coreplayer::api
