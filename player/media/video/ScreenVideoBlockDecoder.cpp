#include "player/media/video/ScreenVideoBlockDecoder.h"

#include <cstdlib>
#include <cstring>

namespace coreplayer {

namespace {

constexpr int32_t kScreenHeaderBytes = 5;
// The block flags of the second version.
constexpr uint8_t kBlockPrimedByPrevious = 0x01;
constexpr uint8_t kBlockPrimesCurrent = 0x02;
constexpr uint8_t kBlockHasDiffRows = 0x04;
constexpr uint8_t kBlockColourDepth = 0x18;
// The image flags of the second version.
constexpr uint8_t kImageHasPalette = 0x01;

int32_t bigEndian16(const uint8_t* p) {
    return (p[0] << 8) | p[1];
}

int64_t blockBytes(int32_t width, int32_t height) {
    return static_cast<int64_t>(width) * height * 3;
}

} // namespace

ScreenVideoBlockDecoder::~ScreenVideoBlockDecoder() {
    release();
}

void ScreenVideoBlockDecoder::release() {
    std::free(m_pixels);
    std::free(m_received);
    std::free(m_scratch);
    m_pixels = nullptr;
    m_received = nullptr;
    m_scratch = nullptr;
    m_rows = 0;
    m_columns = 0;
}

bool ScreenVideoBlockDecoder::configure(int32_t width, int32_t height, int32_t blockWidth, int32_t blockHeight) {
    if (m_pixels && width == m_width && height == m_height && blockWidth == m_blockWidth &&
        blockHeight == m_blockHeight)
        return true;
    release();
    m_width = width;
    m_height = height;
    m_blockWidth = blockWidth;
    m_blockHeight = blockHeight;
    m_columns = (width + blockWidth - 1) / blockWidth;
    m_rows = (height + blockHeight - 1) / blockHeight;
    const int64_t blocks = static_cast<int64_t>(m_rows) * m_columns;
    m_pixels = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blocks * blockBytes(blockWidth, blockHeight))));
    m_received = static_cast<bool*>(std::calloc(static_cast<size_t>(blocks), sizeof(bool)));
    m_scratch = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(blockBytes(blockWidth, blockHeight))));
    if (!m_pixels || !m_received || !m_scratch) {
        release();
        return false;
    }
    return true;
}

ScreenBlock ScreenVideoBlockDecoder::block(int32_t row, int32_t column) const {
    ScreenBlock result;
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return result;
    result.width = column == m_columns - 1 ? m_width - column * m_blockWidth : m_blockWidth;
    result.height = row == m_rows - 1 ? m_height - row * m_blockHeight : m_blockHeight;
    const int64_t index = static_cast<int64_t>(row) * m_columns + column;
    if (m_received[index])
        result.pixels = m_pixels + index * blockBytes(m_blockWidth, m_blockHeight);
    return result;
}

// Second-version blocks coloured through a palette or compressed against
// the previous block's data are refused: their pixels cannot be rebuilt
// from the block alone.
int32_t ScreenVideoBlockDecoder::decodeBlock(const uint8_t* data, int32_t length, int32_t index, bool version2) {
    const ScreenBlock shape = block(index / m_columns, index % m_columns);
    int32_t firstRow = 0;
    int32_t rowCount = shape.height;
    if (version2) {
        const uint8_t flags = data[0];
        int32_t header = 1;
        if (flags & (kBlockPrimedByPrevious | kBlockPrimesCurrent | kBlockColourDepth))
            return -1;
        if (flags & kBlockHasDiffRows) {
            if (length < 3)
                return -1;
            firstRow = data[1];
            rowCount = data[2];
            header = 3;
            if (firstRow + rowCount > shape.height || !m_received[index])
                return -1;
        }
        data += header;
        length -= header;
    }
    int64_t produced = blockBytes(shape.width, rowCount);
    if (!m_inflater.inflate(m_scratch, produced, data, length) || produced != blockBytes(shape.width, rowCount))
        return -1;
    uint8_t* target = m_pixels + static_cast<int64_t>(index) * blockBytes(m_blockWidth, m_blockHeight);
    std::memcpy(target + blockBytes(shape.width, firstRow), m_scratch, static_cast<size_t>(produced));
    m_received[index] = true;
    return 0;
}

int32_t ScreenVideoBlockDecoder::decode(const uint8_t* message, int32_t length, int32_t codecId, int32_t frameType) {
    if (!m_pixels || length < kScreenHeaderBytes)
        return -1;
    const bool version2 = codecId == 6;
    int32_t at = kScreenHeaderBytes;
    if (version2) {
        if (at >= length)
            return -1;
        const uint8_t imageFlags = message[at++];
        if (imageFlags & kImageHasPalette)
            return -1;
    }
    const int32_t blocks = m_rows * m_columns;
    for (int32_t index = 0; index < blocks; ++index) {
        if (at + 2 > length)
            return -1;
        const int32_t size = bigEndian16(message + at);
        at += 2;
        if (size > length - at)
            return -1;
        if (size > 0 && decodeBlock(message + at, size, index, version2) < 0)
            return -1;
        at += size;
    }
    return at;
}

} // namespace coreplayer
