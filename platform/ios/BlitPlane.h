#pragma once

// What the display context's video draw asks of a video or 3D plane, of the
// source of its frames and of the texture a frame is drawn from.

#include <cstdint>

#include "platform/ios/ColourMatrixRecord.h"
#include "player/geom/SRect.h"

namespace vyr {

class BlitTexture {
public:
    virtual ~BlitTexture() = default;
    // The blit program type that draws it.
    virtual int32_t programType() = 0;
    // 1 / texture width and 1 / texture height.
    virtual void inverseSize(float* width, float* height) = 0;
    virtual void bind(int32_t unit) = 0;
    virtual void unbind() = 0;
};

class BlitFrameSource {
public:
    virtual ~BlitFrameSource() = default;
    // Readies the current frame for the rectangle: negative when it failed,
    // 0 when there is nothing to draw.
    virtual int32_t prepareFrame(const coreplayer::SRECT& rect, const ColourMatrixRecord& matrix,
                                 float lumaOffset) = 0;
    virtual BlitTexture* frameTexture() = 0;
};

// The texture's part a plane shows, in texels.
struct BlitTexelEdges {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

class BlitPlane {
public:
    virtual ~BlitPlane() = default;
    // The source of its frames, null when the plane holds its texture itself.
    virtual BlitFrameSource* frameSource(const float projection[4]) = 0;
    virtual void clearChanged() = 0;
    virtual BlitTexture* texture() = 0;
    // Drawable pixels.
    virtual coreplayer::SRECT rect() = 0;
    virtual BlitTexelEdges texelEdges() = 0;
    virtual const ColourMatrixRecord& colourMatrix() = 0;
    // The luma level of black, in 8-bit units.
    virtual float lumaOffset() = 0;
    // The frame drawn is the plane's again.
    virtual void handBackFrame() = 0;
};

} // namespace vyr
