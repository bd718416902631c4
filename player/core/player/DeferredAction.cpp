/*
 * Schedules a halted callback's timer again, unless that timer is already done.
 */
#include "player/core/player/DeferredAction.h"

#include "player/core/player/IntervalTimer.h"

namespace coreplayer {

void TimerCompletionAction::run()
{
    if (!m_timer.done())
        m_timer.restart();
}

} // namespace coreplayer
