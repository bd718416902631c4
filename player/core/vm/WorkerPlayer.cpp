#include "player/core/vm/WorkerPlayer.h"

namespace coreplayer {

WorkerPlayer::WorkerPlayer(PlatformGlobals* globals, TVgc::GC* gc, CorePlayer* rootPlayer, WorkerRunLoop& loop)
    : CorePlayer(globals, gc, rootPlayer), m_loop(loop)
{
}

void WorkerPlayer::requestAsyncService() { m_loop.wake(); }

void WorkerPlayer::runTick() { doPlay(true); }

void WorkerPlayer::serviceMessages() { serviceAsyncWhenIdle(kMessageBudgetMs); }

void WorkerPlayer::setViewSize(int32_t width, int32_t height)
{
    m_width = width;
    m_height = height;
}

void WorkerPlayer::stageContentRect(StageRect& out) { out = StageRect{0, m_width, 0, m_height}; }

} // namespace coreplayer
