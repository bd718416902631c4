#pragma once

// The component of screen video (FLV codecs 3 and 6): the picture's blocks
// kept between pictures and copied into the display object's bitmap. It has
// no software frame and no surfaces: the bitmap holds the pixels.

#include "player/media/component/MediaComponent.h"
#include "player/media/video/ScreenVideoBlockDecoder.h"
#include "player/media/video/ZlibBlockInflater.h"

namespace coreplayer {

class ScreenVideoComponent final : public MediaComponent {
public:
    explicit ScreenVideoComponent(CorePlayer* player);

    int32_t codecId(int32_t index) const override;
    bool decodeMessage(VideoDisplay* display, const StreamSample& message, bool allowAccelerated,
                       bool decodeOnly) override;
    bool decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) override;
    // A picture whose frame type is 1.
    bool isKeyFrame(VideoDisplay* display, const uint8_t* data, int32_t length) override;
    SoftwareVideoFrame* softwareDecoder() override { return nullptr; }

    const ScreenVideoBlockDecoder& blocks() const { return m_blocks; }
    // The blocks into the bitmap, alpha 255; nothing for a platform-backed one.
    void copyToBitmap(SBitmapCore& bitmap) const;

private:
    ~ScreenVideoComponent() override = default;
    bool decode(VideoDisplay* display, const uint8_t* data, int32_t length, bool decodeOnly);

    ZlibBlockInflater m_inflater;
    ScreenVideoBlockDecoder m_blocks;
};

} // namespace coreplayer
