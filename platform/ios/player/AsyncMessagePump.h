#pragma once

// Who brings a playing movie's asynchronous work onto the main thread: the
// application's delegate, whose pump runs it once however many asked, with
// the budget of the movie's frame. Without one installed the player wakes
// the main loop itself.

namespace vyr {

class AsyncMessagePump {
public:
    virtual ~AsyncMessagePump() = default;
    // Any thread.
    virtual void notifyASyncMessages() = 0;

    // Any thread; null when none is installed.
    static AsyncMessagePump* installed();
    // Main thread; null removes the installed one.
    static void install(AsyncMessagePump* pump);
};

} // namespace vyr
