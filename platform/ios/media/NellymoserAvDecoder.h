#pragma once

// One Nellymoser decoding state over libavcodec's decoder.

#include "platform/ios/media/AvCodecSession.h"
#include "player/media/sound/NellymoserKit.h"

namespace coreplayer {

class NellymoserAvDecoder : public NellymoserKitDecoder {
public:
    // Null when libavcodec cannot open its decoder.
    static std::unique_ptr<NellymoserAvDecoder> create();

    bool decodeFrame(const uint8_t* frame, int16_t* samples) override;

private:
    NellymoserAvDecoder() = default;
    bool open();

    AvCodecSession m_session;
};

} // namespace coreplayer
