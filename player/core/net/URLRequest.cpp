#include "player/core/net/URLRequest.h"

#include "player/core/legacy/LegacyLoadTargets.h"
#include "player/core/player/CorePlayer.h"

namespace coreplayer {

// The player's own trust, never a sandbox's: the table's first context is
// trusted, and taking its answer would let every request skip the body check.
URLRequest::URLRequest(CorePlayer& player)
    : GCRoot(player.gc()), trusted(player.isContextTrusted(nullptr)), m_legacy(player.loading().legacyTargets)
{
}

URLRequest::~URLRequest()
{
    hold(m_targetObject, ScriptAtom::undefined());
    hold(m_loadTarget, ScriptAtom::undefined());
    securityContext = nullptr;
    loaderContext = nullptr;
}

void URLRequest::setPostData(const uint8_t* data, int32_t length)
{
    m_postData.assign(data, data + (length > 0 ? length : 0));
    m_hasPostData = true;
}

void URLRequest::setTargetObject(ScriptAtom object)
{
    hold(m_targetObject, object);
}

void URLRequest::setLoadTarget(ScriptAtom object)
{
    hold(m_loadTarget, object);
}

// Only objects are counted; without the engine there are none.
void URLRequest::hold(ScriptAtom& slot, ScriptAtom object)
{
    if (m_legacy && object.kind() == ScriptAtom::kObject)
        m_legacy->retainObject(object);
    if (m_legacy && slot.kind() == ScriptAtom::kObject)
        m_legacy->releaseObject(slot);
    slot = object;
}

} // namespace coreplayer
