// The MP3 decoder over arbitrary bytes fed in pieces of a size the input
// chooses, into an output area of a size it chooses (room for at least one
// stereo sample); and the frame-header parser at every position.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "player/media/sound/Mp3Decoder.h"
#include "player/media/sound/Mp3FrameHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The last two bytes choose the sizes, so that an MP3 file is a seed as it is.
    const size_t pieceSize = 1 + size_t(data[size - 2]) * 16;
    const int32_t outputBytes = 4 + int32_t(data[size - 1]) * 18;
    size -= 2;

    coreplayer::Mp3Decoder decoder;
    std::vector<int16_t> output(size_t(outputBytes) / 2 + 1);
    // Each piece has its own allocation, freed once the next one is fed: a
    // read of a piece the decoder no longer owns is caught.
    std::vector<uint8_t> piece, previous;
    size_t at = 0;
    for (int32_t calls = 0; calls < 100000; ++calls) {
        int32_t produced = 0, rate = 0, channels = 0;
        const int32_t status = decoder.decodeMp3Frames(output.data(), outputBytes, produced, rate, channels);
        if (produced < 0 || produced > outputBytes)
            abort();
        if (status == coreplayer::kMp3Error)
            break;
        if (status != coreplayer::kMp3NeedInput)
            continue;
        if (at == size)
            break;
        const size_t length = std::min(pieceSize, size - at);
        previous.swap(piece);
        piece.assign(data + at, data + at + length);
        decoder.feed(int32_t(length), piece.data());
        previous = std::vector<uint8_t>();
        at += length;
    }

    for (size_t i = 0; i + 4 <= size; ++i) {
        coreplayer::Mp3FrameInfo info;
        if (coreplayer::parseMp3FrameHeader(data + i, info) && (info.frameBits <= 0 || info.sampleRate <= 0))
            abort();
    }
    return 0;
}
