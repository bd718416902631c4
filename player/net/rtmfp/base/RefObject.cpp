/*
 * Routes the objects' heap blocks through the recycler and ends an object's life when its count
 * reaches zero. Callers must not touch an object after a release that answers null.
 */
#include "player/net/rtmfp/base/RefObject.h"

#include "player/net/rtmfp/base/BlockRecycler.h"

namespace coreplayer::rtmfp {

void* RefObject::operator new(size_t size) { return takeBlock(size); }

void RefObject::operator delete(void* block, size_t size) { giveBackBlock(block, size); }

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
