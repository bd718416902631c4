/*
 * Keeps the process-wide application state and tells others when parts of it change. The installed
 * object is reached through a plain pointer that does not own it. Status bar queries fall back on
 * the current DeviceProfile, orientation changes go to the notification center and idle timer
 * changes to one observer. Beginning, ending and expiring background tasks all work on one list.
 */
#include "host/uikit/Application.h"

#include <cstdio>
#include <cstdlib>

#include "host/foundation/NotificationCenter.h"
#include "host/uikit/DeviceProfile.h"

namespace host {

namespace {
Application* g_shared = nullptr;
}

Application::Application(std::vector<std::string> arguments) : m_arguments(std::move(arguments)) {}

Application::~Application()
{
    if (g_shared == this)
        g_shared = nullptr;
}

Application* Application::shared()
{
    return g_shared;
}

void Application::install(Application* application)
{
    g_shared = application;
}

void Application::registerForRemoteNotificationTypes(uint32_t types)
{
    m_notificationTypes = types;
    ++m_remoteRegistrations;
}

int32_t Application::statusBarOrientation() const
{
    return m_statusBarOrientation != 0 ? m_statusBarOrientation : DeviceProfile::current().statusBarOrientation;
}

void Application::setStatusBarOrientation(int32_t orientation)
{
    // Compares with the effective value: while the field is 0 and the profile says portrait (1),
    // setting 1 posts nothing and the field goes on following the profile.
    if (orientation == statusBarOrientation())
        return;
    // Posted before the field changes, so an observer that asks for the orientation still gets the
    // old one.
    NotificationCenter::current().post(kWillChangeStatusBarOrientation, this);
    m_statusBarOrientation = orientation;
}

// The bar lies along the top of the interface as it is turned: the screen's
// top for portrait, its bottom upside down, its left or right side for the
// landscape orientations.
ViewRect Application::statusBarFrame() const
{
    if (m_statusBarHidden)
        return {};
    const DeviceProfile& device = DeviceProfile::current();
    const double bar = device.statusBarHeight;
    switch (statusBarOrientation()) {
    case DeviceProfile::kPortraitUpsideDown:
        return {0, device.screenHeight - bar, device.screenWidth, bar};
    // The frame stays in upright screen coordinates: 375 by 667 with a 20 point bar gives (355, 0,
    // 20, 667).
    case DeviceProfile::kLandscapeLeft:
        return {device.screenWidth - bar, 0, bar, device.screenHeight};
    case DeviceProfile::kLandscapeRight:
        return {0, 0, bar, device.screenHeight};
    default:
        return {0, 0, device.screenWidth, bar};
    }
}

void Application::setIdleTimerDisabled(bool disabled)
{
    m_idleTimerDisabled = disabled;
    if (m_idleTimerObserver)
        m_idleTimerObserver->idleTimerDisabledChanged(disabled);
}

void Application::setIdleTimerObserver(IdleTimerObserver* observer)
{
    m_idleTimerObserver = observer;
    if (observer)
        observer->idleTimerDisabledChanged(m_idleTimerDisabled);
}

Application::TaskId Application::beginBackgroundTask(ExpirationHandler handler, void* context)
{
    // Counting starts at 1, which keeps 0 free for kBackgroundTaskInvalid.
    const TaskId id = m_nextTask++;
    m_tasks.push_back(Task{id, handler, context});
    return id;
}

void Application::endBackgroundTask(TaskId task)
{
    std::erase_if(m_tasks, [task](const Task& running) { return running.id == task; });
}

bool Application::backgroundTaskRunning(TaskId task) const
{
    for (const Task& running : m_tasks) {
        if (running.id == task)
            return true;
    }
    return false;
}

void Application::expireBackgroundTasks()
{
    // A handler ends its task, and may begin another that has its own time.
    const std::vector<Task> expiring = m_tasks;
    // Looping over the copy stays valid while handlers change m_tasks; the check against the live
    // list skips a task that an earlier handler ended. A task without a handler stays listed.
    for (const Task& task : expiring) {
        if (backgroundTaskRunning(task.id) && task.handler)
            task.handler(task.context);
    }
}

void Application::exitProcess(int32_t code)
{
    // Closing flushes what is still buffered, so a failed write shows here; the exit code stays as
    // given.
    if (std::fclose(stdout) != 0)
        std::perror("fclose");
    std::exit(code);
}

} // namespace host
