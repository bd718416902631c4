#include "player/view/View.h"

#include <algorithm>

#include "player/core/player/CorePlayer.h"
#include "player/core/player/UserEventScope.h"
#include "player/core/player/PointerInput.h"
#include "player/display/DisplayList.h"
#include "player/core/player/DisplayContext.h"
#include "player/view/NullViewClient.h"

namespace coreplayer {

View::View(CorePlayer* player, DisplayList* displayList)
    : m_player(player), m_displayList(displayList), m_client(std::make_unique<NullViewClient>(this))
{
}

View::~View() = default;

namespace {

// The kinds of display context a client is asked for.
constexpr int32_t kSoftwareContext = 0;
constexpr int32_t kHardwareContext = 1;

int32_t widthOf(const SRECT& r)
{
    return r.xmax - r.xmin;
}

int32_t heightOf(const SRECT& r)
{
    return r.ymax - r.ymin;
}

} // namespace

void View::setViewClient(std::unique_ptr<ViewClient> client)
{
    m_client = client ? std::move(client) : std::make_unique<NullViewClient>(this);
    m_orientationList.reset();
}

void View::setFullScreen(bool on, bool interactive)
{
    const bool wasChanging = m_changingFullScreen;
    m_changingFullScreen = true;
    m_client->setFullScreen(on, interactive);
    m_changingFullScreen = wasChanging;
}

const std::vector<std::string>& View::supportedOrientations()
{
    if (!m_orientationList)
        m_orientationList = m_client->getSupportedOrientations();
    return *m_orientationList;
}

bool View::ensureDisplayContext(bool renderNow)
{
    if (!m_player || m_player->tearingDown() || m_player->aborting())
        return false;
    SRECT content;
    m_client->getDisplayPixelSize(content);
    if (m_displayContext) {
        // Resizing a context that exists comes with the display contexts' own resize.
        if (widthOf(content) < 1 || heightOf(content) < 1)
            return false;
    } else {
        // A GPU stage in full screen fills the whole screen.
        if (m_client->isFullScreen() && m_displayList && m_displayList->getGPURenderer())
            content = viewPixelRect();
        m_displayContext = createDisplayContext(content);
        if (!m_displayContext)
            return false;
    }
    if (!m_client->canPaint())
        return false;
    if (renderNow && m_displayList)
        m_displayList->renderFrame();
    return m_client->paintFinished();
}

std::unique_ptr<DisplayContext> View::createDisplayContext(const SRECT& content)
{
    if (content.isEmpty() || widthOf(content) <= 0 || heightOf(content) <= 0)
        return nullptr;
    int32_t mode = m_player ? m_player->renderMode() : CorePlayer::kRenderAuto;
    if (mode == CorePlayer::kRenderGpu)
        mode = CorePlayer::kRenderDirect;
    const bool fullScreen = m_client->isFullScreen();
    const SRECT pixels = fullScreen ? viewPixelRect() : SRECT{0, widthOf(content), 0, heightOf(content)};
    const bool hardwareFirst = mode == CorePlayer::kRenderDirect || (mode == CorePlayer::kRenderAuto && fullScreen);
    if (hardwareFirst) {
        if (std::unique_ptr<DisplayContext> context =
                m_client->createDisplayContext(kHardwareContext, static_cast<uint32_t>(mode), content, pixels))
            return context;
    }
    return m_client->createDisplayContext(kSoftwareContext, static_cast<uint32_t>(mode), content, pixels);
}

void View::releaseDisplayContext()
{
    m_displayContext.reset();
}

SRECT View::viewPixelRect() const
{
    const uint64_t size = m_player ? m_player->viewPixelSize() : 0;
    return SRECT{0, static_cast<int32_t>(size & 0xffffffffu), 0, static_cast<int32_t>(size >> 32)};
}

void View::removeEventListener(EventListener* listener)
{
    std::erase(m_eventListeners, listener);
}

bool View::mouseSwallowed(bool (EventListener::*handler)(View&, int32_t, int32_t), int32_t x, int32_t y)
{
    // A listener may remove itself while it is asked.
    const std::vector<EventListener*> listeners = m_eventListeners;
    return std::any_of(listeners.begin(), listeners.end(),
                       [&](EventListener* listener) { return (listener->*handler)(*this, x, y); });
}

bool View::playerTakesPointer()
{
    return m_displayList && !m_player->paused() && !m_player->checkQuitRequested() && m_player->movieRunning()
           && m_player->modalDepth() == 0;
}

bool View::handleMouseMove(int32_t x, int32_t y, bool force, bool alternate)
{
    if (mouseSwallowed(&EventListener::onMouseMove, x, y) || !playerTakesPointer())
        return false;
    PointerInput& input = m_player->pointerInput();
    if (!force && x == input.mouseX() && y == input.mouseY())
        return false;
    const int32_t kind = alternate ? PointerInput::kDragMove : PointerInput::kMove;
    return input.dispatchMouseEvent(*m_displayList, kind, x, y, 0, nullptr);
}

bool View::handleMouseDown(int32_t x, int32_t y, int32_t clickCount)
{
    if (mouseSwallowed(&EventListener::onMouseDown, x, y) || !playerTakesPointer())
        return false;
    return m_player->pointerInput().dispatchMouseEvent(*m_displayList, PointerInput::kLeftDown, x, y, clickCount,
                                                       nullptr);
}

bool View::handleMouseUp(int32_t x, int32_t y, int32_t clickCount)
{
    // A release is the user's own act: what it sets off acts for the user.
    const UserEventScope userEvent(m_player);
    if (mouseSwallowed(&EventListener::onMouseUp, x, y) || !playerTakesPointer())
        return false;
    return m_player->pointerInput().dispatchMouseEvent(*m_displayList, PointerInput::kLeftUp, x, y, clickCount,
                                                       nullptr);
}

bool View::handleDoubleClick(int32_t x, int32_t y, int32_t clickCount)
{
    if (clickCount != 2 || !playerTakesPointer())
        return false;
    return m_player->pointerInput().dispatchMouseEvent(*m_displayList, PointerInput::kPlatformDoubleClick, x, y,
                                                       clickCount, nullptr);
}

bool View::handleTouch(TouchEventData& data)
{
    constexpr uint8_t kTouchPhases = 0x3f;
    if ((data.stageFlags & kTouchPhases) == 0 || !playerTakesPointer())
        return false;
    return m_player->pointerInput().dispatchTouchEvent(*m_displayList, data, nullptr);
}

bool View::handleGesture(const GestureEventData& data)
{
    if (!playerTakesPointer())
        return false;
    return m_player->pointerInput().dispatchGestureEvent(*m_displayList, data, nullptr);
}

} // namespace coreplayer
