/*
 * Stores the record before calling the codec's initFromRecord, so an override can already use
 * record(); requestData asks a stream's pipeline for audio tags.
 */
#include "player/media/sound/SoundDecoder.h"

#include "player/media/StreamDecoder.h"

namespace coreplayer {

namespace {
constexpr int32_t kAudioTagType = 8;
}

void SoundDecoder::open(SoundData* record, bool reset, bool scan)
{
    m_record = record;
    m_dataAtOpen = record->data;
    initFromRecord(record, reset);
}

void SoundDecoder::requestData(StreamPipelineLink* link)
{
    if (link)
        link->requestData(kAudioTagType);
}

} // namespace coreplayer
