#pragma once

// What shows the frames of a timeline's video character on its node: the
// decoder its codec picks and the bitmap the decoder draws into. The node
// owns it; the display list draws its picture over the character's bounds.

#include <cstdint>

namespace coreplayer {

class SBitmapCore;

class NodeVideo {
public:
    virtual ~NodeVideo() = default;
    // Decodes the frames that lead to the one wanted (taken modulo the
    // stream's frame count); true when the picture changed.
    virtual bool showFrame(int32_t frame) = 0;
    // Null until a frame was decoded.
    virtual SBitmapCore* picture() = 0;
    // A node the collector sweeps may outlive its player: the decoder lets
    // go of it before it goes.
    virtual void forgetPlayer() = 0;
};

} // namespace coreplayer
