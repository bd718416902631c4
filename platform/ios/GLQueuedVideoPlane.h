#pragma once

// The video plane the GL display context makes for a stage video: a GL
// video plane that also carries a producer's queue of RGBA frames, drawn
// over its current frame.

#include "platform/ios/FrameTextureQueue.h"
#include "platform/ios/GLVideoPlane.h"

namespace vyr {

class GLQueuedVideoPlane : public GLVideoPlane {
public:
    using GLVideoPlane::GLVideoPlane;
    ~GLQueuedVideoPlane() override;

    FrameTextureQueue& queue() { return m_queue; }
    // The queue's quads, moved by the origin.
    void drawQueue(const coreplayer::SPOINT& origin, BlitProgramSet& programs, const float projection[4]);
    // Every frame slot's textures, the queue's and the converter go.
    void releaseTextures();

    void release() override;

private:
    FrameTextureQueue m_queue;
};

} // namespace vyr
