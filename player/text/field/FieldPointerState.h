#pragma once

// Where a text field's pointer is and what its press started: the points
// of the press and of the last drag step, the flags of a selection by
// pointer, the selection's fixed and moving ends, and the times that pace
// clicks and automatic scrolling.

#include <cstdint>

namespace coreplayer {

struct FieldPointerState {
    int32_t mouseX = 0;
    int32_t mouseY = 0;
    int32_t downX = 0;
    int32_t downY = 0;
    int32_t downStageX = 0;
    int32_t downStageY = 0;
    int32_t dragX = 0;
    int32_t dragY = 0;
    bool downInSelection = false;
    bool mouseIsDown = false;
    bool dragSelecting = false;
    bool selecting = false;
    bool clickPending = false;
    int32_t selectGranularity = 0;
    int64_t selAnchor = 0;
    int64_t selActive = 0;
    int32_t mouseDownTime = 0;
    int32_t lastAutoScrollTime = 0;
};

// A pointer event in the field's layout units, with the same point before
// the field's own mapping.
struct FieldPointerEvent {
    // Other kinds only refresh the pointer's place.
    enum Kind : int32_t { kPress = 0, kDrag = 1, kRelease = 2, kCancel = 3, kRefresh = 4 };
    int32_t x = 0;
    int32_t y = 0;
    int32_t stageX = 0;
    int32_t stageY = 0;
    int32_t kind = kPress;
    int32_t clickCount = 1;
};

} // namespace coreplayer
