/*
 * Counts requests to show the keyboard, refused ones included, and keyboard type updates, repeats
 * included.
 */
#include "platform/host/ime/SoftKeyboardController.h"

namespace host {

bool SoftKeyboardController::show()
{
    ++m_showRequests;
    return supported() && m_showAnswer;
}

void SoftKeyboardController::setKeyboardType(int32_t type)
{
    m_keyboardType = type;
    ++m_typeUpdates;
}

} // namespace host
