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

// The platform's drag feedback of one player. The shared manager's drop
// action is the one chosen explicitly, else the first the drag allows.
// Nothing here starts a drag: a platform that drags sets the allowed
// actions and opens the drop to targets.
class DragManager {
public:
    virtual ~DragManager() = default;
    virtual bool draggingSupported() const { return true; }
    virtual uint32_t dropAction() const;
    // The choice becomes explicit; only the actions the drag allows stay.
    virtual void setDropAction(uint32_t action);
    // While the drop is open to targets: a target other than the one that
    // accepted before clears the choice. The target is only compared.
    virtual void acceptDragDrop(const void* target);
    virtual bool isDragging() const { return false; }

    void setAllowedActions(uint32_t actions) { m_allowedActions = actions; }
    void setAccepting(bool accepting) { m_accepting = accepting; }

private:
    uint32_t m_chosenAction = kDragActionNone;
    uint32_t m_allowedActions = kDragActionNone;
    bool m_chosenExplicitly = false;
    bool m_accepting = false;
    const void* m_acceptedTarget = nullptr;
};

} // namespace coreplayer
