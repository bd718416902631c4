#include "player/display/DisplayList.h"

namespace coreplayer {

void DisplayList::clearFocusRect()
{
    if (!m_focusRect.isEmpty())
        requestRender();
    m_focusRect.setEmpty();
    m_focusRectNode = nullptr;
}

} // namespace coreplayer
