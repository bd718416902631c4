#pragma once

// What the player asks of the application's delegate: the first invoke
// event once the main movie completed, and the end of the background task
// when script stops asking to run in the background. The delegate installs
// itself, so that the player's library does not name the application's.

namespace vyr {

class ApplicationTasks {
public:
    virtual ~ApplicationTasks() = default;

    virtual void dispatchInitialInvokeEvent() = 0;
    virtual bool isBackgroundTaskRunning() const = 0;
    virtual void endBackgroundTask() = 0;

    // Main thread; null when none is installed.
    static ApplicationTasks* installed();
    // Null removes the installed one.
    static void install(ApplicationTasks* tasks);
};

} // namespace vyr
