#pragma once

// What a media component draws into and reports to: the surfaces of the GPU
// path, the stage-video planes with their ring of buffers, the entries of a
// view that present display objects through a stage video, the view itself,
// the 3D video texture fed from a display object, and the display object
// whose bitmap shows the video. The renderers, the view and the display list
// implement them.

#include <cstdint>

#include "player/media/video/yuv/YuvKernels.h"

namespace coreplayer {

class SBitmapCore;
class SoftwareVideoFrame;

// The colour conversion a plane, surface or texture applies: the component's
// nine floats when accelerated, else none (index 6, "RGB").
struct VideoColorSetup {
    const float* matrix = nullptr;
    int32_t colorSpaceIndex = 6;
    float lumaOffset = 0.0f;
};

// A buffer frames are uploaded into: a surface, or one buffer of a plane's ring.
class VideoUploadTarget {
public:
    virtual ~VideoUploadTarget() = default;
    // False when the target cannot take a frame now.
    virtual bool lock(const SoftwareVideoFrame* frame) = 0;
    // The planes of a picture of width x height; rows up to the bitmap's height.
    virtual void uploadPlanes(const YuvPlanes& planes, int32_t bitmapHeight, int32_t width, int32_t height) = 0;
    virtual void commit() = 0;
};

// A platform or GPU texture surface of the accelerated path.
class VideoSurface : public VideoUploadTarget {
public:
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    // With alpha: usable for frames with an alpha plane too.
    virtual bool usable(bool alpha) const = 0;
};

class VideoPlane {
public:
    virtual ~VideoPlane() = default;
    virtual int32_t width() const = 0;
    virtual int32_t height() const = 0;
    virtual bool resize(int32_t width, int32_t height) = 0;
    virtual void setColorSetup(const VideoColorSetup& setup) = 0;
    // The colour space and range the plane shows its frames in.
    virtual int32_t colorSpace() const = 0;
    virtual bool fullRange() const = 0;
    // Clear until the platform shows the plane.
    virtual bool ready() const = 0;
    virtual void setHasFrame() = 0;
    // The ring of buffers: count, current index (-1 before the first), the
    // buffer at an index, and the choice of the one written next.
    virtual int32_t bufferCount() const = 0;
    virtual int32_t currentBuffer() const = 0;
    virtual void selectBuffer(int32_t index) = 0;
    virtual VideoUploadTarget* buffer(int32_t index) = 0;
};

// A stage video of the view that presents one display object.
class StageVideoEntry {
public:
    virtual ~StageVideoEntry() = default;
    virtual VideoPlane* plane() const = 0;
    virtual void attachPlane(VideoPlane* plane) = 0;
    virtual void detachPlane() = 0;
    // A "renderState" StageVideoEvent; codecInfo null unless it travels with it.
    virtual void dispatchRenderState(const char* status, const char* colorSpace, const char* codecInfo) = 0;
};

class VideoView {
public:
    virtual ~VideoView() = default;
    // 0 without a GPU renderer; 2 for the OpenGL renderer.
    virtual int32_t rendererKind() const = 0;
    // The view's own drawing surface, or the renderer's texture surface;
    // null when none can be made.
    virtual VideoSurface* createPlatformSurface(int32_t width, int32_t height, int32_t surfaceFlags) = 0;
    virtual VideoSurface* createGpuSurface(int32_t width, int32_t height, int32_t surfaceFlags) = 0;
    virtual VideoPlane* createPlane() = 0;
    // The entry that presents the display object, or null.
    virtual StageVideoEntry* stageVideoFor(const class VideoDisplay& display) = 0;
    // The entries of the view, in order; null past the end.
    virtual StageVideoEntry* stageVideoEntry(int32_t index) = 0;
    // The stage view's size in pixels as the view last set it.
    virtual int64_t stagePixels() const = 0;
    virtual void redraw() = 0;
    // The whole stage of the display list is drawn again.
    virtual void invalidateStage() = 0;
};

// The 3D API's video texture fed from a display object.
class VideoTexture {
public:
    virtual ~VideoTexture() = default;
    virtual bool ready() const = 0;
    virtual bool accepts(int32_t width, int32_t height) const = 0;
    virtual void makeReady() = 0;
    virtual void setSize(int32_t width, int32_t height) = 0;
    virtual void setColorSetup(const VideoColorSetup& setup) = 0;
};

// The display object that shows a video, with its character's video fields.
class VideoDisplay {
public:
    virtual ~VideoDisplay() = default;
    virtual SBitmapCore* bitmap() = 0;
    // 10 for a video character.
    virtual int32_t characterKind() const = 0;
    virtual int32_t codecId() const = 0;
    // The character's deblocking value (bits 1 to 3 of its video flags).
    virtual int32_t deblocking() const = 0;
    // The character's size in twips.
    virtual int32_t widthTwips() const = 0;
    virtual int32_t heightTwips() const = 0;
    virtual bool shownThroughStageVideo() const = 0;
    virtual bool rotatedOrSkewed() const = 0;
    // The view of the object's display list; null when it has none.
    virtual VideoView* view() = 0;
    // Null unless a 3D video texture is fed from the object.
    virtual VideoTexture* videoTexture() = 0;
    // The object and its subtree are drawn again.
    virtual void invalidate() = 0;
    // A "renderState" VideoEvent when the object has a script object.
    virtual void dispatchRenderState(const char* status, const char* codecInfo) = 0;
};

} // namespace coreplayer
