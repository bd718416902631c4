#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/uikit/ViewRect.h"

namespace host {

class ApplicationDelegate;
class Window;

// Told each time the idle timer is switched: what keeps the display itself
// awake (a window's screen saver) follows it.
class IdleTimerObserver {
public:
    virtual ~IdleTimerObserver() = default;
    virtual void idleTimerDisabledChanged(bool disabled) = 0;
};

// The process's application object: its delegate, the process's arguments,
// the status bar's visibility, the icon's badge, the idle timer and the
// background tasks the system grants. Main thread only. The process entry
// makes it; everyone else reaches it through shared().
class Application {
public:
    // Posted through the notification center as the application goes to the
    // background, before its delegate decides what keeps running there.
    static constexpr const char* kDidEnterBackgroundNotification = "UIApplicationDidEnterBackgroundNotification";

    using TaskId = uint64_t;
    static constexpr TaskId kBackgroundTaskInvalid = 0;
    using ExpirationHandler = void (*)(void* context);

    explicit Application(std::vector<std::string> arguments);
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Null until an application installed itself.
    static Application* shared();
    // An application that outlives its use; null forgets it.
    static void install(Application* application);

    // The window made key last, where the system presents its own screens;
    // null for none.
    Window* keyWindow() const { return m_keyWindow; }
    void setKeyWindow(Window* window) { m_keyWindow = window; }

    ApplicationDelegate* delegate() const { return m_delegate; }
    void setDelegate(ApplicationDelegate* delegate) { m_delegate = delegate; }
    const std::vector<std::string>& arguments() const { return m_arguments; }

    bool statusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden) { m_statusBarHidden = hidden; }
    // Posted when the system runs short of memory, with the application
    // as the notice's object.
    static constexpr const char* kDidReceiveMemoryWarning = "UIApplicationDidReceiveMemoryWarningNotification";
    static constexpr const char* kWillChangeStatusBarOrientation =
        "UIApplicationWillChangeStatusBarOrientationNotification";
    // The interface orientation the status bar shows (1 to 4): the device
    // profile's until the application turns it. A turn is told first, with
    // the application as the notice's object.
    int32_t statusBarOrientation() const;
    void setStatusBarOrientation(int32_t orientation);
    // How long the status bar takes to turn a quarter.
    double statusBarOrientationAnimationDuration() const { return kStatusBarTurnSeconds; }
    // The status bar's frame on the screen, in points; empty while hidden.
    ViewRect statusBarFrame() const;
    int32_t iconBadgeNumber() const { return m_iconBadgeNumber; }
    void setIconBadgeNumber(int32_t number) { m_iconBadgeNumber = number; }
    // While disabled the device does not dim and lock for want of touches.
    bool idleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled);
    // Null tells nobody; an observer hears the present state at once.
    void setIdleTimerObserver(IdleTimerObserver* observer);

    // Time granted to finish work in the background; the handler runs when
    // the time is up, and must end the task.
    TaskId beginBackgroundTask(ExpirationHandler handler, void* context);
    void endBackgroundTask(TaskId task);
    bool backgroundTaskRunning(TaskId task) const;
    int32_t backgroundTaskCount() const { return static_cast<int32_t>(m_tasks.size()); }
    // The background time ran out: the handler of each running task runs.
    void expireBackgroundTasks();

    // Remote notifications. The alert (4), sound (2) and badge (1) types
    // the user is asked to allow, then the registration with the push
    // service; a system before version 8 takes the types with the
    // registration itself.
    void registerUserNotificationSettings(uint32_t types) { m_notificationTypes = types; }
    void registerForRemoteNotifications() { ++m_remoteRegistrations; }
    void registerForRemoteNotificationTypes(uint32_t types);
    uint32_t notificationTypes() const { return m_notificationTypes; }
    int32_t remoteRegistrations() const { return m_remoteRegistrations; }

    // Ends the process with the code once the standard output is closed
    // (a test's application notes the code instead).
    virtual void exitProcess(int32_t code);

private:
    struct Task {
        TaskId id;
        ExpirationHandler handler;
        void* context;
    };

    static constexpr double kStatusBarTurnSeconds = 0.3;

    std::vector<std::string> m_arguments;
    Window* m_keyWindow = nullptr;
    ApplicationDelegate* m_delegate = nullptr;
    bool m_statusBarHidden = false;
    int32_t m_statusBarOrientation = 0;
    int32_t m_iconBadgeNumber = 0;
    bool m_idleTimerDisabled = false;
    IdleTimerObserver* m_idleTimerObserver = nullptr;
    uint32_t m_notificationTypes = 0;
    int32_t m_remoteRegistrations = 0;
    std::vector<Task> m_tasks;
    TaskId m_nextTask = 1;
};

} // namespace host
