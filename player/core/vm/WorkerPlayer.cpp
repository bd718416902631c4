#include "player/core/vm/WorkerPlayer.h"

namespace coreplayer {

WorkerPlayer::WorkerPlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer, WorkerRunLoop& loop)
    : CorePlayer(globals, gc, rootPlayer), m_loop(loop)
{
}

void WorkerPlayer::requestAsyncService() { m_loop.wake(); }

void WorkerPlayer::runTick() { doPlay(true); }

void WorkerPlayer::serviceMessages() { serviceAsyncWhenIdle(kMessageBudgetMs); }

} // namespace coreplayer
