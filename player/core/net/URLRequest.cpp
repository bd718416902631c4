#include "player/core/net/URLRequest.h"

#include "player/core/net/RequestTargets.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

// The player's own trust, never a sandbox's: the table's first context is
// trusted, and taking its answer would let every request skip the body check.
URLRequest::URLRequest(CorePlayer& player) : GCRoot(player.gc()), trusted(player.isContextTrusted(nullptr))
{
}

URLRequest::~URLRequest()
{
    hold(m_targetObject, nullptr);
    hold(m_loadTarget, nullptr);
    deleteListener();
    securityContext = nullptr;
    loaderContext = nullptr;
}

void URLRequest::setPostData(const uint8_t* data, int32_t length)
{
    m_postData.assign(data, data + (length > 0 ? length : 0));
    m_hasPostData = true;
}

void URLRequest::setTargetObject(RequestObject* object)
{
    hold(m_targetObject, object);
}

void URLRequest::setLoadTarget(RequestObject* object)
{
    hold(m_loadTarget, object);
}

void URLRequest::setListener(RequestListener* listener)
{
    deleteListener();
    m_listener = listener;
}

RequestListener* URLRequest::takeListener()
{
    RequestListener* listener = m_listener;
    m_listener = nullptr;
    return listener;
}

void URLRequest::deleteListener()
{
    delete m_listener;
    m_listener = nullptr;
}

void URLRequest::hold(RequestObject*& slot, RequestObject* object)
{
    if (object)
        object->retain();
    if (slot)
        slot->release();
    slot = object;
}

} // namespace coreplayer
