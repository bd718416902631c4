#include "player/media/sound/SoundDecoder.h"

namespace coreplayer {

void SoundDecoder::open(SoundData* record, bool reset, bool scan)
{
    m_record = record;
    m_dataAtOpen = record->data;
    initFromRecord(record, reset);
}

} // namespace coreplayer
