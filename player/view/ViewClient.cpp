#include "player/view/ViewClient.h"

namespace coreplayer {

ViewClient::ViewClient() : m_textInputEnabled(false), m_view(nullptr) {}

ViewClient::ViewClient(View* view) : m_textInputEnabled(true), m_view(view) {}

ViewClient::~ViewClient() = default;

void ViewClient::resetImeForContent(int32_t contentSwfVersion)
{
    setImeMode(contentSwfVersion < 6);
}

void ViewClient::resetIme()
{
    setImeMode(false);
}

} // namespace coreplayer
