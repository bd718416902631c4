/*
 * Decides which single action a drop performs. An explicit choice, cut down to the allowed
 * actions, wins; without one the first allowed flag in the order copy, move, link is the answer.
 */
#include "player/core/player/DragManager.h"

#include <initializer_list>

namespace coreplayer {

uint32_t DragManager::dropAction() const
{
    if (m_chosenExplicitly)
        return m_chosenAction;
    for (const uint32_t action : {kDragActionCopy, kDragActionMove, kDragActionLink}) {
        if (m_allowedActions & action)
            return action;
    }
    return kDragActionNone;
}

void DragManager::setDropAction(uint32_t action)
{
    // Set even when the mask leaves nothing: asking for link (4) while 3 is allowed stores 0, and
    // dropAction then answers none instead of copy.
    m_chosenExplicitly = true;
    m_chosenAction = m_allowedActions & action;
}

void DragManager::acceptDragDrop(const void* target)
{
    if (!m_accepting)
        return;
    if (target != m_acceptedTarget) {
        m_chosenAction = kDragActionNone;
        m_chosenExplicitly = false;
    }
    m_acceptedTarget = target;
}

} // namespace coreplayer
