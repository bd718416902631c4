/*
 * Turns a platform image into PNG or JPEG file bytes on load and copies ranges of them out on
 * read. The atomic flag hands the bytes from the loading thread to the readers, which look at
 * m_data only once it is set.
 */
#include "player/media/picked/MediaBuffer.h"

#include <cstring>
#include <utility>

#include "host/uikit/PlatformImage.h"
#include "player/render/bitmap/JpegEncoder.h"
#include "player/render/bitmap/PngEncoder.h"

namespace coreplayer {

MediaBuffer::MediaBuffer(std::shared_ptr<const host::PlatformImage> image) : m_image(std::move(image)) {}

bool MediaBuffer::encodesAsPng(const host::PlatformImage& image)
{
    return image.hasAlpha();
}

namespace {

std::vector<uint8_t> encode(const host::PlatformImage& image, bool png, int quality)
{
    // Held in a local because rows only points at the pixels, which must last until the encoder
    // returns.
    const std::vector<uint32_t> pixels = image.premultipliedPixels();
    PixelRows rows;
    rows.pixels = pixels.data();
    rows.width = image.width();
    rows.height = image.height();
    rows.stride = image.width();
    rows.hasAlpha = png;
    return png ? PngEncoder::encode(rows, false) : JpegEncoder::encode(rows, quality);
}

} // namespace

std::vector<uint8_t> MediaBuffer::jpegOf(const host::PlatformImage& image, int quality)
{
    return encode(image, false, quality);
}

bool MediaBuffer::load()
{
    if (isLoaded())
        return true;
    if (!m_image)
        return false;
    std::vector<uint8_t> data = encode(*m_image, encodesAsPng(*m_image), kJpegQuality);
    if (data.empty())
        return false;
    m_data = std::move(data);
    m_image.reset();
    // Set last: the release pairs with the acquire in isLoaded, so a reader that sees true also
    // sees the complete m_data.
    m_loaded.store(true, std::memory_order_release);
    return true;
}

uint32_t MediaBuffer::availableSize() const
{
    return isLoaded() ? uint32_t(m_data.size()) : 0;
}

bool MediaBuffer::read(void* destination, uint32_t size, uint32_t offset) const
{
    const uint32_t length = availableSize();
    // Testing the offset first keeps the subtraction from wrapping. With 100 bytes, offset 90
    // allows size 10 but not 11.
    if (offset > length || length - offset < size)
        return false;
    if (size)
        std::memcpy(destination, m_data.data() + offset, size);
    return true;
}

} // namespace coreplayer
