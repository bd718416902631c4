// The frame output of a media component: where a decoded frame goes (a GPU
// surface, a stage-video plane, a 3D video texture or the display object's
// own bitmap), the bitmap kept in step with the video, and the render state
// reported to scripts.

#include <cstring>

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/media/component/MediaComponent.h"
#include "player/media/video/SoftwareVideoFrame.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

namespace {

constexpr const char* kSoftware = "software";
constexpr const char* kUnavailable = "unavailable";
constexpr int32_t kOpenGlRenderer = 2;

// A ring of 3 runs 0, 1, 2, 0, and a current index of -1 starts at 0. With a count of 0 the index
// just advances, since the modulo would divide by zero.
int32_t nextRingIndex(const VideoPlane& plane) {
    const int32_t current = plane.currentBuffer();
    const int32_t count = plane.bufferCount();
    if (current == -1)
        return 0;
    return count == 0 ? current + 1 : (current + 1) % count;
}

} // namespace

// A non-null result implies that the display and its view exist, and callers rely on that when
// they use the view without a check.
StageVideoEntry* MediaComponent::stageVideoFor(VideoDisplay* display) {
    if (!display || !display->shownThroughStageVideo())
        return nullptr;
    VideoView* view = display->view();
    return view ? view->stageVideoFor(*display) : nullptr;
}

bool MediaComponent::preferAccelerated(int32_t width, int32_t height, VideoDisplay* display) const {
    if (stageVideoFor(display))
        return true;
    VideoView* view = display ? display->view() : nullptr;
    const int64_t stage = view ? view->stagePixels() : 0;
    // A stage of 200000 pixels sets the limit at 220000, so 640 x 360 with 230400 is preferred.
    // Without a view the limit is 0 and any picture with an area passes. The cast keeps the
    // product from overflowing 32 bits.
    return static_cast<int64_t>(width) * height > stage + stage / 10;
}

bool MediaComponent::acceleratedOutput(VideoDisplay* display, int32_t width, int32_t height,
                                       bool allowAccelerated) const {
    VideoView* view = display ? display->view() : nullptr;
    bool accelerated = allowAccelerated;
    if (allowAccelerated && (!view || view->rendererKind() == 0))
        accelerated = preferAccelerated(width, height, display);
    return accelerated || stageVideoFor(display);
}

VideoColorSetup MediaComponent::colorSetup(bool accelerated) const {
    VideoColorSetup setup;
    if (!accelerated)
        return setup;
    setup.matrix = m_colorMatrix;
    // Spaces from 4 up fall back to matrix 0 here, where colorSpaceIndex() would give 5.
    setup.colorSpaceIndex = (m_colorSpace < 4 ? m_colorSpace : 0) + (m_fullRange ? 16 : 0);
    setup.lumaOffset = static_cast<float>(m_lumaOffset);
    return setup;
}

void MediaComponent::markWholeBitmapChanged(SBitmapCore& bitmap) {
    SRECT whole;
    whole.xmin = 0;
    whole.ymin = 0;
    whole.xmax = bitmap.width();
    whole.ymax = bitmap.height();
    bitmap.addChangedPixels(whole);
}

void MediaComponent::releaseBitmapPixels(SBitmapCore& bitmap) {
    SelfHold hold(*this);
    // Read before releaseBits(), which may drop the component as the source; the hold above covers
    // the reference lost with it.
    const bool wasSource = bitmap.pixelSource() == this;
    bitmap.releaseBits();
    if (wasSource)
        bitmap.setPixelSource(this);
}

// Settles the target before the pixels are written: surfaces first, and if they are ready the
// bitmap steps are skipped. Otherwise the component becomes the bitmap's source, the texture and
// plane follow the picture size, and the bitmap is rebuilt if it no longer fits. Render states go
// out last, when the target is known.
void MediaComponent::prepareOutput(VideoDisplay* display, int32_t width, int32_t height, bool accelerated,
                                   bool alpha, uint32_t format) {
    if (!display || !display->bitmap())
        return;
    SBitmapCore& bitmap = *display->bitmap();
    if (width > kMaxShownSide || height > kMaxShownSide) {
        if (bitmap.hasBits())
            releaseBitmapPixels(bitmap);
        return;
    }
    // Changing the pixel source can give back the bitmap's reference, which may be the last one;
    // without the hold the rest of the method would run on a deleted object.
    SelfHold hold(*this);
    VideoView* view = display->view();
    StageVideoEntry* stageVideo = stageVideoFor(display);
    m_noSurfaceYet = false;
    if (accelerated && view && !stageVideo &&
        prepareSurfaces(display, bitmap, width, height, alpha, view, stageVideo))
        return;
    if (bitmap.pixelSource() != this && !alpha)
        takeOverPixelSource(bitmap, alpha, view, stageVideo);
    prepareVideoTexture(display, width, height, accelerated);
    if (stageVideo && !m_planeLost && !alpha)
        preparePlane(width, height, accelerated, view, stageVideo);
    // Asked after preparePlane() because rebuildBitmap() picks the format by whether a current
    // plane exists.
    const bool rebuilt = !keepBitmap(bitmap, width, height, accelerated, alpha);
    if (rebuilt)
        rebuildBitmap(display, bitmap, width, height, accelerated, alpha, format);
    if (accelerated && view && (!m_currentPlane || !m_currentPlane->ready()))
        view->invalidateStage();
    if (m_renderStateUnreported || rebuilt)
        reportRenderState(display, stageVideo);
    if (m_renderStateChanged)
        sendStageVideoRenderState(view, stageVideo);
}

// True when the frame goes to a surface (or nowhere yet) and the output is ready.
bool MediaComponent::prepareSurfaces(VideoDisplay* display, SBitmapCore& bitmap, int32_t width, int32_t height,
                                     bool alpha, VideoView* view, StageVideoEntry* stageVideo) {
    const bool openGl = view->rendererKind() == kOpenGlRenderer;
    if (!m_surfacesSuspended && openGl) {
        if (bitmap.hasBits())
            releaseBitmapPixels(bitmap);
        bitmap.createBits(bmPlatform32, width, height, nullptr, false, true);
        bitmap.setPixelSource(this);
        // Both are checked: a surface that no longer fits goes.
        const bool platformKept = keepSurface(m_platformSurface, width, height, alpha);
        const bool gpuKept = keepSurface(m_gpuSurface, width, height, alpha);
        const bool kept = platformKept || gpuKept;
        // An empty picture has nothing to allocate and counts as ready, so it does not trip the
        // failure flags below.
        if (kept || width == 0 || height == 0) {
            if (m_renderStateUnreported)
                reportRenderState(display, nullptr);
            return true;
        }
        const int32_t flags = alpha ? kSurfaceFlagsWithAlpha : kSurfaceFlags;
        // Both surface pointers are null here, as keepSurface() cleared the ones that did not fit,
        // so the assignments leak nothing. The GPU surface is the second choice.
        m_platformSurface = view->createPlatformSurface(width, height, flags);
        if (!m_platformSurface)
            m_gpuSurface = view->createGpuSurface(width, height, flags);
        if (m_platformSurface || m_gpuSurface) {
            if (m_renderStateUnreported)
                reportRenderState(display, nullptr);
            return true;
        }
        // Suspension makes the next frames skip this branch, and failure makes platformSurface(),
        // gpuSurface() and refreshSurface() return null. Returning false sends the current frame
        // on to the bitmap.
        m_surfacesSuspended = true;
        m_surfacesFailed = true;
        releaseBitmapPixels(bitmap);
        return false;
    }
    delete m_platformSurface;
    m_platformSurface = nullptr;
    delete m_gpuSurface;
    m_gpuSurface = nullptr;
    return false;
}

// A surface of another size, or no longer usable, is deleted.
bool MediaComponent::keepSurface(VideoSurface*& surface, int32_t width, int32_t height, bool alpha) {
    if (!surface)
        return false;
    if (surface->width() == width && surface->height() == height && surface->usable(false) &&
        (!alpha || surface->usable(true)))
        return true;
    delete surface;
    surface = nullptr;
    return false;
}

// A new component of the same bitmap takes the old one's plane with it.
void MediaComponent::takeOverPixelSource(SBitmapCore& bitmap, bool, VideoView* view, StageVideoEntry* stageVideo) {
    if (stageVideo)
        m_renderStateChanged = true;
    MediaComponent* previous = bitmap.pixelSource() ? bitmap.pixelSource()->component() : nullptr;
    if (previous && previous->m_currentPlane) {
        delete m_currentPlane;
        m_currentPlane = previous->m_currentPlane;
        // Must happen before setPixelSource(): that call may release the previous component, whose
        // destructor would delete the plane now owned here.
        previous->m_currentPlane = nullptr;
        detachEverywhere(view, m_currentPlane);
        m_currentPlane->setColorSetup(colorSetup(true));
        if (stageVideo)
            stageVideo->attachPlane(m_currentPlane);
    }
    bitmap.setPixelSource(this);
}

void MediaComponent::prepareVideoTexture(VideoDisplay* display, int32_t width, int32_t height, bool accelerated) {
    VideoTexture* texture = display->videoTexture();
    if (!texture)
        return;
    if (!texture->ready() && texture->accepts(width, height))
        texture->makeReady();
    texture->setSize(width, height);
    texture->setColorSetup(colorSetup(accelerated));
}

void MediaComponent::preparePlane(int32_t width, int32_t height, bool accelerated, VideoView* view,
                                  StageVideoEntry* stageVideo) {
    if (m_currentPlane) {
        if (m_currentPlane->width() == width && m_currentPlane->height() == height)
            return;
        m_renderStateChanged = true;
        if (m_currentPlane->resize(width, height)) {
            view->redraw();
        } else {
            // The entry must let go first, because the plane is deleted next. deleteCurrentPlane()
            // also sets m_planeLost, which ends further attempts until releaseDisplay().
            stageVideo->detachPlane();
            deleteCurrentPlane();
        }
        return;
    }
    if (m_attachedPlane)
        return;
    m_renderStateChanged = true;
    VideoPlane* plane = view && view->rendererKind() != 0 ? view->createPlane() : nullptr;
    if (plane && plane->resize(width, height)) {
        m_currentPlane = plane;
        plane->setColorSetup(colorSetup(accelerated));
        stageVideo->attachPlane(plane);
        m_planeLost = false;
        return;
    }
    // Reached without a GPU renderer, where plane is null and delete does nothing, or after a
    // failed resize, where the plane was not attached yet.
    delete plane;
    m_planeLost = true;
}

bool MediaComponent::keepBitmap(const SBitmapCore& bitmap, int32_t width, int32_t height, bool accelerated,
                                bool alpha) const {
    // A bmPlatform32 bitmap may have no bits and still fit, provided it is opaque and the output
    // accelerated. If the same 640 x 360 picture turns to software, the test fails and the bitmap
    // is rebuilt with pixels in the requested format.
    const bool platform = bitmap.format() == bmPlatform32;
    return (bitmap.hasBits() || (platform && !alpha)) && bitmap.width() == width && bitmap.height() == height &&
           bitmap.hasAlpha() == alpha && (!platform || accelerated);
}

void MediaComponent::rebuildBitmap(VideoDisplay* display, SBitmapCore& bitmap, int32_t width, int32_t height,
                                   bool accelerated, bool alpha, uint32_t format) {
    SelfHold hold(*this);
    display->invalidate();
    bitmap.releaseBits();
    bitmap.setPixelSource(this);
    if (accelerated && (m_currentPlane || (!alpha && !display->rotatedOrSkewed()))) {
        bitmap.createBits(bmPlatform32, width, height, nullptr, false, true);
    } else if (bitmap.createBits(format, width, height, nullptr, false, true)) {
        bitmap.lockBits();
        // Clearing keeps leftover memory from being shown before the first frame is written.
        if (uint8_t* pixels = bitmap.pixels())
            std::memset(pixels, 0, static_cast<size_t>(bitmap.rowBytes()) * static_cast<size_t>(height));
        bitmap.unlockBits();
    }
    // keepBitmap() compares this flag on the next frame; a stale value would force a rebuild every
    // time.
    bitmap.setHasAlpha(alpha);
}

void MediaComponent::reportRenderState(VideoDisplay* display, StageVideoEntry* stageVideo) {
    if (!display || display->characterKind() != SCharacter::kVideo)
        return;
    // Returns before the flag is cleared, so the report stays pending; with a plane,
    // sendStageVideoRenderState() informs the stage video instead.
    if (m_currentPlane && stageVideo)
        return;
    m_renderStateUnreported = false;
    std::string text;
    display->dispatchRenderState(kSoftware, codecInfo(text));
}

void MediaComponent::sendStageVideoRenderState(VideoView* view, StageVideoEntry* stageVideo) {
    m_renderStateChanged = false;
    if (!stageVideo)
        return;
    if (view)
        view->redraw();
    std::string text;
    if (m_currentPlane) {
        stageVideo->dispatchRenderState(
            kSoftware,
            colorSpaceName(coreplayer::colorSpaceIndex(m_currentPlane->colorSpace(), m_currentPlane->fullRange())),
            codecInfo(text));
    } else {
        stageVideo->dispatchRenderState(kUnavailable, "Unknown", codecInfo(text));
    }
}

// The component's info travels with render states only to the maker's own content.
const char* MediaComponent::codecInfo(std::string& text) const {
    if (!m_player || !m_player->isMainMovieFromMakerDomain() || !getInfo(text))
        return nullptr;
    return text.c_str();
}

bool MediaComponent::detachEverywhere(VideoView* view, VideoPlane* plane) {
    if (!view || !plane)
        return false;
    bool detached = false;
    // Entries are walked up to the first null one, and the search goes on after a match, since
    // several entries may show the same plane.
    for (int32_t index = 0; StageVideoEntry* entry = view->stageVideoEntry(index); ++index) {
        if (entry->plane() == plane) {
            entry->detachPlane();
            detached = true;
        }
    }
    return detached;
}

void MediaComponent::setVideoPlane(VideoDisplay* display, VideoPlane* plane) {
    if (plane == m_attachedPlane)
        return;
    VideoView* view = display ? display->view() : nullptr;
    // The component's own plane is deleted, but an attached one is just detached from its entries
    // and not deleted, here or in the destructor.
    if (m_currentPlane) {
        detachEverywhere(view, m_currentPlane);
        delete m_currentPlane;
        m_currentPlane = nullptr;
    }
    if (m_attachedPlane)
        detachEverywhere(view, m_attachedPlane);
    m_attachedPlane = plane;
    if (stageVideoFor(display)) {
        view->redraw();
        m_renderStateChanged = true;
    }
}

// The entries let go of the plane while it still stands; it goes after.
void MediaComponent::releaseDisplay(VideoDisplay* display) {
    VideoView* view = display ? display->view() : nullptr;
    bool detached = false;
    if (view) {
        // This entry may hold an attached plane rather than the current one, so it is detached by
        // itself before the search for the current plane.
        if (StageVideoEntry* own = stageVideoFor(display); own && own->plane()) {
            own->detachPlane();
            detached = true;
        }
        // The call stands left of ||, so it runs even when detached is already true.
        detached = detachEverywhere(view, m_currentPlane) || detached;
    }
    delete m_currentPlane;
    m_currentPlane = nullptr;
    // Unlike deleteCurrentPlane(), this allows a new plane to be made for the next display.
    m_planeLost = false;
    if (detached)
        view->redraw();
}

// Each call with a current plane moves the ring on by one, so call it once per upload; a second
// call would select a buffer without the new frame. The result is null when there is neither plane
// nor surface.
VideoUploadTarget* MediaComponent::uploadTarget() {
    if (m_currentPlane) {
        const int32_t next = nextRingIndex(*m_currentPlane);
        m_currentPlane->selectBuffer(next);
        return m_currentPlane->buffer(next);
    }
    if (m_platformSurface)
        return m_platformSurface;
    return m_gpuSurface;
}

bool MediaComponent::uploadFrame(VideoUploadTarget& target, int32_t bitmapHeight) {
    SoftwareVideoFrame* frame = softwareDecoder();
    YuvPlanes planes;
    // The lock is tried last, so nothing stays locked when the frame has no picture; once it
    // succeeds, commit() follows.
    if (!frame || !frame->getPlanes(planes) || !planes.y || frame->pictureWidth() == 0 ||
        frame->pictureHeight() == 0 || !target.lock(frame))
        return false;
    target.uploadPlanes(planes, bitmapHeight, frame->pictureWidth(), frame->pictureHeight());
    target.commit();
    return true;
}

void MediaComponent::planeTookFrame() {
    if (!m_currentPlane)
        return;
    m_currentPlane->setColorSetup(colorSetup(true));
    m_currentPlane->setHasFrame();
}

VideoSurface* MediaComponent::refreshSurface(VideoDisplay* display, bool gpu, bool alpha) {
    if (m_surfacesFailed)
        return nullptr;
    m_surfacesSuspended = false;
    if (display && display->bitmap()) {
        SBitmapCore& bitmap = *display->bitmap();
        // The size comes from the bitmap, not from the decoder, and the surface is read afterwards
        // since this call may create, replace or delete it.
        prepareOutput(display, bitmap.width(), bitmap.height(), true, alpha, bmArgb32);
    }
    VideoSurface* surface = gpu ? m_gpuSurface : m_platformSurface;
    // The upload takes the surface's own height.
    if (surface)
        uploadFrame(*surface, surface->height());
    // The surface is returned even when the upload failed, so a non-null result is no proof of a
    // new frame.
    return surface;
}

void MediaComponent::redrawCurrentFrame(VideoDisplay* display) {
    if (!stageVideoFor(display) || !display->bitmap())
        return;
    SBitmapCore& bitmap = *display->bitmap();
    prepareOutput(display, bitmap.width(), bitmap.height(), true, false, bmArgb32);
    // prepareOutput() may have just made or dropped the plane, so it is tested after that call.
    if (m_currentPlane) {
        VideoUploadTarget* target = uploadTarget();
        if (target && uploadFrame(*target, bitmap.height()))
            m_currentPlane->setHasFrame();
    }
    if (VideoView* view = display->view())
        view->redraw();
}

} // namespace coreplayer
