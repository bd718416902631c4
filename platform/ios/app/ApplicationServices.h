#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace coreplayer {
class VyrRuntime;
}

namespace vyr {

// The application's start in the VM: reads the descriptor, opens the
// initial window and loads the main movie; once the movie completed, the
// first invoke event.
class ApplicationStarter {
public:
    virtual ~ApplicationStarter() = default;
    virtual void startApplication(const std::vector<std::string>& arguments, coreplayer::VyrRuntime& runtime) = 0;
    virtual void dispatchInitialInvokeEvent() = 0;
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
