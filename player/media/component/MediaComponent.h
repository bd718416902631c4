#pragma once

// The one interface through which the player drives a video decoder and
// the pixel output of a video. A component is the live pixel source of the
// bitmap that shows it, which keeps it alive through the reference count:
// attaching adds a reference, detaching gives it back, and the last release
// deletes the component.
//
// The base owns what every decoder shares: the play state that counts the
// component as active media, the surfaces of the GPU path, the stage-video
// plane, sixteen scratch buffers, the YUV-to-RGB colour matrix, and the
// frame output that decides per frame where a picture goes (MediaComponentOutput.cpp).

#include <cstdint>
#include <string>

#include "player/media/component/MediaPlayState.h"
#include "player/media/component/VideoOutputTargets.h"
#include "player/render/bitmap/LivePixelSource.h"

namespace coreplayer {

class CorePlayer;
class StreamSample;
class SBitmapCore;
class SoftwareVideoFrame;

// The colour-space index of render-state events and planes: 0 to 3 for the
// four matrices, 5 unknown, 6 RGB, plus 16 for full range.
int32_t colorSpaceIndex(int32_t colorSpace, bool fullRange);
// "BT.601", "BT.709", "SMP240M", "USFCC", "Custom", "Unknown", "RGB", with
// " full range" after the first five in full range.
const char* colorSpaceName(int32_t index);
// The status of a render-state event: 1 "software", 2 "accelerated", any
// other "unavailable".
const char* renderStatusName(int32_t status);

class MediaComponent : public LivePixelSource {
public:
    static constexpr int32_t kScratchBuffers = 16;
    // Pictures larger than this in either side are not shown.
    static constexpr int32_t kMaxShownSide = 32766;
    // Surface flags of the GPU path's requests.
    static constexpr int32_t kSurfaceFlags = 0x1000;
    static constexpr int32_t kSurfaceFlagsWithAlpha = 0x9000;

    explicit MediaComponent(CorePlayer* player);
    MediaComponent(const MediaComponent&) = delete;
    MediaComponent& operator=(const MediaComponent&) = delete;

    // ---- Decoding, by the component ----------------------------------------
    // The index-th FLV video codec the component decodes; -1 past the end.
    virtual int32_t codecId(int32_t index) const = 0;
    virtual bool decodeMessage(VideoDisplay* display, const StreamSample& message, bool allowAccelerated,
                               bool decodeOnly) = 0;
    // One frame of an embedded video stream, drawn.
    virtual bool decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) = 0;
    virtual bool isKeyFrame(VideoDisplay* display, const uint8_t* data, int32_t length) = 0;
    // The frame the software path converts, or null.
    virtual SoftwareVideoFrame* softwareDecoder() = 0;
    // Writes the component's "kind,codec,vendor,," text; false without one.
    virtual bool getInfo(std::string& text) const { return false; }
    // The size of the component's own source; 0 without one.
    virtual int32_t sourceWidth() const { return 0; }
    virtual int32_t sourceHeight() const { return 0; }

    // ---- Output surfaces ----------------------------------------------------
    // Null once no surface could be made; else the surfaces are used again.
    virtual VideoSurface* platformSurface(VideoDisplay* display);
    virtual VideoSurface* gpuSurface(VideoDisplay* display);
    // The frames go to the bitmap until a surface is asked for again.
    virtual void fallBackToBitmap(VideoDisplay* display);
    void releasePlatformSurface();
    void releaseGpuSurface();
    virtual void releaseDisplay(VideoDisplay* display);
    virtual void redrawCurrentFrame(VideoDisplay* display);

    // ---- References ---------------------------------------------------------
    void addRef() { ++m_refCount; }
    // The player goes first: the component no longer counts as its media.
    void forgetPlayer()
    {
        m_player = nullptr;
        m_playState.player = nullptr;
    }
    // The release that takes the count from 1 to 0 deletes the component.
    void release();
    int32_t refCount() const { return m_refCount; }

    // ---- Scratch buffers ----------------------------------------------------
    // index 0..14 selects buffer index + 1. A buffer of at least length
    // bytes comes back as it is, content and tag kept; else a new one of
    // exactly length bytes with no valid content. Null for a negative length
    // or when memory is short.
    uint8_t* scratchBuffer(int32_t length, int32_t index);
    // False when the buffer already holds tag's content to at least level
    // (tag -1 never does); else records tag and level: the caller refills.
    bool claimScratchTag(int32_t tag, int32_t level, int32_t index);

    // ---- Colour --------------------------------------------------------------
    void setColorMatrix(int32_t colorSpace, bool fullRange);
    const float* colorMatrix() const { return m_colorMatrix; }
    int32_t colorSpace() const { return m_colorSpace; }
    bool fullRange() const { return m_fullRange; }
    int16_t lumaOffset() const { return m_lumaOffset; }
    int32_t colorSpaceIndex() const { return coreplayer::colorSpaceIndex(m_colorSpace, m_fullRange); }

    // ---- Play state, driven by the timeline ----------------------------------
    void onTimelinePlayState(bool playing, int32_t mode) { m_playState.onTimelinePlayState(playing, mode); }
    // Whether an embedded-video frame may be decoded now.
    bool admitFrame(VideoDisplay* display, const uint8_t* data, int32_t length);
    void frameShown(bool decoded);
    const MediaPlayState& playState() const { return m_playState; }
    MediaPlayState& playState() { return m_playState; }

    // ---- Frame output ---------------------------------------------------------
    // Per decoded frame: keeps the bitmap's size and format in step with the
    // picture and chooses surfaces, plane or bitmap.
    void prepareOutput(VideoDisplay* display, int32_t width, int32_t height, bool accelerated, bool alpha,
                       uint32_t format);
    void reportRenderState(VideoDisplay* display, StageVideoEntry* stageVideo);
    void setVideoPlane(VideoDisplay* display, VideoPlane* plane);
    // Accelerated when the object shows through a stage video, or when the
    // picture is larger than 110% of the stage view.
    bool preferAccelerated(int32_t width, int32_t height, VideoDisplay* display) const;
    static StageVideoEntry* stageVideoFor(VideoDisplay* display);
    // Uploads the software frame into target; false when it has no picture
    // or the target refuses the lock.
    bool uploadFrame(VideoUploadTarget& target, int32_t bitmapHeight);
    // The platform surface's buffer, else the GPU surface; with a current
    // plane its next ring buffer, selected first.
    VideoUploadTarget* uploadTarget();
    // After an upload into a plane buffer: the plane shows the frame.
    void planeTookFrame();

    VideoSurface* currentPlatformSurface() const { return m_platformSurface; }
    VideoSurface* currentGpuSurface() const { return m_gpuSurface; }
    VideoPlane* currentPlane() const { return m_currentPlane; }
    VideoPlane* attachedPlane() const { return m_attachedPlane; }
    bool surfacesSuspended() const { return m_surfacesSuspended; }
    bool surfacesFailed() const { return m_surfacesFailed; }
    bool noSurfaceYet() const { return m_noSurfaceYet; }
    bool planeLost() const { return m_planeLost; }
    int32_t decodedFrames() const { return m_decodedFrames; }
    CorePlayer* player() const { return m_player; }

    // ---- Live pixel source of the bitmap --------------------------------------
    void attach() override { addRef(); }
    void detach() override { release(); }
    bool readPixel32(int32_t x, int32_t y, uint32_t& out) override;
    bool readRow32(int32_t x, int32_t y, int32_t count, uint32_t* out) override;
    bool readableInSoftware() const override;
    MediaComponent* component() override { return this; }

    // ---- Readers of the rasterizer: false without a software frame ----------
    bool readSpanRgb16(int32_t x, int32_t y, int32_t count, uint16_t* out, bool rgb555);
    bool readSpanRgb32(int32_t x, int32_t y, int32_t count, uint32_t* out);
    bool readPixelRgb32(int32_t x, int32_t y, uint32_t& out);
    bool readPixelRgb16(int32_t x, int32_t y, uint16_t& out, bool rgb555);

protected:
    // Keeps the component alive across calls that may detach it.
    class SelfHold {
    public:
        explicit SelfHold(MediaComponent& component) : m_component(component) { m_component.addRef(); }
        ~SelfHold() { m_component.release(); }
        SelfHold(const SelfHold&) = delete;
        SelfHold& operator=(const SelfHold&) = delete;

    private:
        MediaComponent& m_component;
    };

    virtual ~MediaComponent();

    void countDecodedFrame() { ++m_decodedFrames; }
    // After a frame was written into the bitmap's pixels.
    static void markWholeBitmapChanged(SBitmapCore& bitmap);
    void setSurfacesFailed(bool failed) { m_surfacesFailed = failed; }
    void setNoSurfaceYet(bool none) { m_noSurfaceYet = none; }
    // The colour setup planes and textures get.
    VideoColorSetup colorSetup(bool accelerated) const;
    void deleteCurrentPlane();
    // The decoders' surface operations: the GPU path is wanted again, the
    // output prepared for the bitmap's size, the current frame uploaded into
    // the surface; null once no surface could be made.
    VideoSurface* refreshSurface(VideoDisplay* display, bool gpu, bool alpha);
    // Whether a decoded picture goes the accelerated way: as allowed, except
    // that a player drawing without a GPU renderer takes it only for large
    // pictures; always for an object shown through a stage video.
    bool acceleratedOutput(VideoDisplay* display, int32_t width, int32_t height, bool allowAccelerated) const;

private:

    struct Scratch {
        uint8_t* bytes = nullptr;
        int32_t capacity = 0;
        int32_t tag = -1;
        int32_t level = 0;
    };

    bool prepareSurfaces(VideoDisplay* display, SBitmapCore& bitmap, int32_t width, int32_t height, bool alpha,
                         VideoView* view, StageVideoEntry* stageVideo);
    bool keepSurface(VideoSurface*& surface, int32_t width, int32_t height, bool alpha);
    void takeOverPixelSource(SBitmapCore& bitmap, bool alpha, VideoView* view, StageVideoEntry* stageVideo);
    void prepareVideoTexture(VideoDisplay* display, int32_t width, int32_t height, bool accelerated);
    void preparePlane(int32_t width, int32_t height, bool accelerated, VideoView* view, StageVideoEntry* stageVideo);
    bool keepBitmap(const SBitmapCore& bitmap, int32_t width, int32_t height, bool accelerated, bool alpha) const;
    void rebuildBitmap(VideoDisplay* display, SBitmapCore& bitmap, int32_t width, int32_t height, bool accelerated,
                       bool alpha, uint32_t format);
    void sendStageVideoRenderState(VideoView* view, StageVideoEntry* stageVideo);
    // Releases the bitmap's pixels, keeping it this component's source when it was.
    void releaseBitmapPixels(SBitmapCore& bitmap);
    const char* codecInfo(std::string& text) const;
    static bool detachEverywhere(VideoView* view, VideoPlane* plane);

    MediaPlayState m_playState;
    VideoSurface* m_platformSurface = nullptr;
    VideoSurface* m_gpuSurface = nullptr;
    Scratch m_scratch[kScratchBuffers];
    int32_t m_refCount = 0;
    int32_t m_decodedFrames = 0;
    CorePlayer* m_player;
    bool m_surfacesSuspended = false;
    bool m_surfacesFailed = false;
    bool m_noSurfaceYet = true;
    float m_colorMatrix[9] = {};
    int32_t m_colorSpace = 0;
    bool m_fullRange = false;
    int16_t m_lumaOffset = 0;
    bool m_planeLost = false;
    VideoPlane* m_currentPlane = nullptr;
    VideoPlane* m_attachedPlane = nullptr;
    bool m_renderStateUnreported = true;
    bool m_renderStateChanged = false;
};

// Rows [firstRow, endRow) of a software frame into 32-bit pixels; a stride
// of 0 or less writes the band upwards from its last row. The body of the
// background conversion jobs and of the bands a caller keeps for itself.
void convertRows(uint8_t* pixels, int32_t stride, int32_t width, const SoftwareVideoFrame& frame, int32_t firstRow,
                 int32_t endRow);

} // namespace coreplayer
