#pragma once

// The application's delegate: it launches the runtime, enters the VM on the
// run loop's next turn, serves the player's asynchronous messages and turns
// the application's life (activation, resignation, background, termination,
// memory warnings, opened URLs and files) into the player's and the
// script side's.

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/uikit/ApplicationDelegate.h"
#include "host/uikit/Window.h"
#include "platform/ios/app/ApplicationServices.h"
#include "platform/ios/player/ApplicationTasks.h"
#include "platform/ios/player/AsyncMessagePump.h"
#include "player/core/runtime/ApplicationExitHost.h"

namespace coreplayer {
class ApplicationScriptSide;
class CorePlayer;
class VyrRuntime;
}

namespace vyr {

class CTAppDescriptor;
class CTApplication;
class CTAppWindowHost;
class CTDefaultImageViewController;
class CTStandaloneViewController;
class RootViewPlayer;

class CTAppController : public host::ApplicationDelegate,
                        public coreplayer::ApplicationExitHost,
                        public AsyncMessagePump,
                        public ApplicationTasks,
                        public LaunchStateHost {
public:
    // What the application's main interface connects: its window, the root
    // view controller of the stage (none: the delegate makes the stage's
    // own once the runtime has its player), the start, and the descriptor
    // (none: the active one).
    struct Outlets {
        host::Window* window = nullptr;
        RootViewController* controller = nullptr;
        ApplicationStarter* starter = nullptr;
        CTAppDescriptor* descriptor = nullptr;
    };
    static constexpr const char* kHttpContentPath = "VYR.app/TestApps/URL/application.xml";
    static constexpr const char* kRegisterForSystemEvents = "-RegisterForSystemEvents";
    static constexpr int32_t kRedrawAfterActivationMs = 250;

    explicit CTAppController(const Outlets& outlets);
    ~CTAppController() override;
    CTAppController(const CTAppController&) = delete;
    CTAppController& operator=(const CTAppController&) = delete;

    // The shared application's delegate; null without one.
    static CTAppController* current();

    // ---- Launch road ------------------------------------------------------
    bool didFinishLaunching(host::Application& application, const host::LaunchOptions& options) override;
    // The folder the content's relative paths start from: the content's
    // folder under the application's, the test application's for content
    // on the web.
    static std::string contentDirectory(const std::string& applicationDirectory, const std::string& content);
    // The start's arguments: the executable and the files opened before the
    // VM when there were any, else the process's; a second entry that is
    // the system-events registration is dropped.
    static std::vector<std::string> startArguments(const std::vector<std::string>& processArguments,
                                                   const std::vector<std::string>& openQueue);
    // The asynchronous service's time: the main movie's frame interval
    // divided by 0.33.
    static int32_t asyncBudgetMs(double frameIntervalMs);

    // Any thread: the main thread serves the player's asynchronous messages
    // once, however many asked before it did.
    void notifyASyncMessages() override;
    // The window's frame after the screen changed: the screen, the status
    // bar's place included.
    void windowFollowsScreen(const host::Application& application) { setWindowFrame(application); }
    // A repeating tick of the player on the main loop, for hosts that have
    // no display link to drive it; a second start replaces the first.
    void startPlayerTimer(int32_t intervalMs);
    void stopPlayerTimer();
    void startRedrawTimer(int32_t intervalMs);
    void stopRedrawTimer();
    // The runtime's exit path keeps its code and sequence here.
    void setExitCode(int32_t code) override { m_exitCode = code; }
    int32_t exitCode() const { return m_exitCode; }
    bool inSystemInitiatedExitSequence() const { return m_inSystemInitiatedExitSequence; }
    void setInSystemInitiatedExitSequence(bool on) override { m_inSystemInitiatedExitSequence = on; }
    // The main loop ends as a closed window ends it; the termination that
    // follows has no exit work left for script.
    void endApplication() override;
    void storeLaunchOrientation(int64_t orientation) override { m_launchOrientation = orientation; }
    int64_t orientationAtLaunchEnd() const override { return m_launchOrientation; }
    void stopListeningForLaunchRotation() override;
    // The stage shows: the launch image goes, once.
    void stageLoaded() override;
    // When the launch began: wall-clock milliseconds since the epoch.
    uint64_t launchTimeMs() const { return m_launchTimeMs; }
    host::Window* window() const override { return m_window; }
    RootViewController* controller() const { return m_controller; }
    // The stage's root view controller the delegate made; null when the
    // main interface connected one or before the runtime had its player.
    CTStandaloneViewController* standaloneController() const { return m_standaloneController.get(); }
    // The launch image's controller until the stage shows; null when a
    // launch storyboard stands in for it.
    CTDefaultImageViewController* defaultImageViewController() const { return m_defaultImageViewController.get(); }
    bool haveEnteredVm() const { return m_haveEnteredVm; }
    bool debuggerMode() const { return m_debuggerMode; }
    // What the player's stage windows ask of the application; null until
    // the runtime started with a player of the device.
    CTAppWindowHost* windowHost() const { return m_windowHost.get(); }

    // The device's location updates; none until their owner exists.
    void setLocationUpdates(const LocationUpdates* location) { m_location = location; }

    // ---- Lifecycle ----------------------------------------------------------
    void willResignActive(host::Application& application) override;
    void didBecomeActive(host::Application& application) override;
    void didEnterBackground(host::Application& application) override;
    void willEnterForeground(host::Application& application) override;
    void willTerminate(host::Application& application) override;
    void didReceiveMemoryWarning(host::Application& application) override;
    bool openURL(host::Application& application, const std::string& url, const std::optional<std::string>& sourceApp,
                 const std::optional<std::string>& annotation) override;
    bool continueUserActivity(host::Application& application, const host::UserActivity& activity) override;
    bool openFiles(host::Application& application, const std::vector<std::string>& paths) override;
    uint32_t supportedInterfaceOrientations(host::Application& application, bool hasWindow) override;
    void didReceiveLocalNotification(host::Application& application,
                                     const host::LocalNotification& notification) override;

    const host::LaunchOptions& launchOptions() const { return m_launchOptions; }
    bool inResignation() const { return m_inResignation; }
    bool lastInvokeEventCancelled() const { return m_lastInvokeEventCancelled; }
    void dispatchSuspendEvent();
    // The starter's, once the main movie completed.
    void dispatchInitialInvokeEvent() override;
    // The background time ran out, or the script side stopped asking for
    // it: the player is suspended and paused, and the task ends.
    void endBackgroundTask() override;
    bool isBackgroundTaskRunning() const override;
    bool isLocationUpdateEnabled() const;
    bool isAudioAllowedInBackground() const;

private:
    void initApp(host::Application& application, bool debuggerMode, bool debugBuiltin);
    void installRootViewController();
    void launch(host::Application& application);
    void startRuntime(const std::string& applicationDirectory, const std::string& contentDirectory,
                      const std::optional<std::string>& debugHost);
    void setWindowFrame(const host::Application& application);
    void installWindowHost();
    void enterVM();
    void startApplicationGuarded(const std::vector<std::string>& arguments);
    void processASyncMessages();
    void stopPumpingAsyncMessages();
    void playerTimerAction();
    void redrawTimerAction();
    // An argument that is null on the script side is none.
    using InvokeArguments = std::vector<std::optional<std::string>>;
    void dispatchInvoke(const InvokeArguments& arguments, const char* reason);
    // The runtime's; none until the native application's classes install one.
    coreplayer::ApplicationScriptSide* scripts() const;
    bool playerCountsActiveSound() const;
    coreplayer::CorePlayer* player() const;
    // Runs the body inside the player's entry guard; false when there is no
    // player or the guard refused or cut the body short.
    template <typename Body>
    bool guarded(Body body);

    static void onEnterVM(void* self);
    static void onAsyncMessages(void* self);
    static void onPlayerTimer(void* self);
    static void onRedrawTimer(void* self);
    static void onBackgroundTaskExpired(void* self);

    CTAppDescriptor& m_descriptor;
    host::Window* m_window;
    RootViewController* m_controller;
    ApplicationStarter* m_starter;
    const LocationUpdates* m_location = nullptr;
    coreplayer::VyrRuntime* m_runtime = nullptr;
    std::unique_ptr<CTAppWindowHost> m_windowHost;
    std::unique_ptr<RootViewPlayer> m_rootViewPlayer;
    std::unique_ptr<CTStandaloneViewController> m_standaloneController;
    std::unique_ptr<CTDefaultImageViewController> m_defaultImageViewController;
    // The launch storyboard's controller, when it stands in for the image.
    std::unique_ptr<host::UIViewController> m_launchScreenController;
    std::optional<std::vector<std::string>> m_openQueue;
    int32_t m_playerTimer = 0;
    int32_t m_redrawTimer = 0;
    bool m_haveEnteredVm = false;
    bool m_debuggerMode = false;
    bool m_debugBuiltin = false;
    bool m_lastInvokeEventCancelled = false;
    bool m_inSystemInitiatedExitSequence = false;
    int32_t m_exitCode = 0;
    bool m_autoExited = false;
    bool m_terminated = false;
    bool m_inResignation = false;
    bool m_playerWasPaused = false;
    int64_t m_launchOrientation = 1;
    host::LaunchOptions m_launchOptions;
    std::atomic<bool> m_asyncNotificationPending{false};
    uint64_t m_bgTask = 0;
    uint64_t m_launchTimeMs = 0;
};

} // namespace vyr
