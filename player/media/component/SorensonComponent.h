#pragma once

// The component of Sorenson H.263 video (FLV codec 2) over the platform's
// kit: decodes straight into the display object's bitmap on the software
// path, or hands the planes to a surface or stage-video plane. A picture of
// another size replaces the decoder on its first frame; memory running out
// gives the kit's shared buffers back.

#include "player/media/component/MediaComponent.h"
#include "vm/gc/OOMListener.h"

namespace coreplayer {

class SorensonFrame;

class SorensonComponent final : public MediaComponent, private TVgc::OOMListener {
public:
    explicit SorensonComponent(CorePlayer* player);

    int32_t codecId(int32_t index) const override { return index == 0 ? 2 : -1; }
    // The payload's first byte is the FLV video byte; the picture follows.
    bool decodeMessage(VideoDisplay* display, const StreamSample& message, bool allowAccelerated,
                       bool decodeOnly) override;
    bool decodeFrame(VideoDisplay* display, const uint8_t* data, int32_t length) override;
    // True without a decoder, so that a stream that lost it starts again.
    bool isKeyFrame(VideoDisplay* display, const uint8_t* data, int32_t length) override;
    SoftwareVideoFrame* softwareDecoder() override;
    bool getInfo(std::string& text) const override;

    VideoSurface* platformSurface(VideoDisplay* display) override;
    VideoSurface* gpuSurface(VideoDisplay* display) override;
    void fallBackToBitmap(VideoDisplay* display) override;

    const SorensonFrame* frame() const { return m_frame; }
    void memoryStatusChange(uint32_t from, uint32_t to) override;

private:
    ~SorensonComponent() override;
    bool decode(VideoDisplay* display, const uint8_t* data, int32_t length, bool allowAccelerated, bool decodeOnly);
    // The kit's result for the picture, decoded into the bitmap when it is the output.
    int32_t decodePicture(VideoDisplay* display, const uint8_t* data, int32_t length, bool decodeOnly);
    void uploadCurrentFrame(int32_t bitmapHeight);

    SorensonFrame* m_frame = nullptr;
};

} // namespace coreplayer
