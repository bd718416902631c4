#pragma once

// One Nellymoser decoding state over libavcodec's decoder.

#include "player/media/sound/NellymoserKit.h"

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

namespace coreplayer {

class NellymoserAvDecoder : public NellymoserKitDecoder {
public:
    // Null when libavcodec cannot open its decoder.
    static std::unique_ptr<NellymoserAvDecoder> create();
    ~NellymoserAvDecoder() override;

    bool decodeFrame(const uint8_t* frame, int16_t* samples) override;

private:
    NellymoserAvDecoder() = default;
    bool open();

    AVCodecContext* m_context = nullptr;
    AVFrame* m_frame = nullptr;
    AVPacket* m_packet = nullptr;
};

} // namespace coreplayer
