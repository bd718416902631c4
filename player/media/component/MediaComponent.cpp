/*
 * Keeps the state that decoders share between frames: reference count, play state, surfaces,
 * scratch memory and colour matrix. Whoever shows the component takes a reference, and release()
 * deletes it with the last one, while the destructor frees what is still held. Frames pass
 * admitFrame() before decoding and frameShown() after it, which together hold a visible stopped
 * component at one picture. Readers fetch the decoder's software frame on each call and convert
 * from it, and convertRows() converts a whole band of rows.
 */
#include "player/media/component/MediaComponent.h"

#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/media/video/SoftwareVideoFrame.h"
#include "player/media/video/yuv/YuvColorTable.h"

namespace coreplayer {

namespace {

using Matrix3 = double[9];

// Light primaries of the colour spaces 0 to 3, and XYZ to sRGB.
constexpr Matrix3 kPrimariesBt601 = {0.4306, 0.3415, 0.1783, 0.222, 0.7066, 0.0713, 0.0202, 0.1296, 0.9391};
constexpr Matrix3 kPrimariesBt709 = {0.4125, 0.3576, 0.1804, 0.2127, 0.7152, 0.0722, 0.0193, 0.1192, 0.9503};
constexpr Matrix3 kPrimariesSmpte = {0.3936, 0.3652, 0.1916, 0.2124, 0.701, 0.0865, 0.0187, 0.1119, 0.9582};
constexpr Matrix3 kXyzToSrgb = {3.2405, -1.5371, -0.4985, -0.9683, 1.876, 0.0416, 0.0556, -0.204, 1.0572};

const double* primariesFor(int32_t colorSpace) {
    switch (colorSpace) {
    case 0: return kPrimariesBt601;
    case 1: return kPrimariesBt709;
    case 2:
    case 3: return kPrimariesSmpte;
    default: return nullptr;
    }
}

void multiplyInto(double* m, const double* by) {
    double result[9];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            result[3 * i + j] = m[3 * i] * by[j] + m[3 * i + 1] * by[3 + j] + m[3 * i + 2] * by[6 + j];
    for (int k = 0; k < 9; ++k)
        m[k] = result[k];
}

} // namespace

int32_t colorSpaceIndex(int32_t colorSpace, bool fullRange) {
    if (colorSpace < 0 || colorSpace > 3)
        return 5;
    return colorSpace + (fullRange ? 16 : 0);
}

const char* colorSpaceName(int32_t index) {
    static const char* const kNames[] = {"BT.601", "BT.709", "SMP240M", "USFCC", "Custom", "Unknown", "RGB"};
    static const char* const kFullRangeNames[] = {"BT.601 full range", "BT.709 full range", "SMP240M full range",
                                                  "USFCC full range", "Custom full range"};
    if (index >= 0 && index <= 6)
        return kNames[index];
    // Indexes 7 to 15 fall between the two tables and end as "Unknown"; 17 is entry 1, "BT.709
    // full range".
    if (index >= 16 && index <= 20)
        return kFullRangeNames[index - 16];
    return "Unknown";
}

const char* renderStatusName(int32_t status) {
    return status == 1 ? "software" : status == 2 ? "accelerated" : "unavailable";
}

// The count starts at 0, so a caller must take a reference before using methods that hold the
// component themselves: their hold would go 0, 1, 0 and delete it.
MediaComponent::MediaComponent(CorePlayer* player) : m_player(player) {
    m_playState.player = player;
    if (player)
        player->setMediaActive(true);
}

MediaComponent::~MediaComponent() {
    for (Scratch& scratch : m_scratch)
        std::free(scratch.bytes);
    delete m_platformSurface;
    delete m_gpuSurface;
    deleteCurrentPlane();
    m_playState.onTimelinePlayState(false, 0);
}

void MediaComponent::release() {
    if (--m_refCount == 0)
        delete this;
}

uint8_t* MediaComponent::scratchBuffer(int32_t length, int32_t index) {
    if (length < 0 || index < 0 || index >= kScratchBuffers - 1)
        return nullptr;
    Scratch& scratch = m_scratch[index + 1];
    if (scratch.bytes && scratch.capacity >= length)
        return scratch.bytes;
    std::free(scratch.bytes);
    // Resetting the slot drops tag and capacity with the old bytes, so claimScratchTag() has to
    // come after this call; a tag claimed earlier would be lost. Pointers handed out before the
    // growth are dead.
    scratch = Scratch{};
    // malloc(0) may return null, which would look like a failure, so an empty request gets one
    // byte.
    scratch.bytes = static_cast<uint8_t*>(std::malloc(length > 0 ? length : 1));
    if (scratch.bytes)
        scratch.capacity = length;
    return scratch.bytes;
}

bool MediaComponent::claimScratchTag(int32_t tag, int32_t level, int32_t index) {
    if (index < 0 || index >= kScratchBuffers - 1)
        return true;
    Scratch& scratch = m_scratch[index + 1];
    // With tag 7 held at level 2, a request for level 1 returns false, and one for level 3 records
    // 3 and returns true. The tag is recorded before the refill, so a caller that gets true must
    // fill the buffer.
    if (tag != -1 && scratch.tag == tag && scratch.level >= level)
        return false;
    scratch.tag = tag;
    scratch.level = level;
    return true;
}

void MediaComponent::setColorMatrix(int32_t colorSpace, bool fullRange) {
    const LumaWeights luma = lumaWeightsOf(colorSpace);
    // Limited range stretches 219 luma steps and 224 chroma steps to 255; 1.1643835 is 255 / 219.
    // With kb 0.0722, cb becomes 1.1384 * 1.8556 = 2.1124.
    const double ys = fullRange ? 1.0 : 1.1643835;
    const double cs = fullRange ? 1.0 : 255.0 / 224.0;
    const double cb = static_cast<float>(cs * (2 - 2 * luma.kb));
    const double cr = static_cast<float>(cs * (2 - 2 * luma.kr));
    const double g = 1 - luma.kr - luma.kb;
    // Before the primaries are applied, the rows yield blue, green and red from Y, Cb and Cr. A
    // green weight of 0 gives zero chroma terms instead of a division by zero.
    double m[9] = {ys, cb, 0, ys, g != 0 ? -(luma.kb * cb) / g : 0, g != 0 ? -(luma.kr * cr) / g : 0, ys, 0, cr};
    if (const double* primaries = primariesFor(colorSpace)) {
        multiplyInto(m, primaries);
        multiplyInto(m, kXyzToSrgb);
    }
    for (int k = 0; k < 9; ++k)
        m_colorMatrix[k] = static_cast<float>(m[k]);
    m_colorSpace = colorSpace;
    m_fullRange = fullRange;
    m_lumaOffset = fullRange ? 0 : 16;
}

bool MediaComponent::admitFrame(VideoDisplay* display, const uint8_t* data, int32_t length) {
    switch (m_playState.state) {
    case kMediaWaitingForKeyFrame:
        if (!isKeyFrame(display, data, length))
            return false;
        m_playState.state = kMediaPlaying;
        return true;
    case kMediaStoppedFrameShown:
        // After the one stopped picture, a key frame is still admitted while the player is hidden
        // or in the background; the state stays as it is.
        return m_player && m_player->isHiddenOrBackground() && isKeyFrame(display, data, length);
    default:
        return true;
    }
}

void MediaComponent::frameShown(bool decoded) {
    // admitFrame() lets frames through in kMediaStopped, and this step ends that after the first
    // decoded one. A failed decode leaves the way open for another try.
    if (decoded && m_playState.state == kMediaStopped)
        m_playState.state = kMediaStoppedFrameShown;
}

VideoSurface* MediaComponent::platformSurface(VideoDisplay*) {
    if (m_surfacesFailed)
        return nullptr;
    m_surfacesSuspended = false;
    return m_platformSurface;
}

VideoSurface* MediaComponent::gpuSurface(VideoDisplay*) {
    if (m_surfacesFailed)
        return nullptr;
    m_surfacesSuspended = false;
    return m_gpuSurface;
}

void MediaComponent::fallBackToBitmap(VideoDisplay*) { m_surfacesSuspended = true; }

void MediaComponent::releasePlatformSurface() {
    if (!m_platformSurface)
        return;
    delete m_platformSurface;
    m_platformSurface = nullptr;
    if (!m_gpuSurface)
        m_noSurfaceYet = true;
}

void MediaComponent::releaseGpuSurface() {
    if (!m_gpuSurface)
        return;
    delete m_gpuSurface;
    m_gpuSurface = nullptr;
    if (!m_platformSurface)
        m_noSurfaceYet = true;
}

void MediaComponent::deleteCurrentPlane() {
    delete m_currentPlane;
    m_currentPlane = nullptr;
    // Keeps prepareOutput() from trying to make a new plane for each frame; releaseDisplay()
    // clears the flag.
    m_planeLost = true;
}

bool MediaComponent::readableInSoftware() const {
    return const_cast<MediaComponent*>(this)->softwareDecoder() != nullptr;
}

bool MediaComponent::readPixel32(int32_t x, int32_t y, uint32_t& out) { return readPixelRgb32(x, y, out); }

bool MediaComponent::readRow32(int32_t x, int32_t y, int32_t count, uint32_t* out) {
    return readSpanRgb32(x << 16, y << 16, count, out);
}

bool MediaComponent::readSpanRgb16(int32_t x, int32_t y, int32_t count, uint16_t* out, bool rgb555) {
    SoftwareVideoFrame* frame = softwareDecoder();
    if (!frame)
        return false;
    frame->convertRow16(x, y, count, out, rgb555 ? kRgb555Mode : kRgb555Mode + 1);
    return true;
}

bool MediaComponent::readSpanRgb32(int32_t x, int32_t y, int32_t count, uint32_t* out) {
    SoftwareVideoFrame* frame = softwareDecoder();
    if (!frame)
        return false;
    frame->convertRow(x, y, count, out);
    return true;
}

bool MediaComponent::readPixelRgb32(int32_t x, int32_t y, uint32_t& out) {
    SoftwareVideoFrame* frame = softwareDecoder();
    if (!frame)
        return false;
    out = frame->convertPixel(x, y);
    return true;
}

bool MediaComponent::readPixelRgb16(int32_t x, int32_t y, uint16_t& out, bool rgb555) {
    SoftwareVideoFrame* frame = softwareDecoder();
    if (!frame)
        return false;
    // The position is 16.16 fixed point here and is cut to whole pixels, 0x28000 to 2, whereas
    // readPixelRgb32() passes its position on unchanged.
    out = frame->convertPixel16(x >> 16, y >> 16, rgb555 ? kRgb555Mode : kRgb555Mode + 1);
    return true;
}

void convertRows(uint8_t* pixels, int32_t stride, int32_t width, const SoftwareVideoFrame& frame, int32_t firstRow,
                 int32_t endRow) {
    YuvPlanes planes;
    if (endRow <= firstRow || !frame.getPlanes(planes) || !planes.y || !planes.u || !planes.v)
        return;
    planes.y += static_cast<int64_t>(firstRow) * planes.yStride;
    // Two luma rows share a chroma row: row 6 starts at chroma row 3. A band should start on an
    // even row, since an odd one begins in the middle of a pair.
    planes.u += static_cast<int64_t>(firstRow / 2) * planes.uvStride;
    planes.v += static_cast<int64_t>(firstRow / 2) * planes.uvStride;
    if (planes.a)
        planes.a += static_cast<int64_t>(firstRow) * planes.aStride;
    PixelDestination destination;
    destination.width = width;
    destination.height = endRow - firstRow;
    if (stride > 0) {
        destination.base = pixels + static_cast<int64_t>(stride) * firstRow;
        destination.rowBytes = stride;
    } else {
        // The band's first row is stored last: its rows run upwards in memory.
        destination.base = pixels + static_cast<int64_t>(stride) * (endRow - 1);
        // With stride -400 and rows 10 to 19 the base is pixels - 7600, the lowest address of the
        // band, and the row size turns positive.
        destination.rowBytes = -stride;
        destination.bottomUp = 1;
    }
    frame.convertBand(planes, width, endRow - firstRow, destination);
}

} // namespace coreplayer
