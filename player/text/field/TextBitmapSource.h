#pragma once

// The accounting of a field's cached device-text surface in its player's
// bitmap memory: the surface's bytes under the text-bitmap category, and a
// purge that makes the field let the surface go, to draw it anew next time.
// The surface owns the item.

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class PlatformBitmap;
class RichEditField;

class TextBitmapSource final : public BitmapCacheItem {
public:
    static constexpr int32_t kCategory = 13;

    TextBitmapSource(BitmapCache& cache, const PlatformBitmap& bitmap, RichEditField& field);
    // While a player's accounting is locked, its text surfaces are kept
    // through purges.
    static void setPurgeLock(const BitmapCache& cache, bool locked);
    static bool purgeLocked(const BitmapCache& cache);
    ~TextBitmapSource() override { untrack(); }

    int32_t category() const override { return kCategory; }
    uint32_t byteSize() const override { return m_size; }
    bool canPurge() const override;
    void purge() override;
    void rebuild() override {}

private:
    RichEditField& m_field;
    uint32_t m_size;
};

} // namespace coreplayer
