/*
 * Plays the host's side of a video decoder. A test wraps bytes with videoMessage, feeds them,
 * takes the output and then looks at what the sink was asked for and what the decoder wrote. The
 * sink owns all the bitmaps, YUV sources and the plane surface it hands out, so it has to outlive
 * their use by the decoder. Requests for surfaces are logged in order in calls, while frames given
 * back are only counted.
 */
#pragma once

// A sink that records what the decoders ask of it and keeps what it makes,
// a pipeline link that counts its requests, and messages made from bytes.

#include <memory>
#include <string>
#include <vector>

#include "player/media/StreamSample.h"
#include "player/media/video/VideoFrameRecord.h"
#include "player/media/video/VideoSink.h"
#include "player/media/video/YuvPixelSource.h"
#include "player/render/surface/HeapBitmapSurface.h"

namespace coreplayer::testing {

// A bitmap whose row order is chosen when it is made, so that tests can check both orders through
// the same picture coordinates.
class StoredRowsSurface : public HeapBitmapSurface {
public:
    StoredRowsSurface(TVgc::SpinLock& lock, int32_t width, int32_t height, bool bottomUp)
        : HeapBitmapSurface(lock, width, height, kPlatformOpaque32, kSurfaceCpuAddressable), m_bottomUp(bottomUp) {
        createContext();
    }
    bool isBottomUp() const override { return m_bottomUp; }

    // Pixel (x, y) of the picture, y from its top.
    uint32_t pictureAt(int32_t x, int32_t y) {
        // The pixels are read only between lock and unlock.
        lock(nullptr);
        // In a bottom-up bitmap 21 rows high, picture row 0 is stored as row 20.
        const int32_t stored = m_bottomUp ? height() - 1 - y : y;
        const uint32_t pixel = reinterpret_cast<const uint32_t*>(getBits() + int64_t(stored) * getRowBytes())[x];
        unlock(true);
        return pixel;
    }

private:
    bool m_bottomUp;
};

class RecordingPlaneSurface : public PlaneSurface {
public:
    bool acceptStrides(int32_t yStride, int32_t uvStride, int32_t alphaStride) override {
        // Replaced on each call, so only the latest strides can be checked.
        strides = {yStride, uvStride, alphaStride};
        return true;
    }
    void uploadPlanes(const YuvPlanes& planes, int32_t height) override {
        uploadedHeight = height;
        // Keeps the address and copies no pixels: good for comparing, but not to be read once the
        // picture is gone.
        uploadedY = planes.y;
    }
    void commit() override { ++commits; }

    std::vector<int32_t> strides;
    int32_t uploadedHeight = 0;
    const uint8_t* uploadedY = nullptr;
    int32_t commits = 0;
};

class RecordingVideoSink : public VideoSink {
public:
    PlatformBitmap* createArgbBitmap(int32_t width, int32_t height, int32_t kind, int32_t flags) override {
        calls.push_back("argb " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(kind) +
                        " " + std::to_string(flags));
        // The vector holds pointers, so when it grows the surfaces stay where they are and those
        // already handed out remain valid.
        bitmaps.push_back(std::make_unique<StoredRowsSurface>(lock, width, height, bottomUp));
        return bitmaps.back().get();
    }
    YuvPixelSource* createYuvBitmap(int32_t width, int32_t height, int32_t kind) override {
        calls.push_back("yuv " + std::to_string(width) + "x" + std::to_string(height) + " " + std::to_string(kind));
        sources.push_back(std::make_unique<YuvPixelSource>());
        return sources.back().get();
    }
    PlaneSurface* offerPlaneSurface(int32_t width, int32_t height) override {
        calls.push_back("plane " + std::to_string(width) + "x" + std::to_string(height));
        // Without a plane surface the decoders go on to ask for a YUV bitmap, so both requests
        // appear in calls.
        return offersPlanes ? &planeSurface : nullptr;
    }
    // Frees nothing, so a test can still read a bitmap after its frame was given back.
    void releaseFrame(VideoFrameRecord& record) override { ++released; }

    StoredRowsSurface* lastBitmap() { return bitmaps.empty() ? nullptr : bitmaps.back().get(); }

    // Declared ahead of bitmaps on purpose: members are destroyed in reverse order, so the
    // surfaces built on this lock go first.
    TVgc::SpinLock lock;
    bool bottomUp = false;
    bool offersPlanes = false;
    RecordingPlaneSurface planeSurface;
    std::vector<std::string> calls;
    std::vector<std::unique_ptr<StoredRowsSurface>> bitmaps;
    std::vector<std::unique_ptr<YuvPixelSource>> sources;
    int32_t released = 0;
};

class CountingPipelineLink : public StreamPipelineLink {
public:
    // Keeps the tag types in the order asked, so repeated requests show up as well.
    void requestData(int32_t tagType) override { requests.push_back(tagType); }
    std::vector<int32_t> requests;
};

struct MessageRelease {
    void operator()(StreamSample* message) const { message->release(); }
};

// A video message of the bytes (the VIDEODATA byte first), held once more so
// that the test may read it after a decoder released it.
inline StreamSample* videoMessage(const std::vector<uint8_t>& bytes, int32_t timestamp,
                                  int32_t kind = kMediaVideo) {
    StreamSample::Fields fields;
    fields.kind = kind;
    fields.timestamp = timestamp;
    // The VIDEODATA byte counts as header; what follows it is the codec's own data.
    fields.headerLength = 1;
    return StreamSample::create(fields, bytes.data(), int32_t(bytes.size()));
}

} // namespace coreplayer::testing
