/*
 * Hands the service one Ask per question and lists it until answered. The answer goes through the
 * Ask to the owner's callback, and the Ask then deletes itself; one orphaned by the owner's
 * destructor skips the callback.
 */
#include "player/core/sensors/PermissionAsks.h"

#include <algorithm>

#include "player/core/sensors/PermissionRequest.h"
#include "player/core/sensors/PermissionService.h"

namespace coreplayer {

class PermissionAsks::Ask final : public PermissionRequest {
public:
    explicit Ask(PermissionAsks* owner) : m_owner(owner) {}
    void onPermissionStatus(PermissionRequest*, int32_t, int32_t status) override
    {
        if (m_owner)
            m_owner->answered(this, status);
        delete this;
    }
    void orphan() { m_owner = nullptr; }

private:
    ~Ask() = default;
    PermissionAsks* m_owner;
};

PermissionAsks::~PermissionAsks()
{
    for (Ask* ask : m_asks)
        ask->orphan();
}

void PermissionAsks::ask(PermissionService& service, int32_t kind)
{
    auto* ask = new Ask(this);
    // Listed first, because an answer inside requestAccess already erases and deletes it.
    m_asks.push_back(ask);
    service.requestAccess(kind, ask);
}

void PermissionAsks::answered(Ask* ask, int32_t status)
{
    std::erase(m_asks, ask);
    if (m_answered)
        m_answered(status);
}

} // namespace coreplayer
