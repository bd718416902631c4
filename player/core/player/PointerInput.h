#pragma once

// The pointer's and the touch points' state of a player and the events it
// derives: click and double click, release outside, roll over and out,
// touch taps, and dragging. The events reach script through the script
// objects of display nodes. The state holds its nodes weakly: a node that
// nothing else keeps is freed, and the state then names nothing.

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include "player/core/player/DisplayNodeRef.h"

namespace coreplayer {

class CorePlayer;
class DisplayNode;
class PointerDisplayList;
class ScriptEventReceiver;

// What the shell records of a touch point (positions in stage twips).
struct TouchEventData {
    static constexpr uint8_t kMoved = 1;
    static constexpr uint8_t kBegan = 2;
    static constexpr uint8_t kEnded = 4;
    static constexpr uint8_t kProximityMove = 8;
    static constexpr uint8_t kProximityBegin = 16;
    static constexpr uint8_t kProximityEnd = 32;

    // The tool that touches, and whether the system took the touch back.
    static constexpr uint8_t kPen = 1;
    static constexpr uint8_t kEraser = 2;
    static constexpr uint8_t kCanceled = 4;

    uint64_t timestamp = 0;
    int32_t id = 0;
    bool primaryPoint = false;
    float x = 0;
    float y = 0;
    // The contact's size; NaN while the shell measures none.
    float contactX = std::numeric_limits<float>::quiet_NaN();
    float contactY = std::numeric_limits<float>::quiet_NaN();
    float pressure = 0;
    // The phase bits above.
    uint8_t stage = 0;
    // The tool and cancel bits above.
    uint8_t auxFlags = 0;
    // The tool's buttons held, one bit each.
    uint8_t buttonsDown = 0;
    // The positions the point passed since its last record: x, y (pointer
    // twips) and pressure for each. The first event made from the record
    // takes them.
    std::vector<float> samples;
};

// A recognised gesture.
struct GestureEventData {
    const char* type = nullptr;
    int32_t x = 0;
    int32_t y = 0;
    float scaleX = 1;
    float scaleY = 1;
    float rotation = 0;
    float offsetX = 0;
    float offsetY = 0;
    // Bits of the script event's phases the record reports: 1 update,
    // 2 begin, 4 end, 8 all.
    int32_t phase = 0;
    // The event follows earlier ones of its gesture and goes to the target
    // found for the first, while that lives; otherwise the point is hit
    // tested afresh.
    bool sameTarget = false;
    // The record carries a transform (scales, rotation, offsets); the
    // two-finger tap carries none.
    bool isTransform = false;
    // A swipe's speed in view points per second.
    double velocity = 0;
};

class PointerInput {
public:
    enum MouseKind : int32_t {
        kMove = 1,
        kRecheck = 2,
        kLeftDown = 3,
        kLeftUp = 4,
        kLeft = 5,
        kRightDown = 6,
        kRightUp = 7,
        kMiddleDown = 8,
        kMiddleUp = 9,
        kPlatformDoubleClick = 10,
        kDragMove = 11,
    };
    // The edge of an unbounded drag.
    static constexpr int32_t kUnbounded = 0x7ffffff;

    explicit PointerInput(CorePlayer& player) : m_player(player) {}

    // clickCount: the platform's count, or -1 on a release for the player's
    // own double-click detection. True when a listener got an event.
    bool dispatchMouseEvent(PointerDisplayList& list, int32_t kind, int32_t x, int32_t y, int32_t clickCount,
                            bool* handled);
    bool dispatchTouchEvent(PointerDisplayList& list, TouchEventData& data, bool* handled);
    bool dispatchGestureEvent(PointerDisplayList& list, const GestureEventData& data, bool* handled);

    // One drag at a time, by the mouse or by a touch point; a new one ends
    // the one before. Bounds are whole stage pixels.
    void startDrag(DisplayNode* node, bool lockCenter, bool hasBounds, int32_t left, int32_t top, int32_t right,
                   int32_t bottom);
    void startTouchDrag(int32_t touchPointId, DisplayNode* node, bool lockCenter, bool hasBounds, int32_t left,
                        int32_t top, int32_t right, int32_t bottom);
    // Ends whatever drag is active.
    void stopDrag();
    // Ends the drag only when that touch point leads it.
    void stopTouchDrag(int32_t touchPointId);
    // The pointer moved to the stage point while dragging; a touch drag
    // follows its touch point's moves by itself.
    void updateDrag(int32_t x, int32_t y);
    DisplayNode* dragTarget() const { return m_dragTarget.get(); }
    // What lay under the pointer, the dragged node passed over, at the drag's
    // last move or its end; kept after the drag for the node's script.
    DisplayNode* dropTarget() const { return m_dropTarget.get(); }
    // The drop target of the node's drag, when the last drag was the node's.
    DisplayNode* dropTargetOf(const DisplayNode* dragged) const
    {
        return m_dropOwner.holds(dragged) ? m_dropTarget.get() : nullptr;
    }
    // After a frame: what is under the pointer's last position is checked
    // again, so that roll-over states follow moving content.
    void recheckPointer(PointerDisplayList& list) { dispatchMouseEvent(list, kRecheck, m_x, m_y, 0, nullptr); }
    // The mouse's last position on the stage.
    int32_t mouseX() const { return m_x; }
    int32_t mouseY() const { return m_y; }

    // The object whose context menu was last asked for, which the menu's
    // chosen item names as its owner; held weakly, like every node here.
    void setContextMenuOwner(DisplayNode* node) { m_contextMenuOwner = node; }
    DisplayNode* contextMenuOwner() const { return m_contextMenuOwner.get(); }

    // A node goes: no state may name it any more.
    void forget(const DisplayNode* node);
    // The nodes the collector's sweep frees go.
    void forgetCollected();
    void clear();
    int32_t touchPointCount() const { return static_cast<int32_t>(m_touches.size()); }

private:
    struct ButtonState {
        DisplayNodeRef pressed;
        DisplayNodeRef lastClick;
    };
    struct TouchState {
        DisplayNodeRef under;
        DisplayNodeRef began;
        TouchEventData data;
    };
    using Chain = std::vector<DisplayNode*>;

    Chain chainOf(DisplayNode* node) const;
    static void trimChains(Chain& older, Chain& newer);
    bool send(DisplayNode* node, const char* type, bool bubbles, DisplayNode* related, int32_t count = 0,
              bool buttonDown = false);
    void sendAlong(const Chain& chain, const char* type, DisplayNode* related, bool farEndFirst);
    bool releaseCountsAsClick(DisplayNode* target, DisplayNode* hit) const;
    // Nothing while paused; the dragged node's list, else the player's main
    // one, at the drag's last pointer position.
    void updateDropTarget();
    void beginDrag(DisplayNode* node, bool lockCenter, bool hasBounds, int32_t left, int32_t top, int32_t right,
                   int32_t bottom, double x, double y);

    void leftDown(DisplayNode* target, int32_t clickCount, bool* handled);
    void leftUp(DisplayNode* target, DisplayNode* hit, int32_t clickCount);
    int32_t platformReleaseCount(DisplayNode* target, const ButtonState& button, int32_t clickCount) const;
    int32_t detectedReleaseCount(DisplayNode* target, DisplayNode* hit);
    void otherDown(ButtonState& button, DisplayNode* target, int32_t clickCount, const char* type, bool keepWithoutScript);
    void otherUp(ButtonState& button, DisplayNode* target, int32_t clickCount, const char* upType, const char* clickType,
                 bool forgetPressed);
    void pointerMoved(DisplayNode* hit, DisplayNode* target, int32_t kind);

    // The event names of touch points and of the hovering pointer.
    struct TouchNames {
        const char* out;
        const char* rollOut;
        const char* rollOver;
        const char* over;
    };
    static const TouchNames kTouchNames;
    std::vector<TouchState*> touchStates();
    static const TouchNames kProximityNames;

    bool touchBegan(const TouchEventData& data, DisplayNode* target);
    bool touchMoved(const TouchEventData& data, uint8_t flags, DisplayNode* hit, DisplayNode* target);
    bool touchEnded(const TouchEventData& data, DisplayNode* hit, DisplayNode* target);
    bool proximity(const TouchEventData& data, uint8_t flag, DisplayNode* hit, DisplayNode* target);
    void overOut(TouchState& state, DisplayNode* hit, DisplayNode* target, const TouchNames& names);
    void endStep(TouchState& state, DisplayNode* hit, const TouchNames& names);

    // Every hold on a node, for a node that goes.
    std::vector<DisplayNodeRef*> nodeRefs();

    CorePlayer& m_player;
    DisplayNodeRef m_under;
    ButtonState m_left;
    ButtonState m_right;
    ButtonState m_middle;
    int32_t m_lastClickTime = 0;
    std::map<int32_t, TouchState> m_touches;
    // The hovering pointer, between its proximity begin and end.
    TouchState m_proximity;
    bool m_hasProximity = false;
    DisplayNodeRef m_gestureTarget;
    const GestureEventData* m_sendGesture = nullptr;
    // The record of the touch being worked; null for the mouse and gestures.
    TouchEventData* m_sendTouch = nullptr;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_sendX = 0;
    int32_t m_sendY = 0;
    int32_t m_sendTouchId = 0;
    bool m_delivered = false;

    DisplayNodeRef m_dragTarget;
    DisplayNodeRef m_dropTarget;
    DisplayNodeRef m_dropOwner;
    DisplayNodeRef m_contextMenuOwner;
    // The touch point that leads the drag; none for the mouse's.
    std::optional<int32_t> m_dragTouchId;
    int32_t m_dragPointerX = 0;
    int32_t m_dragPointerY = 0;
    bool m_lockCenter = false;
    double m_dragStartX = 0;
    double m_dragStartY = 0;
    int32_t m_bounds[4] = {kUnbounded, kUnbounded, kUnbounded, kUnbounded};
    bool m_bounded = false;
};

} // namespace coreplayer
