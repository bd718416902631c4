/*
 * Joins the player to the application's window and owns the stage view the player draws through.
 * install() attaches that view and registers this host with the player's factory, and the
 * destructor undoes both if the player still lives. Opening a stage window swaps the launch
 * picture for the stage controller's view, keeping the picture with that controller. The remaining
 * methods answer from the player, the controller or the window.
 */
#include "platform/ios/app/CTAppWindowHost.h"

#include "host/bundle/Bundle.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/Window.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/app/CTAppController.h"
#include "platform/ios/app/CTDefaultImageViewController.h"
#include "platform/ios/app/CTLaunchStoryboard.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/stage/CTUtilities.h"
#include "player/core/runtime/VyrRuntime.h"

namespace vyr {

CTAppWindowHost::CTAppWindowHost(CTAppController& controller, CTPlayer& player, CTAppDescriptor& descriptor,
                                 host::Window* window, host::HeadlessView& stageWindow, uint64_t runtimeStartupMs)
    : m_controller(controller), m_player(player), m_descriptor(descriptor), m_window(window),
      m_runtimeStartupMs(runtimeStartupMs), m_stageView(stageWindow, CTUtilities::scale())
{
}

// The address comparison comes before any use of m_player, which may already be a dangling
// reference. The stage view is a member, so it is still alive while this body detaches it.
CTAppWindowHost::~CTAppWindowHost()
{
    // The termination may have destroyed the runtime, and the player and
    // its factory with it.
    if (m_installed && coreplayer::VyrRuntime::exists() && coreplayer::VyrRuntime::instance().player() == &m_player) {
        connect(false);
        m_player.detachStageView();
    }
}

void CTAppWindowHost::install()
{
    m_player.setLaunchTime(m_controller.launchTimeMs());
    // Attached before connect(true), which passes the player's current view on to the state
    // listener.
    m_player.attachStageView(&m_stageView);
    connect(true);
    m_installed = true;
}

// The device's player installs the device's factory, and the shell's
// globals made the player.
void CTAppWindowHost::connect(bool on)
{
    if (auto* factory = static_cast<CTComponentFactory*>(m_player.componentFactory()))
        factory->setWindowHost(on ? this : nullptr);
    if (auto* globals = static_cast<CTGlobals*>(m_player.globals()))
        globals->stateListener().setStageView(on ? m_player.view() : nullptr);
}

// Works in three steps: settle which launch picture is showing, let the callback install its
// client, then bring in the stage. With a storyboard the window's root controller stays as it is;
// otherwise the stage controller replaces it.
void CTAppWindowHost::openStageWindow(const std::function<void()>& installViewClient)
{
    host::UIViewController* root = m_window ? m_window->rootViewController() : nullptr;
    CTDefaultImageViewController* launchImage = m_controller.defaultImageViewController();
    const bool rootShowsImage = root && root == launchImage;
    const host::Bundle* bundle = host::Bundle::current();
    const std::optional<host::InfoValue> requiresFullScreen =
        bundle ? bundle->infoValue("UIRequiresFullScreen") : std::nullopt;
    bool storyboard = false;
    // A missing key counts as false, so the storyboard is skipped only when the key is present and
    // true.
    if (!requiresFullScreen || !requiresFullScreen->boolValue())
        storyboard = CTLaunchStoryboard::load(bundle).has_value();
    // A storyboard that loads still counts only from system version 8; on version 7 the launch
    // image road is taken.
    const bool storyboardShows = storyboard && host::DeviceProfile::current().systemVersionNumber() >= 8;
    std::unique_ptr<CTLaunchImageView> image;
    host::UIView* launchScreen = nullptr;
    if (storyboardShows) {
        m_controller.stopListeningForLaunchRotation();
        // Borrowed from the root controller, unlike the detached image, which this function owns
        // until the stage takes it.
        launchScreen = root ? root->view() : nullptr;
    } else if (rootShowsImage) {
        image = launchImage->detachImageView();
    }
    installViewClient();
    // Asked for after the callback, so a controller that came into being during it is found.
    CTStandaloneViewController* stage = m_controller.standaloneController();
    if (!stage || !m_window)
        return;
    if (!storyboardShows) {
        // Hidden before it joins the window, so the stage does not cover the launch image inserted
        // behind it at index 0.
        stage->view()->setHidden(true);
        m_window->addSubview(stage->view());
        m_window->setRootViewController(stage);
    }
    if (image) {
        // The window gets the bare pointer first, because the move on the next line leaves image
        // null.
        m_window->insertSubview(image.get(), 0);
        stage->storeImageView(std::move(image));
    } else if (launchScreen) {
        stage->storeLaunchScreenView(launchScreen);
    }
}

void CTAppWindowHost::closeStageWindow()
{
    if (CTStandaloneViewController* stage = m_controller.standaloneController())
        stage->endPendingRotation();
}

coreplayer::CorePlayer& CTAppWindowHost::player()
{
    return m_player;
}

uint64_t CTAppWindowHost::launchTime()
{
    return m_player.launchTime();
}

bool CTAppWindowHost::inSystemInitiatedExitSequence()
{
    return m_controller.inSystemInitiatedExitSequence();
}

void CTAppWindowHost::makeKeyAndVisible()
{
    if (m_window)
        m_window->makeKeyAndVisible();
}

bool CTAppWindowHost::isKeyWindow()
{
    return m_window && m_window->keyAndVisible();
}

double CTAppWindowHost::keyWindowWidth()
{
    // Without a window the device's screen stands in, so callers still get a size.
    return m_window ? m_window->frame().width : host::DeviceProfile::current().screenWidth;
}

double CTAppWindowHost::keyWindowHeight()
{
    return m_window ? m_window->frame().height : host::DeviceProfile::current().screenHeight;
}

double CTAppWindowHost::scale()
{
    return CTUtilities::scale();
}

int32_t CTAppWindowHost::glesKind()
{
    return m_player.glApiKind();
}

int32_t CTAppWindowHost::swfVersionLimit()
{
    const coreplayer::VyrRuntime* runtime = m_player.runtime();
    // Zero when the player has no runtime to ask.
    return runtime ? runtime->maxSwfVersion() : 0;
}

coreplayer::SRECT CTAppWindowHost::fullScreenSourceRect()
{
    return m_player.displaySettings().fullScreenSourceRect;
}

} // namespace vyr
