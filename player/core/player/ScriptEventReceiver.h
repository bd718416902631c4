#pragma once

// A script event dispatcher as the player reaches it before the event API
// exists: whether it has a listener for an event, and the dispatch of the
// player's broadcasts to it. The event API's dispatcher implements it; its
// dispatch builds the event object, sets the target and phase, and runs the
// listeners. Whoever owns a receiver removes it from the registries before
// it goes.

#include <cstdint>

namespace razuvez {
class Toplevel;
}

namespace coreplayer {

class AccessContext;
class FrameScriptClip;
class PlayerMovie;
class SecurityContext;
class ScriptButton;
struct GestureEventData;
struct TouchEventData;

enum class BroadcastType : int32_t {
    EnterFrame,
    ExitFrame,
    FrameConstructed,
    Render,
    Activate,
    Deactivate,
    Throttle,
    AllComplete,
    Resize,
    FrameLabel,
};

class ScriptEventReceiver;

struct BroadcastEvent {
    BroadcastType type;
    // "throttle", "pause" or "resume" for a throttle event.
    const char* throttleState = nullptr;
    double targetFrameRate = 0;
    // The event's target when it is not the receiver (allComplete).
    ScriptEventReceiver* target = nullptr;
};

// A mouse or touch event for one target; types are the event type texts.
struct PointerEvent {
    const char* type;
    bool bubbles = true;
    ScriptEventReceiver* related = nullptr;
    int32_t clickCount = 0;
    int32_t stageX = 0;
    int32_t stageY = 0;
    bool buttonDown = false;
    // A locked pointer's event: stageX and stageY are its movement.
    bool relative = false;
    // The touch point, for a touch event, and the shell's record of it,
    // whose samples the event takes.
    int32_t touchId = 0;
    TouchEventData* touch = nullptr;
    // The gesture's record, for a gesture event.
    const GestureEventData* gesture = nullptr;
};

// A label of a clip's timeline that hears "frameLabel" when its clip
// reaches it: its frame counted from 1 within its scene, and the scene's
// first frame counted from 0 in the clip (0 without a scene).
class FrameLabelReceiver {
public:
    virtual int32_t labelFrame() const = 0;
    virtual int32_t sceneOffset() const = 0;
    // The clip's current frame counted from 1; 1 when the clip is gone or has no timeline.
    virtual int32_t clipCurrentFrame() const = 0;

protected:
    ~FrameLabelReceiver() = default;
};

class ScriptEventReceiver {
public:
    virtual ~ScriptEventReceiver() = default;
    virtual bool hasListener(BroadcastType type) const = 0;
    virtual void dispatchBroadcast(const BroadcastEvent& event) = 0;
    // True when a listener got the event; a receiver without pointer
    // listeners answers false.
    virtual bool dispatchPointerEvent(const PointerEvent& event) { return false; }
    // The focus came to the receiver (focusIn) or left it; related is the
    // receiver on the other side, null when none. True when a listener
    // prevented the default.
    virtual bool dispatchFocusChange(bool focusIn, ScriptEventReceiver* related, uint32_t keyCode) { return false; }
    // The pointer is about to move the focus from the receiver to related
    // (null: nowhere): the receiver hears "mouseFocusChange". True when a
    // listener refused the move.
    virtual bool dispatchMouseFocusChange(ScriptEventReceiver* related) { return false; }
    // The keyboard is about to move the focus from the receiver to related
    // (null: out of the content): the receiver hears "keyFocusChange" with
    // the Shift key's state. True when a listener refused the move.
    virtual bool dispatchKeyFocusChange(ScriptEventReceiver* related) { return false; }
    // The receiver as a movie clip with frame scripts; null for every other receiver.
    virtual FrameScriptClip* frameScriptClip() { return nullptr; }
    // The receiver as a script button; null for every other receiver.
    virtual ScriptButton* scriptButton() { return nullptr; }
    // Where an error a listener did not catch is reported; null without script.
    virtual razuvez::Toplevel* toplevel() const { return nullptr; }
    // A render event reaches only dispatchers on the stage.
    virtual bool onStage() const { return true; }
    // The movie whose display object the dispatcher is; null when none.
    virtual PlayerMovie* owningMovie() const { return nullptr; }
    // The security context of the code that made the object; null when
    // none is known.
    virtual const SecurityContext* creatorSecurityContext() const { return nullptr; }
    // Two clicks in a row count as a double click on this object.
    virtual bool doubleClickEnabled() const { return false; }
    // The object itself, and its children, can be mouse targets.
    virtual bool mouseEnabled() const { return true; }
    virtual bool mouseChildren() const { return true; }
    // The receiver as a frame label; null for every other receiver.
    virtual const FrameLabelReceiver* frameLabel() const { return nullptr; }
    // A video display object's "renderState": the status and, when it
    // travels with it, the codec information (null otherwise); other
    // receivers hear nothing.
    virtual void dispatchVideoRenderState(const char* status, const char* codecInfo) {}
};

} // namespace coreplayer
