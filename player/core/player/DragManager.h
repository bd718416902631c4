#pragma once

#include <cstdint>

namespace coreplayer {

// The drop actions of a drag as flags; none is the answer without a flag.
enum DragAction : uint32_t {
    kDragActionNone = 0,
    kDragActionCopy = 1,
    kDragActionMove = 2,
    kDragActionLink = 4,
};

// The platform's drag feedback of one player. The shared manager supports
// dragging: its drop action is the accepted one, else the first the drag
// allows.
class DragManager {
public:
    virtual ~DragManager() = default;
    virtual bool draggingSupported() const { return true; }
    virtual uint32_t dropAction() const;
    virtual void acceptDragDrop(uint32_t action) { m_acceptedAction = action; }
    void setAllowedActions(uint32_t actions) { m_allowedActions = actions; }

private:
    uint32_t m_acceptedAction = kDragActionNone;
    uint32_t m_allowedActions = kDragActionNone;
};

} // namespace coreplayer
