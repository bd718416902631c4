/*
 * Turns pixel rows into the bytes of a PNG file in one pass from top to bottom. encode settles the
 * colour type first, since it fixes the bytes per pixel, then converts each row, filters it unless
 * in fast mode, and feeds it to the deflater. The compressed bytes go straight into the open IDAT
 * chunk at the end of the file vector, so nothing else may be appended until the stream is
 * finished and the chunk closed. The rows must come in order, as the filter compares each with the
 * one before.
 */
#include "player/render/bitmap/PngEncoder.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "player/render/bitmap/StraightColour.h"

namespace coreplayer {
namespace {

constexpr std::array<uint8_t, 8> kPngSignature{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr uint8_t kColourRgb = 2;
constexpr uint8_t kColourRgba = 6;
constexpr int kFilterCount = 5;
// A chunk's length, type and checksum around its data.
constexpr size_t kChunkFrameBytes = 12;
constexpr size_t kHeaderBytes = 13;

void appendBigEndian32(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

// A chunk is opened with its length unknown; closing it writes the length
// of what was appended since and the checksum of its type and data.
size_t openChunk(std::vector<uint8_t>& out, const char (&type)[5]) {
    // An offset and not a pointer, because later appends may move the vector's memory.
    size_t lengthAt = out.size();
    appendBigEndian32(out, 0);
    out.insert(out.end(), type, type + 4);
    return lengthAt;
}

void closeChunk(std::vector<uint8_t>& out, size_t lengthAt) {
    size_t typeAt = lengthAt + 4;
    // The length counts the data alone, while the checksum below also covers the four type bytes.
    // An IHDR chunk has 17 bytes from its type on and stores 13; an empty IEND stores 0.
    uint32_t length = static_cast<uint32_t>(out.size() - typeAt - 4);
    for (int i = 0; i < 4; ++i) {
        out[lengthAt + i] = static_cast<uint8_t>(length >> (24 - 8 * i));
    }
    uLong crc = crc32_z(0L, out.data() + typeAt, out.size() - typeAt);
    appendBigEndian32(out, static_cast<uint32_t>(crc));
}

void appendChunk(std::vector<uint8_t>& out, const char (&type)[5], const std::vector<uint8_t>& data) {
    size_t lengthAt = openChunk(out, type);
    out.insert(out.end(), data.begin(), data.end());
    closeChunk(out, lengthAt);
}

bool anyTranslucentPixel(const PixelRows& rows) {
    for (int32_t y = 0; y < rows.height; ++y) {
        const uint32_t* row = rows.pixels + static_cast<size_t>(y) * rows.stride;
        for (int32_t x = 0; x < rows.width; ++x) {
            if ((row[x] >> 24) != 0xFF) {
                return true;
            }
        }
    }
    return false;
}

uint8_t chooseColourType(const PixelRows& rows, bool fastCompression) {
    // Tested before any pixel is looked at, since the alpha bytes of such rows are undefined and a
    // scan would give a random answer.
    if (!rows.hasAlpha) {
        return kColourRgb;
    }
    // Fast mode skips the scan and accepts a fourth byte per pixel that may be 255 throughout.
    return fastCompression || anyTranslucentPixel(rows) ? kColourRgba : kColourRgb;
}

// 0xAARRGGBB to the bytes R, G, B, A in memory.
uint32_t rgbaWord(uint32_t pixel) {
    // Swaps red and blue: 0x80402010 becomes 0x80102040, which a little-endian machine stores as
    // 40 20 10 80.
    return (pixel & 0xFF00FF00) | ((pixel >> 16) & 0xFF) | ((pixel & 0xFF) << 16);
}

// Opaque rows need no division, and their plain loop vectorises.
void convertRgbaRow(const uint32_t* source, int32_t width, uint8_t* out) {
    bool opaque = rowIsOpaque(source, width);
    for (int32_t x = 0; x < width; ++x) {
        uint32_t word = rgbaWord(opaque ? source[x] : straightPixel(source[x]));
        std::memcpy(out + 4 * static_cast<size_t>(x), &word, 4);
    }
}

// Rows written without alpha are opaque, or of a bitmap without alpha.
void convertRgbRow(const uint32_t* source, int32_t width, uint8_t* out) {
    for (int32_t x = 0; x < width; ++x) {
        uint32_t pixel = source[x];
        *out++ = static_cast<uint8_t>(pixel >> 16);
        *out++ = static_cast<uint8_t>(pixel >> 8);
        *out++ = static_cast<uint8_t>(pixel);
    }
}

void convertRow(const uint32_t* source, int32_t width, bool withAlpha, uint8_t* out) {
    if (withAlpha) {
        convertRgbaRow(source, width, out);
    } else {
        convertRgbRow(source, width, out);
    }
}

// Picks the neighbour nearest to left + up - upLeft. For 10, 20 and 12 the estimate is 18, the
// distances are 8, 2 and 6, and up is chosen. Ties go to left, then up; a decoder repeats this
// choice, so the order cannot change.
uint8_t paeth(int left, int up, int upLeft) {
    int estimate = left + up - upLeft;
    int toLeft = std::abs(estimate - left);
    int toUp = std::abs(estimate - up);
    int toUpLeft = std::abs(estimate - upLeft);
    if (toLeft <= toUp && toLeft <= toUpLeft) {
        return static_cast<uint8_t>(left);
    }
    return static_cast<uint8_t>(toUp <= toUpLeft ? up : upLeft);
}

// Each candidate row carries its filter byte first; the candidate whose bytes,
// read as signed, sum smallest wins, an earlier filter on a tie.
class RowFilter {
public:
    // The row above the first one counts as zeros, as PNG defines it. The fill also puts each
    // filter's number into byte 0 of its candidate, which filter() never overwrites.
    RowFilter(size_t rowBytes, size_t pixelBytes)
        : rowBytes_(rowBytes), pixelBytes_(pixelBytes), previous_(rowBytes, 0) {
        for (int filter = 0; filter < kFilterCount; ++filter) {
            candidates_[filter].assign(rowBytes + 1, static_cast<uint8_t>(filter));
        }
    }

    // The result refers to a member that the next call overwrites, so it has to be used up before
    // the next row.
    const std::vector<uint8_t>& filter(const uint8_t* row) {
        std::array<uint64_t, kFilterCount> sums{};
        for (size_t i = 0; i < rowBytes_; ++i) {
            int current = row[i];
            int left = i >= pixelBytes_ ? row[i - pixelBytes_] : 0;
            int up = previous_[i];
            int upLeft = i >= pixelBytes_ ? previous_[i - pixelBytes_] : 0;
            // The positions are PNG's filter numbers: none, sub, up, average and Paeth. The casts
            // wrap modulo 256, which a decoder undoes by adding.
            std::array<uint8_t, kFilterCount> bytes{
                static_cast<uint8_t>(current),
                static_cast<uint8_t>(current - left),
                static_cast<uint8_t>(current - up),
                static_cast<uint8_t>(current - ((left + up) >> 1)),
                static_cast<uint8_t>(current - paeth(left, up, upLeft)),
            };
            for (int filter = 0; filter < kFilterCount; ++filter) {
                candidates_[filter][i + 1] = bytes[filter];
                // The size of the byte as a signed number: 5 costs 5, and 250 stands for -6 and
                // costs 6.
                sums[filter] += std::min<uint32_t>(bytes[filter], 256u - bytes[filter]);
            }
        }
        // Keeps the unfiltered bytes, which is what a decoder has at hand, and only after the loop
        // above has finished with the previous row.
        std::copy(row, row + rowBytes_, previous_.begin());
        int best = 0;
        for (int filter = 1; filter < kFilterCount; ++filter) {
            if (sums[filter] < sums[best]) {
                best = filter;
            }
        }
        return candidates_[best];
    }

private:
    size_t rowBytes_;
    size_t pixelBytes_;
    std::vector<uint8_t> previous_;
    std::array<std::vector<uint8_t>, kFilterCount> candidates_;
};

class Deflater {
public:
    explicit Deflater(int level) {
        // 15 window bits give a stream with the zlib header that PNG requires; the zeroed stream_
        // selects zlib's own allocator.
        ok_ = deflateInit2(&stream_, level, Z_DEFLATED, 15, 9, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~Deflater() {
        if (ok_) {
            deflateEnd(&stream_);
        }
    }
    // A copy would end the same zlib state twice.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    bool ready() const { return ok_; }

    // The most the stream can take for this much input, whatever it holds.
    size_t bound(size_t inputBytes) { return deflateBound(&stream_, static_cast<uLong>(inputBytes)); }

    bool add(const uint8_t* data, size_t count, std::vector<uint8_t>& out) {
        return pump(data, count, Z_NO_FLUSH, out) == Z_OK;
    }

    bool finish(std::vector<uint8_t>& out) { return pump(nullptr, 0, Z_FINISH, out) == Z_STREAM_END; }

private:
    int pump(const uint8_t* data, size_t count, int flush, std::vector<uint8_t>& out) {
        std::array<uint8_t, 16384> buffer;
        // The cast only suits zlib's interface; deflate reads its input and does not write to it.
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = static_cast<uInt>(count);
        int status;
        // A full buffer may mean that more output is waiting, so the loop goes on until space is
        // left over. When finishing it also goes on until the end of the stream is reported.
        do {
            stream_.next_out = buffer.data();
            stream_.avail_out = static_cast<uInt>(buffer.size());
            status = deflate(&stream_, flush);
            if (status == Z_STREAM_ERROR) {
                return status;
            }
            out.insert(out.end(), buffer.data(), buffer.data() + (buffer.size() - stream_.avail_out));
        } while (stream_.avail_out == 0 || (flush == Z_FINISH && status == Z_OK));
        // If the output exactly filled the buffer, one more round finds nothing to do and reports
        // Z_BUF_ERROR, which is no failure.
        return status == Z_BUF_ERROR ? Z_OK : status;
    }

    z_stream stream_{};
    bool ok_ = false;
};

std::vector<uint8_t> headerData(const PixelRows& rows, uint8_t colourType) {
    std::vector<uint8_t> data;
    appendBigEndian32(data, static_cast<uint32_t>(rows.width));
    appendBigEndian32(data, static_cast<uint32_t>(rows.height));
    // Eight bits per channel and the colour type, then PNG's only compression and filter methods
    // and no interlacing; with the two sizes that makes 13 bytes.
    data.insert(data.end(), {8, colourType, 0, 0, 0});
    return data;
}

} // namespace

std::vector<uint8_t> PngEncoder::encode(const PixelRows& rows, bool fastCompression) {
    uint8_t colourType = chooseColourType(rows, fastCompression);
    bool withAlpha = colourType == kColourRgba;
    size_t pixelBytes = withAlpha ? 4 : 3;
    size_t rowBytes = static_cast<size_t>(rows.width) * pixelBytes;

    Deflater deflater(fastCompression ? 1 : 9);
    if (!deflater.ready()) {
        return {};
    }
    // The stream is deflated into the file itself, whose room for the worst
    // case is only address space until written: no copy of a large image
    // on the way, and no growth.
    std::vector<uint8_t> file;
    // A 100 by 50 image with alpha feeds (400 + 1) * 50 = 20,050 bytes to the deflater; the
    // signature, three chunk frames and the header add 57 to its bound.
    file.reserve(kPngSignature.size() + 3 * kChunkFrameBytes + kHeaderBytes +
                 deflater.bound((rowBytes + 1) * static_cast<size_t>(rows.height)));
    file.assign(kPngSignature.begin(), kPngSignature.end());
    appendChunk(file, "IHDR", headerData(rows, colourType));
    size_t imageChunk = openChunk(file, "IDAT");
    // Byte 0 stays 0, the number of the filter that changes nothing, so fast mode can hand over
    // this row as it is.
    std::vector<uint8_t> plainRow(rowBytes + 1, 0);
    RowFilter filter(rowBytes, pixelBytes);
    for (int32_t y = 0; y < rows.height; ++y) {
        convertRow(rows.pixels + static_cast<size_t>(y) * rows.stride, rows.width, withAlpha, plainRow.data() + 1);
        const std::vector<uint8_t>& chosen = fastCompression ? plainRow : filter.filter(plainRow.data() + 1);
        if (!deflater.add(chosen.data(), chosen.size(), file)) {
            return {};
        }
    }
    if (!deflater.finish(file)) {
        return {};
    }
    // Has to follow finish, whose last bytes still belong to the chunk's length and checksum.
    closeChunk(file, imageChunk);
    appendChunk(file, "IEND", {});
    return file;
}

} // namespace coreplayer
