#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/uikit/ViewRect.h"

namespace coreplayer {
class VyrRuntime;
}

namespace host {
class Window;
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

// The root view controller of the stage, as the delegate, the lifecycle,
// the native text input and the web view ask it.
class RootViewController {
public:
    virtual ~RootViewController() = default;
    // 1 portrait, 2 landscape, 3 any.
    virtual int32_t aspectRatio() const = 0;
    virtual void setAppDidBecomeActive(bool active) = 0;
    // Whether the status bar is hidden; a change asked for during a
    // rotation waits for its end.
    virtual bool isFullScreen() const = 0;
    virtual void setFullScreen(bool on) = 0;
    // Moves the stage up so that the edited field's rectangle shows inside
    // the visible one, in the stage view's points.
    virtual void scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible) = 0;
    // While a web view over the stage scrolls the content itself, requests
    // to scroll are ignored.
    virtual bool stageWebViewScrolled() const = 0;
    virtual void setStageWebViewScrolled(bool scrolled) = 0;
};

// What the root view controllers ask of the application's delegate: its
// window, the orientation the launch ended in, the launch image's rotation
// notices to stop, and the notice that the stage was revealed.
class LaunchStateHost {
public:
    virtual ~LaunchStateHost() = default;
    virtual host::Window* window() const = 0;
    virtual int64_t orientationAtLaunchEnd() const = 0;
    virtual void storeLaunchOrientation(int64_t orientation) = 0;
    virtual void stopListeningForLaunchRotation() = 0;
    virtual void stageLoaded() = 0;
};

// The device's location updates, as far as background execution asks.
class LocationUpdates {
public:
    virtual ~LocationUpdates() = default;
    virtual bool hasListeners() const = 0;
    virtual bool muted() const = 0;
};

} // namespace vyr
