#pragma once

// What a stage window and its view client ask of the application around
// them: the player and its start-up facts, the application's window, the
// exit sequence and the stage view.

#include <cstdint>
#include <functional>

#include "player/geom/SRect.h"

namespace coreplayer {
class CorePlayer;
}

namespace vyr {

class CTAppDescriptor;
class CTStageViewSide;

class CTWindowHost {
public:
    virtual ~CTWindowHost() = default;

    virtual coreplayer::CorePlayer& player() = 0;
    // The time stamps of the application's launch and of the runtime's
    // start-up, as the start-up timing lines print them.
    virtual uint64_t launchTime() = 0;
    virtual uint64_t runtimeStartupTime() = 0;
    // An exit the system started is under way: windows close at once.
    virtual bool inSystemInitiatedExitSequence() = 0;

    // The application's window.
    virtual void makeKeyAndVisible() = 0;
    virtual bool isKeyWindow() = 0;
    // The key window's size in points.
    virtual double keyWindowWidth() = 0;
    virtual double keyWindowHeight() = 0;

    // The application's descriptor and the scale from points to device
    // pixels, both as the process decided them.
    virtual CTAppDescriptor& descriptor() = 0;
    virtual double scale() = 0;

    // The stage view that shows the player's stage once a window opens.
    virtual CTStageViewSide& stageView() = 0;
    // A window opens on the application's window: the launch view comes
    // off the window's root controller, the view client is installed, and
    // then the stage's controller takes the window with the launch view
    // under the stage.
    virtual void openStageWindow(const std::function<void()>& installViewClient) = 0;
    // The window that opened on the application's window closes: a
    // rotation of the stage under way ends with it, since the stop of its
    // animation may never come.
    virtual void closeStageWindow() = 0;

    // 1 an OpenGL ES 1.1 context, 3 version 2, 4 version 3.
    virtual int32_t glesKind() = 0;
    // The most recent SWF version the application allows.
    virtual int32_t swfVersionLimit() = 0;
    // In pixels; empty while the stage sets none.
    virtual coreplayer::SRECT fullScreenSourceRect() = 0;
};

} // namespace vyr
