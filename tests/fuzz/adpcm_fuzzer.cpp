// The ADPCM decoder over arbitrary bytes: the last byte chooses stereo or
// mono, the request size and whether requests alternate with skips, so that
// an ADPCM file with one byte added is a seed; and the sample estimate.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/media/sound/AdpcmSoundDecoder.h"
#include "player/media/sound/SoundSampleEstimate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t choice = data[size - 1];
    --size;
    // The record's bytes get an allocation of their own, so a read past them is caught.
    const std::vector<uint8_t> bytes(data, data + size);
    coreplayer::SoundData record;
    record.format = coreplayer::kSoundCodecAdpcm | 2 | (choice & 1);
    record.data = bytes.data();
    record.dataLength = int32_t(bytes.size());
    const int32_t channels = (choice & 1) + 1;
    const int32_t request = 1 + (choice >> 2) * 97;
    const bool skips = (choice & 2) != 0;

    coreplayer::AdpcmSoundDecoder decoder;
    decoder.open(&record, true, false);
    std::vector<int16_t> out(size_t(request) * size_t(channels));
    const int64_t mostFrames = int64_t(size) * 8 / 2 + 1;
    int64_t decoded = 0;
    for (int32_t call = 0; decoded <= mostFrames; ++call) {
        if (skips && call % 2 == 1) {
            if (decoder.decode(nullptr, request, 0) != request)
                abort();
            decoded += request;
            continue;
        }
        const int32_t produced = decoder.decode(out.data(), request, 0);
        if (produced < 0 || produced > request)
            abort();
        if (produced == 0)
            break;
        decoded += produced;
    }

    coreplayer::estimateSampleCount(record);
    if (record.sampleCount < 0)
        abort();
    return 0;
}
