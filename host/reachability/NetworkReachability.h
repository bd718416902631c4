#pragma once

// The system's notice that the network's reachability may have changed: a
// link, an address or a route came or went. A watch tells its callback on
// the run loop it was scheduled on, once for each batch of changes. The
// process makes its watches through the installed source, which tests
// replace.

#include <memory>

namespace host {

class RunLoop;

class NetworkReachability {
public:
    using Callback = void (*)(void* context);

    virtual ~NetworkReachability() = default;

    // Starts telling the callback on the loop; false when the system
    // refused. A second schedule replaces the first.
    virtual bool schedule(RunLoop& loop, Callback callback, void* context) = 0;
    // Stops telling; harmless when not scheduled.
    virtual void unschedule() = 0;

    // A new watch of the installed source, or of the kernel's notices;
    // null when the system refused one.
    static std::unique_ptr<NetworkReachability> create();
    using Source = std::unique_ptr<NetworkReachability> (*)();
    // Null brings the kernel's notices back.
    static void installSource(Source source);
};

} // namespace host
