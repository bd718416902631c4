#pragma once

// JPEG XR images decoded into premultiplied 32-bit cores: every pixel format
// jxrlib delivers (bilevel, 8 and 16 bits, fixed point, half and single
// float, RGBE, 5-5-5, 5-6-5, 10-10-10, CMYK) converted to 8-bit channels,
// high-dynamic-range values encoded with the sRGB curve, and a separately
// coded alpha plane merged with its own premultiplication. The core's
// visible size is the image's, its storage whole macroblocks.

#include <cstdint>
#include <memory>

namespace coreplayer {

class BitmapDecodeHost;
class JxrCodec;
class SBitmapCore;
struct BitsBuilder;

class JxrImageDecoder {
public:
    // host gives the size rule; core may be null for a header read.
    JxrImageDecoder(const uint8_t* data, int32_t length, SBitmapCore* core, BitmapDecodeHost* host);
    ~JxrImageDecoder();
    JxrImageDecoder(const JxrImageDecoder&) = delete;
    JxrImageDecoder& operator=(const JxrImageDecoder&) = delete;

    // False for an unreadable container, a pixel format no conversion takes
    // (the Y, Cb, Cr and direct CMYK ones) or a size the player refuses.
    bool readHeader(bool& hasAlphaPlane);
    // Without a header read first it reads the header and answers false.
    bool decode();

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    bool hasAlpha() const { return m_hasAlpha; }

private:
    const uint8_t* m_data;
    int32_t m_length;
    SBitmapCore* m_core;
    BitmapDecodeHost* m_host;
    std::unique_ptr<JxrCodec> m_codec;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_hasAlpha = false;
};

// The adapter of the bits builder.
void decodeJpegXrBits(BitsBuilder& builder);

} // namespace coreplayer
