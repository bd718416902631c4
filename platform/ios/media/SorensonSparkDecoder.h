#pragma once

// A Sorenson H.263 decoder of the kit: libavcodec's decoder of the codec,
// kept to one picture size.

#include <cstdint>

#include "platform/ios/media/AvCodecSession.h"
#include "player/media/video/SorensonKit.h"

namespace coreplayer {

class SorensonSparkDecoder : public SorensonKitDecoder {
public:
    // Null when libavcodec cannot open a decoder.
    static SorensonSparkDecoder* create(int32_t width, int32_t height);

    int32_t decode(const uint8_t* data, int32_t length) override;
    bool picture(YuvPlanes& planes) const override;
    bool setDeblocking(int32_t level) override;

private:
    SorensonSparkDecoder(int32_t width, int32_t height) : m_width(width), m_height(height) {}
    bool open();

    int32_t m_width;
    int32_t m_height;
    AvCodecSession m_session;
    // The last picture decoded, held by the session; null when the last
    // decode gave none.
    const AVFrame* m_picture = nullptr;
};

} // namespace coreplayer
