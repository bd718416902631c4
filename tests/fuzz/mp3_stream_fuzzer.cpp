// The MP3 sound decoder over arbitrary bytes that arrive in pieces of a size
// the input chooses, each arrival moving the data to a new block (the old one
// freed, so a stale read is caught), with requests and skips of sizes the
// input chooses, into records of any rate and channel count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "player/media/sound/Mp3SoundDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // The last four bytes choose the sizes, so that an MP3 file is a seed as it is.
    const size_t pieceSize = 1 + size_t(data[size - 4]) * 64;
    const int32_t request = 1 + int32_t(data[size - 3]) * 24;
    const int32_t skipEvery = data[size - 2] & 7;
    const int32_t format = 0x20 | 2 | (data[size - 1] & 0x0d);
    size -= 4;

    coreplayer::SoundData record;
    record.format = format;
    record.dataMayMove = 1;
    record.seekSamples = data[0];
    coreplayer::Mp3SoundDecoder decoder;
    const int32_t channels = coreplayer::soundIsStereo(format) ? 2 : 1;
    std::vector<int16_t> output(size_t(request * channels));
    std::unique_ptr<std::vector<uint8_t>> block;
    size_t arrived = 0;
    bool opened = false;
    for (int32_t step = 0; step < 4000; ++step) {
        if (arrived < size) {
            arrived = std::min(size, arrived + pieceSize);
            block = std::make_unique<std::vector<uint8_t>>(data, data + arrived);
            record.data = block->data();
            record.dataLength = int32_t(arrived);
            record.complete = arrived == size;
        }
        if (!opened) {
            decoder.open(&record, true, step % 2 == 0);
            opened = true;
        }
        if (skipEvery != 0 && step % skipEvery == 0)
            decoder.decode(nullptr, request * 3, 0);
        const int32_t got = decoder.decode(output.data(), request, 0);
        if (got < 0 || got > request)
            abort();
        if (got == 0 && arrived == size)
            break;
    }
    return 0;
}
