/*
 * Turns 4:2:0 pictures into ARGB pixels, either as whole pictures or as single rows and pixels.
 * The picture entry points choose a chroma layout and an alpha mode, then hand over to
 * convertPicture, which walks pairs of rows. With SSE2 it converts blocks of eight columns through
 * eightChroma and convertEight, and leaves the rest of each row to convertColumns. The row and
 * pixel entry points go through argbAt instead, and their 16-bit forms then pack its result with
 * rgb16OfArgb. No state outlives a call, and the caller owns the table, the planes and the
 * destination.
 */
#include "player/media/video/yuv/YuvKernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace coreplayer {

namespace {

// Maps a picture row to its stored row. With bottomUp and a height of 4, row 0 is stored as row 3.
// The flip counts from destination.height, not from the number of rows being converted. The
// product is taken in 64 bits so that it can't overflow 32.
uint8_t* destinationRow(const PixelDestination& destination, int32_t row) {
    const int32_t stored = destination.bottomUp ? destination.height - 1 - row : row;
    return destination.base + static_cast<int64_t>(stored) * destination.rowBytes;
}

// Replaces the alpha of argb and limits each colour channel to it, as premultiplied pixels
// require. For example, 0xFFC04020 with alpha 0x80 gives 0x80804020: only red exceeds the cap.
uint32_t alphaCapped(uint32_t argb, uint8_t alpha) {
    if (alpha == 0)
        return 0;
    uint32_t result = static_cast<uint32_t>(alpha) << 24;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t channel = (argb >> shift) & 0xFFu;
        result |= (channel < alpha ? channel : alpha) << shift;
    }
    return result;
}

// How a kernel finds the samples of chroma k of a chroma row.
struct PlanarChroma {
    const uint8_t* u;
    const uint8_t* v;
    uint8_t uAt(int32_t k) const { return u[k]; }
    uint8_t vAt(int32_t k) const { return v[k]; }
};

// One chroma pair takes two bytes, V first, so k = 3 reads V from byte 6 and U from byte 7.
struct InterleavedChroma {
    const uint8_t* vu;
    uint8_t uAt(int32_t k) const { return vu[2 * k + 1]; }
    uint8_t vAt(int32_t k) const { return vu[2 * k]; }
};

// The alpha pointer is read only when WithAlpha is set, so the opaque kernels may pass null.
template <bool WithAlpha>
inline uint32_t finishedPixel(const YuvColorTable& table, const YuvChroma& chroma, const uint8_t* luma,
                              const uint8_t* alpha, int32_t x) {
    const uint32_t argb = yuvToArgb(table, chroma, luma[x]);
    return WithAlpha ? alphaCapped(argb, alpha[x]) : argb;
}

// The rows of a pair sharing a chroma row (out1 null for an odd last row
// alone) from column from on, a column pair's chroma looked up once; an odd
// last column uses its pair's chroma.
template <typename Chroma, bool WithAlpha>
void convertColumns(const YuvColorTable& table, const Chroma& chroma, int32_t from, int32_t width,
                    const uint8_t* luma0, const uint8_t* luma1, const uint8_t* alpha0, const uint8_t* alpha1,
                    uint32_t* out0, uint32_t* out1) {
    // from must be even, or the pairs would straddle two chroma samples. With from 0 and width 5
    // the pairs are 0-1 and 2-3, then column 4 alone with chroma sample 2.
    for (int32_t x = from; x < width; x += 2) {
        const YuvChroma c = yuvChromaOf(table, chroma.uAt(x >> 1), chroma.vAt(x >> 1));
        for (int32_t column = x; column < x + 2 && column < width; ++column) {
            out0[column] = finishedPixel<WithAlpha>(table, c, luma0, alpha0, column);
            if (out1)
                out1[column] = finishedPixel<WithAlpha>(table, c, luma1, alpha1, column);
        }
    }
}

#if defined(__SSE2__)
// Eight columns at a time: the terms and clamps of yuvToArgb and
// alphaCapped on 16-bit lanes.

// The chroma terms of four column pairs, each repeated for both columns.
struct EightChroma {
    __m128i red;
    __m128i green;
    __m128i blue;
};

// Gathers the terms of chroma samples k to k + 3, enough for eight columns, and widens them so
// each term sits in two neighbouring lanes. Green depends on both chroma samples, so its two terms
// are summed here, once for both rows of the pair.
template <typename Chroma>
EightChroma eightChroma(const YuvColorTable& table, const Chroma& chroma, int32_t k) {
    // Copies two adjacent 16-bit terms as one word. On little-endian x86 the first term lands in
    // the lower lane, which the shuffles below rely on.
    auto pair = [](const int16_t* terms) {
        int32_t word;
        std::memcpy(&word, terms, sizeof word);
        return word;
    };
    auto ofV = [&](int32_t i) { return pair(table.termsOfV[chroma.vAt(k + i)]); };
    auto ofU = [&](int32_t i) { return pair(table.termsOfU[chroma.uAt(k + i)]); };
    // Words red, green of each Cr; green, blue of each Cb.
    const __m128i v = _mm_setr_epi32(ofV(0), ofV(1), ofV(2), ofV(3));
    const __m128i u = _mm_setr_epi32(ofU(0), ofU(1), ofU(2), ofU(3));
    // Doubles the even lanes: r0 g0 r1 g1 becomes r0 r0 r1 r1 in each half. The other lambda does
    // the same with the odd lanes.
    auto firsts = [](__m128i pairs) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
    };
    auto seconds = [](__m128i pairs) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pairs, _MM_SHUFFLE(3, 3, 1, 1)), _MM_SHUFFLE(3, 3, 1, 1));
    };
    return {firsts(v), _mm_add_epi16(seconds(v), firsts(u)), seconds(u)};
}

// Table values spread over whole registers, built once per picture so that the inner loop doesn't
// reload them.
struct LumaConstants {
    __m128i zero = _mm_setzero_si128();
    __m128i lowest = _mm_set1_epi8(16);
    __m128i highest = _mm_set1_epi8(static_cast<char>(235));
    __m128i offset;
    __m128i scale;
    __m128i rounding;
    __m128i opaque = _mm_set1_epi8(static_cast<char>(0xFF));

    explicit LumaConstants(const YuvColorTable& table)
        : offset(_mm_set1_epi16(static_cast<int16_t>(table.lumaOffset()))),
          scale(_mm_set1_epi16(static_cast<int16_t>(table.lumaScale))), rounding(_mm_set1_epi32(table.lumaRounding)) {}
};

template <bool WithAlpha>
void convertEight(const LumaConstants& k, const EightChroma& chroma, const uint8_t* luma, const uint8_t* alpha,
                  uint32_t* out) {
    // Loads exactly eight bytes, so the caller must have eight columns left in the row.
    __m128i y = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma));
    // Luma is held to 16..235 as unsigned bytes before the offset is taken off, so a sample of 5
    // counts as 16 and one of 250 as 235.
    y = _mm_min_epu8(_mm_max_epu8(y, k.lowest), k.highest);
    const __m128i x = _mm_sub_epi16(_mm_unpacklo_epi8(y, k.zero), k.offset);
    // The scaled samples in 32 bits, from the two halves of the products.
    const __m128i productLow = _mm_mullo_epi16(x, k.scale);
    // A 16-bit by 16-bit product needs 32 bits. The low and high halves are computed apart, and
    // interleaving them below restores the full signed products, columns 0-3 in first and 4-7 in
    // second.
    const __m128i productHigh = _mm_mulhi_epi16(x, k.scale);
    const __m128i first = _mm_add_epi32(_mm_unpacklo_epi16(productLow, productHigh), k.rounding);
    const __m128i second = _mm_add_epi32(_mm_unpackhi_epi16(productLow, productHigh), k.rounding);
    // Rounding was added while the values were still 32 bits wide. After the arithmetic shift,
    // packing puts the eight luma terms back in column order as 16-bit lanes, matching the chroma
    // terms.
    const __m128i term = _mm_packs_epi32(_mm_srai_epi32(first, kLumaShift), _mm_srai_epi32(second, kLumaShift));
    // Packing with unsigned saturation clamps each sum to 0..255.
    auto channel = [&](__m128i terms) {
        // Luma and chroma terms are added before any clamping, so a sum of 300 becomes 255 and one
        // of -20 becomes 0. The sum is packed with itself, and only the low eight bytes are used
        // afterwards.
        const __m128i sum = _mm_add_epi16(term, terms);
        return _mm_packus_epi16(sum, sum);
    };
    __m128i red = channel(chroma.red);
    __m128i green = channel(chroma.green);
    __m128i blue = channel(chroma.blue);
    __m128i a = k.opaque;
    if constexpr (WithAlpha) {
        // min against alpha 0 also gives transparent black.
        a = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(alpha));
        red = _mm_min_epu8(red, a);
        green = _mm_min_epu8(green, a);
        blue = _mm_min_epu8(blue, a);
    }
    // Each pixel's bytes are blue, green, red and alpha in memory.
    const __m128i blueGreen = _mm_unpacklo_epi8(blue, green);
    const __m128i redAlpha = _mm_unpacklo_epi8(red, a);
    // Writes eight pixels, 32 bytes in all. The stores are unaligned, so neither base nor rowBytes
    // has to be a multiple of 16.
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi16(blueGreen, redAlpha));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi16(blueGreen, redAlpha));
}
#endif

// makeChroma receives the byte offset of a chroma row and returns the accessor for it, which lets
// one loop serve both the planar and the interleaved layout.
template <typename Chroma, bool WithAlpha, typename MakeChroma>
void convertPicture(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                    const PixelDestination& destination, MakeChroma makeChroma) {
    auto luma = [&](int32_t row) { return planes.y + static_cast<int64_t>(row) * planes.yStride; };
    auto alpha = [&](int32_t row) {
        return WithAlpha ? planes.a + static_cast<int64_t>(row) * planes.aStride : nullptr;
    };
    auto out = [&](int32_t row) { return reinterpret_cast<uint32_t*>(destinationRow(destination, row)); };
#if defined(__SSE2__)
    const LumaConstants constants(table);
#endif
    // Rows in pairs sharing a chroma row; an odd last row alone with its own.
    for (int32_t row = 0; row < rows; row += 2) {
        const Chroma chroma = makeChroma(static_cast<int64_t>(row >> 1) * planes.uvStride);
        // An odd last row has no partner. Its second pointers stay null, and both the block loop
        // and convertColumns then skip the second row.
        const bool pair = row + 1 < rows;
        const uint8_t* luma0 = luma(row);
        const uint8_t* luma1 = pair ? luma(row + 1) : nullptr;
        const uint8_t* alpha0 = alpha(row);
        const uint8_t* alpha1 = pair ? alpha(row + 1) : nullptr;
        uint32_t* out0 = out(row);
        uint32_t* out1 = pair ? out(row + 1) : nullptr;
        int32_t x = 0;
#if defined(__SSE2__)
        // Stops at a multiple of eight, so the scalar part starts on an even column. A width of 21
        // takes two blocks and leaves columns 16 to 20 to convertColumns. Without SSE2, x stays 0
        // and the scalar loop does the whole row.
        for (; x + 8 <= width; x += 8) {
            const EightChroma c = eightChroma(table, chroma, x >> 1);
            convertEight<WithAlpha>(constants, c, luma0 + x, WithAlpha ? alpha0 + x : nullptr, out0 + x);
            if (pair)
                convertEight<WithAlpha>(constants, c, luma1 + x, WithAlpha ? alpha1 + x : nullptr, out1 + x);
        }
#endif
        convertColumns<Chroma, WithAlpha>(table, chroma, x, width, luma0, luma1, alpha0, alpha1, out0, out1);
    }
}

// Reads u and v one byte per sample, so the chroma must be planar. Pixel (7, 5) uses sample 3 of
// chroma row 2. Coordinates are not checked against the picture size, which isn't known here.
uint32_t argbAt(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y) {
    const int64_t chromaAt = static_cast<int64_t>(y >> 1) * planes.uvStride + (x >> 1);
    const YuvChroma chroma = yuvChromaOf(table, planes.u[chromaAt], planes.v[chromaAt]);
    return yuvToArgb(table, chroma, planes.y[static_cast<int64_t>(y) * planes.yStride + x]);
}

// The top five bits of each channel.
uint16_t rgb16OfArgb(uint32_t argb, int32_t mode) {
    const uint32_t blue = (argb >> 3) & 31u;
    const uint32_t green = (argb >> 11) & 31u;
    const uint32_t red = (argb >> 19) & 31u;
    if (mode == kRgb555Mode)
        return static_cast<uint16_t>((red << 10) | (green << 5) | blue);
    // Green keeps five bits here too and moves up one place, leaving the lowest bit of its six-bit
    // field at 0.
    return static_cast<uint16_t>((red << 11) | (green << 6) | blue);
}

// Runs convert(column) over count columns from x: an odd start alone, then
// pairs sharing a chroma sample, then an odd last one.
template <typename Convert>
void forEachColumnOfRow(int32_t x, int32_t count, Convert convert) {
    // From x = 3 with count 4, column 3 runs alone, then 4 and 5 as a pair, then 6 alone. A count
    // of 0 calls nothing.
    int32_t column = x;
    const int32_t end = x + count;
    if ((column & 1) && column < end)
        convert(column++);
    for (; column + 1 < end; column += 2) {
        convert(column);
        convert(column + 1);
    }
    if (column < end)
        convert(column);
}

} // namespace

// One offset serves both chroma planes, so u and v must share uvStride.
void convertPlanar(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                   const PixelDestination& destination) {
    convertPicture<PlanarChroma, false>(table, width, rows, planes, destination, [&](int64_t offset) {
        return PlanarChroma{planes.u + offset, planes.v + offset};
    });
}

void convertPlanarWithAlpha(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                            const PixelDestination& destination) {
    convertPicture<PlanarChroma, true>(table, width, rows, planes, destination, [&](int64_t offset) {
        return PlanarChroma{planes.u + offset, planes.v + offset};
    });
}

// Only planes.v is read for chroma, and uvStride is the byte length of a whole interleaved row,
// both samples included.
void convertInterleavedChroma(const YuvColorTable& table, int32_t width, int32_t rows, const YuvPlanes& planes,
                              const PixelDestination& destination) {
    convertPicture<InterleavedChroma, false>(table, width, rows, planes, destination,
                                             [&](int64_t offset) { return InterleavedChroma{planes.v + offset}; });
}

void convertRow(const YuvColorTable& table, const YuvPlanes& planes, uint32_t* destination, int32_t count,
                int32_t x, int32_t y) {
    // Drops the fraction: x = 0x00028000, which is 2.5, starts at column 2. The output is indexed
    // from 0 whatever the start column.
    const int32_t first = x >> 16;
    const int32_t row = y >> 16;
    forEachColumnOfRow(first, count, [&](int32_t column) {
        destination[column - first] = argbAt(table, planes, column, row);
    });
}

// Takes whole coordinates, unlike convertRow, so a 16.16 value must be shifted down before the
// call.
uint32_t convertPixel(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y) {
    return argbAt(table, planes, x, y);
}

void convertRow16(const YuvColorTable& table, const YuvPlanes& planes, uint16_t* destination, int32_t count,
                  int32_t x, int32_t y, int32_t mode) {
    const int32_t first = x >> 16;
    const int32_t row = y >> 16;
    forEachColumnOfRow(first, count, [&](int32_t column) {
        destination[column - first] = rgb16OfArgb(argbAt(table, planes, column, row), mode);
    });
}

uint16_t convertPixel16(const YuvColorTable& table, const YuvPlanes& planes, int32_t x, int32_t y, int32_t mode) {
    return rgb16OfArgb(argbAt(table, planes, x, y), mode);
}

} // namespace coreplayer
