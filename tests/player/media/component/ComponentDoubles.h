/*
 * Records what a media component does to its outputs, so that tests can assert on counts, flags
 * and events without a real renderer. The display hands out a view, and the view creates surfaces
 * and planes or refuses to, as its public switches say. Surfaces, planes and the view hold one
 * shared log by reference, which therefore has to outlive them and still tells of deletions once
 * the objects are gone. The component double decodes nothing and passes on a frame that its test
 * owns.
 */
#pragma once

// Recording stand-ins for what a media component draws into and reports
// to, and a component with a software frame of fixed planes.

#include <cstring>
#include <string>
#include <vector>

#include "player/display/SCharacter.h"
#include "player/media/component/MediaComponent.h"
#include "player/media/video/SoftwareVideoFrame.h"
#include "player/render/bitmap/SBitmapCore.h"

namespace coreplayer {

struct OutputLog {
    int32_t surfacesDeleted = 0;
    int32_t planesDeleted = 0;
    int32_t uploads = 0;
};

class RecordingSurface : public VideoSurface {
public:
    RecordingSurface(OutputLog& log, int32_t width, int32_t height) : m_log(log), m_width(width), m_height(height) {}
    ~RecordingSurface() override { ++m_log.surfacesDeleted; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    // Opaque use is accepted regardless; the switch only decides about use with alpha.
    bool usable(bool alpha) const override { return !alpha || alphaUsable; }
    bool lock(const SoftwareVideoFrame*) override { return true; }
    void uploadPlanes(const YuvPlanes&, int32_t, int32_t, int32_t) override { ++m_log.uploads; }
    void commit() override {}

    bool alphaUsable = true;

private:
    OutputLog& m_log;
    int32_t m_width;
    int32_t m_height;
};

class RecordingPlane : public VideoPlane {
public:
    explicit RecordingPlane(OutputLog& log) : m_log(log) {}
    ~RecordingPlane() override { ++m_log.planesDeleted; }
    int32_t width() const override { return m_width; }
    int32_t height() const override { return m_height; }
    // A refused resize keeps the old size, so width() and height() show whether the last request
    // went through.
    bool resize(int32_t width, int32_t height) override {
        if (!resizes)
            return false;
        m_width = width;
        m_height = height;
        return true;
    }
    void setColorSetup(const VideoColorSetup& setup) override { setups.push_back(setup.colorSpaceIndex); }
    int32_t colorSpace() const override { return space; }
    bool fullRange() const override { return full; }
    bool ready() const override { return true; }
    void setHasFrame() override { ++frames; }
    int32_t bufferCount() const override { return 3; }
    int32_t currentBuffer() const override { return current; }
    void selectBuffer(int32_t index) override { current = index; }
    // Null for any index, although bufferCount() says three, so the uploads counted in the log
    // come from surfaces alone.
    VideoUploadTarget* buffer(int32_t) override { return nullptr; }

    bool resizes = true;
    int32_t space = 1;
    bool full = false;
    // -1 shows that no buffer has been selected yet.
    int32_t current = -1;
    int32_t frames = 0;
    std::vector<int32_t> setups;

private:
    OutputLog& m_log;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

struct RenderStateEvent {
    std::string status;
    std::string colorSpace;
    bool withCodecInfo = false;
};

class RecordingEntry : public StageVideoEntry {
public:
    VideoPlane* plane() const override { return m_plane; }
    void attachPlane(VideoPlane* plane) override { m_plane = plane; }
    // A platform's entry may still ask its plane something as it lets go.
    void detachPlane() override {
        // Reads the plane before forgetting it, so the plane has to be alive here: a caller that
        // deleted it first would make this touch freed memory. The width recorded is the last one
        // the plane was given.
        if (m_plane)
            detachedWidths.push_back(m_plane->width());
        m_plane = nullptr;
    }
    void dispatchRenderState(const char* status, const char* colorSpace, const char* codecInfo) override {
        // Keeps just whether codec information was passed, not its text. The other two are copied
        // into strings, so they outlive the call and must not be null.
        events.push_back({status, colorSpace, codecInfo != nullptr});
    }

    std::vector<RenderStateEvent> events;
    std::vector<int32_t> detachedWidths;

private:
    VideoPlane* m_plane = nullptr;
};

class RecordingView : public VideoView {
public:
    explicit RecordingView(OutputLog& log) : m_log(log) {}
    int32_t rendererKind() const override { return kind; }
    VideoSurface* createPlatformSurface(int32_t width, int32_t height, int32_t flags) override {
        // Noted before the switch is looked at, so a refused request leaves an entry too, and the
        // size of the list is the number of attempts of both kinds.
        surfaceFlags.push_back(flags);
        return givesPlatformSurfaces ? new RecordingSurface(m_log, width, height) : nullptr;
    }
    VideoSurface* createGpuSurface(int32_t width, int32_t height, int32_t flags) override {
        surfaceFlags.push_back(flags);
        return givesGpuSurfaces ? new RecordingSurface(m_log, width, height) : nullptr;
    }
    // The view keeps no pointer to what its create methods return, so the receiver has to delete
    // it and the log shows when that happens. planesResize is copied at creation; changing it
    // later doesn't reach planes already made.
    VideoPlane* createPlane() override {
        if (!givesPlanes)
            return nullptr;
        auto* plane = new RecordingPlane(m_log);
        plane->resizes = planesResize;
        return plane;
    }
    // The display isn't looked at: the first entry answers for whichever one asks.
    StageVideoEntry* stageVideoFor(const VideoDisplay&) override { return entries.empty() ? nullptr : entries[0]; }
    StageVideoEntry* stageVideoEntry(int32_t index) override {
        return index < static_cast<int32_t>(entries.size()) ? entries[index] : nullptr;
    }
    int64_t stagePixels() const override { return stage; }
    void redraw() override { ++redraws; }
    void invalidateStage() override { ++stageInvalidations; }

    int32_t kind = 2;
    bool givesPlatformSurfaces = true;
    bool givesGpuSurfaces = true;
    bool givesPlanes = true;
    bool planesResize = true;
    int64_t stage = 100 * 100;
    std::vector<StageVideoEntry*> entries;
    std::vector<int32_t> surfaceFlags;
    int32_t redraws = 0;
    int32_t stageInvalidations = 0;

private:
    OutputLog& m_log;
};

class RecordingDisplay : public VideoDisplay {
public:
    SBitmapCore* bitmap() override { return &core; }
    int32_t characterKind() const override { return kind; }
    int32_t codecId() const override { return codec; }
    int32_t deblocking() const override { return deblockingValue; }
    // Twips are twentieths of a pixel, so the default width of 64 gives 1280.
    int32_t widthTwips() const override { return width * 20; }
    int32_t heightTwips() const override { return height * 20; }
    bool shownThroughStageVideo() const override { return stageVideo; }
    bool rotatedOrSkewed() const override { return rotated; }
    VideoView* view() override { return viewOf; }
    VideoTexture* videoTexture() override { return nullptr; }
    void invalidate() override { ++invalidations; }
    void dispatchRenderState(const char* status, const char* codecInfo) override {
        // This report carries no colour space, so that field stays empty.
        events.push_back({status, "", codecInfo != nullptr});
    }

    SBitmapCore core;
    int32_t kind = SCharacter::kVideo;
    int32_t codec = 2;
    int32_t deblockingValue = 0;
    int32_t width = 64;
    int32_t height = 48;
    bool stageVideo = false;
    bool rotated = false;
    VideoView* viewOf = nullptr;
    int32_t invalidations = 0;
    std::vector<RenderStateEvent> events;
};

// A picture of fixed planes (a luma ramp, chroma by position) converted
// through the BT.601 video-range table.
class PlaneFrame final : public SoftwareVideoFrame {
public:
    // The chroma planes have half the size in both directions, rounded up: 21x14 gives 11x7, or 77
    // bytes each. m_v takes its size from m_u, so m_u has to stay declared before it.
    PlaneFrame(int32_t width, int32_t height)
        : SoftwareVideoFrame(width, height), m_y(size_t(width * height)),
          m_u(size_t(((width + 1) / 2) * ((height + 1) / 2))), m_v(m_u.size()) {
        // Luma climbs in steps of 7 and wraps within 16 to 235: byte 31 is 233, byte 32 is 20. The
        // chroma formulas below stay within 40 to 219 and 31 to 200, so no cast cuts anything off.
        for (size_t i = 0; i < m_y.size(); ++i)
            m_y[i] = static_cast<uint8_t>(16 + (i * 7) % 220);
        for (size_t i = 0; i < m_u.size(); ++i) {
            m_u[i] = static_cast<uint8_t>(40 + (i * 13) % 180);
            m_v[i] = static_cast<uint8_t>(200 - (i * 11) % 170);
        }
        YuvPlanes planes;
        // The pointers lead into this object's own vectors, which nothing resizes later, so they
        // hold as long as the vectors do.
        planes.y = m_y.data();
        planes.u = m_u.data();
        planes.v = m_v.data();
        planes.yStride = width;
        planes.uvStride = (width + 1) / 2;
        showPicture(planes, width, height);
    }

private:
    std::vector<uint8_t> m_y;
    std::vector<uint8_t> m_u;
    std::vector<uint8_t> m_v;
};

// A component that decodes nothing itself; its frame is a PlaneFrame when
// one is given. Its destruction is counted.
class TestComponent final : public MediaComponent {
public:
    // The counter belongs to the test and has to outlive the component, whose destructor writes to
    // it.
    TestComponent(CorePlayer* player, int32_t* destroyed = nullptr) : MediaComponent(player), m_destroyed(destroyed) {}

    int32_t codecId(int32_t index) const override { return index == 0 ? 2 : -1; }
    bool decodeMessage(VideoDisplay*, const StreamSample&, bool, bool) override { return false; }
    bool decodeFrame(VideoDisplay*, const uint8_t*, int32_t) override { return false; }
    // The length is tested first, so a null pointer with length 0 is answered without being read.
    bool isKeyFrame(VideoDisplay*, const uint8_t* data, int32_t length) override { return length > 0 && data[0] == 'K'; }
    SoftwareVideoFrame* softwareDecoder() override { return frame; }
    bool getInfo(std::string& text) const override {
        text = "Software,Test,Test,,";
        return true;
    }

    // Not owned: the test that sets it clears it before the frame goes away.
    SoftwareVideoFrame* frame = nullptr;

private:
    // Private, so a test can neither put a component on the stack nor delete it directly; it ends
    // through release().
    ~TestComponent() override {
        if (m_destroyed)
            ++*m_destroyed;
    }
    int32_t* m_destroyed;
};

} // namespace coreplayer
