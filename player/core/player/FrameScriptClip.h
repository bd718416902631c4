#pragma once

// A movie clip's frame scripts as the frame's queued actions reach them:
// the script of the frame its timeline shows, and the navigation a frame
// script asked for, which waits until the script has returned.

#include <cstdint>

namespace coreplayer {

class FrameScriptClip {
public:
    virtual bool hasFrameScriptForCurrentFrame() const = 0;
    // The script of the frame, counted from 0; what it raises stops the
    // clip and is reported, never passed on.
    virtual void runFrameScript(int32_t frame) = 0;
    virtual void completePendingGoto() = 0;

protected:
    ~FrameScriptClip() = default;
};

} // namespace coreplayer
