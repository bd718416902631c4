#pragma once

// The cache item of a smaller level of a bitmap: purging drops the level's
// pixels, rebuilding halves them again from the larger level.

#include "player/render/bitmap/BitmapCoreItem.h"

namespace coreplayer {

class MipLevelItem : public BitmapCoreItem {
public:
    static constexpr int32_t kCategory = 2;

    MipLevelItem(BitmapCache& cache, SBitmapCore& level)
        : BitmapCoreItem(&cache, level)
    {
    }
    ~MipLevelItem() override { untrack(); }

    int32_t category() const override { return kCategory; }
    bool canPurge() const override { return bitmapCoreCanPurge(core()); }

protected:
    void buildPixels() override;
};

} // namespace coreplayer
