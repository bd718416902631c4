#include "player/core/player/DragManager.h"

#include <initializer_list>

namespace coreplayer {

uint32_t DragManager::dropAction() const
{
    if (m_acceptedAction != kDragActionNone)
        return m_acceptedAction;
    for (const uint32_t action : {kDragActionCopy, kDragActionMove, kDragActionLink}) {
        if (m_allowedActions & action)
            return action;
    }
    return kDragActionNone;
}

} // namespace coreplayer
