/*
 * Decides which orientations the system may turn to, carries a turn through to its end and reveals
 * the stage once its code has loaded. A turn comes from the system, through the will, willAnimate
 * and did calls, or from setOrientation, which runs its own view animation. Both raise
 * m_reorienting and end in didReorientFromOrientation, which lays the stage out and tells the
 * player. While that flag is up, stageLoaded and setFullScreen put their work off until the turn
 * is over. The reveal runs from stageLoaded to unhideView one run loop turn later, and only then
 * do script's turns take effect.
 */
#include "platform/ios/app/CTStandaloneViewController.h"

#include "host/bundle/Bundle.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/ViewAnimations.h"
#include "host/uikit/Window.h"
#include "platform/ios/app/CTAppStageView.h"
#include "platform/ios/app/CTLaunchImageView.h"
#include "platform/ios/app/CTLaunchStoryboard.h"
#include "platform/ios/app/CTStandaloneView.h"
#include "platform/ios/app/RootViewPlayer.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/system/CTAppDescriptor.h"

namespace vyr {

namespace {

// Below this effective version a rotation follows the aspect ratio only
// from system 8 on; up to the other one script may veto a rotation.
constexpr int32_t kLastApiVersionRotatingFreely = 20;
constexpr int32_t kLastApiVersionWithRotationVeto = 23;
constexpr int32_t kFirstApiVersionAnnouncingRotation = 25;

// Shared by the whole process, not kept per controller: it outlives a controller and the next one
// starts with the value left here.
int64_t g_deviceOrientation = 0;

bool isLandscape(int64_t orientation)
{
    return orientation == 3 || orientation == 4;
}

bool isPortrait(int64_t orientation)
{
    return orientation == 1 || orientation == 2;
}

// Device orientations also include 0 for unknown and 5 and 6 for a device lying flat; none of
// these is a way to show the interface.
bool isKnown(int64_t orientation)
{
    return orientation >= 1 && orientation <= 4;
}

// Orientation 3 gives 8 and 4 gives 16, together the 24 of kMaskLandscape; 1 and 2 give 2 and 4,
// together the 6 of kMaskPortrait. The range check also keeps a negative or oversized value from
// becoming an undefined shift.
uint32_t maskBit(int64_t orientation)
{
    return isKnown(orientation) ? 1u << orientation : 0;
}

host::ViewRect withoutSize(const host::ViewRect& frame)
{
    return {frame.x, frame.y, 0, 0};
}

} // namespace

CTStandaloneViewController::CTStandaloneViewController(const Outlets& outlets)
    : m_application(outlets.application),
      m_descriptor(outlets.descriptor),
      m_delegate(outlets.delegate),
      m_player(outlets.player),
      m_stageView(outlets.stageView)
{
    liveControllers().insert(this);
}

// The flag and the live set are cleared first, so closures still held elsewhere find the
// controller gone. The animation and the notification centre hold a plain pointer to it, so both
// must let go here. m_loadObserver is still 0 when the view was never loaded.
CTStandaloneViewController::~CTStandaloneViewController()
{
    *m_alive = false;
    liveControllers().erase(this);
    endPendingRotation();
    stopListeningForRotation();
    if (m_loadObserver != 0)
        host::NotificationCenter::current().removeObserver(m_loadObserver);
}

double CTStandaloneViewController::systemVersion() const
{
    return host::DeviceProfile::current().systemVersionNumber();
}

bool CTStandaloneViewController::padDevice() const
{
    return m_descriptor.isPadDevice();
}

// The set of controllers alive: a turn posted for a controller that has
// gone finds it missing here and never reaches through its pointer.
std::unordered_set<const CTStandaloneViewController*>& CTStandaloneViewController::liveControllers()
{
    static std::unordered_set<const CTStandaloneViewController*> live;
    return live;
}

// The controller keeps its deferred work itself, so that work still waiting
// when the run loop stops (a run of a single frame) goes with the controller
// rather than with the loop's posted list, which frees no context. One turn
// is posted for all the work waiting.
void CTStandaloneViewController::later(std::function<void()> work)
{
    m_later.push_back(std::move(work));
    if (m_later.size() > 1)
        return;
    host::RunLoop::main().post(
        [](void* context) {
            auto* self = static_cast<CTStandaloneViewController*>(context);
            if (liveControllers().contains(self))
                self->runLater();
        },
        this);
}

void CTStandaloneViewController::runLater()
{
    // The list is emptied before any work runs, so work that calls later finds it empty and posts
    // a new turn. When stageLoaded runs from here, its unhideView therefore waits for the
    // following turn, and the loop never walks a list that is growing.
    std::vector<std::function<void()>> due;
    due.swap(m_later);
    for (const std::function<void()>& work : due) {
        // An earlier piece of work may have destroyed the controller. Only the pointer's value is
        // looked up, and the list being walked is a local, so neither touches the object that has
        // gone.
        if (!liveControllers().contains(this))
            return;
        work();
    }
}

// ---- Creation -------------------------------------------------------------------------

host::UIView* CTStandaloneViewController::view()
{
    return rootView();
}

CTStandaloneView* CTStandaloneViewController::rootView()
{
    // loadView fills the cache before viewDidLoad runs, so a call back into rootView from there
    // gets the view instead of loading it a second time.
    if (!m_viewCache) {
        loadView();
        viewDidLoad();
    }
    return m_viewCache.get();
}

void CTStandaloneViewController::loadView()
{
    m_willHideStatusBar = false;
    if (m_viewCache)
        return;
    m_defaultImageView = nullptr;
    // Reached once per view, since a cached view returns above; a second registration would
    // overwrite the only id the destructor can remove.
    m_loadObserver = host::NotificationCenter::current().addObserver(CTAppStageView::kDidLoadNotification,
                                                                     &CTStandaloneViewController::onStageViewLoaded,
                                                                     this);
    const host::Window* window = m_delegate.window();
    const Rect bounds = window ? window->bounds() : Rect{};
    m_viewCache = std::make_unique<CTStandaloneView>(bounds, *this, m_stageView, m_player, window);
    m_stageLoadCodeReady = false;
}

void CTStandaloneViewController::viewDidLoad()
{
    // The stage is not loaded yet, so setOrientation turns nothing here: it records the launch
    // orientation as the pending one, which unhideView compares with the orientation then shown.
    m_delegate.stopListeningForLaunchRotation();
    m_orientation = m_delegate.orientationAtLaunchEnd();
    setOrientation(m_orientation);
}

void CTStandaloneViewController::onStageViewLoaded(void* self, const void*)
{
    static_cast<CTStandaloneViewController*>(self)->stageLoaded();
}

// ---- Device orientation ---------------------------------------------------------------

void CTStandaloneViewController::startListeningForRotation()
{
    // unhideView may run more than once. Registering again would lose the first observer's id and
    // leave it pointing at this controller after it has gone.
    if (m_listeningForRotation)
        return;
    m_listeningForRotation = true;
    m_deviceObserver = host::NotificationCenter::current().addObserver(
        kDeviceOrientationNotification, &CTStandaloneViewController::onDeviceRotated, this);
}

void CTStandaloneViewController::stopListeningForRotation()
{
    if (!m_listeningForRotation)
        return;
    m_listeningForRotation = false;
    host::NotificationCenter::current().removeObserver(m_deviceObserver);
    m_deviceObserver = 0;
}

void CTStandaloneViewController::onDeviceRotated(void*, const void*)
{
    // The value is stored as the device reports it, flat positions included, so readers must check
    // the range themselves.
    g_deviceOrientation = host::DeviceProfile::current().deviceOrientation;
}

int64_t CTStandaloneViewController::deviceOrientation()
{
    return g_deviceOrientation;
}

void CTStandaloneViewController::setDeviceOrientation(int64_t orientation)
{
    g_deviceOrientation = orientation;
}

// ---- Policy ---------------------------------------------------------------------------

bool CTStandaloneViewController::shouldAutorotate() const
{
    // Until the stage has loaded, rotation is open whatever the auto-orienting setting says; the
    // mask still limits where it may go.
    return m_stageLoaded ? m_autoOrients : true;
}

// Ratio 3 takes any orientation, 2 landscape and 1 portrait. Without auto-orienting the mask
// shrinks to one bit, 8 for orientation 3 or 2 for orientation 1, but a pad keeps both directions
// of ratio 1 or 2 until the stage has loaded. The initial ratio 0 gives an empty mask.
uint32_t CTStandaloneViewController::policyMask() const
{
    const bool padBeforeLoad = !m_stageLoaded && m_descriptor.isPadDevice();
    switch (m_aspectRatio) {
    case 3: return m_autoOrients ? kMaskAll : 2;
    case 2: return padBeforeLoad || m_autoOrients ? kMaskLandscape : 8;
    case 1: return padBeforeLoad || m_autoOrients ? kMaskPortrait : 2;
    default: return 0;
    }
}

uint32_t CTStandaloneViewController::supportedInterfaceOrientations() const
{
    // UIKit lets an application turn the status bar itself only while the controller supports no
    // orientation, so the mask is empty for the length of that one call in setOrientation.
    if (m_willReorientStatusBar)
        return 0;
    const uint32_t mask = policyMask();
    // One orientation: the one shown, when known.
    if ((mask == 2 || mask == 8) && isKnown(m_orientation))
        return maskBit(m_orientation);
    // With ratio 1 and no auto-orienting the mask is 2; if orientation 4 is shown, the answer
    // above is 16 instead, so the system does not turn the stage back.
    return mask;
}

bool CTStandaloneViewController::shouldAutorotateAsPerAspectRatio(int64_t orientation)
{
    if (m_player.apiVersion() <= kLastApiVersionRotatingFreely && systemVersion() < 8)
        return true;
    if (isLandscape(orientation) && m_aspectRatio == 1)
        return false;
    // This refuses 1 and 2 rather than asking for 3 or 4, so a value outside 1 to 4 passes.
    if (m_aspectRatio == 2)
        return !isPortrait(orientation);
    return true;
}

// This is not a plain query: a yes also moves the stage view to the orientation, and for older
// content it may run script. Call it only when a turn is really being considered.
bool CTStandaloneViewController::shouldAutorotateToInterfaceOrientation(int64_t orientation)
{
    bool allowed = false;
    if (m_stageLoaded && !m_autoOrients) {
        allowed = orientation == m_orientation;
    } else if (m_stageLoaded) {
        allowed = !m_reorienting && shouldAutorotateAsPerAspectRatio(orientation);
        // Script is asked last, once all other conditions hold, and only for a real change, so
        // asking about the orientation already shown sends no event. Content from version 25 on is
        // told in willRotateToInterfaceOrientation instead, where the answer is not used.
        if (allowed && m_player.apiVersion() <= kLastApiVersionWithRotationVeto && orientation != m_orientation)
            allowed = m_player.dispatchOrientationChanging(orientationName(m_orientation), orientationName(orientation));
    } else if (m_descriptor.hasDefaultOrientation()) {
        // Before the load, a phone without auto-orienting refuses the second direction of each
        // pair, 2 and 4. What remains follows the ratio: landscape needs ratio 2, portrait any
        // other.
        if ((orientation == 2 || orientation == 4) && !padDevice() && !m_autoOrients)
            allowed = false;
        else if (isLandscape(orientation))
            allowed = m_aspectRatio == 2;
        else if (isPortrait(orientation))
            allowed = m_aspectRatio != 2;
    } else {
        allowed = m_autoOrients;
    }
    if (allowed)
        m_stageView.updateOrientation(orientation);
    return allowed;
}

// ---- The system's rotation ---------------------------------------------------------------

int32_t CTStandaloneViewController::launchImageRotation(bool pad, int64_t to, int64_t current)
{
    // A phone showing orientation 3 always gets code 1; otherwise the target alone decides, so a
    // turn from 1 to 4 gives 3.
    if (!pad) {
        if (current == 3)
            return 1;
        switch (to) {
        case 4: return 3;
        case 3: return 2;
        case 2: return 1;
        default: return 0;
        }
    }
    if (to == current)
        return 0;
    // The rows cover all twelve turns between two different orientations from 1 to 4. Going from 1
    // to 3 matches the second row and gives 2; the 0 at the end is left for values outside that
    // range.
    static constexpr struct {
        int64_t to;
        int64_t current;
        int32_t code;
    } kPadCodes[] = {{4, 1, 3}, {3, 1, 2}, {2, 1, 1}, {4, 2, 2}, {3, 2, 3}, {1, 2, 1},
                     {1, 4, 2}, {2, 4, 3}, {3, 4, 1}, {1, 3, 3}, {2, 3, 2}, {4, 3, 1}};
    for (const auto& row : kPadCodes) {
        if (row.to == to && row.current == current)
            return row.code;
    }
    return 0;
}

void CTStandaloneViewController::willRotateToInterfaceOrientation(int64_t orientation, double)
{
    host::ViewAnimations& animations = host::ViewAnimations::shared();
    CTStandaloneView* root = rootView();
    if (systemVersion() >= 8) {
        // Script's turn has already transformed the root view. The window's transform and bounds
        // saved by setOrientation are put back, so that the system's turn is not added on top of
        // script's.
        if (m_userInitiatedRotation) {
            if (orientation == m_orientation)
                animations.setAnimationsEnabled(false);
            root->setTransform(m_oldTransform);
            root->setBounds(m_oldBounds);
        }
        // The status bar's state is noted here and put back by
        // willAnimateRotationToInterfaceOrientation, unless setFullScreen clears the flag in
        // between.
        m_fullScreenBeforeLandscapeOnIOS8 = isFullScreen();
        m_restorePortraitFullScreenMode = true;
    }
    if (m_player.apiVersion() >= kFirstApiVersionAnnouncingRotation) {
        if (!m_stageLoaded && m_defaultImageView && systemVersion() >= 8) {
            const int32_t code = launchImageRotation(padDevice(), orientation, m_orientation);
            if (!isLaunchScreenPresent()) {
                m_defaultImageView->rotate(code);
                // Stays off past the end of this turn: unless script began the turn, it is
                // unhideView that switches animations on again.
                animations.setAnimationsEnabled(false);
            }
        }
        m_player.dispatchOrientationChanging(orientationName(m_orientation), orientationName(orientation));
    }
    // m_orientation keeps the old value until didRotateFromInterfaceOrientation takes over the
    // pending one, so code running during the turn can still tell where it began.
    m_pendingOrientation = orientation;
    m_reorienting = true;
}

void CTStandaloneViewController::willAnimateRotationToInterfaceOrientation(int64_t, double)
{
    rootView()->willReorient();
    if (systemVersion() >= 8 && m_restorePortraitFullScreenMode) {
        m_application.setStatusBarHidden(m_fullScreenBeforeLandscapeOnIOS8);
        m_stageView.updateFullScreenRect();
        m_restorePortraitFullScreenMode = false;
    }
}

void CTStandaloneViewController::didRotateFromInterfaceOrientation(int64_t from)
{
    m_orientation = m_pendingOrientation;
    // The first turn completed after the application became active reads the device afresh instead
    // of relying on the last notice.
    if (m_appDidBecomeActive) {
        g_deviceOrientation = host::DeviceProfile::current().deviceOrientation;
        m_appDidBecomeActive = false;
    }
    // The order matters: this call lowers m_reorienting, and with the flag still up setFullScreen
    // would only put the change off again.
    didReorientFromOrientation(from);
    applyPendingFullScreen();
    if (systemVersion() >= 8) {
        if (m_userInitiatedRotation) {
            m_userInitiatedRotation = false;
            host::ViewAnimations::shared().setAnimationsEnabled(true);
        }
        // The bar was visible when script asked for the turn and was hidden only while the view
        // moved, so it is shown again.
        if (m_willHideStatusBar) {
            hideTheStatusBar(false);
            m_willHideStatusBar = false;
        }
    }
}

void CTStandaloneViewController::didReorientFromOrientation(int64_t from)
{
    m_reorienting = false;
    if (m_stageLoaded && m_player.hasView()) {
        // The layout comes before the event, so script handling the change already finds the stage
        // at its new size.
        rootView()->updateLayout(false);
        m_player.invalidateStage();
        m_stageView.updateOrientation(m_orientation);
        m_player.dispatchOrientationChange(orientationName(from), orientationName(m_orientation));
        host::NotificationCenter::current().post(CTUtilities::kViewDidRotateNotification, this);
    } else if (!m_stageLoaded && m_stageLoadCodeReady) {
        // stageLoaded gave up because the stage became ready in mid-turn; this is its second
        // attempt, without which the stage would stay hidden.
        later([this] { stageLoaded(); });
    }
}

void CTStandaloneViewController::viewWillTransitionToSize(TransitionCoordinator& coordinator)
{
    if (!m_autoOrients)
        return;
    const int64_t device = host::DeviceProfile::current().deviceOrientation;
    const int64_t current = m_orientation;
    // The device's value serves as the interface's: UIKit numbers the two alike from 1 to 4,
    // landscape 3 and 4 included.
    willRotateToInterfaceOrientation(device, 0);
    std::weak_ptr<bool> alive = m_alive;
    auto stillHere = [alive] {
        const std::shared_ptr<bool> held = alive.lock();
        return held && *held;
    };
    // The size changes but the orientation does not, so there is no event or layout to run; only
    // the flag raised by the call above has to come down.
    if (device == current) {
        coordinator.animateAlongside([] {}, [this, stillHere] {
            if (stillHere())
                m_reorienting = false;
        });
        return;
    }
    const double duration = coordinator.transitionDuration();
    coordinator.animateAlongside(
        [this, stillHere, device, duration] {
            if (stillHere())
                willAnimateRotationToInterfaceOrientation(device, duration);
        },
        [this, stillHere, current] {
            if (stillHere())
                didRotateFromInterfaceOrientation(current);
        });
}

// ---- Script's rotation --------------------------------------------------------------------

CTStandaloneViewController::Rect CTStandaloneViewController::statusBarFrame() const
{
    return m_application.statusBarFrame();
}

void CTStandaloneViewController::setOrientation(int64_t orientation)
{
    if (m_stageLoaded && !m_reorienting && orientation != 0 && orientation != m_orientation) {
        host::NotificationCenter::current().post(kWillRotateNotification, this);
        m_reorienting = true;
        CTStandaloneView* root = rootView();
        // Both are measured before the status bar turns: the context needs the bar's frame from
        // each side of the change, and the root view gets this frame back before the animation
        // starts.
        Rect before = statusBarFrame();
        const Rect rootFrame = root->frame();
        if (systemVersion() >= 8) {
            const host::Window* window = m_delegate.window();
            m_oldTransform = window ? window->transform() : host::AffineTransform{0, 0, 0, 0, 0, 0};
            m_oldBounds = window ? window->bounds() : Rect{};
            m_userInitiatedRotation = true;
            if (!isFullScreen())
                m_willHideStatusBar = true;
            // The bar already stands in the target orientation, so it need not be hidden for the
            // turn and stays visible.
            if (orientation == m_application.statusBarOrientation() && m_willHideStatusBar) {
                m_willHideStatusBar = false;
                hideTheStatusBar(false);
            }
        } else {
            m_willReorientStatusBar = true;
            m_application.setStatusBarOrientation(static_cast<int32_t>(orientation));
            m_willReorientStatusBar = false;
        }
        Rect after = statusBarFrame();
        // From system 7 on the status bar lies over the stage: it takes no room.
        if (systemVersion() >= 7) {
            before = withoutSize(before);
            after = withoutSize(after);
        }
        root->setFrame(rootFrame);
        m_context = std::make_shared<CTViewRotationContext>(*root, m_orientation, orientation, before, after,
                                                            m_application.statusBarOrientationAnimationDuration());
        root->willReorient();
        animateRotation();
        // This copy keeps the context alive until the deferred call, even if m_context has been
        // replaced by then.
        std::shared_ptr<CTViewRotationContext> context = m_context;
        later([this, context] { finalizeAnimation(context); });
    }
    // Recorded on every path, even for 0 or when a turn is already under way. Before the load this
    // is all that happens, and unhideView acts on it later.
    m_pendingOrientation = orientation;
}

void CTStandaloneViewController::animateRotation()
{
    host::ViewAnimations& animations = host::ViewAnimations::shared();
    // The animation carries a plain pointer to the context and hands it back to onRotationStopped;
    // m_context is what keeps the object alive meanwhile.
    animations.beginAnimations(kRotationAnimation, m_context.get());
    animations.setAnimationDelegate(this, &CTStandaloneViewController::onRotationStopped);
    animations.setAnimationDuration(m_context->rotationTime());
    animations.setAnimationCurve(host::ViewAnimations::kEaseIn);
    rootView()->setTransform(m_context->newTransform());
    animations.commitAnimations();
}

void CTStandaloneViewController::finalizeAnimation(const std::shared_ptr<CTViewRotationContext>& context)
{
    // Set one run loop turn after the animation was committed, so the new bounds are not part of
    // the animated block.
    rootView()->setBounds(context->newBounds());
    if (systemVersion() >= 8 && m_willHideStatusBar)
        hideTheStatusBar(true);
}

void CTStandaloneViewController::onRotationStopped(void* self, const char*, bool, void* context)
{
    static_cast<CTStandaloneViewController*>(self)->rotationDidStop(static_cast<CTViewRotationContext*>(context));
}

void CTStandaloneViewController::rotationDidStop(CTViewRotationContext* context)
{
    // If the system's rotation or endPendingRotation has already brought the controller to this
    // orientation, the late stop does nothing and script gets no second change event.
    if (!context || m_orientation == context->afterOrientation())
        return;
    m_orientation = context->afterOrientation();
    didReorientFromOrientation(context->beforeOrientation());
    applyPendingFullScreen();
}

// A full-screen change asked for while the stage turned, now that it
// stands: once, whichever rotation it waited for.
void CTStandaloneViewController::applyPendingFullScreen()
{
    if (!m_fullScreenChangePending)
        return;
    // Lowered first, because setFullScreen raises it again if a new turn has begun in the
    // meantime.
    m_fullScreenChangePending = false;
    setFullScreen(m_pendingFullScreen);
}

void CTStandaloneViewController::endPendingRotation()
{
    // Done even when no turn is under way, since an animation may still hold this controller as
    // its delegate.
    host::ViewAnimations::shared().forgetDelegate(this);
    if (!m_reorienting && !m_willReorientStatusBar)
        return;
    m_willReorientStatusBar = false;
    // A full-screen change still waiting is dropped, not applied, and no orientation event is
    // sent; the orientation simply becomes the one the turn was heading for.
    m_fullScreenChangePending = false;
    if (m_userInitiatedRotation) {
        m_userInitiatedRotation = false;
        host::ViewAnimations::shared().setAnimationsEnabled(true);
    }
    if (m_context && m_orientation != m_context->afterOrientation())
        m_orientation = m_context->afterOrientation();
    m_reorienting = false;
}

// ---- Stage reveal -------------------------------------------------------------------------

bool CTStandaloneViewController::isLaunchScreenPresent() const
{
    return CTLaunchStoryboard::load(host::Bundle::current()).has_value();
}

void CTStandaloneViewController::stageLoaded()
{
    // Set before the early return below: this is how didReorientFromOrientation knows that the
    // reveal still has to be done.
    m_stageLoadCodeReady = true;
    if (systemVersion() >= 8 && isLaunchScreenPresent()) {
        if (host::Window* window = m_delegate.window()) {
            host::UIViewController* root = window->rootViewController();
            // A root controller that is presenting another one stays where it is; otherwise this
            // controller takes its place.
            if (!root || !root->presentsController())
                window->setRootViewController(this);
        }
    }
    if (m_reorienting)
        return;
    CTStandaloneView* root = rootView();
    // Rendering now, a turn before unhideView shows the view, means the stage has been drawn when
    // it appears.
    root->updateLayout(true);
    root->syncBackgroundColor();
    later([this] { unhideView(); });
}

void CTStandaloneViewController::unhideView()
{
    // Must come first: until it is set, setOrientation below would only record the orientation and
    // turn nothing.
    m_stageLoaded = true;
    if (systemVersion() >= 8)
        m_orientation = m_application.statusBarOrientation();
    if (m_pendingOrientation != 0 && m_pendingOrientation != m_orientation)
        setOrientation(m_pendingOrientation);
    startListeningForRotation();
    const int64_t device = host::DeviceProfile::current().deviceOrientation;
    // If the pending orientation has just started a turn, shouldAutorotateToInterfaceOrientation
    // refuses because of m_reorienting, so two turns never overlap here. It stands last in the
    // condition because of its side effects.
    if (m_autoOrients && padDevice() && isKnown(device) && device != m_orientation &&
        shouldAutorotateToInterfaceOrientation(device))
        setOrientation(device);
    host::ViewAnimations::shared().setAnimationsEnabled(true);
    rootView()->setHidden(false);
    if (m_defaultImageView) {
        if (systemVersion() < 8 && !isLaunchScreenPresent()) {
            m_defaultImageView->removeFromSuperview();
            m_defaultImageView.reset();
        } else {
            // Forgotten, but left where the window put it.
            m_keptImageView = std::move(m_defaultImageView);
        }
    }
    m_launchScreenView = nullptr;
    m_delegate.stageLoaded();
}

void CTStandaloneViewController::storeImageView(std::unique_ptr<CTLaunchImageView> view)
{
    m_defaultImageView = std::move(view);
}

// ---- Full screen ------------------------------------------------------------------------

bool CTStandaloneViewController::isFullScreen() const
{
    // The status bar is the only record of full screen, so hiding or showing it for any reason
    // changes this answer too.
    return m_application.statusBarHidden();
}

void CTStandaloneViewController::setFullScreen(bool on)
{
    if (on == isFullScreen())
        return;
    if (m_reorienting) {
        m_fullScreenChangePending = true;
        // Only the latest request is kept, since a second one during the same turn overwrites it.
        m_pendingFullScreen = on;
        return;
    }
    hideTheStatusBar(on);
    m_stageView.updateFullScreenRect();
    m_player.reportFullScreen(on);
    // A change made on purpose wins over the state noted at the start of a system rotation, which
    // would otherwise be put back over it.
    m_restorePortraitFullScreenMode = false;
}

void CTStandaloneViewController::hideTheStatusBar(bool hide)
{
    m_application.setStatusBarHidden(hide);
}

// ---- Seam -------------------------------------------------------------------------------

void CTStandaloneViewController::scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible)
{
    rootView()->stageViewController().scrollRectIntoView(field, visible);
}

bool CTStandaloneViewController::stageWebViewScrolled() const
{
    // Unlike the setter, this does not load the view: without one, nothing can have scrolled and
    // the answer is false.
    return m_viewCache && m_viewCache->stageViewController().stageWebViewScrolled();
}

void CTStandaloneViewController::setStageWebViewScrolled(bool scrolled)
{
    rootView()->stageViewController().setStageWebViewScrolled(scrolled);
}

// The results are string literals, so callers may keep the pointer; 0 and the flat device
// positions give the last name.
const char* CTStandaloneViewController::orientationName(int64_t orientation)
{
    switch (orientation) {
    case 1: return "default";
    case 2: return "upsideDown";
    case 3: return "rotatedRight";
    case 4: return "rotatedLeft";
    default: return "unknown";
    }
}

} // namespace vyr
