/*
 * Maps a codec to its family's slot and hands out that slot's decoder only if it was made for this
 * very codec.
 */
#include "player/media/sound/SoundDecoderCache.h"

#include "player/media/sound/SoundDecoderFactory.h"

namespace coreplayer {

namespace {

// -1 for a codec of no family.
int32_t familyOf(int32_t codec)
{
    switch (codec) {
    case 0x00:
    case 0x30:
        return 0;
    case 0x10:
        return 1;
    case 0x20:
        return 2;
    case 0x40:
    case 0x50:
    case 0x60:
        return 3;
    case 0xb0:
        return 4;
    case 0x70:
    case 0x80:
        return 5;
    case 0xa0:
        return 6;
    default:
        return -1;
    }
}

} // namespace

SoundDecoder* SoundDecoderCache::decoderFor(int32_t codec, bool create)
{
    const int32_t family = familyOf(codec);
    if (family < 0)
        return nullptr;
    Slot& slot = m_slots[family];
    // If the slot holds 0x40, asking for 0x50 with create destroys the old decoder, and pointers
    // to it dangle; without create the slot stays and the answer is null.
    if ((!slot.decoder || slot.codec != codec) && create) {
        slot.decoder = createSoundDecoder(m_platform, codec);
        slot.codec = codec;
    }
    return slot.codec == codec ? slot.decoder.get() : nullptr;
}

} // namespace coreplayer
