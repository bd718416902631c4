#pragma once

// One JPEG XR container in memory opened through jxrlib: its first image's
// pixel format, size and alpha plane, and its pixels decoded in the pixel
// format as stored. The library asserts and faults on damaged streams, so
// it runs in a child process of its own for each step, whose results come
// back through shared memory: a child that fails, or outlives its time
// limit, takes only itself down and the image is refused. The bytes must outlive the object.

#include <cstddef>
#include <cstdint>

namespace coreplayer {

// The last byte of the JPEG XR pixel-format identifiers
// (6FDDC324-4E03-4BFE-B185-3D77768DC9xx).
enum JxrPixelFormat : uint8_t {
    kJxrBlackWhite = 0x05,
    kJxr8bppGray = 0x08,
    kJxr16bppBGR555 = 0x09,
    kJxr16bppBGR565 = 0x0a,
    kJxr24bppBGR = 0x0c,
    kJxr24bppRGB = 0x0d,
    kJxr32bppBGRA = 0x0f,
    kJxr32bppPBGRA = 0x10,
    kJxr64bppPRGBA = 0x17,
    kJxr128bppPRGBAFloat = 0x1a,
    kJxr32bppRGBE = 0x3d,
};

// The codec's sample bit depths (its OUTPUT_BITDEPTH values).
enum JxrBitDepth : int32_t {
    kJxrBd1White = 0,
    kJxrBd8 = 1,
    kJxrBd16 = 2,
    kJxrBd16S = 3,
    kJxrBd16F = 4,
    kJxrBd32 = 5,
    kJxrBd32S = 6,
    kJxrBd32F = 7,
    kJxrBd5 = 8,
    kJxrBd10 = 9,
    kJxrBd565 = 10,
    kJxrBd1Black = 15,
};

// Shared memory a child process writes and this one reads after it ended.
// Empty (no bytes) when it could not be mapped or the child failed.
class JxrSharedBytes {
public:
    JxrSharedBytes() = default;
    explicit JxrSharedBytes(size_t size);
    ~JxrSharedBytes() { release(); }
    JxrSharedBytes(JxrSharedBytes&& other) noexcept;
    JxrSharedBytes& operator=(JxrSharedBytes&& other) noexcept;
    JxrSharedBytes(const JxrSharedBytes&) = delete;
    JxrSharedBytes& operator=(const JxrSharedBytes&) = delete;

    uint8_t* bytes() const { return m_bytes; }

private:
    void release();

    uint8_t* m_bytes = nullptr;
    size_t m_size = 0;
};

class JxrCodec {
public:
    JxrCodec() = default;
    JxrCodec(const JxrCodec&) = delete;
    JxrCodec& operator=(const JxrCodec&) = delete;

    // Parses the container and the first image's header. False when either
    // is unreadable, the image lies outside the bytes or its pixel format is
    // not one of the codec's.
    bool open(const uint8_t* data, size_t length);

    // 0 while not open, or for a format outside the family above.
    uint8_t pixelFormat() const { return m_pixelFormat; }
    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }
    // Channels including alpha, the bits of one pixel, the sample depth.
    int32_t channels() const { return m_channels; }
    int32_t bitsPerPixel() const { return m_bitsPerPixel; }
    int32_t bitDepth() const { return m_bitDepth; }
    // The pixel format carries alpha, interleaved or as a plane of its own.
    bool formatHasAlpha() const { return m_formatHasAlpha; }
    bool hasAlphaPlane() const { return m_hasAlphaPlane; }
    int64_t rowBytes() const { return (int64_t(m_width) * m_bitsPerPixel + 7) / 8; }

    // Rows of whole macroblocks: the codec writes them all.
    int32_t paddedHeight() const { return (m_height + 15) / 16 * 16; }

    // Decodes the image once: paddedHeight() rows rowBytes() apart, in the
    // stored pixel format, an alpha plane merged into it, handed back in the
    // memory the child wrote (empty on failure). The codec decodes a region
    // only from the image's top (one that starts lower faults inside it), so
    // the image is decoded whole.
    JxrSharedBytes decodeImage();

    // How long one step's child may run before it is killed and the image
    // refused.
    static constexpr int32_t kDefaultTimeLimitMs = 60000;
    // Tests shorten the limit and have every child run childHook first (one
    // that never returns stands for a stream the library loops on); the
    // default is restored with kDefaultTimeLimitMs and nullptr.
    static void setTimeLimitForTesting(int32_t milliseconds, void (*childHook)());
    // Children that could not be started, watched or reaped, since start.
    static int64_t isolationFailures();

private:
    const uint8_t* m_data = nullptr;
    size_t m_length = 0;
    uint8_t m_pixelFormat = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_channels = 0;
    int32_t m_bitsPerPixel = 0;
    int32_t m_bitDepth = 0;
    bool m_formatHasAlpha = false;
    bool m_hasAlphaPlane = false;
};

} // namespace coreplayer
