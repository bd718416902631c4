#pragma once

// The cache item of a bitmap character's decoded pixels: purging drops them,
// rebuilding decodes them again from the movie's bytes.

#include "player/render/bitmap/BitmapCacheItem.h"

namespace coreplayer {

class BitmapCharacterMovie;
class BitmapDecodeHost;
class SBitmapCore;

class CharacterImageItem : public BitmapCacheItem {
public:
    static constexpr int32_t kCategory = 1;

    CharacterImageItem(BitmapDecodeHost& host, SBitmapCore& core, BitmapCharacterMovie* movie);
    ~CharacterImageItem() override;

    int32_t category() const override { return kCategory; }
    uint32_t byteSize() const override;
    bool canPurge() const override;
    void purge() override;
    void rebuild() override;

private:
    BitmapDecodeHost& m_host;
    SBitmapCore& m_core;
    BitmapCharacterMovie* m_movie;
    // A rebuild that locks the core would otherwise rebuild again.
    bool m_busy = false;
};

// The rule every item of a bitmap core shares: with one CPU nothing else can
// be drawing it, so pixels may go whenever they exist; otherwise only when
// nobody holds a lock.
bool bitmapCoreCanPurge(const SBitmapCore& core);

} // namespace coreplayer
