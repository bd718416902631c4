#pragma once

// The accounting of a text line's cached surface of device glyphs in its
// player's bitmap memory: the surface's bytes under the text-bitmap
// category, and a purge that makes the line let the surface go, to draw it
// anew at the next update. The surface owns the item.

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class PlatformBitmap;
class TextLineDisplayObject;

class TextLineSurfaceItem final : public BitmapCacheItem {
public:
    TextLineSurfaceItem(BitmapCache& cache, const PlatformBitmap& surface, TextLineDisplayObject& line);
    ~TextLineSurfaceItem() override { untrack(); }

    int32_t category() const override;
    uint32_t byteSize() const override { return m_size; }
    bool canPurge() const override { return owner() != nullptr; }
    // The line deletes the surface, and with it this item.
    void purge() override;
    void rebuild() override {}

private:
    TextLineDisplayObject& m_line;
    uint32_t m_size;
};

} // namespace coreplayer
