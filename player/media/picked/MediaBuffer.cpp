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

bool MediaBuffer::load()
{
    if (isLoaded())
        return true;
    if (!m_image)
        return false;
    const std::vector<uint32_t> pixels = m_image->premultipliedPixels();
    const bool png = encodesAsPng(*m_image);
    PixelRows rows;
    rows.pixels = pixels.data();
    rows.width = m_image->width();
    rows.height = m_image->height();
    rows.stride = m_image->width();
    rows.hasAlpha = png;
    std::vector<uint8_t> data = png ? PngEncoder::encode(rows, false) : JpegEncoder::encode(rows, kJpegQuality);
    if (data.empty())
        return false;
    m_data = std::move(data);
    m_image.reset();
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
    if (offset > length || length - offset < size)
        return false;
    if (size)
        std::memcpy(destination, m_data.data() + offset, size);
    return true;
}

} // namespace coreplayer
