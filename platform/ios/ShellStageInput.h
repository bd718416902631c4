#pragma once

// The input of the program's stage: the window's pointer, fingers and keys
// and the touches of a touch file reach the player as the stage view's
// touches, mouse and gestures. The stage shows its pixels one to one from
// the window's top left corner, so a view point is the scale's pixels of
// the player.

#include <cstdint>
#include <memory>

#include "platform/ios/stage/CTStageGeometry.h"
#include "platform/ios/stage/CTStageInput.h"
#include "platform/ios/stage/TouchScript.h"

namespace host {
class HeadlessView;
class RunLoop;
}

namespace vyr {

class CTPlayer;

class ShellStageInput final : public CTStageTouches::Geometry, private StageInputSink, private StageKeySink {
public:
    // The player and window outlive the input; the script (may be null) is
    // timed from now.
    ShellStageInput(CTPlayer& player, host::HeadlessView& window, host::RunLoop& loop,
                    std::unique_ptr<TouchScript> script);
    ~ShellStageInput();
    ShellStageInput(const ShellStageInput&) = delete;
    ShellStageInput& operator=(const ShellStageInput&) = delete;

    host::WindowInput& windowInput() { return m_input; }
    // The window pixels of a view point of the input: the stage's pixels
    // are the window's, whatever the window's own scale.
    static double pixelsPerPoint();
    // The script's events due by now go to the stage; the player calls it
    // before each tick.
    void deliverDue();
    // Events of the script delivered so far.
    size_t delivered() const { return m_delivered; }

    // The key records' special numbers of the desktop's Escape and of the
    // device's back, menu and search keys.
    static constexpr uint32_t kEscapeKey = 19;
    static constexpr uint32_t kBackKey = 81;
    static constexpr uint32_t kMenuKey = 77;
    static constexpr uint32_t kSearchKey = 90;
    static bool isBackKey(const ZephylKey& key);
    static uint32_t deviceKeyCode(ZephylKey& key);

    StagePoint scaledPoint(StagePoint viewPoint) override;
    double boundsHeight() override;

private:
    // To the player while its view shows a display list: the program may
    // run without a movie on its stage.
    bool viewShowsList() const;
    void postMouseEvent(int32_t kind, double x, double y) override;
    void postDoubleClick(double x, double y) override;
    void postTouchEvent(coreplayer::TouchEventData& data) override;
    void postGestureEvent(coreplayer::GestureEventData& data) override;
    // A device key going down or up: a keyboard event of its key code
    // (Keyboard.BACK, MENU, SEARCH) to the focused object (else the display
    // list's root), which the application object hears first and last.
    void postDeviceKey(bool down, uint32_t keyCode);
    void postKeyDown(ZephylKey& key) override;
    void postKeyUp(ZephylKey& key) override;
    void postKeyPress(ZephylKey& key) override;

    static void beforeTick(void* self);
    FullScreenSource fullScreenSource();

    // The stage view's hit test comes first: the web views on the stage
    // hear where each touch begins, then the stage takes it.
    class HitTestedInput final : public CTStageInput {
    public:
        using CTStageInput::CTStageInput;
        void touchesBegan(const host::UITouchList& touches, size_t touchesOnView) override;
    };

    CTPlayer& m_player;
    host::HeadlessView& m_window;
    HitTestedInput m_input;
    std::unique_ptr<TouchScript> m_script;
    int64_t m_startMs;
    size_t m_delivered = 0;
};

} // namespace vyr
