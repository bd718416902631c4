#pragma once

// FramePlugin: scrubs a movie clip's timeline, stopping on whole frames.
// FrameLabelPlugin shares its fields and its rendering.

#include "game/tween/TweenPlugin.h"

namespace vyr::game::tween {

class FramePlugin {
public:
    enum Slot : uint32_t { kFrame = kPluginSlotCount, kClip };

    static bool isClip(razuvez::CompiledFrame& frame, razuvez::Atom target);
    // Keeps the clip and starts from its current frame.
    static void takeClip(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom clip);
    // A record of the plug-in's own frame towards the end value.
    static void addFrameTween(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom end);
};

} // namespace vyr::game::tween
