#pragma once

// The device's drag manager: a touch screen drags nothing between
// applications, so dragging is unsupported and no drop ever has an action.

#include "player/core/player/DragManager.h"

namespace vyr {

class CTDragManager final : public coreplayer::DragManager {
public:
    bool draggingSupported() const override { return false; }
    uint32_t dropAction() const override { return coreplayer::kDragActionNone; }
    void setDropAction(uint32_t) override {}
    void acceptDragDrop(const void*) override {}
};

} // namespace vyr
