#pragma once

// The camera's encoder: Sorenson H.263 frames (codec 2) from the platform's
// kit, key frames at the camera's interval and after every size change,
// the size of each frame aimed at the bandwidth over the frame rate (none
// at a rate of 0), and frames dropped while the bytes sent in the last
// second exceed the bandwidth.

#include "player/media/camera/FrameRateHistory.h"
#include "player/media/camera/SorensonEncoderKit.h"
#include "player/media/camera/VideoEncoder.h"

#include <memory>
#include <vector>

namespace coreplayer {

class SorensonVideoEncoder final : public VideoEncoder {
public:
    static constexpr int32_t kCodecId = 2;

    explicit SorensonVideoEncoder(SorensonEncoderKit* kit);
    ~SorensonVideoEncoder() override;

    int32_t codecId() const override { return kCodecId; }
    MediaMessage* encode(const CameraEncodingFrame& frame, int32_t& unchanged) override;

    // Room for the largest picture of the size: whole 64-byte rows of 4-byte
    // pixels, whole 16-row bands, and a margin.
    static size_t outputBufferSize(int32_t width, int32_t height);
    size_t outputCapacity() const { return m_output.size(); }

private:
    bool setUp(int32_t width, int32_t height, int32_t pixelFormat);
    void updateRate(const CameraSettings& settings, float frameRate);

    SorensonEncoderKit* m_kit;
    std::unique_ptr<SorensonKitEncoder> m_encoder;
    int32_t m_width = -1;
    int32_t m_height = -1;
    int32_t m_pixelFormat = -1;
    std::vector<uint8_t> m_output;
    // 0: the next frame is a key frame.
    int32_t m_frameCounter = 0;
    int32_t m_lastBandwidth = -1;
    int32_t m_lastQuality = -1;
    float m_lastFrameRate = -1;
    int32_t m_targetSize = 0;
    int32_t m_quality = 0;
    int32_t m_lastUnchanged = 0;
    FrameRateHistory m_sizes;
};

} // namespace coreplayer
