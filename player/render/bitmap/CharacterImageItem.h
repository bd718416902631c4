#pragma once

// The cache item of a bitmap character's decoded pixels: purging drops them,
// rebuilding decodes them again from the movie's bytes.

#include "player/render/bitmap/BitmapCoreItem.h"

namespace coreplayer {

class BitmapCharacterMovie;
class BitmapDecodeHost;

class CharacterImageItem : public BitmapCoreItem {
public:
    static constexpr int32_t kCategory = 1;

    CharacterImageItem(BitmapDecodeHost& host, SBitmapCore& core, BitmapCharacterMovie* movie);
    ~CharacterImageItem() override;

    int32_t category() const override { return kCategory; }
    bool canPurge() const override;
    bool decodeReduced(SBitmapCore& level, int32_t reduction) override;

protected:
    void buildPixels() override;

private:
    BitmapDecodeHost& m_host;
    BitmapCharacterMovie* m_movie;
};

} // namespace coreplayer
