/*
 * Carries the application from launch to exit in answer to the system's delegate calls. The launch
 * prepares the page heap, starts the runtime, connects the window and posts the VM's entry to the
 * main run loop, where the starter gets its arguments. A URL that arrives before that entry goes
 * into the descriptor, a later one becomes an invoke event. Work on the running player passes
 * through an entry guard, which skips it when there is no player. Resigning, suspending, returning
 * and terminating share flags, so that overlapping notices do not repeat their work.
 */
#include "platform/ios/app/CTAppController.h"

#include <filesystem>

#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/clipboard/CompanionSettingsSource.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/RunLoop.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/media/CTSoundOutput.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/app/CTAppWindowHost.h"
#include "platform/ios/app/CTApplication.h"
#include "platform/ios/app/CTDefaultImageViewController.h"
#include "platform/ios/app/CTLaunchScreenController.h"
#include "platform/ios/app/CTLaunchStoryboard.h"
#include "platform/ios/app/CTRuntimeRootViewPlayer.h"
#include "platform/ios/app/CTStandaloneViewController.h"
#include "platform/ios/app/TelemetrySettingsFile.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "platform/ios/system/PlatformClock.h"
#include "player/core/player/PlatformEvents.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/display/DisplayList.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace vyr {

namespace {

// Dividing by 0.33 makes the budget about three movie frame intervals.
constexpr double kAsyncBudgetDivisor = 0.33;
constexpr uint64_t kInitialHeapPages = 256;
// The page heap's request for as much free memory as its users can give.
constexpr size_t kAllFreeMemory = 0xffffffff;
constexpr const char* kLocalNotificationName = "application:didReceiveLocalNotification:";
// Below this API version an opened URL arrives alone with the reason "standard"; from it on, the
// reason is "openUrl".
constexpr int32_t kFirstApiVersionWithOpenUrlReason = 25;
constexpr const char* kDefaultInvokeReason = "standard";
constexpr const char* kOpenUrlInvokeReason = "openUrl";
// The folder the delegate's invoke events name as the current one.
constexpr const char* kInvokeDirectory = "/";

// The page heap starts small and keeps what it took: giving pages back
// costs the phone more than holding them.
void initPageHeap()
{
    // The entry lock is set up even when the heap already exists; only the heap's own setup is
    // skipped on a repeated call, since the living heap keeps its settings.
    TVgc::initEntryLock();
    if (TVgc::GCHeap::instance())
        return;
    TVgc::HeapSettings settings;
    // The environment is read first, so the two fields set below win over whatever it put there.
    TVgc::readHeapLimitEnvironment(settings);
    settings.initialSize = kInitialHeapPages;
    settings.returnMemory = false;
    TVgc::GCHeap::init(settings);
}

// The bundle's folder until the file manager gives the application its
// own; without a bundle the process's folder.
std::string applicationDirectory()
{
    if (const host::Bundle* bundle = host::Bundle::current())
        return bundle->folder();
    // The error_code form does not throw; a working directory that cannot be read ends as ".".
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    return error ? std::string(".") : current.string();
}

// Without a bundle the list is empty, so neither audio nor location keeps the player running in
// the background.
std::vector<std::string> backgroundModes()
{
    const host::Bundle* bundle = host::Bundle::current();
    return bundle ? bundle->settingsList("UIBackgroundModes") : std::vector<std::string>{};
}

// Widens the mask by the orientation the device shows now and never narrows it. An orientation
// that is neither portrait nor landscape gives no hint, so everything is allowed.
uint32_t maskOfOrientation(host::DeviceProfile::Orientation orientation, uint32_t mask)
{
    switch (orientation) {
    case host::DeviceProfile::kLandscapeLeft:
    case host::DeviceProfile::kLandscapeRight:
        return mask | host::kOrientationMaskLandscape;
    case host::DeviceProfile::kPortrait:
    case host::DeviceProfile::kPortraitUpsideDown:
        return mask | host::kOrientationMaskPortrait;
    default:
        return host::kOrientationMaskAll;
    }
}

// The numbers are those of RootViewController::aspectRatio(). A value outside 1 to 3 leaves the
// mask as it came.
uint32_t maskOfAspectRatio(int32_t aspectRatio, uint32_t mask)
{
    switch (aspectRatio) {
    case 1: return mask | host::kOrientationMaskPortrait;
    case 2: return mask | host::kOrientationMaskLandscape;
    case 3: return host::kOrientationMaskAll;
    default: return mask;
    }
}

} // namespace

// Window, controller and starter may be null, and the code below tests them before calling them. A
// missing controller is replaced in installWindowHost(); a missing starter means that no movie is
// started.
CTAppController::CTAppController(const Outlets& outlets)
    : m_descriptor(outlets.descriptor ? *outlets.descriptor : CTAppDescriptor::activeDescriptor()),
      m_window(outlets.window), m_controller(outlets.controller), m_starter(outlets.starter)
{
}

// Takes this object out of every place that would still call it or point into it: the key window,
// the window's root, the timers, the message pump, the task slot and the runtime's exit host.
// Shared slots are cleared only while they still hold this object, so a successor's entry stays.
CTAppController::~CTAppController()
{
    if (host::Application* application = host::Application::shared(); application && application->keyWindow() == m_window)
        application->setKeyWindow(nullptr);
    if (m_window && m_window->rootViewController() == m_standaloneController.get())
        m_window->setRootViewController(nullptr);
    stopPlayerTimer();
    stopRedrawTimer();
    stopPumpingAsyncMessages();
    if (ApplicationTasks::installed() == this)
        ApplicationTasks::install(nullptr);
    // The runtime can be gone before this object, which would leave the stored pointer stale;
    // exists() is asked before it is used.
    if (m_runtime && coreplayer::VyrRuntime::exists())
        m_runtime->installExitHost(nullptr);
}

// The cast is unchecked: the shared application's delegate must be a CTAppController or null.
CTAppController* CTAppController::current()
{
    host::Application* application = host::Application::shared();
    return application ? static_cast<CTAppController*>(application->delegate()) : nullptr;
}

coreplayer::CorePlayer* CTAppController::player() const
{
    return m_runtime ? m_runtime->player() : nullptr;
}

// Runs the body inside the player's entry guard. Without a player the body does not run and the
// result is false, which is why bodies may use player() without a test of their own. A return
// inside a body leaves only the body, not the method around it.
template <typename Body>
bool CTAppController::guarded(Body body)
{
    coreplayer::CorePlayer* target = player();
    return target && coreplayer::PlayerEntryGuard::run(*target, body);
}

// ---- Launch road --------------------------------------------------------------

bool CTAppController::didFinishLaunching(host::Application& application, const host::LaunchOptions& options)
{
    m_launchOptions = options;
    // The launch only posts the VM's entry, so m_haveEnteredVm is still false afterwards and the
    // payload reaches the descriptor before the main movie starts.
    launch(application);
    if (options.remoteNotification && !m_haveEnteredVm)
        m_descriptor.setNotificationPayload(*options.remoteNotification);
    return true;
}

std::string CTAppController::contentDirectory(const std::string& applicationDirectory, const std::string& content)
{
    const std::string path =
        applicationDirectory + "/" + (content.rfind("http://", 0) == 0 ? std::string(kHttpContentPath) : content);
    return path.substr(0, path.rfind('/'));
}

// Puts the launch state back to its start. It must run before startRuntime(), which passes on the
// two debug flags set here, and before installRootViewController(), which takes the launch image's
// controller made here.
void CTAppController::initApp(host::Application& application, bool debuggerMode, bool debugBuiltin)
{
    m_debuggerMode = debuggerMode;
    m_debugBuiltin = debugBuiltin;
    m_haveEnteredVm = false;
    // An engaged but empty queue means that files may still be collected; enterVM() disengages it
    // for good.
    m_openQueue.emplace();
    m_autoExited = false;
    m_asyncNotificationPending = false;
    m_inResignation = false;
    m_playerWasPaused = false;
    m_defaultImageViewController = std::make_unique<CTDefaultImageViewController>(application, m_descriptor, *this);
    m_launchOrientation = host::DeviceProfile::kPortrait;
    m_bgTask = host::Application::kBackgroundTaskInvalid;
    stopRedrawTimer();
}

// The order of the steps matters: heap before runtime, runtime before the window host that needs
// its player, and the window's frame before the root controller that may take the window's bounds.
void CTAppController::launch(host::Application& application)
{
    m_launchTimeMs = static_cast<uint64_t>(getUtcTimeMs());
    initPageHeap();
    CTAppDescriptor& descriptor = m_descriptor;
    const std::string appDirectory = applicationDirectory();
    const std::string content = contentDirectory(appDirectory, descriptor.initialWindowContent());
    coreplayer::TelemetrySettings& companion = coreplayer::TelemetrySettings::companion();
    for (const auto& [key, value] : host::CompanionSettingsSource::current().entries())
        companion.set(key.c_str(), value.c_str());
    TelemetrySettingsFile::read(TelemetrySettingsFile::storageFolder(descriptor.appID()), companion);
    const bool debugMode = descriptor.debugMode();
    initApp(application, debugMode, false);
    std::optional<std::string> debugHost;
    if (m_debuggerMode) {
        debugHost = descriptor.debugHost();
        // An empty host counts as none, so the runtime receives a null pointer and not an empty
        // string.
        if (debugHost && debugHost->empty())
            debugHost.reset();
    }
    startRuntime(appDirectory, content, debugHost);
    // A debugging session reads the trace lines from the player's log.
    if (coreplayer::CorePlayer* started = player(); started && m_debuggerMode)
        static_cast<CTGlobals*>(started->globals())->switchTraceOutputOn();
    AsyncMessagePump::install(this);
    ApplicationTasks::install(this);
    installWindowHost();
    // Posted and not called, so the delegate's launch call can return and the window can show
    // before the main movie is loaded.
    host::RunLoop::main().post(&CTAppController::onEnterVM, this);
    // Must come before the root controller is made, because the launch screen's controller is
    // built with the window's bounds.
    setWindowFrame(application);
    installRootViewController();
    if (m_window) {
        m_window->makeKeyAndVisible();
        application.setKeyWindow(m_window);
    }
}

// The launch image's controller is the window's root until the stage
// shows, unless a launch storyboard that loads stands in for it from
// system 8 on; an application that requires the full screen always shows
// the image.
void CTAppController::installRootViewController()
{
    const host::Bundle* bundle = host::Bundle::current();
    const std::optional<host::InfoValue> fullScreen = bundle ? bundle->infoValue("UIRequiresFullScreen") : std::nullopt;
    // A true UIRequiresFullScreen keeps the storyboard from being loaded at all, which leaves the
    // launch image's controller as the root.
    const std::optional<CTLaunchStoryboard> storyboard =
        fullScreen && fullScreen->boolValue() ? std::nullopt : CTLaunchStoryboard::load(bundle);
    host::UIViewController* root = m_defaultImageViewController.get();
    if (storyboard && host::DeviceProfile::current().systemVersionNumber() >= 8) {
        m_defaultImageViewController.reset();
        // An orientation of 0 says nothing about how the device is held, so it is not stored.
        if (const host::Application* application = host::Application::shared();
            application && application->statusBarOrientation() != 0)
            storeLaunchOrientation(application->statusBarOrientation());
        m_launchScreenController = std::make_unique<CTLaunchScreenController>(
            *storyboard, m_window ? m_window->bounds() : host::ViewRect{});
        // The pointer taken above went stale when the image's controller was reset, so it has to
        // be replaced before the window gets it.
        root = m_launchScreenController.get();
    }
    if (m_window)
        m_window->setRootViewController(root);
}

void CTAppController::stopListeningForLaunchRotation()
{
    if (m_defaultImageViewController)
        m_defaultImageViewController->stopListeningForRotation();
}

void CTAppController::stageLoaded()
{
    // Nothing is left to do on a second call, or when a launch screen controller took the image's
    // place.
    if (!m_defaultImageViewController)
        return;
    m_defaultImageViewController->stageLoaded();
    // A window still showing the controller must not keep it once it goes.
    if (m_window && m_window->rootViewController() == m_defaultImageViewController.get())
        m_window->setRootViewController(nullptr);
    m_defaultImageViewController.reset();
}

void CTAppController::startRuntime(const std::string& applicationDirectory, const std::string& contentDirectory,
                                   const std::optional<std::string>& debugHost)
{
    m_runtime = &coreplayer::VyrRuntime::instance();
    const std::u16string application = std::filesystem::path(applicationDirectory).u16string();
    const std::u16string content = std::filesystem::path(contentDirectory).u16string();
    const std::u16string host = debugHost ? std::filesystem::path(*debugHost).u16string() : std::u16string();
    // The exit host is in place before the start, so that the runtime already knows it while it
    // starts.
    m_runtime->installExitHost(this);
    m_runtime->start(application.c_str(), content.c_str(), m_debuggerMode, m_debugBuiltin,
                     debugHost ? host.c_str() : nullptr);
}

// Before the VM is entered, so that the launch's initial window is a stage
// window and a forced pause finds the stage view.
void CTAppController::installWindowHost()
{
    // The shell's globals make every player of the runtime a device player.
    auto* devicePlayer = static_cast<CTPlayer*>(player());
    if (!devicePlayer)
        return;
    // The standalone controller below takes its stage view from this host, so the host has to be
    // made first.
    m_windowHost = std::make_unique<CTAppWindowHost>(*this, *devicePlayer, m_descriptor, m_window,
                                                     host::HeadlessView::current(),
                                                     static_cast<uint64_t>(getUtcTimeMs()));
    m_windowHost->install();
    host::Application* application = host::Application::shared();
    // A controller handed in through the outlets is kept. Otherwise the standalone one is made and
    // owned here, and m_controller merely points at it.
    if (m_controller || !application)
        return;
    m_rootViewPlayer = std::make_unique<CTRuntimeRootViewPlayer>();
    m_standaloneController = std::make_unique<CTStandaloneViewController>(CTStandaloneViewController::Outlets{
        *application, m_descriptor, *this, *m_rootViewPlayer, m_windowHost->appStageView()});
    m_controller = m_standaloneController.get();
}

// Both branches from system 8 on cover the whole screen. With a height of 568 and a status bar of
// 20 the application frame is 548 high, and adding the 20 back gives 568. With the bar hidden its
// height counts as 0, so the application frame is already the full screen.
void CTAppController::setWindowFrame(const host::Application& application)
{
    if (!m_window)
        return;
    const host::DeviceProfile& device = host::DeviceProfile::current();
    const host::Window::Rect bounds{0, 0, device.screenWidth, device.screenHeight};
    if (device.systemVersionNumber() < 8) {
        m_window->setFrame(bounds);
        return;
    }
    // The application frame leaves the status bar out; the window reaches
    // under it.
    const bool statusBarShown = !application.statusBarHidden();
    const double statusBar = statusBarShown ? device.statusBarHeight : 0;
    const host::Window::Rect applicationFrame{0, statusBar, bounds.width, bounds.height - statusBar};
    m_window->setFrame(statusBarShown
                           ? host::Window::Rect{0, 0, applicationFrame.width, applicationFrame.height + statusBar}
                           : applicationFrame);
}

// Queued files replace all process arguments but the first, the program's name: {"app", "-psn_1"}
// with the queue {"a.txt"} gives {"app", "a.txt"}. With an empty queue the process arguments pass
// unchanged.
std::vector<std::string> CTAppController::startArguments(const std::vector<std::string>& processArguments,
                                                         const std::vector<std::string>& openQueue)
{
    std::vector<std::string> arguments;
    if (!openQueue.empty()) {
        if (!processArguments.empty())
            arguments.push_back(processArguments[0]);
        arguments.insert(arguments.end(), openQueue.begin(), openQueue.end());
    } else {
        arguments = processArguments;
    }
    // The marker is looked for only right after the program's name, and it is removed so that the
    // movie does not see it as an argument.
    if (arguments.size() >= 2 && arguments[1] == kRegisterForSystemEvents)
        arguments.erase(arguments.begin() + 1);
    return arguments;
}

void CTAppController::onEnterVM(void* self)
{
    static_cast<CTAppController*>(self)->enterVM();
}

void CTAppController::enterVM()
{
    CTApplication* application = CTApplication::shared();
    coreplayer::CorePlayer* target = player();
    // The application gets its player before the movie starts, and gets null when the runtime has
    // none.
    if (application)
        application->setPlatformPlayer(static_cast<CTPlayer*>(target));
    const std::vector<std::string> arguments =
        startArguments(application ? application->arguments() : std::vector<std::string>{},
                       m_openQueue ? *m_openQueue : std::vector<std::string>{});
    // Set before the movie starts: URLs and files that arrive while it loads become invoke events,
    // since the start arguments are already fixed.
    m_haveEnteredVm = true;
    startApplicationGuarded(arguments);
    m_openQueue.reset();
    // The guard tests for a player before the body runs, so a null target is not reached here.
    guarded([&] { target->setActive(true); });
}

void CTAppController::startApplicationGuarded(const std::vector<std::string>& arguments)
{
    if (m_starter)
        guarded([&] { m_starter->startApplication(arguments, *m_runtime); });
}

// ---- Asynchronous messages ----------------------------------------------------

int32_t CTAppController::asyncBudgetMs(double frameIntervalMs)
{
    // The fraction is cut off: an interval of 40 ms gives 40 / 0.33 = 121.2, so 121 ms.
    return static_cast<int32_t>(frameIntervalMs / kAsyncBudgetDivisor);
}

void CTAppController::notifyASyncMessages()
{
    // The exchange lets only the first of several notices post to the run loop. Those that find
    // the mark set return at once, since the posted run is still to come.
    if (m_asyncNotificationPending.exchange(true, std::memory_order_acq_rel))
        return;
    host::RunLoop::main().post(&CTAppController::onAsyncMessages, this);
}

void CTAppController::stopPumpingAsyncMessages()
{
    // A pump that someone else installed in the meantime is left alone.
    if (AsyncMessagePump::installed() == this)
        AsyncMessagePump::install(nullptr);
}

void CTAppController::onAsyncMessages(void* self)
{
    static_cast<CTAppController*>(self)->processASyncMessages();
}

void CTAppController::processASyncMessages()
{
    coreplayer::CorePlayer* target = player();
    if (!target)
        return;
    // The guard's entry takes a plain function and a context pointer, so the player travels in
    // this small struct and the lambda must not capture anything.
    struct Service {
        coreplayer::CorePlayer* player;
    } service{target};
    auto serve = [](void* context) {
        coreplayer::CorePlayer* served = static_cast<Service*>(context)->player;
        served->serviceAsyncWhenIdle(asyncBudgetMs(served->frameTimer().movieFrameInterval));
    };
    // A run cut short leaves the mark: the next notice finds it set and
    // the messages wait for the next service pass of the player.
    if (coreplayer::PlayerEntryGuard::runInHeap(serve, &service))
        m_asyncNotificationPending.store(false, std::memory_order_release);
}

// ---- The player timer ---------------------------------------------------------

void CTAppController::startPlayerTimer(int32_t intervalMs)
{
    // A timer left running by a second start could never be stopped.
    stopPlayerTimer();
    m_playerTimer = host::RunLoop::main().addTimer(static_cast<uint32_t>(intervalMs), &CTAppController::onPlayerTimer,
                                                   this);
}

void CTAppController::stopPlayerTimer()
{
    // Zero stands for no timer, so stopping twice, or before any start, does no harm.
    if (m_playerTimer != 0)
        host::RunLoop::main().removeTimer(m_playerTimer);
    m_playerTimer = 0;
}

void CTAppController::onPlayerTimer(void* self)
{
    static_cast<CTAppController*>(self)->playerTimerAction();
}

void CTAppController::playerTimerAction()
{
    guarded([this] {
        coreplayer::CorePlayer* target = player();
        // A tick that did not run to its end may have destroyed the player.
        if (!target->doPlay(true))
            return;
        // Runs after the movie's tick, followed by the waiting messages and then the sound output.
        target->deliverStreamData();
        target->serviceAsyncWhenIdle(asyncBudgetMs(target->frameTimer().movieFrameInterval));
        if (CTSoundOutput* output = CTSoundOutput::processOutput(); output && output->isOpen())
            output->pump();
    });
}

// ---- The redraw timer ---------------------------------------------------------

void CTAppController::startRedrawTimer(int32_t intervalMs)
{
    stopRedrawTimer();
    m_redrawTimer = host::RunLoop::main().addTimer(static_cast<uint32_t>(intervalMs), &CTAppController::onRedrawTimer,
                                                   this);
}

void CTAppController::stopRedrawTimer()
{
    if (m_redrawTimer != 0)
        host::RunLoop::main().removeTimer(m_redrawTimer);
    m_redrawTimer = 0;
}

void CTAppController::onRedrawTimer(void* self)
{
    // The timer is removed before the action, so a timer that the action might start would not be
    // cancelled by this call.
    auto* controller = static_cast<CTAppController*>(self);
    // It fires once.
    controller->stopRedrawTimer();
    controller->redrawTimerAction();
}

void CTAppController::redrawTimerAction()
{
    guarded([this] {
        if (coreplayer::DisplayList* list = player()->mainDisplayList())
            list->invalidateStage();
    });
}

// ---- Lifecycle ----------------------------------------------------------------

bool CTAppController::playerCountsActiveSound() const
{
    // The player's idle block count stands for sound in progress; above zero means that something
    // is playing.
    coreplayer::CorePlayer* target = player();
    return target && target->holds().idleBlockCount > 0;
}

// Needs both the packaged "audio" mode and sound that is playing at this moment, so the answer can
// change between two calls.
bool CTAppController::isAudioAllowedInBackground() const
{
    for (const std::string& mode : backgroundModes()) {
        if (mode == "audio")
            return playerCountsActiveSound();
    }
    return false;
}

bool CTAppController::isLocationUpdateEnabled() const
{
    if (!m_location || !m_location->hasListeners())
        return false;
    // Below system 7 the muted state is not asked: having listeners is enough there.
    return host::DeviceProfile::current().systemVersionNumber() < 7 || !m_location->muted();
}

void CTAppController::willResignActive(host::Application&)
{
    // didEnterBackground() calls this as well, so the second of the two system notices must find
    // the flag set and do nothing.
    if (m_inResignation)
        return;
    m_inResignation = true;
    guarded([this] {
        if (CTSoundOutput* output = CTSoundOutput::processOutput(); output && isAudioAllowedInBackground())
            output->suspendOutput();
        auto* target = static_cast<CTPlayer*>(player());
        stopRedrawTimer();
        target->setActive(false);
        // A player held for its debugger draws nothing until it connects.
        if (!target->waitingForDebugger())
            target->scheduleRender();
        target->onPlatformEvent(coreplayer::platformEvent::kStageCovered, nullptr);
        target->setApplicationActive(false);
    });
    // A resigned application's player goes on ticking, slowly.
    if (m_windowHost)
        m_windowHost->appStageView().restartAnimation(true);
}

// The badge and the window's frame are renewed on each activation, the rest only after a
// resignation. The first activation after the launch therefore sends no invoke event from here.
void CTAppController::didBecomeActive(host::Application& application)
{
    if (m_descriptor.pushNotificationEnabled())
        application.setIconBadgeNumber(0);
    if (host::DeviceProfile::current().systemVersionNumber() >= 8)
        setWindowFrame(application);
    // A return from the background reports twice, once through willEnterForeground(). Only the
    // first passes this test, so the movie gets a single "standard" invoke event.
    if (!m_inResignation)
        return;
    m_inResignation = false;
    if (m_windowHost)
        m_windowHost->appStageView().restartAnimation(false);
    guarded([&] {
        if (CTSoundOutput* output = CTSoundOutput::processOutput(); output && isAudioAllowedInBackground())
            output->resumeOutput();
        coreplayer::CorePlayer* target = player();
        static_cast<CTPlayer*>(target)->setApplicationActive(true);
        target->onPlatformEvent(coreplayer::platformEvent::kStageVisibleAgain, nullptr);
        // The application is back before the background time ran out, so the task is given up here
        // and not in endBackgroundTask().
        if (m_bgTask != host::Application::kBackgroundTaskInvalid) {
            application.endBackgroundTask(m_bgTask);
            m_bgTask = host::Application::kBackgroundTaskInvalid;
        }
        // Only a pause made on the way to the background is undone, and the player runs again
        // before it is set active and gets the invoke event.
        if (m_playerWasPaused) {
            target->resume();
            m_playerWasPaused = false;
        }
        target->setActive(true);
        dispatchInvoke({}, kDefaultInvokeReason);
        if (m_controller)
            m_controller->setAppDidBecomeActive(true);
        // Matches by prefix, so "iPad3,1" and "iPad3,4" both get the extra redraw of the stage.
        if (host::DeviceProfile::current().machine.rfind("iPad3", 0) == 0)
            startRedrawTimer(kRedrawAfterActivationMs);
    });
}

// Chooses between four outcomes, in this order: an application that exits on suspend is left as it
// is; playing audio or active location updates with their packaged mode let the player run on; a
// player that executes in the background gets a background task; any other is told of the
// suspension and paused.
void CTAppController::didEnterBackground(host::Application& application)
{
    willResignActive(application);
    host::NotificationCenter::current().post(host::Application::kDidEnterBackgroundNotification, &application);
    guarded([&] {
        if (m_descriptor.exitsOnSuspend())
            return;
        for (const std::string& mode : backgroundModes()) {
            if ((mode == "audio" && playerCountsActiveSound()) || (mode == "location" && isLocationUpdateEnabled()))
                return;
        }
        coreplayer::CorePlayer* target = player();
        if (target->executeInBackground()) {
            m_bgTask = application.beginBackgroundTask(&CTAppController::onBackgroundTaskExpired, this);
            return;
        }
        // The scripts hear of the suspension while the player still runs; after the pause it would
        // be too late for them to react.
        dispatchSuspendEvent();
        m_playerWasPaused = true;
        target->pause();
    });
}

void CTAppController::willEnterForeground(host::Application& application)
{
    // The didBecomeActive() notice that follows finds the resignation already undone and repeats
    // only the badge and the frame.
    didBecomeActive(application);
}

void CTAppController::onBackgroundTaskExpired(void* self)
{
    static_cast<CTAppController*>(self)->endBackgroundTask();
}

// The background time ran out, so the player is suspended just as if it had not been granted any.
// m_playerWasPaused lets the next activation resume it.
void CTAppController::endBackgroundTask()
{
    guarded([this] {
        dispatchSuspendEvent();
        m_playerWasPaused = true;
        player()->pause();
    });
    // Stands outside the guarded body, so the task is handed back even when the player cannot be
    // entered.
    if (host::Application* application = host::Application::shared())
        application->endBackgroundTask(m_bgTask);
    m_bgTask = host::Application::kBackgroundTaskInvalid;
}

void CTAppController::dispatchInitialInvokeEvent()
{
    if (m_starter)
        m_starter->dispatchInitialInvokeEvent();
}

bool CTAppController::isBackgroundTaskRunning() const
{
    return m_bgTask != host::Application::kBackgroundTaskInvalid;
}

coreplayer::ApplicationScriptSide* CTAppController::scripts() const
{
    // Null before the runtime starts and again after willTerminate(), so callers test the result.
    return m_runtime ? m_runtime->scriptSide() : nullptr;
}

void CTAppController::dispatchSuspendEvent()
{
    if (coreplayer::ApplicationScriptSide* side = scripts())
        side->dispatchSuspend();
}

// Has to be called from inside guarded(), as the callers here do, because it runs the movie's
// scripts.
void CTAppController::dispatchInvoke(const InvokeArguments& arguments, const char* reason)
{
    coreplayer::ApplicationScriptSide* side = scripts();
    if (!side)
        return;
    coreplayer::InvokeEventData event{kInvokeDirectory, {}, reason};
    // A missing argument becomes an empty one and is not dropped, so positions hold: a URL without
    // source and annotation still gives three arguments.
    for (const std::optional<std::string>& argument : arguments)
        event.arguments.push_back(argument ? coreplayer::InvokeArgument(*argument) : coreplayer::InvokeArgument());
    m_lastInvokeEventCancelled = side->dispatchInvokeEvent(event);
}

void CTAppController::willTerminate(host::Application& application)
{
    // A second notice must not destroy the runtime or end the process again.
    if (m_terminated)
        return;
    m_terminated = true;
    // After endApplication() the flag is already set, so the main window's closing and the exiting
    // event are left out here.
    if (!m_autoExited) {
        m_autoExited = true;
        m_inSystemInitiatedExitSequence = true;
        const bool entered = guarded([this] {
            coreplayer::ApplicationScriptSide* side = scripts();
            if (!side)
                return;
            side->setAutoExit(false);
            side->closeMainWindow();
            side->dispatchExiting(false);
        });
        // The system ends a process whose player cannot be entered.
        if (!entered)
            return;
    }
    // Timer and pump are stopped while the player still exists, then the runtime goes. Clearing
    // m_runtime makes player() and scripts() return null and keeps the destructor from touching
    // the destroyed runtime.
    stopRedrawTimer();
    stopPumpingAsyncMessages();
    coreplayer::VyrRuntime::destroyInstance();
    m_runtime = nullptr;
    application.exitProcess(m_exitCode);
}

// Only asks the shell loop to end. The runtime is not destroyed here, since the call may come from
// code that is still running inside it.
void CTAppController::endApplication()
{
    m_autoExited = true;
    ShellLoop::requestTermination();
}

void CTAppController::didReceiveMemoryWarning(host::Application&)
{
    // Logged outside the guard, so the warning is recorded even without a player.
    host::AlertSink::current().logLine("Application received a memory warning from the system.");
    guarded([] {
        if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
            heap->requestFreeMemory(kAllFreeMemory);
    });
}

bool CTAppController::openURL(host::Application&, const std::string& url, const std::optional<std::string>& sourceApp,
                              const std::optional<std::string>& annotation)
{
    // No script can receive an event yet, so the URL waits in the descriptor. A second URL before
    // the entry replaces the first together with its source and annotation.
    if (!m_haveEnteredVm) {
        CTAppDescriptor& descriptor = m_descriptor;
        descriptor.setUrlToOpen(url);
        descriptor.setSourceApp(sourceApp);
        descriptor.setAnnotation(annotation);
        return true;
    }
    guarded([&] {
        if (player()->versions().apiVersion < kFirstApiVersionWithOpenUrlReason)
            dispatchInvoke({url}, kDefaultInvokeReason);
        else
            dispatchInvoke({url, sourceApp, annotation}, kOpenUrlInvokeReason);
    });
    return true;
}

bool CTAppController::continueUserActivity(host::Application&, const host::UserActivity& activity)
{
    // Other activities are reported as handled but have no effect.
    if (activity.type != host::UserActivity::kBrowsingWeb)
        return true;
    if (!m_haveEnteredVm) {
        CTAppDescriptor& descriptor = m_descriptor;
        descriptor.setUrlToOpen(activity.webpageURL);
        // Source and annotation are cleared because an earlier openURL() may have left its own
        // there, which do not belong to this address.
        descriptor.setSourceApp(std::nullopt);
        descriptor.setAnnotation(std::nullopt);
        return true;
    }
    guarded([&] {
        // The address is the only argument under either reason, unlike openURL(), which sends
        // three with "openUrl".
        dispatchInvoke({activity.webpageURL}, player()->versions().apiVersion < kFirstApiVersionWithOpenUrlReason
                                                   ? kDefaultInvokeReason
                                                   : kOpenUrlInvokeReason);
    });
    return true;
}

bool CTAppController::openFiles(host::Application& application, const std::vector<std::string>& paths)
{
    if (m_haveEnteredVm) {
        guarded([&] { dispatchInvoke({paths.begin(), paths.end()}, kDefaultInvokeReason); });
        return true;
    }
    const std::vector<std::string>& arguments = application.arguments();
    // Files are queued only when the second process argument starts with "-psn_"; startArguments()
    // then puts them in that argument's place. Otherwise the process arguments stand and the paths
    // are not taken over.
    if (m_openQueue && arguments.size() >= 2 && arguments[1].rfind("-psn_", 0) == 0)
        m_openQueue->insert(m_openQueue->end(), paths.begin(), paths.end());
    return true;
}

// Starts from the packaged aspect ratio, where a missing or different text allows everything, and
// then only adds. Packaged "portrait" on a device held in landscape gives both, even if the
// controller's ratio is 1.
uint32_t CTAppController::supportedInterfaceOrientations(host::Application&, bool hasWindow)
{
    const host::DeviceProfile& device = host::DeviceProfile::current();
    if (device.systemVersionNumber() < 8)
        return host::kOrientationMaskAll;
    const host::Bundle* bundle = host::Bundle::current();
    const std::optional<host::InfoValue> aspect = bundle ? bundle->infoValue("CTAspectRatio") : std::nullopt;
    const std::string packaged = aspect && aspect->isString() ? aspect->text() : std::string();
    uint32_t mask = packaged == "landscape"  ? host::kOrientationMaskLandscape
                    : packaged == "portrait" ? host::kOrientationMaskPortrait
                                             : host::kOrientationMaskAll;
    if (!hasWindow)
        return mask;
    mask = maskOfOrientation(device.statusBarOrientation, mask);
    if (m_controller)
        mask = maskOfAspectRatio(m_controller->aspectRatio(), mask);
    return mask;
}

void CTAppController::didReceiveLocalNotification(host::Application&, const host::LocalNotification& notification)
{
    // The notice lives on this stack frame and holds plain pointers, so an observer must copy what
    // it needs before it returns.
    const host::LocalNotificationNotice notice{this, &notification};
    host::NotificationCenter::current().post(kLocalNotificationName, &notice);
}

} // namespace vyr
