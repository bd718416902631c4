#include "player/view/View.h"

#include "player/core/player/CorePlayer.h"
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
    if (m_player) {
        ViewInputState& input = m_player->viewInput();
        if (input.fullScreenRequestActive)
            input.fullScreenPending = false;
    }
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

} // namespace coreplayer
