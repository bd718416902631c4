/*
 * Turns a JPEG XR image in memory into premultiplied B, G, R, A bytes in a bitmap core.
 * decodeJpegXrBits drives a JxrImageDecoder: readHeader opens the codec and settles size and
 * alpha, then decode has the codec deliver the whole image in its stored format. A PixelConverter
 * built from the codec's description then rewrites it pixel by pixel into the locked core.
 * readHeader has to succeed before decode can produce pixels, because the open codec is the state
 * the two share. A refusal at either step reaches the caller as builder.failed.
 */
#include "player/render/bitmap/decode/JxrImageDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitmapFormat.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/render/bitmap/decode/JxrCodec.h"

namespace coreplayer {
namespace {

// Sizes the fixed arrays of RawPixel and of convert(). readHeader refuses images with more
// channels, and cmykToRgb reads index 4 without a check, so the value must stay at 5 or more.
constexpr int32_t kMaxChannels = 8;

// Formats stored blue first.
bool storedBlueFirst(uint8_t format)
{
    // These formats need channels 0 and 2 exchanged in convert(), which otherwise takes channel 0
    // as red.
    return format == kJxr24bppBGR || format == 0x0e || format == kJxr32bppBGRA || format == kJxr32bppPBGRA;
}

bool isCmyk(uint8_t format)
{
    // For these formats channel 3 is K, and a fifth channel, if present, is alpha; cmykToRgb
    // depends on that order.
    return format == 0x1c || format == 0x1f || format == 0x2c || format == 0x2d;
}

// The Y, Cb, Cr and direct CMYK formats: jxrlib's format table knows only
// 0x44, 0x45 and 0x48 of them, and hands those over in packed layouts of its
// own that no tool of the library converts to check a reading against.
bool isRefusedModel(uint8_t format)
{
    return format == 0x43 || (format >= 0x44 && format <= 0x56);
}

// Colour premultiplied already: colour is kept within alpha.
bool isPremultipliedInteger(uint8_t format)
{
    return format == kJxr32bppPBGRA || format == kJxr64bppPRGBA;
}

float halfToFloat(uint16_t half)
{
    // Sign, 5 exponent bits and 10 mantissa bits. A normal value is (1024 + mantissa) *
    // 2^(exponent - 25): 0x3c00 has exponent 15 and mantissa 0, so 1024 * 2^-10 = 1. Exponent 0
    // has no implied leading bit, and 31 marks infinity or NaN.
    const uint32_t sign = uint32_t(half >> 15) << 31;
    const int32_t exponent = (half >> 10) & 0x1f;
    const uint32_t mantissa = half & 0x3ff;
    float value;
    if (exponent == 0)
        value = std::ldexp(float(mantissa), -24);
    else if (exponent == 31)
        value = mantissa ? NAN : INFINITY;
    else
        value = std::ldexp(float(mantissa | 0x400), exponent - 25);
    return sign ? -value : value;
}

uint8_t toByte(float value)
{
    // Written as a negated comparison so that NaN also ends here as 0; together with the upper
    // bound it keeps lround to values that fit a byte.
    if (!(value > 0))
        return 0;
    if (value >= 255)
        return 255;
    return uint8_t(std::lround(value));
}

// Linear light to the sRGB curve, then to 8 bits.
uint8_t srgbByte(float linear)
{
    // Negative input takes the straight segment and toByte turns it into 0; input above 1 is cut
    // at 255. Linear 0.5 encodes to about 0.735, which gives 188.
    const float encoded = linear <= 0.003130805f ? 12.92f * linear : 1.055f * std::pow(linear, 1 / 2.4f) - 0.055f;
    return toByte(encoded * 255);
}

uint8_t premultiplyByPlane(uint32_t value, uint32_t alpha)
{
    // Divides by 255 without a division. Alpha 255 leaves colour unchanged: 255 * 255 = 65025,
    // plus 254 plus 1 is 65280, and shifted down by 8 that is 255 again.
    const uint32_t product = value * alpha;
    return uint8_t((product + (product >> 8) + 1) >> 8);
}

// One pixel read from the stored row: 8-bit channels, or floats for the
// fixed-point, half, float and RGBE depths.
struct RawPixel {
    // Tells which array holds the samples; convert() ignores the other one. The zero defaults
    // stand for channels that no read fills.
    bool isFloat = false;
    int32_t count = 0;
    uint32_t bytes[kMaxChannels] = {};
    float floats[kMaxChannels] = {};
};

// Copies what it needs from the codec at construction, so the codec must be open by then.
// convert() runs a fixed sequence: unpack the sample, fold K into the colour, reduce to bytes, put
// the channels in order, premultiply.
class PixelConverter {
public:
    explicit PixelConverter(const JxrCodec& codec)
        : m_format(codec.pixelFormat()), m_depth(codec.bitDepth()), m_channels(std::min(codec.channels(), kMaxChannels)),
          m_bytesPerPixel(codec.bitsPerPixel() / 8), m_hasAlpha(codec.formatHasAlpha()),
          m_alphaPlane(codec.hasAlphaPlane())
    {
    }

    // Pixel x of a stored row as B, G, R, A bytes, premultiplied.
    void convert(const uint8_t* row, int32_t x, uint8_t* out) const
    {
        RawPixel raw = read(row, x);
        // Has to come before the byte conversion: float ink values must be subtracted as they are,
        // not after the sRGB curve.
        if (isCmyk(m_format))
            cmykToRgb(raw);
        uint8_t channel[kMaxChannels];
        for (int32_t i = 0; i < raw.count; ++i) {
            // Alpha is the last channel still counted, which is why cmykToRgb moves it down when
            // it removes K.
            const bool alpha = m_hasAlpha && i == raw.count - 1;
            // Alpha is scaled linearly, never through the curve. The premultiplied float format is
            // scaled linearly here too, because with an alpha plane premultiply() applies the
            // curve itself.
            channel[i] = !raw.isFloat ? uint8_t(raw.bytes[i])
                         : alpha || m_format == kJxr128bppPRGBAFloat ? toByte(raw.floats[i] * 255)
                                                                      : srgbByte(raw.floats[i]);
        }
        const int32_t colours = m_hasAlpha ? raw.count - 1 : raw.count;
        // With fewer than three colour channels the first one serves as gray for all three
        // outputs.
        uint8_t r = channel[0], g = channel[0], b = channel[0];
        if (colours >= 3) {
            g = channel[1];
            r = storedBlueFirst(m_format) ? channel[2] : channel[0];
            b = storedBlueFirst(m_format) ? channel[0] : channel[2];
        }
        uint8_t a = 255;
        if (m_hasAlpha) {
            a = channel[raw.count - 1];
            premultiply(r, g, b, a);
        }
        out[0] = b;
        out[1] = g;
        out[2] = r;
        out[3] = a;
    }

private:
    RawPixel read(const uint8_t* row, int32_t x) const
    {
        RawPixel raw;
        raw.count = m_channels;
        switch (m_depth) {
        case kJxrBd1White:
        case kJxrBd1Black: {
            // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted down by 5.
            const bool set = (row[x / 8] >> (7 - x % 8)) & 1;
            raw.count = 1;
            // With kJxrBd1White a clear bit becomes 255 and a set bit 0; with kJxrBd1Black it is
            // the other way round.
            raw.bytes[0] = (m_depth == kJxrBd1White) == !set ? 255 : 0;
            return raw;
        }
        case kJxrBd5:
        case kJxrBd565: {
            // Blue in the low bits; the channels come back red first.
            const uint32_t word = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
            const bool wide = m_depth == kJxrBd565;
            const uint32_t red = wide ? word >> 11 : (word >> 10) & 0x1f;
            const uint32_t green = wide ? (word >> 5) & 0x3f : (word >> 5) & 0x1f;
            const uint32_t blue = word & 0x1f;
            raw.count = 3;
            // Repeating the top bits in the low ones stretches the range to its full end: 31 gives
            // 248 | 7 = 255, where a plain shift would stop at 248. The six-bit green does the
            // same with 63, as 252 | 3.
            raw.bytes[0] = red << 3 | red >> 2;
            raw.bytes[1] = wide ? green << 2 | green >> 4 : green << 3 | green >> 2;
            raw.bytes[2] = blue << 3 | blue >> 2;
            return raw;
        }
        case kJxrBd10: {
            uint32_t word;
            std::memcpy(&word, row + 4 * x, 4);
            raw.count = 3;
            // Ten bits become eight by dropping the lowest two, so 1023 gives 255.
            raw.bytes[0] = ((word >> 20) & 0x3ff) >> 2;
            raw.bytes[1] = ((word >> 10) & 0x3ff) >> 2;
            raw.bytes[2] = (word & 0x3ff) >> 2;
            return raw;
        }
        default:
            break;
        }
        // From here on samples occupy whole bytes; the packed depths above have returned already.
        const uint8_t* pixel = row + int64_t(x) * m_bytesPerPixel;
        for (int32_t i = 0; i < raw.count; ++i)
            readSample(pixel, i, raw);
        if (m_format == kJxr32bppRGBE) {
            // The fourth byte is an exponent shared by the three colours, biased by 128, with 8
            // more taken off because the mantissas are eighths-of-a-byte fractions of 256.
            // Exponent byte 128 gives a scale of 2^-8, so a mantissa of 128 reads as 0.5.
            const float scale = std::ldexp(1.0f, int32_t(pixel[3]) - 136);
            raw.isFloat = true;
            // The exponent is no channel of its own, so the count falls to three and the bytes
            // readSample stored are ignored.
            raw.count = 3;
            for (int32_t i = 0; i < 3; ++i)
                raw.floats[i] = float(pixel[i]) * scale;
        }
        return raw;
    }

    void readSample(const uint8_t* pixel, int32_t i, RawPixel& raw) const
    {
        switch (m_depth) {
        case kJxrBd8:
            raw.bytes[i] = pixel[i];
            return;
        case kJxrBd16: {
            uint16_t v;
            std::memcpy(&v, pixel + 2 * i, 2);
            // Keeps the high byte: 0xabcd becomes 0xab.
            raw.bytes[i] = v >> 8;
            return;
        }
        case kJxrBd16S: {
            int16_t v;
            std::memcpy(&v, pixel + 2 * i, 2);
            raw.isFloat = true;
            // Fixed point with 13 fraction bits: 8192 is 1.0. Values below 0 or above 1 are
            // possible and are cut later by toByte.
            raw.floats[i] = std::ldexp(float(v), -13);
            return;
        }
        case kJxrBd16F: {
            uint16_t v;
            std::memcpy(&v, pixel + 2 * i, 2);
            raw.isFloat = true;
            raw.floats[i] = halfToFloat(v);
            return;
        }
        case kJxrBd32: {
            uint32_t v;
            std::memcpy(&v, pixel + 4 * i, 4);
            raw.bytes[i] = v >> 24;
            return;
        }
        case kJxrBd32S: {
            int32_t v;
            std::memcpy(&v, pixel + 4 * i, 4);
            raw.isFloat = true;
            // Fixed point with 24 fraction bits: 16777216 is 1.0.
            raw.floats[i] = std::ldexp(float(v), -24);
            return;
        }
        case kJxrBd32F:
            raw.isFloat = true;
            std::memcpy(&raw.floats[i], pixel + 4 * i, 4);
            return;
        default:
            return;
        }
    }

    void cmykToRgb(RawPixel& raw) const
    {
        // Each colour becomes full scale minus its ink minus K, held at 0: ink 100 with K 50 gives
        // 255 - 100 - 50 = 105. The maximum is needed because heavy ink would go negative and wrap
        // in the unsigned array.
        if (raw.count < 4)
            return;
        if (raw.isFloat) {
            const float k = raw.floats[3];
            for (int32_t i = 0; i < 3; ++i)
                raw.floats[i] = std::max(0.0f, 1 - raw.floats[i] - k);
        } else {
            const int32_t k = int32_t(raw.bytes[3]);
            for (int32_t i = 0; i < 3; ++i)
                raw.bytes[i] = uint32_t(std::max(0, 255 - int32_t(raw.bytes[i]) - k));
        }
        // K leaves the pixel; an alpha channel moves down to follow the colour.
        raw.bytes[3] = raw.bytes[4];
        // Index 4 lies inside the array even for a pixel without alpha, where it is simply zero
        // and no longer counted.
        raw.floats[3] = raw.floats[4];
        raw.count -= 1;
    }

    void premultiply(uint8_t& r, uint8_t& g, uint8_t& b, uint8_t a) const
    {
        // Expects final 8-bit channels. The branch depends on where alpha came from: colour stored
        // premultiplied with interleaved alpha is only capped, so 200 under alpha 100 becomes 100.
        uint8_t* colours[3] = {&r, &g, &b};
        for (uint8_t* c : colours) {
            if (m_alphaPlane) {
                // A plane of its own: premultiplied colour keeps its value,
                // linear float colour takes the curve, the rest is scaled.
                if (isPremultipliedInteger(m_format))
                    continue;
                if (m_format == kJxr128bppPRGBAFloat)
                    *c = srgbByte(float(*c) / 255);
                *c = premultiplyByPlane(*c, a);
            } else if (isPremultipliedInteger(m_format)) {
                *c = std::min(*c, a);
            } else {
                *c = uint8_t((uint32_t(*c) * a) >> 8);
            }
        }
    }

    uint8_t m_format;
    int32_t m_depth;
    int32_t m_channels;
    int32_t m_bytesPerPixel;
    bool m_hasAlpha;
    bool m_alphaPlane;
};

} // namespace

// The bytes, core and host are borrowed and must outlive the decoder. A negative length becomes 0,
// since readHeader casts it to size_t, where it would turn into a huge size.
JxrImageDecoder::JxrImageDecoder(const uint8_t* data, int32_t length, SBitmapCore* core, BitmapDecodeHost* host)
    : m_data(data), m_length(std::max(length, 0)), m_core(core), m_host(host)
{
}

// Defined here because the header only declares JxrCodec, and unique_ptr needs the complete type
// to delete it.
JxrImageDecoder::~JxrImageDecoder() = default;

bool JxrImageDecoder::readHeader(bool& hasAlphaPlane)
{
    hasAlphaPlane = false;
    m_codec = std::make_unique<JxrCodec>();
    // open() comes first because the codec's other answers mean something only after it succeeds.
    // A null host skips the size rule.
    if (!m_codec->open(m_data, size_t(m_length)) || isRefusedModel(m_codec->pixelFormat()) ||
        m_codec->channels() < 1 || m_codec->channels() > kMaxChannels ||
        (m_host && !m_host->isBitmapSizeAllowed(m_codec->width(), m_codec->height()))) {
        // Dropping the codec is what tells decode() that there is no accepted header.
        m_codec.reset();
        return false;
    }
    m_width = m_codec->width();
    m_height = m_codec->height();
    hasAlphaPlane = m_codec->hasAlphaPlane();
    m_hasAlpha = m_codec->formatHasAlpha() || hasAlphaPlane;
    return true;
}

bool JxrImageDecoder::decode()
{
    // The answer is false even when the header turns out readable, but the codec then stays open,
    // so a second call goes on to the pixels.
    if (!m_codec) {
        bool plane = false;
        readHeader(plane);
        return false;
    }
    if (!m_core)
        return false;
    // Rounded up to whole 16-pixel macroblocks: a width of 100 gets storage for 112. The visible
    // size stays the image's own.
    const int32_t storageWidth = (m_width + 15) / 16 * 16;
    const int32_t storageHeight = m_codec->paddedHeight();
    if (!m_core->hasBits() &&
        !m_core->createBitsWithLogicalSize(bmArgb32, m_width, m_height, storageWidth, storageHeight, nullptr, false,
                                           false))
        return false;
    m_core->setHasAlpha(m_hasAlpha);
    m_core->lockBits(true);
    const size_t stride = size_t(m_codec->rowBytes());
    uint8_t* pixels = m_core->pixels();
    JxrSharedBytes stored;
    // Each output row takes 4 bytes per pixel, so the core's stride is checked before the
    // expensive decode. If the check fails, stored stays empty and the function still passes
    // through unlockBits.
    if (pixels && m_core->rowBytes() >= m_width * 4)
        stored = m_codec->decodeImage();
    const bool ok = stored.bytes() != nullptr;
    if (ok) {
        const PixelConverter converter(*m_codec);
        // Converts the visible rows only; the codec's padding rows below m_height are decoded but
        // not copied.
        for (int32_t y = 0; y < m_height; ++y) {
            const uint8_t* row = stored.bytes() + size_t(y) * stride;
            uint8_t* out = pixels + int64_t(y) * m_core->rowBytes();
            for (int32_t x = 0; x < m_width; ++x)
                converter.convert(row, x, out + 4 * x);
        }
    }
    m_core->unlockBits();
    return ok;
}

void decodeJpegXrBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    JxrImageDecoder decoder(builder.imageData(), builder.imageLength, &core, &builder.host);
    bool alphaPlane = false;
    // The image data is skipped only after a full decode; the failure and header-only exits leave
    // the reader where it is.
    if (!decoder.readHeader(alphaPlane)) {
        builder.failed = true;
        return;
    }
    if (builder.headerOnly) {
        core.setHeader(bmArgb32, decoder.width(), decoder.height(), 0, decoder.hasAlpha(), false);
        return;
    }
    if (!decoder.decode()) {
        builder.failed = true;
        return;
    }
    builder.skipImageData();
}

} // namespace coreplayer
