#pragma once

// The sound byte of microphone and live stream audio: its codec, rate and
// the number of samples one packet of it holds.

#include <cstdint>

#include "player/media/sound/SoundData.h"

namespace coreplayer {

// The codec number in bits 4-7 of the sound byte.
constexpr int32_t soundByteCodec(int32_t format) { return (format >> 4) & 0x0f; }
constexpr int32_t soundByteRateIndex(int32_t format) { return (format >> 2) & 3; }

enum MicrophoneCodecNumber : int32_t {
    kCodecPcm = 0,
    kCodecAdpcm = 1,
    kCodecMp3 = 2,
    kCodecPcmLittleEndian = 3,
    kCodecNellymoser16k = 4,
    kCodecNellymoser8k = 5,
    kCodecNellymoser = 6,
    kCodecALaw = 7,
    kCodecMuLaw = 8,
    kCodecAac = 10,
    kCodecSpeex = 11,
};

// 5512, 11025, 22050 or 44100.
int32_t rateOfRateIndex(int32_t rateIndex);

// The rate the samples of a format are taken at: the telephone codecs and
// the Nellymoser variants have their own; Speex runs at 8000 Hz when the
// device asks for 8 kHz or less, else 16000.
int32_t soundFormatRateHz(int32_t format, int32_t rateKHz);

// Describes one packet of the format: on reset the record starts afresh
// (complete, nothing else known) with the format stored; then the samples
// a packet of dataLength bytes holds.
void setSoundDataFormat(SoundData& record, int32_t format, int32_t dataLength, bool reset, int32_t framesPerPacket,
                        int32_t rateKHz);

} // namespace coreplayer
