// Feeds arbitrary bytes to a movie as a network would, in chunks whose sizes
// come from the input's first bytes, then walks every tag that arrived with
// the tag reader and reads records from each body. Refusals are load errors
// and the stream's error flag; anything that stops the process is a finding.

#include <cstddef>
#include <cstdint>

#include "player/media/CSoundChannel.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {
namespace {

// Sizes a network might deliver, cycled through when the input asks for varied chunks.
constexpr int32_t kChunkSizes[] = {1, 2, 7, 35, 4096, 3, 64};
// Small enough that a declared length costs little to allocate.
constexpr int32_t kImageLimit = 1 << 20;
constexpr int kMostTagsWalked = 1024;

void feed(ScriptPlayer& movie, const uint8_t* data, size_t size)
{
    const uint32_t selector = size > 5 ? data[3] * 31u + data[4] : 0;
    const bool varied = size > 5 && (data[5] & 1);
    const int32_t fixedSize = static_cast<int32_t>(1 + selector % 257);
    size_t at = 0;
    for (size_t i = 0; at < size; ++i) {
        const int32_t wanted = varied ? kChunkSizes[(i + selector) % std::size(kChunkSizes)] : fixedSize;
        const auto n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(wanted), size - at));
        movie.receiveBytes(data + at, n, true);
        at += static_cast<size_t>(n);
    }
    movie.endOfStream();
}

// One pass of record reads over a tag body, chosen by the tag's code.
void readRecords(SwfStream& stream, int code)
{
    SRECT rect;
    MATRIX matrix;
    ColorTransform cx;
    CSoundChannel channel;
    uint8_t buffer[64];
    switch (code % 6) {
    case 0:
        stream.readRect(rect);
        stream.readMatrixChecked(matrix);
        stream.readColorTransformChecked(cx, true);
        break;
    case 1:
        stream.readString();
        stream.readEncodedU32();
        stream.readBytes(buffer, sizeof buffer);
        break;
    case 2:
        stream.readSoundInfo(&channel);
        stream.readSoundInfo(nullptr);
        break;
    case 3:
        stream.checkOffsetTable(stream.readU16(), stream.readU8());
        break;
    case 4:
        stream.readMatrix(matrix);
        stream.readColorTransform(cx, false);
        stream.readRgb(true);
        break;
    default:
        for (int i = 0; i < 8; ++i)
            stream.readSBits(stream.readUBits(5) + 1);
        stream.alignToByte();
        break;
    }
}

void walkTags(ScriptPlayer& movie)
{
    if (!movie.headerParsed())
        return;
    SwfStream stream;
    stream.attachBlock(movie.dataBlock(), movie.firstTagOffset(), -1);
    // A few bytes of compressed input inflate to a megabyte of tags, and a
    // string read may scan to the end of the data: the walk stops after the
    // first thousand tags, which already reach every record read, and at the
    // End tag, as a movie's dispatch does.
    for (int walked = 0; walked < kMostTagsWalked; ++walked) {
        const int code = stream.readTagHeader(movie.bytesLoaded(), nullptr);
        if (code <= 0)
            return;
        const int32_t end = stream.tagEnd();
        readRecords(stream, code);
        stream.clearError();
        stream.resetBits();
        stream.setPosition(end);
    }
}

} // namespace
} // namespace coreplayer

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    coreplayer::ScriptPlayer movie(nullptr);
    movie.setImageLimit(coreplayer::kImageLimit);
    coreplayer::feed(movie, data, size);
    coreplayer::walkTags(movie);
    return 0;
}
