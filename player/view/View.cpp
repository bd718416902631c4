/*
 * Sets up and tears down a view and keeps the state that surrounds two of its client calls. The
 * full-screen switch is bracketed by a flag, and the orientation list is cached until the client
 * is replaced. Teardown unhooks stage videos and planes while the client and display context still
 * exist.
 */
#include "player/view/View.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/view/NullViewClient.h"
#include "player/view/StageVideoRecord.h"

namespace coreplayer {

View::View(CorePlayer* player, DisplayList* displayList)
    : m_player(player), m_displayList(displayList), m_client(std::make_unique<NullViewClient>(this))
{
}

View::~View()
{
    setRenderedByPlayer(false);
    // The stage videos are script objects that may outlive the view.
    for (StageVideoRecord* video : m_stageVideos)
        video->view = nullptr;
    m_stageVideos.clear();
    clearDudud3A();
    keepVideoPlane(nullptr);
    // The client is told while the context is still alive; the members are destroyed only after
    // this body.
    if (m_displayContext)
        m_client->displayContextGoing(m_displayContext.get());
}

void View::setViewClient(std::unique_ptr<ViewClient> client)
{
    m_client = client ? std::move(client) : std::make_unique<NullViewClient>(this);
    m_orientationList.reset();
}

void View::setFullScreen(bool on, bool interactive)
{
    // A nested call restores true, not false, so the flag holds until the outermost switch
    // returns.
    const bool wasChanging = m_changingFullScreen;
    m_changingFullScreen = true;
    if (m_player) {
        ViewInputState& input = m_player->inputState().viewInput;
        if (input.fullScreenRequestActive)
            input.fullScreenPending = false;
    }
    m_client->setFullScreen(on, interactive);
    m_changingFullScreen = wasChanging;
}

// An empty answer is cached too. The reference holds only until setViewClient resets the list.
const std::vector<std::string>& View::supportedOrientations()
{
    if (!m_orientationList)
        m_orientationList = m_client->getSupportedOrientations();
    return *m_orientationList;
}

} // namespace coreplayer
