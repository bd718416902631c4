#include "player/core/player/CorePlayer.h"
#include "player/swf/ActionList.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

void CorePlayer::createActionLists()
{
    m_actionLists.init = ActionList::create(m_gc);
    m_actionLists.load = ActionList::create(m_gc);
    m_actionLists.frame = ActionList::create(m_gc);
    m_actionLists.early = ActionList::create(m_gc);
}

// Registers the timeline, which leaves the registry when it goes.
void CorePlayer::registerTimeline(ScriptThread* thread)
{
    m_timelines.add(thread);
    thread->setRegistryPlayer(this);
}

// A timeline that goes: its queued actions neutralised everywhere, it
// leaves the registry and every timeline list.
void CorePlayer::forgetTimeline(ScriptThread* thread)
{
    for (ActionList* list : {m_actionLists.frame, m_actionLists.early, m_actionLists.init, m_actionLists.load})
        list->neutralizeBlocksOf(thread, false);
    for (ActionContext* context = m_actionLists.contexts.current(); context; context = context->previous()) {
        if (ActionList* list = context->actionList())
            list->neutralizeBlocksOf(thread, false);
    }
    m_timelines.remove(thread);
    m_loadTimelines.remove(thread);
    m_streamSoundTimelines.remove(thread);
    m_unloadingTimelines.remove(thread);
    thread->setRegistryPlayer(nullptr);
}

// Timelines that outlive the player leave no way back to it.
void CorePlayer::releaseRegisteredTimelines()
{
    for (int32_t i = 0; i < m_timelines.count(); ++i) {
        if (ScriptThread* thread = m_timelines.at(i))
            thread->setRegistryPlayer(nullptr);
    }
    m_timelines.clear();
}

} // namespace coreplayer
