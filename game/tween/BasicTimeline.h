#pragma once

// BasicTimeline: a timeline of tweens and timelines placed at start times on
// its own axis and played as one unit, with labels, alignment and stagger.

#include "game/tween/TweenSlots.h"
#include "vm/exec/CompiledFrame.h"

namespace vyr::game::tween {

// BasicTimeline's instance slots, after SimpleTimeline's.
enum BasicTimelineSlot : uint32_t { kLabels = kLastChild + 1, kEndCaps };

// Its class slots.
enum BasicTimelineClassSlot : uint32_t { kTimelineVersion, kTimelineOverwriteMode };

class BasicTimeline {
public:
    // The timeScale setter's rule, which FullTween shares: the node keeps
    // its local time and its start moves.
    static void setTimeScale(razuvez::CompiledFrame& frame, razuvez::VmObject* self, double scale);
};

} // namespace vyr::game::tween
