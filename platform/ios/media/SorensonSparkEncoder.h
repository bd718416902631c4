#pragma once

// One libavcodec "flv" encoder of one picture size with its frame and
// packet. The quantiser is set per frame: from the quality setting, or
// moved a step at a time so that frames keep near the target size. The
// share of the picture left unchanged is measured on the luma of 16 x 16
// blocks against the previous frame.

#include "player/media/camera/SorensonEncoderKit.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace coreplayer {

class SorensonSparkEncoder : public SorensonKitEncoder {
public:
    static constexpr int32_t kMinQuantiser = 2;
    static constexpr int32_t kMaxQuantiser = 31;
    // Where the size-aimed quantiser starts, and what a frame without a
    // target or quality gets.
    static constexpr int32_t kDefaultQuantiser = 8;

    SorensonSparkEncoder() = default;
    ~SorensonSparkEncoder() override;
    SorensonSparkEncoder(const SorensonSparkEncoder&) = delete;
    SorensonSparkEncoder& operator=(const SorensonSparkEncoder&) = delete;

    bool open(int32_t width, int32_t height);
    SorensonEncodeOutput encode(const SorensonEncodeInput& input, uint8_t* output, size_t capacity) override;

    // 1 (smallest) to 100 (best) as a quantiser, 31 down to 2.
    static int32_t quantiserForQuality(int32_t quality);

private:
    void close();
    int32_t measureUnchanged();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int64_t m_pts = 0;
    int32_t m_aimedQuantiser = kDefaultQuantiser;
    std::vector<uint8_t> m_previousLuma;
};

} // namespace coreplayer
