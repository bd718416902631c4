#include "player/core/legacy/ScriptClipObject.h"

#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {
constexpr int32_t kClipObjectCapacity = 4;
}

ScriptClipObject::ScriptClipObject(CorePlayer& player, ScriptThread& thread)
    : ScriptObject(player, kClipObjectCapacity), m_thread(&thread)
{
}

ScriptClipObject* ScriptClipObject::forThread(CorePlayer& player, ScriptThread& thread)
{
    if (auto* existing = static_cast<ScriptClipObject*>(thread.clipObject()))
        return existing;
    auto* object = new (player.gc()) ScriptClipObject(player, thread);
    thread.setClipObject(object);
    return object;
}

ScriptClipObject::~ScriptClipObject()
{
    detach();
}

void ScriptClipObject::detach()
{
    if (m_detached)
        return;
    m_detached = 1;
    if (m_thread->clipObject() == this)
        m_thread->setClipObject(nullptr);
    m_thread = nullptr;
}

} // namespace coreplayer
