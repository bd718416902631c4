/*
 * Gives a task its id and its place in the list, marks it cancelled, and stamps and forwards its
 * messages until then.
 */
#include "player/core/player/PlayerAsyncTask.h"

#include "player/core/player/AsyncTaskClient.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/NetworkASyncMessageImpl.h"
#include "player/core/player/PlayerAsyncTaskList.h"
#include "player/core/util/ScopedLock.h"

namespace coreplayer {

PlayerAsyncTask::PlayerAsyncTask(PlayerAsyncTaskList& list, CorePlayer* owner)
    : m_list(&list), m_owner(owner), m_hasOwner(owner != nullptr)
{
    m_id = list.nextId();
    list.link(this);
}

void PlayerAsyncTask::cancel()
{
    {
        ScopedLock hold(m_list->lock());
        m_cancelled = true;
    }
    // This method has let the lock go, but a caller such as cancelAll still holds it, so an
    // override may run with the list locked.
    onCancel();
}

void PlayerAsyncTask::closeClient()
{
    if (AsyncTaskClient* taskClient = client())
        taskClient->close();
}

void PlayerAsyncTask::post(NetworkASyncMessageImpl* message, CorePlayer* player)
{
    CorePlayer* target = player ? player : m_owner;
    // The caller gives the message up in both cases, discarded or passed on.
    if (m_cancelled || !target) {
        message->discard();
        return;
    }
    message->next = nullptr;
    message->taskId = m_id;
    target->postNetworkMessage(message);
}

} // namespace coreplayer
