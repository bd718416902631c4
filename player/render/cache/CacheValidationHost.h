#pragma once

// What the validation of a bitmap cache asks of its player: the bitmap
// size rule of the running movie's version, that version, and the
// debugger, which hears once when a filtered object is too large to cache.

#include <cstdint>

namespace coreplayer {

class CacheValidationHost {
public:
    static constexpr int32_t kWarning3DTooLarge = 98;
    static constexpr int32_t kWarningFilterTooLarge = 99;

    virtual bool bitmapSizeAllowed(int32_t width, int32_t height) = 0;
    virtual int32_t swfVersion() = 0;
    // The warning with its width and height as decimal text.
    virtual void sendWarning(int32_t id, const char* width, const char* height) = 0;

protected:
    ~CacheValidationHost() = default;
};

} // namespace coreplayer
