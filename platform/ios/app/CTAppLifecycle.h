#pragma once

#include "host/window/WindowLifecycle.h"

namespace vyr {

// What the process's window tells of the application's life, as the system
// tells it to the shared application's delegate: focus is activation,
// minimising is the background, and a close ends the main loop, whose end
// runs the delegate's termination.
class CTAppLifecycle : public host::WindowLifecycle {
public:
    void resignActive() override;
    void becomeActive() override;
    void enterBackground() override;
    void enterForeground() override;
    void terminate() override;
    void screenResized(int32_t width, int32_t height) override;
};

} // namespace vyr
