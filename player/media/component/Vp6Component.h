#pragma once

// The component of VP6 video (FLV codecs 4 and 5) over the platform's kit.
// VP6 with alpha carries two frames behind a 3-byte offset: the main frame
// and the alpha frame, decoded by a decoder of its own. A stream's pictures
// are cut by the adjustments of its second payload byte; an embedded
// video's are shown at its character's size.

#include "player/media/component/MediaComponent.h"
#include "player/media/video/SoftwareVideoFrame.h"

namespace coreplayer {

class Vp6KitDecoder;

class Vp6Component final : public MediaComponent {
public:
    explicit Vp6Component(CorePlayer* player);

    int32_t codecId(int32_t index) const override;
    bool decodeMessage(VideoDisplay* display, const StreamSample& message, bool allowAccelerated,
                       bool decodeOnly) override;
    bool decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) override;
    // The main frame's first byte has its top bit clear.
    bool isKeyFrame(VideoDisplay* display, const uint8_t* data, int32_t length) override;
    SoftwareVideoFrame* softwareDecoder() override;
    bool getInfo(std::string& text) const override;

    VideoSurface* platformSurface(VideoDisplay* display) override;
    VideoSurface* gpuSurface(VideoDisplay* display) override;
    void fallBackToBitmap(VideoDisplay* display) override;

    int32_t displayedWidth() const { return m_displayedWidth; }
    int32_t displayedHeight() const { return m_displayedHeight; }
    bool hasAlphaDecoder() const { return m_alpha != nullptr; }

private:
    ~Vp6Component() override;
    bool decode(VideoDisplay* display, const uint8_t* data, int32_t length, bool alpha, bool allowAccelerated,
                bool decodeOnly);
    bool decodeAlphaFrame(VideoDisplay* display, const uint8_t* frame, int32_t length, bool mainIsKey);
    bool ensureMainDecoder(VideoDisplay* display);
    bool readDisplayedSize(Vp6KitDecoder& decoder, const uint8_t* data, int32_t length);
    bool adjusts() const { return m_horizontalAdjustment >= 0 || m_verticalAdjustment >= 0; }
    // The main decoder's picture at the displayed size becomes the frame.
    bool takePicture();
    void renderIntoBitmap(SBitmapCore& bitmap);

    Vp6KitDecoder* m_main = nullptr;
    Vp6KitDecoder* m_alpha = nullptr;
    int32_t m_displayedWidth = 0;
    int32_t m_displayedHeight = 0;
    int32_t m_horizontalAdjustment = -1;
    int32_t m_verticalAdjustment = -1;
    SoftwareVideoFrame m_frame{0, 0};
};

} // namespace coreplayer
