#include "player/core/legacy/ScriptObjectHandle.h"

#include "player/core/legacy/ScriptClipObject.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {

// The dotted path of a clip's object; empty for other objects.
std::string clipPathOf(ScriptObject& object)
{
    ScriptThread* thread = object.scriptThread();
    SObject* node = thread ? thread->displayNode() : nullptr;
    CorePlayer* player = object.player();
    return node && player ? player->targetPathOf(node, '.') : std::string();
}

} // namespace

ScriptObjectHandle* ScriptObjectHandle::create(ScriptObject& object)
{
    TVgc::GC* gc = object.collector();
    return new (gc, TVgc::GC::ContainsPointers)
        ScriptObjectHandle(gc->weakRefFor(&object), object.player(), clipPathOf(object));
}

ScriptObject* ScriptObjectHandle::resolve(bool lenient) const
{
    auto* object = m_ref ? static_cast<ScriptObject*>(m_ref->get()) : nullptr;
    if (object && object->isFinalized())
        object = nullptr;
    if (!object && !m_path.empty() && m_player) {
        // Only clips answer the path: a variable of the same name, or a
        // getter, is not the clip made again in the dead one's place.
        ScriptThread* thread = m_player->findTarget(nullptr, m_path.c_str(), CorePlayer::kPathNoVariables);
        object = thread ? ScriptClipObject::forThread(*m_player, *thread) : nullptr;
        if (object)
            TVgc::GC::writeBarrier(collector(), this, &m_ref, collector()->weakRefFor(object));
    }
    if (!object)
        return nullptr;
    return lenient || object->accessibleNow() ? object : nullptr;
}

void ScriptObjectHandle::detach()
{
    TVgc::GC::writeBarrier(collector(), this, &m_ref, nullptr);
}

} // namespace coreplayer
