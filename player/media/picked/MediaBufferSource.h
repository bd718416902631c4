#pragma once

#include <cstdint>

namespace coreplayer {

// What a media stream's loader reads: bytes that exist once load has run
// (on the loader's thread, outside any lock), of a size known from then on.
class MediaBufferSource {
public:
    virtual ~MediaBufferSource() = default;

    // False when the size bytes at offset are not all there.
    virtual bool read(void* destination, uint32_t size, uint32_t offset) const = 0;
    virtual bool isLoaded() const = 0;
    // 0 until loaded.
    virtual uint32_t availableSize() const = 0;
    // False when the bytes cannot be made.
    virtual bool load() = 0;
};

} // namespace coreplayer
