#pragma once

// A script bitmap data as the tests hold it: as its script object would,
// so that it outlives the fills bound to it until the test lets go.

#include <cstdint>

#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/bitmap/BitmapFormat.h"

namespace coreplayer::test {

class HeldBitmapData {
public:
    // Pixels of its own in the 32-bit format of movies' bitmaps, or none
    // for a width of 0.
    HeldBitmapData(CorePlayer& player, int32_t width, int32_t height) : m_core(new BitmapDataCore(player))
    {
        m_core->addBinding(nullptr);
        if (width > 0)
            m_core->createBits(bmArgb32, width, height, nullptr, false, true);
    }
    ~HeldBitmapData() { m_core->removeBinding(nullptr); }
    HeldBitmapData(const HeldBitmapData&) = delete;
    HeldBitmapData& operator=(const HeldBitmapData&) = delete;

    BitmapDataCore& operator*() const { return *m_core; }
    BitmapDataCore* get() const { return m_core; }
    BitmapDataCore* operator->() const { return m_core; }

private:
    BitmapDataCore* m_core;
};

} // namespace coreplayer::test
