#pragma once

// The window's input on a machine without motion sensors: the arrow keys
// tilt the device and the space bar jerks it, through the keyboard's tilt
// pumped into the motion provider; every event still reaches the stage.

#include <string>

#include "host/motion/AccelerationPump.h"
#include "host/motion/KeyboardTilt.h"
#include "host/uikit/WindowInput.h"

namespace host {
class MotionProvider;
}

namespace vyr {

class KeyboardTiltInput final : public host::WindowInput {
public:
    // The stage's input outlives this one.
    KeyboardTiltInput(host::WindowInput& stage, host::MotionProvider& provider);

    // False, with the reason in error, when the tilt's thread could not be made.
    bool start(std::string* error) { return m_pump.start(error); }
    host::KeyboardTilt& tilt() { return m_tilt; }

    void touchesBegan(const host::UITouchList& touches, size_t touchesOnView) override;
    void touchesMoved(const host::UITouchList& touches) override { m_stage.touchesMoved(touches); }
    void touchesEnded(const host::UITouchList& touches) override { m_stage.touchesEnded(touches); }
    void touchesCancelled(const host::UITouchList& touches) override { m_stage.touchesCancelled(touches); }
    void keyDown(uint32_t code, bool special) override;
    void keyUp(uint32_t code, bool special) override { m_stage.keyUp(code, special); }
    void keyPress(uint32_t character) override { m_stage.keyPress(character); }

private:
    host::WindowInput& m_stage;
    host::KeyboardTilt m_tilt;
    // Last: its thread reads the tilt until it ends.
    host::AccelerationPump m_pump;
};

} // namespace vyr
