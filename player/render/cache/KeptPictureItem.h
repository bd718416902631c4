#pragma once

// The memory accounting of the picture the GPU renderer keeps of a cached
// object in place of its unfiltered surface (the same category 12): the
// picture's bytes when it was tracked, tracked again when they change. The
// picture owns the item; a purge drops the picture from its target, whose
// object is then drawn again.

#include <cstdint>

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class BitmapCacheTarget;

class KeptPictureItem final : public BitmapCacheItem {
public:
    // purpose: the cached object's character type.
    KeptPictureItem(BitmapCache* owner, BitmapCacheTarget& target, uint32_t bytes, int32_t purpose);
    ~KeptPictureItem() override;

    int32_t category() const override;
    uint32_t byteSize() const override { return m_bytes; }
    // As for a surface: never while the target updates or for the kept
    // character types.
    bool canPurge() const override;
    void purge() override;
    void rebuild() override {}

private:
    BitmapCacheTarget& m_target;
    uint32_t m_bytes;
    int32_t m_purpose;
};

} // namespace coreplayer
