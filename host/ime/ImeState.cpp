/*
 * Records client changes and cancelled compositions, and passes keyboard requests to the
 * controller if there is one.
 */
#include "host/ime/ImeState.h"

#include "host/ime/SoftKeyboardController.h"

namespace host {

void ImeState::attachClient(void* client)
{
    // A detach records the client that leaves, so this comes before m_client changes.
    m_changes.push_back({client ? ClientChange::kAttach : ClientChange::kDetach, client ? client : m_client});
    m_client = client;
}

void ImeState::cancelComposition()
{
    m_clauses.clear();
    ++m_cancelled;
}

bool ImeState::showSoftKeyboard()
{
    return m_keyboard && m_keyboard->show();
}

void ImeState::updateSoftKeyboardType(int32_t type)
{
    if (m_keyboard)
        m_keyboard->setKeyboardType(type);
}

} // namespace host
