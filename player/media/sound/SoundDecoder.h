#pragma once

// One playing sound's decoder: turns the encoded bytes of a SoundData into PCM
// frames at the record's own rate and channel count, in any chunk size, or
// skips frames without producing them.

#include <cstdint>

#include "player/media/sound/SoundData.h"

namespace coreplayer {

class StreamSample;
class StreamPipelineLink;
struct StreamFormatRecord;

class SoundDecoder {
public:
    virtual ~SoundDecoder() = default;

    // Remembers the record and where its data was, then starts decoding it
    // (from its beginning when reset is set). scan asks for the record's frame
    // count where the codec can compute it.
    virtual void open(SoundData* record, bool reset, bool scan);
    // The record has more data for a decoder that is already open.
    virtual void reopen(SoundData* record) {}
    // Frames produced into destination; a null destination skips frames and
    // answers those skipped.
    virtual int32_t decode(void* destination, int32_t frames, int32_t flags) { return 0; }
    virtual int32_t status() const { return 0; }
    // A substitute for frames that never arrived.
    virtual int32_t conceal(void* destination, int32_t frames) { return 0; }
    virtual int32_t framesAvailable() const { return 0x40000000; }
    virtual int32_t activity() const { return 100; }
    // Whether the decoder still reads from the block of memory.
    virtual bool containsRange(const void* start, uint32_t length) const { return false; }
    virtual int32_t statusWithFlags() const { return status(); }
    // Whether the decoder holds nothing more of the sound; false leaves
    // frames to drain by decoding.
    virtual bool finishSound(SoundData* record) { return false; }
    // A stream's decoder wants more data: asks the pipeline for audio tags.
    virtual void requestData(StreamPipelineLink* link);
    // Whether a stream's configuration message or new format goes on with
    // this decoder; a refusal makes the stream open a decoder again.
    virtual bool takesFormat(const StreamSample* configuration, const StreamFormatRecord* format) { return false; }

    SoundData* record() const { return m_record; }
    const uint8_t* dataAtOpen() const { return m_dataAtOpen; }

protected:
    virtual void initFromRecord(SoundData* record, bool reset) = 0;

private:
    SoundData* m_record = nullptr;
    const uint8_t* m_dataAtOpen = nullptr;
};

} // namespace coreplayer
