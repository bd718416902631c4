#pragma once

// The root view controller of the application's window once the stage
// exists: it owns the root view, decides which interface orientations the
// system may turn to (from the stage's aspect ratio, its auto-orienting,
// the packaged default orientation and script's veto), turns the stage
// itself when script asks with a view animation, keeps the status bar and
// full screen in step across rotations, and reveals the stage once it has
// loaded. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "host/uikit/AffineTransform.h"
#include "host/uikit/UIViewController.h"
#include "platform/ios/app/ApplicationServices.h"
#include "platform/ios/app/CTViewRotationContext.h"

namespace host {
class Application;
}

namespace vyr {

class CTAppDescriptor;
class CTAppStageView;
class CTLaunchImageView;
class CTStandaloneView;
class RootViewPlayer;

// The system's rotation as it animates: work alongside the animation and
// work once it completed.
class TransitionCoordinator {
public:
    virtual ~TransitionCoordinator() = default;
    virtual double transitionDuration() const = 0;
    virtual void animateAlongside(std::function<void()> alongside, std::function<void()> completion) = 0;
};

class CTStandaloneViewController final : public host::UIViewController, public RootViewController {
public:
    struct Outlets {
        host::Application& application;
        CTAppDescriptor& descriptor;
        LaunchStateHost& delegate;
        RootViewPlayer& player;
        CTAppStageView& stageView;
    };
    using Rect = host::ViewRect;

    static constexpr const char* kWillRotateNotification = "CTViewWillRotateNotification";
    static constexpr const char* kDeviceOrientationNotification = "UIDeviceOrientationDidChangeNotification";
    static constexpr const char* kRotationAnimation = "View Rotate";
    // Orientation masks: one bit per orientation 1 to 4.
    static constexpr uint32_t kMaskPortrait = 6;
    static constexpr uint32_t kMaskLandscape = 24;
    static constexpr uint32_t kMaskAll = 30;

    // All outlive the controller.
    explicit CTStandaloneViewController(const Outlets& outlets);
    // Ends a rotation under way: its animation's stop never comes.
    ~CTStandaloneViewController() override;
    CTStandaloneViewController(const CTStandaloneViewController&) = delete;
    CTStandaloneViewController& operator=(const CTStandaloneViewController&) = delete;

    // The root view, made by loadView on first use.
    host::UIView* view() override;
    CTStandaloneView* rootView();
    void loadView();
    void viewDidLoad();

    // ---- Rotation policy ------------------------------------------------------------
    bool shouldAutorotate() const;
    uint32_t supportedInterfaceOrientations() const;
    bool shouldAutorotateToInterfaceOrientation(int64_t orientation);
    bool shouldAutorotateAsPerAspectRatio(int64_t orientation);

    // ---- The system's rotation --------------------------------------------------------
    void willRotateToInterfaceOrientation(int64_t orientation, double duration);
    void willAnimateRotationToInterfaceOrientation(int64_t orientation, double duration);
    void didRotateFromInterfaceOrientation(int64_t from);
    void viewWillTransitionToSize(TransitionCoordinator& coordinator);

    // ---- Script's rotation --------------------------------------------------------------
    // Turns the loaded stage to the orientation; any other time, or to the
    // orientation shown or 0, it is only recorded as the pending one.
    void setOrientation(int64_t orientation);
    // A rotation under way ends now, as if its animation had stopped: the
    // window or the controller goes while it turns.
    void endPendingRotation();

    // ---- Stage reveal -------------------------------------------------------------------
    // On the stage view's load notice, or again after a rotation.
    void stageLoaded();
    void unhideView();
    // The info dictionary names a launch storyboard that loads.
    bool isLaunchScreenPresent() const;

    // ---- Full screen ----------------------------------------------------------------------
    bool isFullScreen() const override;
    void setFullScreen(bool on) override;
    void hideTheStatusBar(bool hide);

    // ---- Device orientation -------------------------------------------------------------
    void startListeningForRotation();
    void stopListeningForRotation();
    bool listeningForRotation() const { return m_listeningForRotation; }
    // The last device orientation the notices told, for the process.
    static int64_t deviceOrientation();
    static void setDeviceOrientation(int64_t orientation);

    // ---- Seam of the delegate and the text input ---------------------------------------
    int32_t aspectRatio() const override { return m_aspectRatio; }
    void setAspectRatio(int32_t aspectRatio) { m_aspectRatio = aspectRatio; }
    void setAppDidBecomeActive(bool active) override { m_appDidBecomeActive = active; }
    void scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible) override;
    bool stageWebViewScrolled() const override;
    void setStageWebViewScrolled(bool scrolled) override;

    bool autoOrients() const { return m_autoOrients; }
    void setAutoOrients(bool on) { m_autoOrients = on; }
    int64_t orientation() const { return m_orientation; }
    void setOrientationField(int64_t orientation) { m_orientation = orientation; }
    int64_t pendingOrientation() const { return m_pendingOrientation; }
    void setPendingOrientation(int64_t orientation) { m_pendingOrientation = orientation; }
    bool isReorienting() const { return m_reorienting; }
    void setReorienting(bool on) { m_reorienting = on; }
    bool isUserInitiatedRotation() const { return m_userInitiatedRotation; }
    bool isStageLoaded() const { return m_stageLoaded; }
    bool isStageLoadCodeReady() const { return m_stageLoadCodeReady; }
    bool willHideStatusBar() const { return m_willHideStatusBar; }
    bool fullScreenChangePending() const { return m_fullScreenChangePending; }
    const CTViewRotationContext* context() const { return m_context.get(); }
    // The launch image's view over the stage, handed over by the window;
    // the controller removes it once the stage shows.
    void storeImageView(std::unique_ptr<CTLaunchImageView> view);
    CTLaunchImageView* defaultImageView() const { return m_defaultImageView.get(); }
    // The launch storyboard's view the window shows instead, not owned; it
    // stays with its controller.
    void storeLaunchScreenView(host::UIView* view) { m_launchScreenView = view; }
    host::UIView* launchScreenView() const { return m_launchScreenView; }

    // The rotation code for the launch image when the interface turns from
    // current to to (0 keeps it).
    static int32_t launchImageRotation(bool pad, int64_t to, int64_t current);
    // The interface orientation's name as the view client tells it.
    static const char* orientationName(int64_t orientation);

private:
    double systemVersion() const;
    bool padDevice() const;
    uint32_t policyMask() const;
    Rect statusBarFrame() const;
    void didReorientFromOrientation(int64_t from);
    void finalizeAnimation(const std::shared_ptr<CTViewRotationContext>& context);
    void rotationDidStop(CTViewRotationContext* context);
    void applyPendingFullScreen();
    void animateRotation();
    // Runs the work at the main run loop's next turn, unless the
    // controller went before.
    void later(std::function<void()> work);
    void runLater();
    static std::unordered_set<const CTStandaloneViewController*>& liveControllers();
    static void onRotationStopped(void* self, const char* name, bool finished, void* context);
    static void onDeviceRotated(void* self, const void* object);
    static void onStageViewLoaded(void* self, const void* object);

    host::Application& m_application;
    CTAppDescriptor& m_descriptor;
    LaunchStateHost& m_delegate;
    RootViewPlayer& m_player;
    CTAppStageView& m_stageView;
    std::unique_ptr<CTStandaloneView> m_viewCache;
    bool m_stageLoaded = false;
    bool m_stageLoadCodeReady = false;
    int64_t m_orientation = 0;
    bool m_reorienting = false;
    bool m_userInitiatedRotation = false;
    bool m_fullScreenChangePending = false;
    // The state asked for: a rotation may change the status bar itself
    // before the change is made.
    bool m_pendingFullScreen = false;
    int64_t m_pendingOrientation = 0;
    std::shared_ptr<CTViewRotationContext> m_context;
    int32_t m_aspectRatio = 0;
    bool m_autoOrients = false;
    bool m_listeningForRotation = false;
    bool m_appDidBecomeActive = false;
    bool m_willReorientStatusBar = false;
    std::unique_ptr<CTLaunchImageView> m_defaultImageView;
    // The launch image's view once forgotten, where the window left it.
    std::unique_ptr<CTLaunchImageView> m_keptImageView;
    host::UIView* m_launchScreenView = nullptr;
    bool m_fullScreenBeforeLandscapeOnIOS8 = false;
    bool m_restorePortraitFullScreenMode = false;
    Rect m_oldBounds;
    host::AffineTransform m_oldTransform;
    bool m_willHideStatusBar = false;
    int32_t m_deviceObserver = 0;
    int32_t m_loadObserver = 0;
    // Cleared when the controller goes: the size transition's closures,
    // which its coordinator may run later, find it gone. Work deferred to the
    // run loop is kept in m_later and checked against the live controllers.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<std::function<void()>> m_later;
};

} // namespace vyr
