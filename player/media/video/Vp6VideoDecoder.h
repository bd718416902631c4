#pragma once

// The decoder of VP6 video (codec 4) and VP6 with an alpha picture (codec
// 5) over the platform's kit. Each packet carries the pixels to cut from
// the coded picture's right and bottom edges.

#include <cstdint>
#include <string>

#include "player/media/video/StreamVideoDecoder.h"

namespace coreplayer {

class Vp6KitDecoder;

class Vp6VideoDecoder final : public StreamVideoDecoder {
public:
    Vp6VideoDecoder() = default;

    int32_t getComponentInfo(std::string& info) override;
    int32_t displayWidth() const { return m_displayWidth; }
    int32_t displayHeight() const { return m_displayHeight; }

protected:
    int32_t decodeFrame(const StreamSample& message, VideoFrameRecord& output) override;
    int32_t prepare() override;

private:
    ~Vp6VideoDecoder() override;
    bool decodeAlpha(const uint8_t* bytes, int32_t alphaOffset, int32_t available);
    bool readDisplaySize(Vp6KitDecoder& decoder, const uint8_t* data, int32_t length);
    static Vp6KitDecoder* createKitDecoder();

    Vp6KitDecoder* m_main = nullptr;
    Vp6KitDecoder* m_alpha = nullptr;
    int32_t m_displayWidth = 0;
    int32_t m_displayHeight = 0;
    int32_t m_horizontalCut = 0;
    int32_t m_verticalCut = 0;
    bool m_hasAlpha = false;
};

} // namespace coreplayer
