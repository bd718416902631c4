#include "player/view/View.h"

#include "player/view/NullViewClient.h"

namespace coreplayer {

View::View(CorePlayer* player, DisplayList* displayList)
    : m_player(player), m_displayList(displayList), m_client(std::make_unique<NullViewClient>(this))
{
}

View::~View() = default;

void View::setViewClient(std::unique_ptr<ViewClient> client)
{
    m_client = client ? std::move(client) : std::make_unique<NullViewClient>(this);
    m_orientationList.reset();
}

const std::vector<std::string>& View::supportedOrientations()
{
    if (!m_orientationList)
        m_orientationList = m_client->getSupportedOrientations();
    return *m_orientationList;
}

} // namespace coreplayer
