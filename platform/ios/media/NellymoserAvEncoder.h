#pragma once

// One Nellymoser encoding state over libavcodec's encoder: 256 samples in,
// one 64-byte frame out per call.

#include "player/media/sound/NellymoserKit.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace coreplayer {

class NellymoserAvEncoder : public NellymoserKitEncoder {
public:
    // Null when libavcodec cannot open its encoder.
    static std::unique_ptr<NellymoserAvEncoder> create();
    ~NellymoserAvEncoder() override;

    bool encodeFrame(const int16_t* samples, uint8_t* frame) override;

private:
    NellymoserAvEncoder() = default;
    bool open();
    void close();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
    int64_t m_pts = 0;
};

} // namespace coreplayer
