#pragma once

// The judge of the MP3 tests: libmad's own decoding loop over the same bytes,
// rounding to 16 bits on its own (halves up, clipped), not through the code
// under test.

#include <mad.h>

#include <algorithm>
#include <cstdint>
#include <vector>

struct LibmadReference {
    std::vector<int16_t> samples;  // interleaved
    int32_t channels = 0;
};

// With padEnd the bytes are followed by libmad's guard bytes, so the last
// frame is decoded too.
inline LibmadReference decodeWithPlainLibmad(std::vector<uint8_t> bytes, bool padEnd)
{
    if (padEnd)
        bytes.insert(bytes.end(), MAD_BUFFER_GUARD, 0);
    LibmadReference reference;
    mad_stream stream;
    mad_frame frame;
    mad_synth synth;
    mad_stream_init(&stream);
    mad_frame_init(&frame);
    mad_synth_init(&synth);
    mad_stream_buffer(&stream, bytes.data(), bytes.size());
    for (;;) {
        if (mad_frame_decode(&frame, &stream) == -1) {
            if (MAD_RECOVERABLE(stream.error))
                continue;
            break;
        }
        mad_synth_frame(&synth, &frame);
        reference.channels = synth.pcm.channels;
        for (unsigned i = 0; i < synth.pcm.length; ++i) {
            for (unsigned channel = 0; channel < synth.pcm.channels; ++channel) {
                const int64_t value = int64_t{synth.pcm.samples[channel][i]} + 4096;
                reference.samples.push_back(
                    static_cast<int16_t>(value > 0x0fffffff ? 32767 : std::max<int64_t>(value, -0x0fffffff) >> 13));
            }
        }
    }
    mad_frame_finish(&frame);
    mad_stream_finish(&stream);
    return reference;
}
