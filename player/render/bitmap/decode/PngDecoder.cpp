/*
 * Decodes a PNG held in memory into a premultiplied 32-bit core. readHeader checks the signature
 * and the IHDR chunk, then looks ahead through the chunks to learn whether there is transparency.
 * decode inflates the image data of all passes into one buffer while collecting palette, gamma and
 * colour key, and writePixels undoes the row filters in that buffer and converts the samples. All
 * chunk walks share m_position, which nextChunk places on a chunk's data and skipChunk moves on.
 * decode relies on the size, format and position a successful readHeader leaves behind.
 */
#include "player/render/bitmap/decode/PngDecoder.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};

// Packs the name with its first letter highest, as readU32At reads it from the file, so chunk
// types compare as plain integers: "IHDR" is 0x49484452.
constexpr uint32_t chunkType(const char (&name)[5])
{
    return uint32_t(uint8_t(name[0])) << 24 | uint32_t(uint8_t(name[1])) << 16 | uint32_t(uint8_t(name[2])) << 8
           | uint8_t(name[3]);
}

constexpr uint32_t kIHDR = chunkType("IHDR");
constexpr uint32_t kIDAT = chunkType("IDAT");
constexpr uint32_t kIEND = chunkType("IEND");
constexpr uint32_t kPLTE = chunkType("PLTE");
constexpr uint32_t kGAMA = chunkType("gAMA");
constexpr uint32_t kTRNS = chunkType("tRNS");

// Indexed by pass: 0 for an image without interlace, 1 to 7 for Adam7.
constexpr int32_t kXStep[8] = {1, 8, 8, 4, 4, 2, 2, 1};
// Start and step together give a pass its columns: pass 2 covers 4, 12, 20 and so on.
constexpr int32_t kXStart[8] = {0, 0, 4, 0, 2, 0, 1, 0};
constexpr int32_t kYStep[8] = {1, 8, 8, 8, 4, 4, 2, 2};
// Rows work the same way: pass 3 covers 4, 12, 20 and so on.
constexpr int32_t kYStart[8] = {0, 0, 0, 4, 0, 2, 0, 1};

// From this governing version on, readGamma treats a nearly neutral exponent as neutral and
// divides by 255 instead of 256.
constexpr int32_t kNewGammaVersion = 13;

// A gray sample of 1, 2 or 4 bits widened to 8.
uint32_t widenGray(uint32_t sample, int32_t depth)
{
    // The factors repeat the sample's bits across the byte, so the largest sample always reaches
    // 255: 2-bit 2 becomes 0xaa and 4-bit 9 becomes 0x99.
    switch (depth) {
    case 1:
        return sample ? 255 : 0;
    case 2:
        return sample * 0x55;
    case 4:
        return sample * 0x11;
    default:
        return sample;
    }
}

// The neighbour nearest to left + up - upLeft, ties going to left, then
// up; written without branches on the distances' order.
uint8_t paeth(int32_t a, int32_t b, int32_t c)
{
    // The prediction a + b - c lies |b - c| from a, |a - c| from b and |a + b - 2c| from c. For a
    // = 10, b = 20, c = 12 the distances are 8, 2 and 6, so b is chosen. The strict comparisons
    // below settle ties.
    int32_t nearest = std::abs(b - c);
    const int32_t fromUp = std::abs(a - c);
    const int32_t fromUpLeft = std::abs(a + b - 2 * c);
    int32_t chosen = a;
    if (fromUp < nearest) {
        nearest = fromUp;
        chosen = b;
    }
    return uint8_t(fromUpLeft < nearest ? c : chosen);
}

// Average and Paeth with a row above, at a pixel size known when compiled,
// so that the distance to the left neighbour is a constant.
template <int32_t Bpp>
void unfilterAverage(uint8_t* row, const uint8_t* previous, int64_t rowBytes)
{
    // The first pixel has no left neighbour, which counts as zero, so only half the byte above is
    // added.
    for (int64_t i = 0; i < Bpp && i < rowBytes; ++i)
        row[i] = uint8_t(row[i] + (previous[i] >> 1));
    for (int64_t i = Bpp; i < rowBytes; ++i)
        row[i] = uint8_t(row[i] + ((row[i - Bpp] + previous[i]) >> 1));
}

template <int32_t Bpp>
void unfilterPaeth(uint8_t* row, const uint8_t* previous, int64_t rowBytes)
{
    // With left and upper-left both zero, Paeth always picks the byte above, so the first pixel
    // needs no call.
    for (int64_t i = 0; i < Bpp && i < rowBytes; ++i)
        row[i] = uint8_t(row[i] + previous[i]);
    for (int64_t i = Bpp; i < rowBytes; ++i)
        row[i] = uint8_t(row[i] + paeth(row[i - Bpp], previous[i], previous[i - Bpp]));
}

using RowFilter = void (*)(uint8_t*, const uint8_t*, int64_t);

// Pixels of 1, 2, 3, 4, 6 or 8 bytes; sub-byte pixels count as 1.
template <template <int32_t> class Step>
RowFilter filterFor(int32_t bytesPerPixel)
{
    // Turns the run-time pixel size into one of the compiled variants. A size without a case of
    // its own uses the one-byte variant.
    switch (bytesPerPixel) {
    case 2:
        return &Step<2>::run;
    case 3:
        return &Step<3>::run;
    case 4:
        return &Step<4>::run;
    case 6:
        return &Step<6>::run;
    case 8:
        return &Step<8>::run;
    default:
        return &Step<1>::run;
    }
}

// A struct around the function, because a template template parameter accepts class templates but
// not function templates.
template <int32_t Bpp>
struct AverageStep {
    static void run(uint8_t* row, const uint8_t* previous, int64_t rowBytes)
    {
        unfilterAverage<Bpp>(row, previous, rowBytes);
    }
};

#if defined(__SSE2__)
__m128i loadPixel(const uint8_t* p)
{
    int32_t word;
    std::memcpy(&word, p, sizeof word);
    return _mm_cvtsi32_si128(word);
}

// SSE2 has no 16-bit absolute value, so the larger of x and -x is taken. The differences here stay
// within 510 either way, far from the one value whose negation overflows.
__m128i absolute(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }

// Mask lanes must be all ones or all zeros, as the compare instructions produce them.
__m128i select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

// Four-byte pixels, the four channels side by side in 16-bit lanes: the
// same choice as paeth(), one pixel at a time. The first pixel's left and
// upper-left neighbours start as zeros.
template <>
void unfilterPaeth<4>(uint8_t* row, const uint8_t* previous, int64_t rowBytes)
{
    // Bytes are widened to 16 bits because the differences are signed and can reach 510. Rows of
    // four-byte pixels are a multiple of four long, so the loop leaves no tail.
    const __m128i zero = _mm_setzero_si128();
    __m128i left = zero;
    __m128i up = zero;
    __m128i current = zero;
    for (int64_t i = 0; i + 4 <= rowBytes; i += 4) {
        // The pixel above the previous one is the new upper-left neighbour; it must be saved
        // before up is reloaded.
        const __m128i upLeft = up;
        up = _mm_unpacklo_epi8(loadPixel(previous + i), zero);
        left = current;
        current = _mm_unpacklo_epi8(loadPixel(row + i), zero);
        const __m128i towardUp = _mm_sub_epi16(up, upLeft);
        const __m128i towardLeft = _mm_sub_epi16(left, upLeft);
        const __m128i fromLeft = absolute(towardUp);
        const __m128i fromUp = absolute(towardLeft);
        const __m128i fromUpLeft = absolute(_mm_add_epi16(towardUp, towardLeft));
        const __m128i smallest = _mm_min_epi16(fromUpLeft, _mm_min_epi16(fromLeft, fromUp));
        // Testing left first, then up, keeps the tie order of paeth().
        const __m128i nearest = select(_mm_cmpeq_epi16(smallest, fromLeft), left,
                                       select(_mm_cmpeq_epi16(smallest, fromUp), up, upLeft));
        // Bytes wrap modulo 256; the lanes' upper bytes stay zero.
        current = _mm_add_epi8(current, nearest);
        const int32_t word = _mm_cvtsi128_si32(_mm_packus_epi16(current, current));
        std::memcpy(row + i, &word, sizeof word);
    }
}
#endif

// Where SSE2 is available, size 4 resolves to the specialisation above; the other sizes use the
// scalar template.
template <int32_t Bpp>
struct PaethStep {
    static void run(uint8_t* row, const uint8_t* previous, int64_t rowBytes) { unfilterPaeth<Bpp>(row, previous, rowBytes); }
};

} // namespace

// The bytes are borrowed and must stay valid as long as the decoder is used.
PngDecoder::PngDecoder(const uint8_t* data, int32_t length, SBitmapCore* core, BitmapDecodeHost* host)
    : m_core(core), m_host(host), m_length(length), m_data(data)
{
}

uint32_t PngDecoder::readU32At(int64_t offset) const
{
    // Big-endian and without a bounds check: the caller must know that four bytes are there.
    const uint8_t* p = m_data + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

int32_t PngDecoder::nextChunk(uint32_t& type)
{
    // Returns the data length with m_position moved to the data, or -1 with m_position unmoved.
    // Running out of bytes, reaching IEND and meeting a damaged chunk all give -1, so to the
    // callers they are the same end of the walk.
    if (m_position < 0 || int64_t(m_position) + 8 > m_length)
        return -1;
    const uint32_t length = readU32At(m_position);
    type = readU32At(m_position + 4);
    // The 12 bytes are the length, type and CRC fields: a chunk at 8 with 13 data bytes ends at
    // 33. The sum is 64-bit because a hostile length would overflow 32 bits, and at least four
    // more bytes must follow the chunk.
    const int64_t end = int64_t(m_position) + 12 + length;
    if (type == kIEND || length > 0x7fffffff || end > int64_t(m_length) - 4)
        return -1;
    // The CRC covers type and data but not the length field, hence the start at +4 and the extra 4
    // bytes.
    const uint32_t crc = uint32_t(crc32(crc32(0, nullptr, 0), m_data + m_position + 4, uInt(length + 4)));
    if (crc != readU32At(end - 4))
        return -1;
    m_position += 8;
    return int32_t(length);
}

bool PngDecoder::validColorTypeAndDepth() const
{
    // pixelAt depends on this: only types 0 and 3 may have samples smaller than a byte, so the
    // others can be addressed by whole bytes.
    switch (m_colorType) {
    case 0:
        return m_bitDepth == 1 || m_bitDepth == 2 || m_bitDepth == 4 || m_bitDepth == 8 || m_bitDepth == 16;
    case 3:
        return m_bitDepth == 1 || m_bitDepth == 2 || m_bitDepth == 4 || m_bitDepth == 8;
    case 2:
    case 4:
    case 6:
        return m_bitDepth == 8 || m_bitDepth == 16;
    default:
        return false;
    }
}

bool PngDecoder::readHeader()
{
    if (m_length < 8 || std::memcmp(m_data, kSignature, 8) != 0)
        return false;
    m_position = 8;
    uint32_t type = 0;
    // The first chunk must be an IHDR of exactly 13 bytes, which makes the fixed offsets read
    // below valid.
    if (nextChunk(type) != 13 || type != kIHDR)
        return false;
    const uint8_t* header = m_data + m_position;
    const uint32_t width = readU32At(m_position);
    const uint32_t height = readU32At(m_position + 4);
    // Keeps both sizes positive once they are stored as int32_t.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return false;
    m_width = int32_t(width);
    m_height = int32_t(height);
    if (m_host && !m_host->isBitmapSizeAllowed(m_width, m_height))
        return false;
    m_bitDepth = header[8];
    m_colorType = header[9];
    m_interlace = header[12];
    // Bytes 10 and 11 are the compression and filter methods, for which PNG defines only 0;
    // interlace is 0 for none or 1 for Adam7.
    if (!validColorTypeAndDepth() || header[10] != 0 || header[11] != 0 || m_interlace > 1)
        return false;
    m_hasAlpha = m_colorType == 4 || m_colorType == 6;
    skipChunk(13);
    m_firstChunk = m_position;
    // tRNS can stand anywhere before the image data, so the chunks are walked once just to know
    // about alpha, which a header-only caller also needs.
    for (int32_t length; (length = nextChunk(type)) >= 0; skipChunk(length)) {
        if (type == kTRNS)
            m_hasAlpha = true;
    }
    // Rewinds to the chunk after IHDR, so that decode() meets them all again.
    m_position = m_firstChunk;
    return true;
}

int32_t PngDecoder::bitsPerPixel() const
{
    // Palette and gray images have one channel, so a palette index counts as a sample.
    const int32_t channels = m_colorType == 2 ? 3 : m_colorType == 4 ? 2 : m_colorType == 6 ? 4 : 1;
    return channels * m_bitDepth;
}

PngDecoder::Pass PngDecoder::passOf(int32_t pass) const
{
    Pass p;
    // Counts the columns of the pass, rounding up. For pass 2, which starts at 4 and steps by 8, a
    // width of 5 gives (5 - 4 + 7) / 8 = 1 and a width of 4 gives 0.
    p.pixelsPerRow = std::max(0, (m_width - kXStart[pass] + kXStep[pass] - 1) / kXStep[pass]);
    p.rows = std::max(0, (m_height - kYStart[pass] + kYStep[pass] - 1) / kYStep[pass]);
    p.rowBytes = (int64_t(p.pixelsPerRow) * bitsPerPixel() + 7) / 8;
    // A pass without columns has no rows in the stream, not even their filter bytes; counting them
    // would shift all later passes.
    if (p.pixelsPerRow == 0)
        p.rows = 0;
    return p;
}

bool PngDecoder::decode()
{
    if (!m_core)
        return false;
    const int32_t firstPass = m_interlace ? 1 : 0;
    const int32_t lastPass = m_interlace ? 7 : 0;
    int64_t size = 0;
    for (int32_t pass = firstPass; pass <= lastPass; ++pass) {
        const Pass p = passOf(pass);
        // Each row carries one filter byte in front: a 10 x 10 image of 8-bit RGB needs 10 * 31 =
        // 310 bytes.
        size += int64_t(p.rows) * (p.rowBytes + 1);
    }
    if (size == 0 || size > SBitmapCore::kMaxByteSize)
        return false;
    // Inflate writes the buffer; readChunks zeroes what a short stream left.
    auto* buffer = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(size), TVgc::kSystemAllocCanFail));
    if (!buffer)
        return false;
    bool sawImageData = false;
    bool ok = readChunks(buffer, size, sawImageData);
    // A file without image data, or a palette image without its palette,
    // shows nothing: a failure, not an empty success.
    if (ok && (!sawImageData || (m_colorType == 3 && !m_hasPalette)))
        ok = false;
    // A core that already has bits is left as it is, and the call still succeeds.
    if (ok && !m_core->hasBits())
        ok = writePixels(buffer);
    // Reached on success and failure alike, so the buffer is freed whatever the chunks held.
    TVgc::systemFree(buffer);
    return ok;
}

bool PngDecoder::readChunks(uint8_t* buffer, int64_t size, bool& sawImageData)
{
    z_stream stream{};
    bool ok = true;
    uint32_t type = 0;
    for (int32_t length; ok && (length = nextChunk(type)) >= 0; skipChunk(length)) {
        if (type == kIDAT) {
            // All IDAT chunks form one zlib stream. The first sets it up and fixes the output
            // buffer; later ones only supply more input, and next_out carries on where it stopped.
            if (!sawImageData) {
                // sawImageData is still false here, so nothing has been set up that would need
                // inflateEnd.
                if (inflateInit2(&stream, 15) != Z_OK)
                    return false;
                stream.next_out = buffer;
                stream.avail_out = uInt(size);
                sawImageData = true;
            }
            stream.next_in = const_cast<uint8_t*>(m_data + m_position);
            stream.avail_in = uInt(length);
            const int result = inflate(&stream, Z_SYNC_FLUSH);
            // Any other zlib result ends the walk and fails the image.
            ok = result == Z_OK || result == Z_STREAM_END;
        } else if (type == kPLTE) {
            ok = readPalette(length);
        } else if (type == kGAMA) {
            ok = readGamma(length);
        } else if (type == kTRNS) {
            ok = readTransparency(length);
        }
    }
    if (sawImageData) {
        // A stream that ends early without an error still gives an image: the missing rows become
        // filter 0 with zero samples instead of uninitialised memory.
        std::memset(stream.next_out, 0, stream.avail_out);
        inflateEnd(&stream);
    }
    return ok;
}

bool PngDecoder::readPalette(int32_t length)
{
    // At most 256 entries of three bytes.
    if (length > 768 || length % 3 != 0)
        return false;
    const uint8_t* entries = m_data + m_position;
    // All 256 entries are written, so an index beyond the given colours yields 0, which is fully
    // transparent. Given entries start opaque; readTransparency overwrites their alpha, so it has
    // to run after this.
    for (int32_t i = 0; i < 256; ++i) {
        m_palette[i] = 3 * i < length ? 0xff000000u | uint32_t(entries[3 * i]) << 16
                                            | uint32_t(entries[3 * i + 1]) << 8 | entries[3 * i + 2]
                                      : 0;
    }
    m_hasPalette = true;
    return true;
}

bool PngDecoder::readGamma(int32_t length)
{
    if (length != 4)
        return false;
    // The file stores gamma times 100000: 45455 means 0.45455, which times 2.2 is almost 1 and
    // gives a neutral exponent.
    const double gamma = readU32At(m_position) / 100000.0;
    double power = 1.0 / (gamma * 2.2);
    const bool newRule = !m_host || m_host->governingSwfVersion() >= kNewGammaVersion;
    if (newRule && std::fabs(power - 1.0) < 0.05)
        power = 1.0;
    // Dividing by 256 means that even a nearly neutral exponent takes 255 to 254; with 255 the top
    // entry stays 255. A nonzero entry 255 also marks the table as present for finishPixel and
    // writePixels.
    const double scale = newRule ? 255.0 : 256.0;
    for (int32_t i = 0; i < 256; ++i)
        m_gammaTable[i] = uint8_t(std::pow(i / scale, power) * 255.0);
    return true;
}

bool PngDecoder::readTransparency(int32_t length)
{
    m_hasAlpha = true;
    const uint8_t* data = m_data + m_position;
    switch (m_colorType) {
    case 3:
        if (length > 256)
            return false;
        // Replaces the alpha byte alone. Palette entries beyond the chunk's length keep the alpha
        // they had.
        for (int32_t i = 0; i < length; ++i)
            m_palette[i] = (m_palette[i] & 0x00ffffff) | uint32_t(data[i]) << 24;
        return true;
    case 2: {
        if (length != 6)
            return false;
        // Key samples take two bytes each whatever the depth. At 8 bits the value is in the second
        // byte; at 16 bits the first is used, as pixelAt also keeps the high byte.
        const int32_t at = m_bitDepth == 16 ? 0 : 1;
        m_colorKey = 0xff000000u | uint32_t(data[at]) << 16 | uint32_t(data[2 + at]) << 8 | data[4 + at];
        return true;
    }
    case 0: {
        if (length != 2)
            return false;
        const uint32_t value = uint32_t(data[0]) << 8 | data[1];
        // The key must be widened exactly as the pixels are, or they would never match: a 2-bit
        // key of 2 becomes 0xaa in both places.
        const uint32_t gray = m_bitDepth == 16 ? value >> 8 : widenGray(value & 0xff, m_bitDepth);
        // The alpha bits make any key nonzero, even black, so m_colorKey == 0 can mean that there
        // is none.
        m_colorKey = 0xff000000u | (gray & 0xff) * 0x010101u;
        return true;
    }
    default:
        return true;
    }
}

// The first row of a pass has zeros above it: Up changes nothing there,
// Average takes half the left neighbour and Paeth the left neighbour.
void PngDecoder::unfilterRow(uint8_t* row, const uint8_t* previous, int64_t rowBytes, int32_t bytesPerPixel)
{
    // The filter byte sits directly before the row. Rows are restored in place and in order,
    // because previous must already be unfiltered.
    const uint8_t filter = row[-1];
    switch (filter) {
    case 1:
        // The first pixel has nothing to its left and stays as stored.
        for (int64_t i = bytesPerPixel; i < rowBytes; ++i)
            row[i] = uint8_t(row[i] + row[i - bytesPerPixel]);
        break;
    case 2:
        if (previous) {
            for (int64_t i = 0; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + previous[i]);
        }
        break;
    case 3:
        if (previous) {
            filterFor<AverageStep>(bytesPerPixel)(row, previous, rowBytes);
        } else {
            for (int64_t i = bytesPerPixel; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + (row[i - bytesPerPixel] >> 1));
        }
        break;
    case 4:
        if (previous) {
            filterFor<PaethStep>(bytesPerPixel)(row, previous, rowBytes);
        } else {
            for (int64_t i = bytesPerPixel; i < rowBytes; ++i)
                row[i] = uint8_t(row[i] + row[i - bytesPerPixel]);
        }
        break;
    // Filter 0 and unknown values leave the row as it is.
    default:
        break;
    }
}

uint32_t PngDecoder::pixelAt(const uint8_t* row, int32_t x) const
{
    const bool wide = m_bitDepth == 16;
    switch (m_colorType) {
    case 0:
    case 3: {
        uint32_t sample;
        if (m_bitDepth < 8) {
            const int32_t perByte = 8 / m_bitDepth;
            // Samples fill a byte from the high bits down: at depth 2, x = 1 gives a shift of 8 -
            // 2 * 2 = 4, which selects bits 5 and 4.
            const int32_t shift = 8 - m_bitDepth * (x % perByte + 1);
            sample = uint32_t(row[x / perByte] >> shift) & ((1u << m_bitDepth) - 1);
        } else {
            // 16-bit samples are big-endian, so the first byte is the significant one and the
            // second is dropped. The cases below do the same through their doubled offsets.
            sample = row[wide ? 2 * x : x];
        }
        if (m_colorType == 3)
            return m_palette[sample];
        const uint32_t gray = m_bitDepth < 8 ? widenGray(sample, m_bitDepth) : sample;
        return 0xff000000u | gray * 0x010101u;
    }
    case 4: {
        const uint8_t* p = row + (wide ? 4 : 2) * x;
        return uint32_t(p[wide ? 2 : 1]) << 24 | uint32_t(p[0]) * 0x010101u;
    }
    case 2: {
        const uint8_t* p = row + (wide ? 6 : 3) * x;
        const int32_t s = wide ? 2 : 1;
        return 0xff000000u | uint32_t(p[0]) << 16 | uint32_t(p[s]) << 8 | p[2 * s];
    }
    default: {
        const uint8_t* p = row + (wide ? 8 : 4) * x;
        const int32_t s = wide ? 2 : 1;
        return uint32_t(p[3 * s]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[s]) << 8 | p[2 * s];
    }
    }
}

uint32_t PngDecoder::finishPixel(uint32_t argb) const
{
    // Compared before gamma is applied, because the key was stored from unadjusted samples.
    if (m_colorKey && (argb | 0xff000000u) == m_colorKey)
        return 0;
    uint32_t red = argb >> 16 & 0xff, green = argb >> 8 & 0xff, blue = argb & 0xff;
    const uint32_t alpha = argb >> 24;
    // Gamma has to act on the plain colour, so it comes before the multiplication by alpha.
    if (m_gammaTable[255] != 0) {
        red = m_gammaTable[red];
        green = m_gammaTable[green];
        blue = m_gammaTable[blue];
    }
    if (alpha == 0)
        return 0;
    // Opaque pixels skip the scaling, since the shift would darken them: 255 * 255 >> 8 is 254. At
    // alpha 128 a value of 200 becomes 100.
    if (alpha < 255) {
        red = red * alpha >> 8;
        green = green * alpha >> 8;
        blue = blue * alpha >> 8;
    }
    return alpha << 24 | red << 16 | green << 8 | blue;
}

void PngDecoder::convertRow(const uint8_t* row, uint8_t* out, int32_t count, int32_t pass) const
{
    for (int32_t x = 0; x < count; ++x) {
        const uint32_t word = finishPixel(pixelAt(row, x));
        // Spreads the pass's pixels over the output row: in pass 2, x = 1 lands in column 4 + 8 =
        // 12. Pass 0 has step 1 and fills the row in order.
        std::memcpy(out + 4 * int64_t(kXStart[pass] + x * kXStep[pass]), &word, 4);
    }
}

void PngDecoder::convertPlainRow(const uint8_t* row, uint8_t* out, int32_t count) const
{
    // Needs 8-bit samples of type 2 or 6 and writes neighbouring pixels, so it does not suit the
    // interlaced passes. Its results must match finishPixel, including the shift by 8.
    if (m_colorType == 2) {
        for (int32_t x = 0; x < count; ++x, row += 3, out += 4) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = 255;
        }
        return;
    }
    for (int32_t x = 0; x < count; ++x, row += 4, out += 4) {
        const uint32_t alpha = row[3];
        if (alpha == 255) {
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
            out[3] = 255;
        } else if (alpha == 0) {
            std::memset(out, 0, 4);
        } else {
            out[0] = uint8_t(row[2] * alpha >> 8);
            out[1] = uint8_t(row[1] * alpha >> 8);
            out[2] = uint8_t(row[0] * alpha >> 8);
            out[3] = uint8_t(alpha);
        }
    }
}

bool PngDecoder::writePixels(uint8_t* buffer)
{
    if (!m_core->createBits(bmArgb32, m_width, m_height, nullptr, false, false))
        return false;
    m_core->setHasAlpha(m_hasAlpha);
    m_core->lockBits(true);
    // Filters work on whole bytes: a 1-bit image would give 0 here, so the distance to the left
    // neighbour is at least 1.
    const int32_t bytesPerPixel = std::max(1, bitsPerPixel() / 8);
    // 8-bit RGB or RGBA without key or gamma: the common case, converted
    // without the general per-pixel dispatch.
    const bool plainColor = m_bitDepth == 8 && (m_colorType == 2 || m_colorType == 6) && !m_colorKey
                            && m_gammaTable[255] == 0;
    uint8_t* cursor = buffer;
    for (int32_t pass = m_interlace ? 1 : 0; pass <= (m_interlace ? 7 : 0); ++pass) {
        const Pass p = passOf(pass);
        // Each pass is filtered as an image of its own, so its first row must not see the last row
        // of the pass before.
        const uint8_t* previous = nullptr;
        for (int32_t y = 0; y < p.rows; ++y) {
            uint8_t* row = cursor + 1;
            unfilterRow(row, previous, p.rowBytes, bytesPerPixel);
            // Maps the pass's row to the image's: in pass 3, y = 1 goes to row 4 + 8 = 12.
            uint8_t* out = m_core->pixels() + int64_t(kYStart[pass] + y * kYStep[pass]) * m_core->rowBytes();
            if (pass == 0 && plainColor)
                convertPlainRow(row, out, p.pixelsPerRow);
            else
                convertRow(row, out, p.pixelsPerRow, pass);
            // The unfiltered row stays in the buffer as the reference for the next one.
            previous = row;
            cursor += p.rowBytes + 1;
        }
    }
    m_core->unlockBits();
    return true;
}

void decodePngBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    PngDecoder decoder(builder.imageData(), builder.imageLength, &core, &builder.host);
    if (!decoder.readHeader()) {
        builder.failed = true;
        return;
    }
    // Alpha is already known here, thanks to readHeader's look ahead, and no pixel memory is
    // needed.
    if (builder.headerOnly) {
        core.setHeader(bmArgb32, decoder.width(), decoder.height(), 0, decoder.hasAlpha(), false);
        return;
    }
    if (!decoder.decode()) {
        builder.failed = true;
        return;
    }
    builder.skipImageData();
}

} // namespace coreplayer
