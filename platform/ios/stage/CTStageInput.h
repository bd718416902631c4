#pragma once

// The stage view's input from the window or a touch file: touches go to
// the view's touch handling, keys become key records for the player;
// Backspace, Delete, Tab, Enter and the arrows go down with their key press.

#include <cstdint>

#include "host/runloop/RunLoop.h"
#include "host/uikit/WindowInput.h"
#include "platform/ios/stage/CTStageTouches.h"
#include "platform/ios/stage/StageKeySink.h"

namespace vyr {

class CTStageInput : public host::WindowInput {
public:
    CTStageInput(CTStageTouches::Geometry& geometry, host::RunLoop& loop) : m_touches(geometry, loop) {}

    // Null drops what would go there.
    void setSink(StageInputSink* sink) { m_touches.setSink(sink); }
    void setKeySink(StageKeySink* keys) { m_keys = keys; }
    CTStageTouches& touches() { return m_touches; }

    void touchesBegan(const host::UITouchList& touches, size_t touchesOnView) override
    {
        m_touches.touchesBegan(touches, touchesOnView);
    }
    void touchesMoved(const host::UITouchList& touches) override { m_touches.touchesMoved(touches); }
    void touchesEnded(const host::UITouchList& touches) override { m_touches.touchesEnded(touches); }
    void touchesCancelled(const host::UITouchList& touches) override { m_touches.touchesCancelled(touches); }
    void keyDown(uint32_t code, bool special) override;
    void keyUp(uint32_t code, bool special) override;
    void keyPress(uint32_t character) override;

private:
    static bool bringsKeyPress(uint32_t code, bool special);
    static ZephylKey record(uint32_t code, bool special, bool down);

    CTStageTouches m_touches;
    StageKeySink* m_keys = nullptr;
};

} // namespace vyr
