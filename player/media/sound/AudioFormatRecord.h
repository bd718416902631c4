#pragma once

// The records the stream audio decoder shares with its stream: the audio
// format record, given for the input and answered for the output, and the
// destination of one read of PCM.

#include <cstdint>

#include "player/media/StreamDecoder.h"

namespace coreplayer {

constexpr int32_t kAudioFormatRecordVersion = 2;

struct AudioFormatRecord : StreamFormatRecord {
    int32_t version = kAudioFormatRecordVersion;
    // The sound format code: the FLV SoundFormat in the high nibble.
    int32_t codec = 0;
    StreamPipelineLink* link = nullptr;
    int32_t sampleRate = 0;
    uint8_t channels = 0;
    uint8_t bytesPerSample = 0;
    uint32_t openMarker = 0;
    int32_t speech = 0;
};

struct SampleDestination {
    void* buffer = nullptr;
    // In bytes.
    int32_t capacity = 0;
    int32_t length = 0;
    int32_t timestamp = 0;
};

} // namespace coreplayer
