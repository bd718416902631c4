/*
 * Serves the script Video object: construction marks the object and installs accessors that use
 * dispatch itself as their handler, with indexes starting at kWidthRead. Later property reads and
 * writes therefore come back here and work on the video node behind this. The size comes from the
 * current picture, while smoothing and deblocking are bits in the character's flags, so they are
 * common to all nodes showing that character.
 */
#include "player/core/legacy/display/OlderVideoNatives.h"

#include <algorithm>
#include <cmath>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/NodeVideo.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/ScriptThread.h"

namespace coreplayer {

namespace {

using Natives = OlderVideoNatives;

// The names are packed end to end, each closed by a zero byte, and the literal's own terminator
// adds an empty name after the last.
constexpr char kAccessorNames[] = "width\0height\0smoothing\0deblocking\0";

SObject* videoOf(NativeCallInfo& call)
{
    ScriptThread* thread = call.thisValue.scriptThread();
    SObject* node = thread ? thread->displayNode() : nullptr;
    // The kind is checked because dispatch goes on to use the character's video part.
    return node && node->character() && node->character()->kind == SCharacter::kVideo ? node : nullptr;
}

} // namespace

void OlderVideoNatives::dispatch(NativeCallInfo* call)
{
    if (call->methodIndex == kConstruct) {
        ScriptObject* self = call->thisValue.asObject();
        // Works only under new, and only on a plain object or one that is already a video. An
        // object of another native kind is refused, because its kind tells how its native data is
        // to be read.
        if (!call->isConstruct || !self || !(self->kind() == 0 || self->kind() == kVideoKind))
            return;
        self->setKind(kVideoKind);
        self->installNativeProperties(kAccessorNames, dispatch, kWidthRead);
        return;
    }
    SObject* node = videoOf(*call);
    if (!node)
        return;
    CorePlayer& player = *call->player;
    // A reference, so the writes below change the character directly.
    uint8_t& options = node->character()->video.videoFlags;
    switch (call->methodIndex) {
    case kWidthRead:
    case kHeightRead: {
        NodeVideo* video = node->video();
        SBitmapCore* frame = video ? video->picture() : nullptr;
        // Without a video or a current picture the size has no answer, and the result stays
        // untouched.
        if (frame)
            call->result = ScriptAtom::fromInt(call->methodIndex == kWidthRead ? frame->width() : frame->height(),
                                               player);
        break;
    }
    case kSmoothingRead: call->result = ScriptAtom::fromBool(options & kSmoothingBit); break;
    // True sets the bit, so that smoothing written off can be written on again.
    case kSmoothingWrite:
        if (call->argc > 0) {
            const bool on = LegacyConversions::valueToBoolean(player, call->args[0]);
            options = on ? options | kSmoothingBit : options & ~kSmoothingBit;
        }
        break;
    case kDeblockingRead:
        call->result = ScriptAtom::fromInt((options >> kDeblockingShift) & kDeblockingMask);
        break;
    case kDeblockingWrite:
        if (call->argc > 0) {
            const double level = LegacyConversions::valueToNumber(player, call->args[0]);
            // NaN is caught first, since it cannot be cast to an integer. Everything else is cut
            // to a whole number and held between 0 and 7: 9.5 gives 7, -2 gives 0 and infinity
            // gives 7.
            const int32_t clamped = std::isnan(level) ? 0 : int32_t(std::clamp(std::trunc(level), 0.0, 7.0));
            // The old level is cleared before the new one is put in, and the bits outside the
            // field, smoothing among them, are kept.
            options = uint8_t((options & ~(kDeblockingMask << kDeblockingShift)) | clamped << kDeblockingShift);
        }
        break;
    default: break;
    }
}

} // namespace coreplayer
