#pragma once

// A walk over the tasks of one player, or of every player, that holds the
// task list's lock from its construction to its destruction.

#include "player/core/util/ScopedLock.h"

namespace coreplayer {

class CorePlayer;
class PlayerAsyncTask;
class PlayerAsyncTaskList;

class PlayerAsyncTaskIterator {
public:
    // player: null walks every task.
    PlayerAsyncTaskIterator(PlayerAsyncTaskList& list, const CorePlayer* player);
    PlayerAsyncTaskIterator(const PlayerAsyncTaskIterator&) = delete;
    PlayerAsyncTaskIterator& operator=(const PlayerAsyncTaskIterator&) = delete;

    // The next task of the player; null at the end.
    PlayerAsyncTask* next();

private:
    ScopedLock m_hold;
    const CorePlayer* m_player;
    PlayerAsyncTask* m_cursor;
};

} // namespace coreplayer
