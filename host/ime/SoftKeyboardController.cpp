#include "host/ime/SoftKeyboardController.h"

namespace host {

bool SoftKeyboardController::show()
{
    ++m_showRequests;
    const bool cameUp = supported() && m_showAnswer;
    m_shown = m_shown || cameUp;
    return cameUp;
}

void SoftKeyboardController::hide()
{
    ++m_hideRequests;
    m_shown = false;
}

void SoftKeyboardController::setKeyboardType(int32_t type)
{
    m_keyboardType = type;
    ++m_typeUpdates;
}

} // namespace host
