/*
 * Passes window events on to the stage, while key presses also steer a tilt that the pump's
 * callback reads.
 */
#include "platform/ios/KeyboardTiltInput.h"

namespace vyr {

KeyboardTiltInput::KeyboardTiltInput(host::WindowInput& stage, host::MotionProvider& provider)
    : m_stage(stage), m_pump(provider, [this](double, double (&acceleration)[3]) {
          m_tilt.reading(acceleration);
          return true;
      })
{
}

void KeyboardTiltInput::touchesBegan(const host::UITouchList& touches, size_t touchesOnView)
{
    m_stage.touchesBegan(touches, touchesOnView);
}

void KeyboardTiltInput::keyDown(uint32_t code, bool special)
{
    // Key releases go to the stage alone, not to the tilt.
    m_tilt.keyDown(code, special);
    m_stage.keyDown(code, special);
}

} // namespace vyr
