/*
 * Turns JPEG data into 32-bit pixels with libjpeg, at full size or reduced, with optional
 * smoothing of block edges. open sets the library up and reads a first header, which may hold only
 * tables; decode then brings rows straight into the core, through a scanline buffer, or through
 * padded planes that are deblocked before colour conversion. Library errors leave by longjmp, so
 * calls that can fail go through run, which readies the library for the next image. The functions
 * at the end fit the decoder to the bits builder and add the alpha plane.
 */
#include "player/render/bitmap/decode/JpegDecoder.h"

#include <jerror.h>

#include <algorithm>
#include <cstring>

#include "player/render/bitmap/BitmapDecodeHost.h"
#include "player/render/bitmap/BitsBuilder.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/swf/SwfStream.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

// The APP0 marker by which content asks for its own deblocking strength:
// this identifier, two zero bytes, a big-endian 8.8 strength.
constexpr uint8_t kDeblockMarkerId[5] = {'V', 'Y', 'R', 'D', 'B'};
constexpr int32_t kBorder = 8;

// info->src holds the address of the manager inside Source, so this cast is right only while
// manager is its first member. errorExit depends on ErrorManager in the same way.
JpegDecoder::Source& sourceOf(j_decompress_ptr info)
{
    return *reinterpret_cast<JpegDecoder::Source*>(info->src);
}

void initSource(j_decompress_ptr) {}

boolean fillInputBuffer(j_decompress_ptr info)
{
    JpegDecoder::Source& source = sourceOf(info);
    int32_t count = source.stream ? source.stream->readBytes(source.buffer, sizeof source.buffer) : 0;
    // Notes that the buffer holds a made-up end marker and not stream bytes, so that termSource
    // does not step the stream back over bytes that never came from it.
    source.inserted = count <= 0;
    if (source.inserted) {
        // Data without its end marker ends cleanly where it stops.
        source.buffer[0] = 0xff;
        source.buffer[1] = JPEG_EOI;
        count = 2;
    }
    source.manager.next_input_byte = source.buffer;
    source.manager.bytes_in_buffer = size_t(count);
    return TRUE;
}

// A skip may reach past the buffered bytes, so whole buffers are used up until the rest fits. Each
// refill brings at least one byte, if only from the inserted end marker, so the loop ends even
// when the data stops short.
void skipInputData(j_decompress_ptr info, long count)
{
    JpegDecoder::Source& source = sourceOf(info);
    while (count > long(source.manager.bytes_in_buffer)) {
        count -= long(source.manager.bytes_in_buffer);
        fillInputBuffer(info);
    }
    if (count > 0) {
        source.manager.next_input_byte += count;
        source.manager.bytes_in_buffer -= size_t(count);
    }
}

// Back to the first byte the library did not use, then over trailing APPn
// segments such as metadata.
void termSource(j_decompress_ptr info)
{
    JpegDecoder::Source& source = sourceOf(info);
    SwfStream* stream = source.stream;
    if (!stream)
        return;
    if (!source.inserted)
        stream->setPosition(stream->position() - int32_t(source.manager.bytes_in_buffer));
    source.manager.bytes_in_buffer = 0;
    const uint8_t* data = stream->data();
    for (;;) {
        const int32_t at = stream->position();
        if (at < 0 || int64_t(at) + 4 > stream->tagEnd() || data[at] != 0xff || data[at + 1] < 0xe0
            || data[at + 1] > 0xef)
            return;
        const int32_t length = data[at + 2] << 8 | data[at + 3];
        // The length counts its own two bytes but not the marker: at 100 with a length of 16, the
        // next segment starts at 118. Holding it to 3 or more moves each turn forward, whatever
        // the data says.
        const int64_t next = int64_t(at) + 2 + std::max(length, 3);
        if (next > stream->tagEnd())
            return;
        stream->setPosition(int32_t(next));
    }
}

// The library does not expect error_exit to return, so control jumps back to the setjmp in
// guarded. That frame must still be active, which is why library calls that may raise an error are
// made from steps given to run.
void errorExit(j_common_ptr info)
{
    auto* error = reinterpret_cast<JpegDecoder::ErrorManager*>(info->err);
    std::longjmp(error->jump, 1);
}

void ignoreMessage(j_common_ptr) {}
void ignoreEmit(j_common_ptr, int) {}

int32_t nextMarkerByte(j_decompress_ptr info)
{
    jpeg_source_mgr* source = info->src;
    if (source->bytes_in_buffer == 0)
        source->fill_input_buffer(info);
    --source->bytes_in_buffer;
    return *source->next_input_byte++;
}

uint8_t clampByte(int32_t value)
{
    return uint8_t(std::clamp(value, 0, 255));
}

uint32_t cmykChannel(uint32_t ink, uint32_t black)
{
    // Multiplies and divides by 255 using only a division by 256: 255 and 255 give 65025 + 254 + 1
    // = 65280, which is 255 times 256. The inks are inverted, 255 meaning none, so a 0 in either
    // gives 0.
    const uint32_t x = ink * black;
    return (x + x / 256 + 1) / 256;
}

// The bounded correction of one edge: f(x) = x near zero, falling back to
// zero at twice the bound.
struct DeblockTable {
    explicit DeblockTable(int32_t limit)
    {
        // A limit of 40 gives a bound of 10: a value of 6 is corrected by 6, 14 by 6 again, and 20
        // or more not at all, since a large step is likely to belong to the picture. Limits under
        // 4 give a table of zeros.
        const int32_t bound = std::min(limit / 4, 127);
        for (int32_t x = -128; x < 128; ++x) {
            const int32_t magnitude = std::abs(x);
            int32_t value = 0;
            if (magnitude < bound)
                value = x;
            else if (magnitude < 2 * bound)
                value = (x < 0 ? -1 : 1) * (2 * bound - magnitude);
            entries[x + 128] = value;
        }
    }
    int32_t operator()(int32_t x) const { return entries[std::clamp(x, -128, 127) + 128]; }

    int32_t entries[256];
};

// v holds p7..p0 then q0..q6 of one line across an edge; out receives
// p3..q3.
void filterEdgeLine(const int32_t* v, uint8_t* out, const DeblockTable& f)
{
    int32_t equal = 0;
    for (int32_t i = 4; i < 11; ++i)
        equal += v[i] == v[i + 1];
    // With at least six of the seven neighbouring pairs from p3 to q3 equal, the area is flat and
    // gets the wide smoothing further down. Otherwise only p0 and q0 change, moved by the bounded
    // d in opposite directions.
    if (equal < 6) {
        for (int32_t i = 0; i < 8; ++i)
            out[i] = uint8_t(v[i + 4]);
        const int32_t d = f((v[6] - 3 * v[7] + 3 * v[8] - v[9] + 4) >> 3);
        out[3] = clampByte(v[7] + d);
        out[4] = clampByte(v[8] - d);
        return;
    }
    // Seven neighbours with the middle one counted twice make eight weights, hence the shift by 3.
    // A flat step from 100 to 108 becomes 100, 101, 102, 103, 105, 106, 107, 108. The table f
    // plays no part in this branch.
    for (int32_t i = 4; i < 12; ++i) {
        int32_t sum = v[i];
        for (int32_t k = i - 3; k <= i + 3; ++k)
            sum += v[k];
        out[i - 4] = uint8_t((sum + 4) >> 3);
    }
}

struct Plane {
    uint8_t* pixels;
    int32_t stride;
    int32_t rows;
    uint8_t* at(int32_t x, int32_t y) const { return pixels + int64_t(y) * stride + x; }
};

void extendBorder(const Plane& plane, int32_t width, int32_t height)
{
    // Rows are widened first, so that the copies above and below carry finished corners. The right
    // fill runs to the end of the stride and so also covers the pixels between width and the next
    // multiple of 8, which deblockPlane filters as part of the last block.
    for (int32_t y = kBorder; y < kBorder + height; ++y) {
        std::memset(plane.at(0, y), *plane.at(kBorder, y), kBorder);
        std::memset(plane.at(kBorder + width, y), *plane.at(kBorder + width - 1, y),
                    size_t(plane.stride - kBorder - width));
    }
    for (int32_t y = 0; y < kBorder; ++y)
        std::memcpy(plane.at(0, y), plane.at(0, kBorder), size_t(plane.stride));
    for (int32_t y = kBorder + height; y < plane.rows; ++y)
        std::memcpy(plane.at(0, y), plane.at(0, kBorder + height - 1), size_t(plane.stride));
}

// Vertical block edges along rows from one buffer into the other, then
// horizontal ones back.
void deblockPlane(const Plane& a, const Plane& b, int32_t width, int32_t height, int32_t limit)
{
    const DeblockTable f(limit);
    const int32_t paddedWidth = (width + 7) & ~7;
    const int32_t paddedHeight = (height + 7) & ~7;
    int32_t line[15];
    uint8_t out[8];
    // Both buffers start alike because the filter writes only the pixels around each edge. Reading
    // from one and writing to the other keeps each edge's input unfiltered: a line reaches 8
    // pixels back, and 4 of those are the previous edge's output.
    std::memcpy(b.pixels, a.pixels, size_t(a.stride) * size_t(a.rows));
    for (int32_t y = kBorder; y < kBorder + paddedHeight; ++y) {
        for (int32_t edge = 2 * kBorder; edge < kBorder + paddedWidth; edge += 8) {
            for (int32_t i = 0; i < 15; ++i)
                line[i] = *a.at(edge - 8 + i, y);
            filterEdgeLine(line, out, f);
            std::memcpy(b.at(edge - 4, y), out, 8);
        }
    }
    // Gives a the first pass's result for the pixels that the second pass leaves alone. The second
    // pass then ends in a, the buffer that the caller reads.
    std::memcpy(a.pixels, b.pixels, size_t(a.stride) * size_t(a.rows));
    for (int32_t edge = 2 * kBorder; edge < kBorder + paddedHeight; edge += 8) {
        for (int32_t x = kBorder; x < kBorder + paddedWidth; ++x) {
            for (int32_t i = 0; i < 15; ++i)
                line[i] = *b.at(x, edge - 8 + i);
            filterEdgeLine(line, out, f);
            for (int32_t i = 0; i < 8; ++i)
                *a.at(x, edge - 4 + i) = out[i];
        }
    }
}

int32_t quantSum(const JQUANT_TBL* table)
{
    if (!table)
        return -1;
    int32_t sum = 0;
    for (int32_t i = 0; i < DCTSIZE2; ++i)
        sum += table->quantval[i];
    return sum;
}

} // namespace

// Takes the place of the library's own APP0 handler, so the usual JFIF fields are not parsed. It
// finds the decoder through client_data, keeps the strength when the marker matches and skips the
// rest of the segment, since the library goes on reading from where this stops.
boolean readApp0Marker(j_decompress_ptr info)
{
    JpegDecoder& decoder = *reinterpret_cast<JpegDecoder*>(info->client_data);
    int32_t remaining = (nextMarkerByte(info) << 8 | nextMarkerByte(info)) - 2;
    uint8_t content[9] = {};
    int32_t read = 0;
    for (; read < 9 && remaining > 0; ++read, --remaining)
        content[read] = uint8_t(nextMarkerByte(info));
    if (read == 9 && std::memcmp(content, kDeblockMarkerId, 5) == 0 && content[5] == 0 && content[6] == 0) {
        decoder.m_deblockOwn = true;
        decoder.m_deblockStrength = uint16_t(content[7] << 8 | content[8]);
    }
    if (remaining > 0)
        skipInputData(info, remaining);
    return TRUE;
}

JpegDecoder::JpegDecoder(BitmapDecodeHost* host) : m_host(host) {}

JpegDecoder::~JpegDecoder()
{
    releaseBuffers();
    if (m_created)
        jpeg_destroy_decompress(&m_info);
}

void JpegDecoder::releaseBuffers()
{
    TVgc::systemFree(m_scanline);
    // The null matters beyond the free: the row step in readRows takes an empty m_scanline to mean
    // that rows go straight into the core, so a pointer from an earlier image must not linger.
    m_scanline = nullptr;
    for (auto& pair : m_planes) {
        TVgc::systemFree(pair[0]);
        TVgc::systemFree(pair[1]);
        pair[0] = pair[1] = nullptr;
    }
}

// The only frame that calls setjmp: it holds nothing with a destructor.
bool JpegDecoder::guarded(JpegDecoder& decoder, Step step, void* argument)
{
    if (setjmp(decoder.m_error.jump)) {
        decoder.m_lastError = -int32_t(decoder.m_error.manager.msg_code);
        if (decoder.m_error.manager.msg_code == JERR_NO_SOI)
            decoder.m_lastError = kErrorNotJpeg;
        return false;
    }
    step(decoder, argument);
    return true;
}

bool JpegDecoder::run(Step step, void* argument)
{
    if (guarded(*this, step, argument))
        return true;
    jpeg_abort_decompress(&m_info);
    m_imageHeaderRead = false;
    return false;
}

void JpegDecoder::setSource(SwfStream& stream)
{
    // A header read without a decode leaves the library inside that image;
    // the tables read so far stay.
    if (m_created)
        jpeg_abort_decompress(&m_info);
    m_source.stream = &stream;
    m_source.inserted = false;
    // An empty buffer makes the library call fillInputBuffer at its first read, so no bytes left
    // from the previous stream are used.
    m_source.manager.bytes_in_buffer = 0;
    m_source.manager.next_input_byte = nullptr;
    m_imageHeaderRead = false;
}

bool JpegDecoder::open(SwfStream& stream, bool& notJpeg)
{
    notJpeg = false;
    if (!m_created) {
        m_info.err = jpeg_std_error(&m_error.manager);
        m_error.manager.error_exit = errorExit;
        m_error.manager.output_message = ignoreMessage;
        m_error.manager.emit_message = ignoreEmit;
        if (!run([](JpegDecoder& d, void*) { jpeg_create_decompress(&d.m_info); }))
            return false;
        // Only from here on may the destructor destroy the library object. The source and marker
        // handler have to be set after the create call, which clears the structure.
        m_created = true;
        m_info.client_data = this;
        m_info.src = &m_source.manager;
        m_source.manager.init_source = initSource;
        m_source.manager.fill_input_buffer = fillInputBuffer;
        m_source.manager.skip_input_data = skipInputData;
        m_source.manager.resync_to_restart = jpeg_resync_to_restart;
        m_source.manager.term_source = termSource;
        jpeg_set_marker_processor(&m_info, JPEG_APP0, readApp0Marker);
    }
    setSource(stream);
    int result = 0;
    // FALSE lets a stream that holds only tables pass: open still answers true, while
    // m_imageHeaderRead stays false, so that ensureImageHeader reads the image's header later from
    // whatever source is set by then.
    const bool ok = run([](JpegDecoder& d, void* out) { *static_cast<int*>(out) = jpeg_read_header(&d.m_info, FALSE); },
                        &result);
    notJpeg = m_lastError == kErrorNotJpeg;
    m_imageHeaderRead = ok && result == JPEG_HEADER_OK;
    return ok;
}

bool JpegDecoder::ensureImageHeader()
{
    if (m_imageHeaderRead)
        return true;
    // A marker seen in an earlier image must not set the strength for this one. TRUE in the call
    // below makes tables without an image an error.
    m_deblockOwn = false;
    m_imageHeaderRead = run([](JpegDecoder& d, void*) { jpeg_read_header(&d.m_info, TRUE); });
    return m_imageHeaderRead;
}

bool JpegDecoder::readImageHeader(SBitmapCore& core)
{
    if (!m_created || !ensureImageHeader())
        return false;
    core.setHeader(bmArgb32, width(), height(), 4 * width(), core.hasAlpha(), false);
    return true;
}

// Runs once the library has worked out the output size, so a reduced decode is judged by its
// reduced size. A refusal also ends the image inside the library.
bool JpegDecoder::outputSizeAllowed()
{
    const int64_t outWidth = m_info.output_width;
    const int64_t outHeight = m_info.output_height;
    if (outWidth > kMaxSide || outHeight > kMaxSide
        || (m_host && !m_host->isBitmapSizeAllowed(int32_t(outWidth), int32_t(outHeight)))) {
        m_lastError = kErrorTooLarge;
        jpeg_abort_decompress(&m_info);
        m_imageHeaderRead = false;
        return false;
    }
    return true;
}

bool JpegDecoder::prepareCore(SBitmapCore& core)
{
    const int32_t outWidth = int32_t(m_info.output_width);
    const int32_t outHeight = int32_t(m_info.output_height);
    // Pixels of another size would be overrun by the rows.
    if (core.hasBits())
        return core.format() == bmArgb32 && core.width() == outWidth && core.height() == outHeight;
    // Callers set the alpha flag before decoding. It is read here and set again after createBits,
    // so that their choice holds whatever createBits leaves in it.
    const bool hadAlpha = core.hasAlpha();
    if (!core.createBits(bmArgb32, outWidth, outHeight, nullptr, false, false)) {
        m_lastError = kErrorNoMemory;
        return false;
    }
    core.setHasAlpha(hadAlpha);
    return true;
}

bool JpegDecoder::decode(SBitmapCore& core, bool& notJpeg, uint16_t deblock, int32_t reduction)
{
    notJpeg = false;
    if (!m_created || !ensureImageHeader()) {
        notJpeg = m_lastError == kErrorNotJpeg;
        return false;
    }
    int32_t strength = m_deblockOwn ? m_deblockStrength : 256;
    const bool deblocking = (deblock != 0 || (m_deblockOwn && m_deblockStrength != 0))
                            && (m_info.num_components == 1 || m_info.jpeg_color_space == JCS_YCbCr);
    if (deblock != 0) {
        // Both are 8.8 fixed point: a deblock of 512 (2.0) and a marker of 384 (1.5) give 196608 /
        // 256 = 768, or 3.0. Larger products stop at 0xffff, because readDeblockedRows takes 16
        // bits. With deblock at 0 the marker's strength stands alone.
        const int64_t product = int64_t(deblock) * strength;
        strength = product > 0xffffff ? 0xffff : int32_t(product / 256);
    }
    // Reductions of 1, 2, 4 and 8 become 8/8, 4/8, 2/8 and 1/8, and the library scales as it
    // decodes. This has to follow the header, whose reading resets the scale, and come before the
    // output size is worked out.
    m_info.scale_num = 8 / std::clamp(reduction, 1, 8);
    m_info.scale_denom = 8;
    // Deblocking works on the unconverted luma and chroma, so the conversion is then left to
    // readDeblockedRows. Otherwise the library writes whole 32-bit pixels itself where it can;
    // grey and CMYK rows are converted in readRows.
    if (deblocking)
        m_info.out_color_space = m_info.jpeg_color_space;
    else if (m_info.jpeg_color_space == JCS_YCbCr || m_info.jpeg_color_space == JCS_RGB)
        m_info.out_color_space = JCS_EXT_BGRA;
    // The size is checked before the library allocates for the whole image.
    if (!run([](JpegDecoder& d, void*) { jpeg_calc_output_dimensions(&d.m_info); }) || !outputSizeAllowed())
        return false;
    if (!run([](JpegDecoder& d, void*) { jpeg_start_decompress(&d.m_info); }))
        return false;
    bool ok = prepareCore(core);
    if (ok) {
        core.lockBits(true);
        ok = deblocking ? readDeblockedRows(core, uint16_t(strength)) : readRows(core);
        core.unlockBits();
    }
    // Finishing calls termSource, which puts the stream behind the image; aborting does not. When
    // the finish fails, decode answers false although the rows are already in the core.
    if (ok)
        ok = run([](JpegDecoder& d, void*) { jpeg_finish_decompress(&d.m_info); });
    else
        jpeg_abort_decompress(&m_info);
    m_imageHeaderRead = false;
    releaseBuffers();
    return ok;
}

struct JpegRowsJob {
    SBitmapCore* core;
};

bool JpegDecoder::readRows(SBitmapCore& core)
{
    const int32_t components = m_info.output_components;
    if (m_info.out_color_space != JCS_EXT_BGRA) {
        m_scanline = static_cast<uint8_t*>(
            TVgc::systemAlloc(size_t(m_info.output_width) * size_t(components), TVgc::kSystemAllocCanFail));
        if (!m_scanline)
            return false;
    }
    JpegRowsJob job{&core};
    return run(
        [](JpegDecoder& d, void* argument) {
            SBitmapCore& target = *static_cast<JpegRowsJob*>(argument)->core;
            const uint32_t width = d.m_info.output_width;
            while (d.m_info.output_scanline < d.m_info.output_height) {
                uint8_t* row = target.pixels() + int64_t(d.m_info.output_scanline) * target.rowBytes();
                JSAMPROW rows[1] = {d.m_scanline ? d.m_scanline : row};
                jpeg_read_scanlines(&d.m_info, rows, 1);
                if (!d.m_scanline)
                    continue;
                auto* words = reinterpret_cast<uint32_t*>(row);
                const uint8_t* in = d.m_scanline;
                for (uint32_t x = 0; x < width; ++x) {
                    uint32_t word = 0;
                    if (d.m_info.out_color_space == JCS_GRAYSCALE) {
                        word = 0xff000000u | in[x] * 0x010101u;
                    } else if (d.m_info.out_color_space == JCS_CMYK) {
                        const uint8_t* p = in + 4 * x;
                        word = 0xff000000u | cmykChannel(p[0], p[3]) << 16 | cmykChannel(p[1], p[3]) << 8
                               | cmykChannel(p[2], p[3]);
                    }
                    std::memcpy(words + x, &word, 4);
                }
            }
        },
        &job);
}

struct JpegPlanesJob {
    Plane planes[3];
};

bool JpegDecoder::readDeblockedRows(SBitmapCore& core, uint16_t strength)
{
    const int32_t components = m_info.output_components;
    const int32_t width = int32_t(m_info.output_width);
    const int32_t height = int32_t(m_info.output_height);
    JpegPlanesJob job{};
    // Sides are rounded up to whole blocks and get the border at both ends: a width of 13 becomes
    // 16 + 16 = 32.
    const int32_t stride = ((width + 7) & ~7) + 2 * kBorder;
    const int32_t rows = ((height + 7) & ~7) + 2 * kBorder;
    m_scanline = static_cast<uint8_t*>(TVgc::systemAlloc(size_t(width) * size_t(components), TVgc::kSystemAllocCanFail));
    for (int32_t c = 0; c < components; ++c) {
        for (int32_t k = 0; k < 2; ++k)
            m_planes[c][k] = static_cast<uint8_t*>(TVgc::systemAlloc(
                size_t(stride) * size_t(rows), TVgc::kSystemAllocZero | TVgc::kSystemAllocCanFail));
        if (!m_planes[c][0] || !m_planes[c][1])
            return false;
        job.planes[c] = Plane{m_planes[c][0], stride, rows};
    }
    if (!m_scanline)
        return false;
    const bool read = run(
        [](JpegDecoder& d, void* argument) {
            auto& planes = static_cast<JpegPlanesJob*>(argument)->planes;
            const int32_t count = d.m_info.output_components;
            while (d.m_info.output_scanline < d.m_info.output_height) {
                // Taken before the read, which moves output_scanline on to the next row.
                const int32_t y = int32_t(d.m_info.output_scanline);
                JSAMPROW rowPointers[1] = {d.m_scanline};
                jpeg_read_scanlines(&d.m_info, rowPointers, 1);
                for (uint32_t x = 0; x < d.m_info.output_width; ++x) {
                    for (int32_t c = 0; c < count; ++c)
                        *planes[c].at(kBorder + int32_t(x), kBorder + y) = d.m_scanline[x * uint32_t(count) + uint32_t(c)];
                }
            }
        },
        &job);
    if (!read)
        return false;
    const int32_t lumaSum = quantSum(m_info.quant_tbl_ptrs[0]);
    const int32_t chromaSum = quantSum(m_info.quant_tbl_ptrs[1]);
    // Coarser quantization leaves stronger block edges, so the limit grows with the table's sum:
    // 1024 at strength 256 gives 16. The product can outgrow 32 bits, and a missing luma table
    // counts as 0.
    const int32_t lumaLimit = int32_t(int64_t(std::max(lumaSum, 0)) * strength / 16384);
    const int32_t chromaLimit =
        chromaSum < 0 ? lumaLimit : int32_t(int64_t(lumaLimit + chromaSum) * strength / 16384);
    for (int32_t c = 0; c < components; ++c) {
        extendBorder(job.planes[c], width, height);
        deblockPlane(job.planes[c], Plane{m_planes[c][1], stride, rows}, width, height,
                     c == 0 ? lumaLimit : chromaLimit);
    }
    for (int32_t y = 0; y < height; ++y) {
        auto* out = core.pixels() + int64_t(y) * core.rowBytes();
        for (int32_t x = 0; x < width; ++x) {
            const int32_t luma = *job.planes[0].at(kBorder + x, kBorder + y);
            uint32_t word = 0xff000000u | uint32_t(luma) * 0x010101u;
            if (components == 3) {
                // Chroma is centred on 128, and the factors below are scaled by 65536, so 91881 is
                // 1.402. Luma 100 with cr 50 and cb 0 gives red 170, green 65 and blue 100;
                // clampByte holds results that leave 0 to 255.
                const int32_t cb = *job.planes[1].at(kBorder + x, kBorder + y) - 128;
                const int32_t cr = *job.planes[2].at(kBorder + x, kBorder + y) - 128;
                const uint32_t red = clampByte(luma + ((91881 * cr) >> 16));
                const uint32_t green = clampByte(luma - ((46802 * cr + 22554 * cb) >> 16));
                const uint32_t blue = clampByte(luma + ((116130 * cb) >> 16));
                word = 0xff000000u | red << 16 | green << 8 | blue;
            }
            std::memcpy(out + 4 * x, &word, 4);
        }
    }
    return true;
}

namespace {

// Tag 35 always follows its JPEG data with an alpha plane, tag 90 when the
// data ends before the tag.
bool hasAlphaPlane(const BitsBuilder& builder)
{
    // This counts from the start of the JPEG data, so both callers ask before applyTagAlphaPlane
    // moves the reader on to the alpha plane.
    const int32_t imageEnd = builder.reader.position() + builder.imageLength;
    return builder.tagCode == kTagImageWithAlpha
           || (builder.tagCode == kTagImageWithDeblocking && imageEnd < builder.tagEnd);
}

// After the JPEG data has been decoded into core.
void applyTagAlphaPlane(BitsBuilder& builder, SBitmapCore& core, int32_t reduction)
{
    builder.skipImageData();
    const SwfStream& reader = builder.reader;
    applyAlphaPlane(core, reader.data() + reader.position(), builder.tagEnd - reader.position(), reduction);
}

} // namespace

void decodeJpegBits(BitsBuilder& builder)
{
    SBitmapCore& core = builder.core;
    SwfStream stream;
    // The decoder gets its own stream over just the JPEG bytes, so it cannot read on into an alpha
    // plane, and the builder's reader keeps its place.
    stream.attachRaw(builder.imageData(), 0, builder.imageLength);
    JpegDecoder decoder(&builder.host);
    bool notJpeg = false;
    const bool alphaPlane = hasAlphaPlane(builder);
    if (!decoder.open(stream, notJpeg)) {
        builder.failed = true;
        return;
    }
    if (builder.headerOnly) {
        core.setHasAlpha(alphaPlane);
        if (!decoder.readImageHeader(core))
            builder.failed = true;
        return;
    }
    core.setHasAlpha(false);
    if (!decoder.decode(core, notJpeg, builder.deblocking, 1)) {
        builder.failed = true;
        return;
    }
    if (alphaPlane)
        applyTagAlphaPlane(builder, core, 1);
}

bool decodeJpegReduced(BitsBuilder& builder, SBitmapCore& level, int32_t reduction)
{
    const SBitmapCore& top = builder.core;
    // A 640 x 480 top at reduction 4 needs a level of exactly 160 x 120. Sides that do not divide
    // evenly are refused, since the library rounds reduced sizes up.
    if ((reduction != 2 && reduction != 4 && reduction != 8) || top.width() % reduction || top.height() % reduction
        || top.width() / reduction != level.width() || top.height() / reduction != level.height())
        return false;
    SwfStream stream;
    stream.attachRaw(builder.imageData(), 0, builder.imageLength);
    JpegDecoder decoder(&builder.host);
    bool notJpeg = false;
    const bool alphaPlane = hasAlphaPlane(builder);
    // The level keeps its size: data of another size than the bitmap's
    // header said is left to the full decode.
    SBitmapCore header;
    if (!decoder.open(stream, notJpeg) || !decoder.readImageHeader(header) || header.width() != top.width()
        || header.height() != top.height())
        return false;
    level.setHasAlpha(false);
    if (!decoder.decode(level, notJpeg, builder.deblocking, reduction))
        return false;
    if (alphaPlane)
        applyTagAlphaPlane(builder, level, reduction);
    return true;
}

void decodeJpegTablesImage(BitsBuilder& builder, JpegDecoder& tables)
{
    // The decoder must have been opened before, or both paths below fail; tables it read then stay
    // in force. It reads from the builder's own reader, which a finished decode leaves behind the
    // image. As decode is given a deblock of 0, only the image's own marker can ask for smoothing.
    tables.setSource(builder.reader);
    bool notJpeg = false;
    builder.core.setHasAlpha(false);
    if (builder.headerOnly) {
        if (!tables.readImageHeader(builder.core))
            builder.failed = true;
        return;
    }
    if (!tables.decode(builder.core, notJpeg, 0, 1))
        builder.failed = true;
}

} // namespace coreplayer
