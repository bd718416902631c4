/*
 * Makes and frees character records and the data they own. Cached GPU resources go with the
 * destructor, but the data of a kind goes only through releaseKindData, so destroy runs that
 * first, then the destructor, then systemFree.
 */
#include "player/display/SCharacter.h"

#include <memory>
#include <new>

#include "player/display/BoundPixels.h"
#include "player/display/CharacterFontFace.h"
#include "player/display/FontKerning.h"
#include "player/display/CharacterResourceCache.h"
#include "player/media/sound/DefinedSound.h"
#include "player/media/sound/SoundMix.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

SCharacter::~SCharacter()
{
    releaseCachedResources();
}

bool SCharacter::cacheResource(GpuResourceList& list, int32_t key, CachedGpuResource* resource)
{
    // The cache is made on the first insertion; if none could be made, the result is false and the
    // resource is not stored.
    if (!resourceCache)
        resourceCache = CharacterResourceCache::create();
    return resourceCache && resourceCache->insert(list, key, resource);
}

CachedGpuResource* SCharacter::findCachedResource(int32_t key)
{
    return resourceCache ? resourceCache->find(key) : nullptr;
}

void SCharacter::releaseCachedResources()
{
    CharacterResourceCache::destroy(resourceCache);
    // Cleared so that a later cacheResource starts a new cache and the destructor does not destroy
    // the old one again.
    resourceCache = nullptr;
}

// Pointers are nulled as their data goes, so a second call does not free the same data twice.
void SCharacter::releaseKindData()
{
    if (bitmapBinding) {
        bitmapBinding->release();
        bitmapBinding = nullptr;
    }
    if (bitmapCore) {
        bitmapCore->~SBitmapCore();
        TVgc::systemFree(bitmapCore);
        bitmapCore = nullptr;
    }
    TVgc::systemFree(video.frameData);
    TVgc::systemFree(video.frameLengths);
    video.frameData = nullptr;
    video.frameLengths = nullptr;
    TVgc::systemFree(font.infoData);
    font.infoData = nullptr;
    delete font.kerning;
    font.kerning = nullptr;
    delete font.engineFace;
    font.engineFace = nullptr;
    if (soundRecord) {
        // The mixer stops the sound before its record is deleted, since a sound still playing
        // could read from it.
        if (SoundMix* mixer = SoundMix::processMixer())
            mixer->stopSoundData(soundRecord);
        delete soundRecord;
        soundRecord = nullptr;
    }
}

// The record is built on the first request and kept until releaseKindData. When describe fails,
// the unique_ptr frees the attempt and soundRecord stays null, so the next call tries again; a
// character of another kind without a record gives null.
const SoundData* SCharacter::definedSound()
{
    if (!soundRecord && kind == kSound) {
        auto record = std::make_unique<SoundData>();
        record->owner = movie;
        if (DefinedSound::describe(data, dataLength, *record))
            soundRecord = record.release();
    }
    return soundRecord;
}

// The binding's pixels win over the record's own core, and the wrapped character is asked last;
// null when there is none of the three.
SBitmapCore* SCharacter::shownBitmap() const
{
    if (bitmapBinding)
        return boundPixels(*bitmapBinding);
    if (bitmapCore)
        return bitmapCore;
    return wrappedBitmap ? wrappedBitmap->bitmapCore : nullptr;
}

SCharacter* SCharacter::createRuntimeRecord(ScriptPlayer* movie, uint16_t id, Kind kind, uint16_t tagCode)
{
    auto* record = new (TVgc::systemAlloc(sizeof(SCharacter))) SCharacter;
    record->movie = movie;
    record->id = id;
    record->kind = kind;
    record->tagCode = tagCode;
    record->dataLength = 0x7fffffff;
    return record;
}

// The copy leaves out bitmapBinding, bitmapCore, video, font and soundRecord: releaseKindData
// frees those, so sharing them would free them twice. The data and wrappedBitmap pointers are
// shared with the source, so what they point to must outlive the copy.
SCharacter* SCharacter::createPrivateCopy(const SCharacter& source)
{
    SCharacter* record = createRuntimeRecord(source.movie, source.id, Kind(source.kind), source.tagCode);
    record->charFlags = source.charFlags | kOwnedByNode;
    record->bounds = source.bounds;
    record->edgeBounds = source.edgeBounds;
    record->data = source.data;
    record->dataLength = source.dataLength;
    record->filePosition = source.filePosition;
    record->importTarget = source.importTarget;
    record->wrappedBitmap = source.wrappedBitmap;
    record->scalingGrid = source.scalingGrid;
    record->scalingGridLength = source.scalingGridLength;
    record->shapeFlags = source.shapeFlags;
    record->button = source.button;
    record->text = source.text;
    record->sprite = source.sprite;
    record->morph = source.morph;
    record->holder = source.holder;
    return record;
}

void SCharacter::destroy(SCharacter* record)
{
    record->releaseKindData();
    record->~SCharacter();
    TVgc::systemFree(record);
}

} // namespace coreplayer
