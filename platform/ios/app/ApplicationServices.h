#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace coreplayer {
class VyrRuntime;
}

namespace vyr {

// What the delegate asks of the script side and the windows it does not
// own: the native application's events, its automatic exit and the main
// window. Until the native application's classes exist none is installed
// and these steps do nothing.
class NativeApplicationEvents {
public:
    // An invoke argument that is null on the script side is none.
    using Arguments = std::vector<std::optional<std::string>>;
    static constexpr const char* kDefaultReason = "standard";
    static constexpr const char* kOpenUrlReason = "openUrl";

    virtual ~NativeApplicationEvents() = default;
    // True when a listener cancelled the event.
    virtual bool dispatchInvoke(const Arguments& arguments, const char* reason) = 0;
    // "suspend" and "exiting", neither bubbling nor cancelable.
    virtual void dispatchSuspend() = 0;
    virtual void dispatchExiting() = 0;
    virtual void setAutoExit(bool autoExit) = 0;
    // Through the main window's interface: at once while an exit sequence
    // is under way.
    virtual void closeMainWindow() = 0;
};

// The application's start in the VM: reads the descriptor, opens the
// initial window and loads the main movie.
class ApplicationStarter {
public:
    virtual ~ApplicationStarter() = default;
    virtual void startApplication(const std::vector<std::string>& arguments, coreplayer::VyrRuntime& runtime) = 0;
};

// The root view controller of the stage, as far as the delegate asks it.
class RootViewController {
public:
    virtual ~RootViewController() = default;
    // 1 portrait, 2 landscape, 3 any.
    virtual int32_t aspectRatio() const = 0;
    virtual void setAppDidBecomeActive(bool active) = 0;
};

// The device's location updates, as far as background execution asks.
class LocationUpdates {
public:
    virtual ~LocationUpdates() = default;
    virtual bool hasListeners() const = 0;
    virtual bool muted() const = 0;
};

} // namespace vyr
