#include "player/net/rtmfp/base/RefObject.h"

namespace coreplayer::rtmfp {

RefObject* RefObject::release()
{
    if (--m_refCount == 0) {
        delete this;
        return nullptr;
    }
    return this;
}

RefObject* retainIfSet(RefObject* object)
{
    if (object)
        object->retain();
    return object;
}

void releaseIfSet(RefObject* object)
{
    if (object)
        object->release();
}

} // namespace coreplayer::rtmfp
