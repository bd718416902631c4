/*
 * Turns camera frames into video messages, one call of encode at a time. Each call rebuilds the
 * kit's encoder if the picture's size or format changed, refreshes the size or quality aim,
 * decides on a key frame, encodes into m_output and copies the result behind a tag byte into a new
 * message. m_frameCounter ties the steps together: 0 asks for a key frame, so setUp and the paths
 * that discard a picture set it back to 0.
 */
#include "player/media/camera/SorensonVideoEncoder.h"

#include "player/core/util/PlatformTimer.h"
#include "player/net/rtmp/MediaMessage.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace coreplayer {

namespace {

// The FLV video tag byte: frame type in the high four bits, codec 2 in the low four. A key frame
// is type 1, hence 0x12.
uint8_t videoTagByte(int32_t frameType)
{
    switch (frameType) {
    case kSorensonKeyFrame:
        return 0x12;
    case kSorensonInterFrame:
        return 0x22;
    case kSorensonDisposableFrame:
        return 0x32;
    default:
        return 0x02;
    }
}

} // namespace

SorensonVideoEncoder::SorensonVideoEncoder(SorensonEncoderKit* kit)
    : m_kit(kit)
{
}

SorensonVideoEncoder::~SorensonVideoEncoder() = default;

size_t SorensonVideoEncoder::outputBufferSize(int32_t width, int32_t height)
{
    // Adding 60 is enough to round up, as a row is a multiple of 4 bytes. For 100 x 100, 400 bytes
    // become 448 and 100 rows become 112, so the buffer takes 448 * 112 + 1024 = 51200 bytes.
    const size_t rowBytes = (size_t(width) * 4 + 60) & ~size_t(63);
    const size_t rows = (size_t(height) + 15) & ~size_t(15);
    return rowBytes * rows + 1024;
}

bool SorensonVideoEncoder::setUp(int32_t width, int32_t height, int32_t pixelFormat)
{
    m_width = width;
    m_height = height;
    m_pixelFormat = pixelFormat;
    m_frameCounter = 0;
    // The old encoder and buffer go before the checks, so a failed set-up leaves both empty, which
    // encode tests for. The new size is already stored by then, so encode does not try again until
    // the size or format changes.
    m_encoder.reset();
    m_output.clear();
    if (!m_kit || width <= 0 || height <= 0)
        return false;
    m_encoder = m_kit->createEncoder(width, height);
    if (!m_encoder)
        return false;
    m_output.resize(outputBufferSize(width, height));
    return true;
}

void SorensonVideoEncoder::updateRate(const CameraSettings& settings, float frameRate)
{
    if (settings.bandwidth == m_lastBandwidth && settings.quality == m_lastQuality && frameRate == m_lastFrameRate)
        return;
    m_lastBandwidth = settings.bandwidth;
    m_lastQuality = settings.quality;
    m_lastFrameRate = frameRate;
    // A set quality wins over the bandwidth: the target size becomes 0 and the kit works from the
    // quality alone.
    if (settings.quality > 0) {
        m_targetSize = 0;
        m_quality = settings.quality;
        return;
    }
    m_quality = 0;
    // Without a frame rate there is no share of the bandwidth per frame.
    // A large bandwidth over a rate of a frame a second or less is more
    // bytes than a size holds: the aim stays the largest.
    const double share = frameRate > 0 ? double(settings.bandwidth) / double(frameRate) : 0.0;
    // A bandwidth of 16384 at 15 frames per second gives 1092 bytes a frame.
    m_targetSize = int32_t(std::min(share, double(std::numeric_limits<int32_t>::max())));
}

MediaMessage* SorensonVideoEncoder::encode(const CameraEncodingFrame& frame, int32_t& unchanged)
{
    // Set before the early return, so a call without pixels still reports the last measured value.
    unchanged = m_lastUnchanged;
    if (!frame.pixels)
        return nullptr;
    if (frame.width != m_width || frame.height != m_height || frame.pixelFormat != m_pixelFormat)
        setUp(frame.width, frame.height, frame.pixelFormat);
    if (!m_encoder || m_output.empty()) {
        unchanged = 0;
        return nullptr;
    }
    updateRate(frame.settings, frame.frameRate);

    // Read before the counter moves on. An interval of 3 runs it through 0, 1, 2, 0, making every
    // third frame a key frame; 0 just counts up after the first, and -1 holds it at 0 so that each
    // frame is one.
    const bool keyFrame = m_frameCounter == 0;
    const int32_t interval = frame.settings.keyFrameInterval;
    if (interval == 0)
        ++m_frameCounter;
    else if (interval == -1)
        m_frameCounter = 0;
    else
        m_frameCounter = (m_frameCounter + 1) % interval;

    SorensonEncodeInput input;
    input.pixels = frame.pixels;
    input.bytesPerPixel = frame.pixelFormat == 4 ? 4 : 3;
    input.stride = frame.width * input.bytesPerPixel;
    input.keyFrame = keyFrame;
    input.targetSize = m_targetSize;
    input.quality = m_quality;
    input.frameRate = frame.frameRate;
    const SorensonEncodeOutput output = m_encoder->encode(input, m_output.data(), m_output.size());
    // A frame the kit could not encode sends nothing; the next one must be
    // a key frame, since the peer never saw this one.
    if (!output.encoded || output.length <= 0 || size_t(output.length) > m_output.size()) {
        m_frameCounter = 0;
        return nullptr;
    }
    m_lastUnchanged = output.unchanged;
    unchanged = output.unchanged;

    const int64_t now = platformGetTimerMs();
    // Dropping applies only with both a bandwidth and a quality set, when no target size limits
    // the frames; otherwise the history is emptied.
    if (frame.settings.bandwidth <= 0 || frame.settings.quality <= 0) {
        m_sizes.clear();
    } else {
        if (m_sizes.measure().valuePerSecond > double(frame.settings.bandwidth)) {
            // The dropped frame counts as 0 bytes, and the next must be a key frame because the
            // peer never gets this one.
            m_sizes.record(0, frame.frameRate, now);
            m_frameCounter = 0;
            return nullptr;
        }
        m_sizes.record(output.length, frame.frameRate, now);
    }

    // One byte more than the picture, for the tag in front.
    MediaMessage* message = MediaMessage::create(uint32_t(output.length) + 1);
    if (!message)
        return nullptr;
    message->setType(kRtmpVideo);
    message->setTimestamp(uint32_t(now));
    message->data()[0] = videoTagByte(output.frameType);
    std::memcpy(message->data() + 1, m_output.data(), size_t(output.length));
    if (!message->setDataSize(uint32_t(output.length) + 1)) {
        message->release();
        return nullptr;
    }
    return message;
}

} // namespace coreplayer
