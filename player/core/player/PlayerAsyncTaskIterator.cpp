/*
 * Steps through the linked tasks and skips those of other players.
 */
#include "player/core/player/PlayerAsyncTaskIterator.h"

#include "player/core/player/PlayerAsyncTask.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace coreplayer {

PlayerAsyncTaskIterator::PlayerAsyncTaskIterator(PlayerAsyncTaskList& list, const CorePlayer* player)
    : m_hold(list.m_lock), m_player(player), m_cursor(list.m_head)
{
}

PlayerAsyncTask* PlayerAsyncTaskIterator::next()
{
    while (PlayerAsyncTask* task = m_cursor) {
        // The cursor moves on before the task is handed out, so the walk does not read that task
        // again.
        m_cursor = task->m_next;
        if (!m_player || task->m_owner == m_player)
            return task;
    }
    return nullptr;
}

} // namespace coreplayer
