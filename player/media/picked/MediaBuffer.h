#pragma once

// The bytes of a picked or captured picture: the platform image encoded
// once, as PNG when it has alpha (so that its transparency survives) and as
// JPEG at quality 90 otherwise, then served in ranges. The image is let go
// once encoded; the encoding runs on the loader's thread, and reads follow
// it on the player's.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "player/media/picked/MediaBufferSource.h"

namespace host {
class PlatformImage;
}

namespace coreplayer {

class MediaBuffer final : public MediaBufferSource {
public:
    static constexpr int kJpegQuality = 90;

    explicit MediaBuffer(std::shared_ptr<const host::PlatformImage> image);

    bool read(void* destination, uint32_t size, uint32_t offset) const override;
    bool isLoaded() const override { return m_loaded.load(std::memory_order_acquire); }
    uint32_t availableSize() const override;
    // Once: later calls answer true at once. Fails without an image, or when
    // the encoder refuses it (the image is kept then).
    bool load() override;

    // The encoding an image gets.
    static bool encodesAsPng(const host::PlatformImage& image);
    // The image as a JPEG file at the quality (0..100), its alpha dropped;
    // empty when the encoder refuses it.
    static std::vector<uint8_t> jpegOf(const host::PlatformImage& image, int quality);

private:
    std::shared_ptr<const host::PlatformImage> m_image;
    std::vector<uint8_t> m_data;
    std::atomic<bool> m_loaded{false};
};

} // namespace coreplayer
