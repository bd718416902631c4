#include "player/media/video/ScreenVideoDecoder.h"

#include <zlib.h>

#include "player/media/MediaMessage.h"
#include "player/media/video/VideoSink.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;

struct ScreenHeader {
    int32_t width;
    int32_t height;
    int32_t blockWidth;
    int32_t blockHeight;
};

ScreenHeader screenHeaderOf(const uint8_t* bytes) {
    return {((bytes[1] & 0x0F) << 8) | bytes[2], ((bytes[3] & 0x0F) << 8) | bytes[4], 16 * ((bytes[1] >> 4) + 1),
            16 * ((bytes[3] >> 4) + 1)};
}

// Pixel row y of the picture, counted from its top, whatever order the
// bitmap stores its rows in.
uint32_t* pictureRow(PlatformBitmap& bitmap, int32_t y) {
    const int32_t stored = bitmap.isBottomUp() ? bitmap.height() - 1 - y : y;
    return reinterpret_cast<uint32_t*>(bitmap.getBits() + static_cast<int64_t>(stored) * bitmap.getRowBytes());
}

} // namespace

int32_t ScreenVideoDecoder::prepare() {
    return m_format.codecId == kVideoCodecScreen || m_format.codecId == kVideoCodecScreen2 ? 1 : 0;
}

bool ScreenVideoDecoder::inflate(uint8_t* destination, int64_t& capacity, const uint8_t* source, int64_t length) {
    if (length == 0)
        return true;
    uLongf produced = static_cast<uLongf>(capacity);
    if (uncompress(destination, &produced, source, static_cast<uLong>(length)) != Z_OK)
        return false;
    capacity = static_cast<int64_t>(produced);
    return true;
}

bool ScreenVideoDecoder::inflatePrimed(uint8_t* destination, int64_t& capacity, const uint8_t* dictionary,
                                       int64_t dictionaryLength, const uint8_t* source, int64_t length) {
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return false;
    stream.next_in = const_cast<Bytef*>(source);
    stream.avail_in = static_cast<uInt>(length);
    stream.next_out = destination;
    stream.avail_out = static_cast<uInt>(capacity);
    const bool finished = inflateSetDictionary(&stream, dictionary, static_cast<uInt>(dictionaryLength)) == Z_OK &&
                          ::inflate(&stream, Z_FINISH) == Z_STREAM_END;
    if (finished)
        capacity = static_cast<int64_t>(stream.total_out);
    inflateEnd(&stream);
    return finished;
}

int32_t ScreenVideoDecoder::decodeFrame(const MediaMessage& message, VideoFrameRecord& output) {
    const uint8_t* bytes = message.payload();
    const int32_t length = message.payloadSize();
    if (length <= 6 || bytes[0] <= 15)
        return 0;
    const ScreenHeader header = screenHeaderOf(bytes);
    if (header.width == 0 || header.height == 0)
        return 0;
    if (!m_blocks.configure(header.width, header.height, header.blockWidth, header.blockHeight))
        return 0;
    if (m_blocks.decode(bytes, length, bytes[0] & 0x0F, bytes[0] >> 4) < 0)
        return 0;
    if (handsOut(message.timestamp()) && m_format.sink) {
        PlatformBitmap* bitmap = m_format.sink->createArgbBitmap(header.width, header.height, 1, 256);
        output.argbBitmap = bitmap;
        output.width = header.width;
        output.height = header.height;
        output.timestamp = message.timestamp();
        if (bitmap)
            paintBlocks(*bitmap);
    }
    return 1;
}

void ScreenVideoDecoder::paintBlocks(PlatformBitmap& bitmap) const {
    if (!bitmap.lock(nullptr))
        return;
    const int32_t height = bitmap.height();
    const int32_t width = bitmap.width();
    for (int32_t row = 0; row < m_blocks.blockRows(); ++row) {
        for (int32_t column = 0; column < m_blocks.blockColumns(); ++column) {
            const ScreenBlock block = m_blocks.block(row, column);
            const int32_t left = column * m_blocks.blockWidth();
            const int32_t bottom = height - 1 - row * m_blocks.blockHeight();
            for (int32_t line = 0; line < block.height && bottom - line >= 0; ++line) {
                uint32_t* out = pictureRow(bitmap, bottom - line) + left;
                const uint8_t* in = block.pixels ? block.pixels + static_cast<int64_t>(line) * block.width * 3 : nullptr;
                for (int32_t x = 0; x < block.width && left + x < width; ++x)
                    out[x] = in ? kOpaqueBlack | in[3 * x + 2] << 16 | in[3 * x + 1] << 8 | in[3 * x] : kOpaqueBlack;
            }
        }
    }
    bitmap.unlock();
}

} // namespace coreplayer
