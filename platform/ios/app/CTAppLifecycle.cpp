/*
 * Relays window events to the delegate of the shared application, looked up afresh for each event,
 * so one that arrives before the application or its delegate exists is dropped. Termination goes
 * to the shell's loop and resizing to the controller.
 */
#include "platform/ios/app/CTAppLifecycle.h"

#include "host/uikit/Application.h"
#include "host/uikit/ApplicationDelegate.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/app/CTAppController.h"

namespace vyr {

namespace {

// The shared application's delegate and the application; false without them.
template <typename Call>
void tellDelegate(Call call)
{
    host::Application* application = host::Application::shared();
    if (application && application->delegate())
        call(*application->delegate(), *application);
}

} // namespace

void CTAppLifecycle::resignActive()
{
    tellDelegate([](host::ApplicationDelegate& delegate, host::Application& app) { delegate.willResignActive(app); });
}

void CTAppLifecycle::becomeActive()
{
    tellDelegate([](host::ApplicationDelegate& delegate, host::Application& app) { delegate.didBecomeActive(app); });
}

void CTAppLifecycle::enterBackground()
{
    tellDelegate([](host::ApplicationDelegate& delegate, host::Application& app) { delegate.didEnterBackground(app); });
}

void CTAppLifecycle::enterForeground()
{
    tellDelegate([](host::ApplicationDelegate& delegate, host::Application& app) { delegate.willEnterForeground(app); });
}

void CTAppLifecycle::terminate()
{
    // The delegate is not called here: the end of the loop runs its termination, and a call here
    // would announce it too early.
    ShellLoop::requestTermination();
}

// Both sizes go unread, because the controller works the frame out from the application.
void CTAppLifecycle::screenResized(int32_t, int32_t)
{
    // The device profile already has the new screen: the window follows it.
    if (CTAppController* controller = CTAppController::current()) {
        if (host::Application* application = host::Application::shared())
            controller->windowFollowsScreen(*application);
    }
}

} // namespace vyr
