#pragma once

// A VP6 picture decoder of the kit: libavcodec's VP6 decoder fed the
// pictures the player has already separated from their adjustment byte and
// alpha offset. The main picture's decoder takes its alpha plane from the
// luma of the alpha decoder attached to it.

#include <cstdint>

#include "platform/ios/media/AvCodecSession.h"
#include "player/media/video/DecodedPicture.h"
#include "player/media/video/Vp6Kit.h"

namespace coreplayer {

class Vp6AvDecoder final : public Vp6KitDecoder, public DecodedPicture {
public:
    // Null when libavcodec cannot open a decoder.
    static Vp6AvDecoder* create();

    // libavcodec has no post-processing stage for VP6: pictures come out as
    // the stream's own loop filter leaves them, at any level.
    void setPostProcessing(int32_t level) override {}
    bool codedSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height) override;
    bool decode(const uint8_t* data, int32_t length) override;
    void attachAlpha(Vp6KitDecoder* alpha) override { m_alpha = static_cast<Vp6AvDecoder*>(alpha); }
    const DecodedPicture* outputPicture(int32_t width, int32_t height) override;

    bool getPlanes(YuvPlanes& planes) const override;
    int32_t pictureWidth() const override { return m_width; }
    int32_t pictureHeight() const override { return m_height; }

private:
    Vp6AvDecoder() = default;
    bool open();

    AvCodecSession m_session;
    // The last picture decoded, held by the session; null when the last
    // decode gave none.
    const AVFrame* m_picture = nullptr;
    Vp6AvDecoder* m_alpha = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

} // namespace coreplayer
