#include "player/core/legacy/ScriptObjectWeakRoot.h"

#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer {

ScriptObjectWeakRoot::ScriptObjectWeakRoot(ScriptObject& object)
    : GCRoot(object.player()->gc()), m_ref(object.player()->gc()->weakRefFor(&object))
{
}

ScriptObject* ScriptObjectWeakRoot::get() const
{
    return static_cast<ScriptObject*>(m_ref->get());
}

bool ScriptObjectWeakRoot::refersTo(const ScriptObject* object) const
{
    return object && m_ref->peek() == object;
}

} // namespace coreplayer
