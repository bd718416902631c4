/*
 * Exercises the life of background tasks, of the shared application pointer and of a delegate with
 * default answers. Expiry calls a handler with the context given at the start, and the handler
 * itself ends its task, so the tests cover ending from within the expiry. The shared pointer is
 * installed by hand and has to clear itself when the application is destroyed.
 */
#include <gtest/gtest.h>

#include <optional>

#include "host/uikit/Application.h"
#include "host/uikit/ApplicationDelegate.h"

namespace host {
namespace {

struct ExpiringWork {
    Application* application = nullptr;
    Application::TaskId task = Application::kBackgroundTaskInvalid;
    int expirations = 0;
};

// Reads the task id through the context at expiry, not at registration: the id is stored only
// after beginBackgroundTask has returned.
void endOnExpiry(void* context)
{
    auto* work = static_cast<ExpiringWork*>(context);
    ++work->expirations;
    work->application->endBackgroundTask(work->task);
}

TEST(ApplicationTest, ExpiredBackgroundTasksRunTheirHandlersOnceAndEndedTasksNone)
{
    Application application({"vyr"});
    ExpiringWork first{&application};
    ExpiringWork second{&application};
    ExpiringWork ended{&application};
    first.task = application.beginBackgroundTask(endOnExpiry, &first);
    second.task = application.beginBackgroundTask(endOnExpiry, &second);
    ended.task = application.beginBackgroundTask(endOnExpiry, &ended);
    EXPECT_NE(first.task, Application::kBackgroundTaskInvalid);
    EXPECT_NE(first.task, second.task);
    application.endBackgroundTask(ended.task);
    // Ending the same task twice must not count twice: three begun and one ended leave two.
    application.endBackgroundTask(ended.task);
    EXPECT_EQ(application.backgroundTaskCount(), 2);

    application.expireBackgroundTasks();
    // The second expiry finds no task left, so the counts below stay at one.
    application.expireBackgroundTasks();
    EXPECT_EQ(first.expirations, 1);
    EXPECT_EQ(second.expirations, 1);
    EXPECT_EQ(ended.expirations, 0);
    EXPECT_FALSE(application.backgroundTaskRunning(first.task));
    EXPECT_EQ(application.backgroundTaskCount(), 0);
}

TEST(ApplicationTest, TheSharedApplicationIsForgottenWhenItGoes)
{
    // The optional lets the test destroy the application by reset() while the test goes on.
    std::optional<Application> application(std::in_place, std::vector<std::string>{"vyr", "a.swf"});
    Application::install(&*application);
    EXPECT_EQ(Application::shared(), &*application);
    EXPECT_EQ(Application::shared()->arguments()[1], "a.swf");
    application.reset();
    EXPECT_EQ(Application::shared(), nullptr);
}

// A delegate that implements nothing answers as the system assumes.
TEST(ApplicationTest, ADelegateThatImplementsNothingAllowsEveryOrientationAndLaunches)
{
    Application application({"vyr"});
    ApplicationDelegate nothing;
    EXPECT_TRUE(nothing.didFinishLaunching(application, {}));
    EXPECT_EQ(nothing.supportedInterfaceOrientations(application, true), kOrientationMaskAll);
    EXPECT_FALSE(nothing.handleOpenURL(application, "vyr://x"));
}

} // namespace
} // namespace host
