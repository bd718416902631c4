#include "player/swf/TagDispatchHost.h"

#include <atomic>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ActionList.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {
std::atomic<bool> uncompiledCodeAlertShown{false};
} // namespace

TagDispatchHost::TagDispatchHost(CorePlayer* player)
    : m_player(player)
    , m_listsRoot(player->gc(), &m_lists, sizeof m_lists)
    , m_actionContexts(player->gc())
    , m_contextsRoot(player->gc(), &m_actionContexts, sizeof m_actionContexts)
{
    m_lists.init = ActionList::create(player->gc());
    m_lists.load = ActionList::create(player->gc());
    m_lists.frame = ActionList::create(player->gc());
    m_lists.early = ActionList::create(player->gc());
}

// Timelines that outlive the host leave no way back to it.
TagDispatchHost::~TagDispatchHost()
{
    for (int32_t i = 0; i < m_timelines.count(); ++i) {
        if (ScriptThread* thread = m_timelines.at(i))
            thread->setRegistryHost(nullptr);
    }
}

TagDispatchHost* TagDispatchHost::of(const SObject* node)
{
    for (; node; node = node->parent()) {
        if (const ScriptThread* thread = node->thread(); thread && thread->movie() && thread->movie()->tagHost())
            return thread->movie()->tagHost();
        if (const SCharacter* character = node->character(); character && character->movie && character->movie->tagHost())
            return character->movie->tagHost();
    }
    return nullptr;
}

void TagDispatchHost::registerTimeline(ScriptThread* thread)
{
    m_timelines.add(thread);
    thread->setRegistryHost(this);
}

void TagDispatchHost::forgetTimeline(ScriptThread* thread)
{
    for (ActionList* list : {m_lists.frame, m_lists.early, m_lists.init, m_lists.load})
        list->neutralizeBlocksOf(thread, false);
    for (ActionContext* context = m_actionContexts.current(); context; context = context->previous()) {
        if (ActionList* list = context->actionList())
            list->neutralizeBlocksOf(thread, false);
    }
    m_timelines.remove(thread);
    m_loadTimelines.remove(thread);
    m_streamSoundTimelines.remove(thread);
    m_unloadingTimelines.remove(thread);
    thread->setRegistryHost(nullptr);
}

void TagDispatchHost::showUncompiledCodeAlertOnce()
{
    if (!uncompiledCodeAlertShown.exchange(true))
        showAlert(kUncompiledCodeTitle, kUncompiledCodeMessage);
}

void TagDispatchHost::showAlert(const char* title, const char* message)
{
    m_player->showAlert(title, message);
}

} // namespace coreplayer
