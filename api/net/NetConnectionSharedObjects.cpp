#include "api/net/NetConnectionSharedObjects.h"

#include <algorithm>

#include "api/net/NetConnectionObject.h"
#include "api/net/SharedObjectClass.h"
#include "player/core/player/CorePlayer.h"
#include "player/net/connection/NetConnection.h"
#include "player/storage/shared/SharedObjectCore.h"
#include "player/storage/shared/SharedObjectStore.h"

namespace coreplayer::api {

void NetConnectionSharedObjects::deliver(CorePlayer& player, uint8_t type, const uint8_t* body, uint32_t length)
{
    if (m_objects.empty())
        return;
    SharedObjectStore* store = SharedObjectClass::of(m_owner.toplevel())->storeOf(player);
    if (store)
        store->deliverMessage(*this, type, std::string(reinterpret_cast<const char*>(body), length));
}

void NetConnectionSharedObjects::disconnectAll()
{
    // Each object's disconnect forgets it here: walk a copy.
    const std::vector<SharedObjectCore*> objects = m_objects;
    for (SharedObjectCore* object : objects)
        object->disconnect();
    m_objects.clear();
}

std::string NetConnectionSharedObjects::uri() const
{
    const NetConnection* core = m_owner.core();
    return core ? core->uri() : std::string();
}

uint32_t NetConnectionSharedObjects::objectEncoding() const
{
    const NetConnection* core = m_owner.core();
    return core ? core->objectEncoding() : m_owner.encoding();
}

const SecurityContext* NetConnectionSharedObjects::securityContext() const { return m_owner.connectContext(); }

void NetConnectionSharedObjects::send(uint8_t messageType, const std::string& body, double timeMilliseconds)
{
    if (NetConnection* core = m_owner.core())
        core->sendSharedObjectMessage(messageType, reinterpret_cast<const uint8_t*>(body.data()),
                                      uint32_t(body.size()), uint32_t(int64_t(timeMilliseconds)));
}

void NetConnectionSharedObjects::registerObject(SharedObjectCore& core)
{
    if (std::find(m_objects.begin(), m_objects.end(), &core) == m_objects.end())
        m_objects.push_back(&core);
}

void NetConnectionSharedObjects::forgetObject(SharedObjectCore& core) { std::erase(m_objects, &core); }

void NetConnectionSharedObjects::receiveStatus(const std::string& code, const std::string& level)
{
    if (NetConnection* core = m_owner.core())
        core->reportObjectStatus(code.c_str(), level.c_str());
}

} // namespace coreplayer::api
