/*
 * Describes a PCM stream by its rate and the sizes of its samples and frames; linearPcm fills in
 * the packed signed integer case.
 */
#pragma once

#include <cstdint>

namespace host {

// The description of linear PCM that a queue plays.
struct AudioStreamFormat {
    static constexpr uint32_t kSignedInteger = 1u << 2;
    static constexpr uint32_t kPacked = 1u << 3;

    double sampleRate = 0;
    uint32_t formatFlags = 0;
    uint32_t bytesPerPacket = 0;
    uint32_t framesPerPacket = 0;
    uint32_t bytesPerFrame = 0;
    uint32_t channelsPerFrame = 0;
    uint32_t bitsPerChannel = 0;

    static AudioStreamFormat linearPcm(double rate, uint32_t channels, uint32_t bits)
    {
        AudioStreamFormat format;
        format.sampleRate = rate;
        format.formatFlags = kSignedInteger | kPacked;
        // A frame holds one sample of each channel: 2 channels of 16 bits give 2 * (16 / 8) = 4
        // bytes.
        format.bytesPerFrame = channels * (bits / 8);
        format.bytesPerPacket = format.bytesPerFrame;
        format.framesPerPacket = 1;
        format.channelsPerFrame = channels;
        format.bitsPerChannel = bits;
        return format;
    }
};

} // namespace host
