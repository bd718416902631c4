/*
 * Reads an ATF file and builds one buffer with a texture header followed by the levels, face by
 * face. decode checks the file's header, sizes the buffer and walks the levels in file order;
 * decodeLevel sends each to the plain, block or software path. m_position is the shared cursor,
 * and parts that are not wanted must still be stepped over to reach the next level. readPart
 * follows the list made by partSequence and merges LZMA streams and JPEG XR endpoint images into
 * zeroed blocks. Pool workers may help, but they are waited for before a part or image is
 * finished.
 */
#include "player/gpu/texture/AtfReader.h"

#include <algorithm>
#include <cstring>

#include "player/core/player/BackgroundWorkerPool.h"
#include "player/gpu/texture/AtfBlockPacking.h"
#include "player/gpu/texture/BlockDecoders.h"
#include "player/render/bitmap/decode/JxrCodec.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

#include <lzma/LzmaDec.h>

namespace coreplayer {
namespace {

// Keeps the data size within the 32-bit word that writeHeader stores it in.
constexpr uint64_t kMaxOutputSize = 0xfffffffeu;
constexpr int32_t kLzmaPropertiesSize = LZMA_PROPS_SIZE;
// The sample rows packed at a time: one macroblock row.
constexpr int32_t kBandRows = 16;

void* lzmaAlloc(void*, size_t size)
{
    return TVgc::systemAlloc(size, TVgc::kSystemAllocCanFail);
}

void lzmaFree(void*, void* address)
{
    TVgc::systemFree(address);
}

// One sub-block of a part: an LZMA stream placed into the blocks, a JPEG XR
// endpoint image, or the part's blocks stored raw.
enum class SubKind : uint8_t { Raw, Index4, Byte3, PvrFlags, Mode2, Alpha6, EacByte1, Eac6, Byte11, Image };

// The lists in partSequence fill kind and argument by position, so these two must stay first and
// in this order.
struct SubBlock {
    SubKind kind;
    // Index4: the word; Mode2: the byte; Image: the packing kind.
    int32_t argument = 0;
    // Image: its pixel format and the size it may have at most.
    uint8_t pixelFormat = 0;
    int32_t width = 0;
    int32_t height = 0;
    // Raw: the part's bytes.
    uint64_t rawSize = 0;
    // Index4 of the full ETC2 codes, stored after the image that follows.
    bool last = false;
};

// A level's size in blocks of 4 x 4 pixels.
struct BlockGrid {
    int32_t bw;
    int32_t bh;
};

// Codes that store alpha in blocks of its own. m_hasAlpha is wider and also covers the plain codes
// 1 and 6.
bool hasAlphaBlocks(int32_t code)
{
    return code == 4 || code == 5 || code == 10 || code == 11 || code == 13;
}

bool isRawBlocks(int32_t code)
{
    return code == 3 || code == 5 || code == 11;
}

// Levels smaller than a block still take one: 2 x 2 pixels give a 1 x 1 grid.
BlockGrid blockGrid(int32_t width, int32_t height)
{
    return BlockGrid{std::max(1, width / 4), std::max(1, height / 4)};
}

// PVRTC levels have at least 2 x 2 blocks, so a 4 x 4 level counts as 8 x 8.
BlockGrid pvrtcGrid(int32_t width, int32_t height)
{
    return BlockGrid{std::max(8, width) / 4, std::max(8, height) / 4};
}

uint64_t blockCount(const BlockGrid& grid)
{
    return uint64_t(grid.bw) * uint64_t(grid.bh);
}

// At most four bytes fit; with more, the first ones would be shifted out.
uint32_t readBigEndian(const uint8_t* bytes, int32_t count)
{
    uint32_t value = 0;
    for (int32_t i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

// Least significant byte first whatever the machine, which is the order headerWord reads back.
void putWord(uint8_t* at, uint32_t value)
{
    for (int32_t i = 0; i < 4; ++i)
        at[i] = uint8_t(value >> (8 * i));
}

// The sample channels c0.. of one pixel of a stored JPEG XR row.
void unpackSamples(uint8_t format, const uint8_t* row, int32_t width, uint8_t* samples)
{
    for (int32_t x = 0; x < width; ++x, samples += 4) {
        switch (format) {
        case kJxr24bppBGR:
            samples[0] = row[3 * x];
            samples[1] = row[3 * x + 1];
            samples[2] = row[3 * x + 2];
            samples[3] = 0;
            break;
        case kJxr32bppBGRA:
            std::memcpy(samples, row + 4 * x, 4);
            break;
        case kJxr16bppBGR565:
        case kJxr16bppBGR555: {
            const uint32_t word = uint32_t(row[2 * x]) | uint32_t(row[2 * x + 1]) << 8;
            const bool wide = format == kJxr16bppBGR565;
            // The 16-bit channels stay 5 or 6 bits wide instead of being spread to 8, since the
            // packers put them into fields of that width: 0xf81f gives 31, 0, 31.
            samples[0] = uint8_t(word & 0x1f);
            samples[1] = uint8_t(wide ? (word >> 5) & 0x3f : (word >> 5) & 0x1f);
            samples[2] = uint8_t(wide ? word >> 11 : (word >> 10) & 0x1f);
            samples[3] = 0;
            break;
        }
        default:
            samples[0] = row[x];
            samples[1] = samples[2] = samples[3] = 0;
            break;
        }
    }
}

// The sub-block sequence of one family's part for a format code.
std::vector<SubBlock> partSequence(int32_t family, int32_t code, int32_t width, int32_t height)
{
    // Callers pass a Family cast to an integer, so the order here must match that enumeration.
    enum { Dxt, Pvrtc, Etc1, Etc2 };
    const bool alpha = hasAlphaBlocks(code);
    const BlockGrid grid = family == Pvrtc ? pvrtcGrid(width, height) : blockGrid(width, height);
    // ETC1 has no alpha of its own, so alpha is a second grid of blocks below the colour. A 16 x
    // 16 level has 4 block rows and therefore 8 here.
    const int32_t rows = family == Etc1 && alpha ? 2 * grid.bh : grid.bh;
    // An endpoint image has one pixel for each block across. Callers pass twice the block rows
    // when the second endpoints are stacked below the first.
    auto image = [&](uint8_t format, int32_t kind, int32_t imageRows) {
        SubBlock s{SubKind::Image, kind};
        s.pixelFormat = format;
        s.width = grid.bw;
        s.height = imageRows;
        return s;
    };
    if (isRawBlocks(code)) {
        // With alpha, S3TC and ETC2 blocks double in size, while ETC1 doubles its rows instead: a
        // 16 x 16 level takes 4 * 4 * 16 or 4 * 8 * 8 bytes, 256 either way.
        const uint64_t unit = alpha && (family == Dxt || family == Etc2) ? 16 : 8;
        SubBlock raw{SubKind::Raw};
        raw.rawSize = uint64_t(grid.bw) * uint64_t(rows) * unit;
        return {raw};
    }
    const bool full = code == 12 || code == 13;
    switch (family) {
    case Dxt:
        // The index word goes to bytes 4 to 7 and the endpoints to bytes 0 to 3. With alpha, the
        // same pair sits 8 bytes further on, behind the alpha indices in bytes 2 to 7 and the
        // alpha endpoints in bytes 0 and 1.
        if (!alpha)
            return {SubBlock{SubKind::Index4, 1}, image(kJxr16bppBGR565, kAtfPackDxtColour, 2 * rows)};
        return {SubBlock{SubKind::Alpha6}, image(kJxr8bppGray, kAtfPackDxtAlphaColour, 2 * rows),
                SubBlock{SubKind::Index4, 3}, image(kJxr16bppBGR565, kAtfPackDxtAlphaColour, 2 * rows)};
    case Pvrtc:
        return {SubBlock{SubKind::PvrFlags}, SubBlock{SubKind::Index4, 0},
                image(kJxr16bppBGR555, alpha ? kAtfPackPvrtcAlpha : kAtfPackPvrtcOpaque, 2 * rows)};
    case Etc1:
        // Byte 3 comes before the image because packEtc1 reads the layout flag from it.
        return {SubBlock{SubKind::Byte3}, SubBlock{SubKind::Index4, 1}, image(kJxr16bppBGR555, kAtfPackEtc1, 2 * rows)};
    default:
        break;
    }
    SubBlock index{SubKind::Index4, alpha ? 3 : 1};
    // In the full codes the mode bits wait in byte 7 of the colour block until the image is
    // packed. The index word covers that byte, so placing it earlier would destroy the mode.
    index.last = full;
    std::vector<SubBlock> sequence;
    if (!alpha) {
        sequence.push_back(SubBlock{SubKind::Byte3});
    } else {
        // The alpha block fills bytes 0 to 7, so the colour fields move up by 8: byte 3 becomes
        // byte 11, and the mode byte 7 becomes 15.
        sequence.push_back(SubBlock{SubKind::EacByte1});
        sequence.push_back(SubBlock{SubKind::Eac6});
        sequence.push_back(image(kJxr8bppGray, kAtfPackEtc2AlphaColour, rows));
        sequence.push_back(SubBlock{SubKind::Byte11});
    }
    if (full)
        sequence.push_back(SubBlock{SubKind::Mode2, alpha ? 15 : 7});
    sequence.push_back(index);
    sequence.push_back(image(kJxr24bppBGR, alpha ? kAtfPackEtc2AlphaColour : kAtfPackEtc2Colour, 2 * rows));
    return sequence;
}

// The decoded bytes one LZMA sub-block must give.
uint64_t lzmaExpected(SubKind kind, uint64_t n, const BlockGrid& grid)
{
    // The EAC streams hold values for at least 2 x 2 blocks. A 1 x 1 grid still expects 4 and 24
    // bytes, of which placeLzmaValues uses those of the first block.
    const uint64_t eacBlocks = uint64_t(std::max(grid.bw, 2)) * uint64_t(std::max(grid.bh, 2));
    switch (kind) {
    case SubKind::Index4:
        return n * 4;
    case SubKind::Mode2:
        // Two bits a block, four blocks to a byte, rounded up: 5 blocks take 2 bytes.
        return (n + 3) / 4;
    case SubKind::Alpha6:
        return n * 6;
    case SubKind::EacByte1:
        return eacBlocks;
    case SubKind::Eac6:
        return eacBlocks * 6;
    default:
        return n;
    }
}

// Writes value i of a decoded LZMA stream into block i.
void placeLzmaValues(const SubBlock& sub, const uint8_t* values, uint64_t n, uint8_t* blocks, uint64_t unit)
{
    // Neither buffer is checked here: the caller must have made sure that n blocks fit and that
    // the stream gave the bytes lzmaExpected asks for.
    for (uint64_t i = 0; i < n; ++i) {
        uint8_t* block = blocks + i * unit;
        switch (sub.kind) {
        case SubKind::Index4:
            // Copied over whatever the word held, unlike the single bytes below that are ORed in,
            // so its place in the sequence matters.
            std::memcpy(block + 4 * sub.argument, values + 4 * i, 4);
            break;
        case SubKind::Byte3:
            block[3] |= values[i];
            break;
        case SubKind::PvrFlags:
            // Three flags of the block's second word: bit 0 stays at bit 0, bit 1 goes to bit 15
            // and bit 2 to bit 31. A value of 6 sets the top bits of bytes 5 and 7.
            block[4] |= values[i] & 1;
            block[5] |= uint8_t((values[i] & 2) << 6);
            block[7] |= uint8_t((values[i] & 4) << 5);
            break;
        case SubKind::Mode2:
            // Block 5 takes bits 2 and 3 of value byte 1.
            block[sub.argument] = (values[i / 4] >> (2 * (i % 4))) & 3;
            break;
        case SubKind::Alpha6:
        case SubKind::Eac6:
            std::memcpy(block + 2, values + 6 * i, 6);
            break;
        case SubKind::EacByte1:
            block[1] |= values[i];
            break;
        case SubKind::Byte11:
            block[11] |= values[i];
            break;
        default:
            break;
        }
    }
}

// One call of the LZMA SDK's decoder into a buffer of the expected size.
bool decodeLzma(const uint8_t* payload, uint64_t length, uint64_t expected, std::vector<uint8_t>& values)
{
    // The payload opens with the LZMA properties, and the compressed data follows at once without
    // a size field. The output size must therefore be known beforehand.
    if (length < uint64_t(kLzmaPropertiesSize))
        return false;
    values.assign(size_t(expected), 0);
    SizeT outLength = SizeT(expected);
    SizeT inLength = SizeT(length - kLzmaPropertiesSize);
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    ISzAlloc alloc{lzmaAlloc, lzmaFree};
    // LZMA_FINISH_ANY lets the stream go on past the expected bytes. The length test below is what
    // catches one that ends too early.
    const SRes result = LzmaDecode(values.data(), &outLength, payload + kLzmaPropertiesSize, &inLength, payload,
                                   kLzmaPropertiesSize, LZMA_FINISH_ANY, &status, &alloc);
    return result == SZ_OK && outLength == SizeT(expected);
}

// The index stream of the S3TC part of codes 2 and 12, decoded and placed on
// a pool worker while the endpoint image packs: the stream stores word 1 of
// each block, the image ORs into word 0. The worker starts only once the
// image's decode (a forked child) has ended: a thread that allocates while
// the process forks can leave the child an allocator lock nobody releases.
struct StreamPlacement {
    // The pointers are borrowed from readPart and must stay valid until the worker is done. The
    // flag ok is written by the worker and may be read only after the wait.
    const SubBlock* sub = nullptr;
    const uint8_t* payload = nullptr;
    uint64_t length = 0;
    uint64_t expected = 0;
    uint64_t n = 0;
    uint8_t* blocks = nullptr;
    uint64_t unit = 0;
    bool ok = false;
};

// Has the signature of a pool job but ignores the row range. readPart also calls it directly when
// no worker is free.
void placeStream(void* data, int32_t, int32_t)
{
    StreamPlacement& p = *static_cast<StreamPlacement*>(data);
    std::vector<uint8_t> values;
    p.ok = decodeLzma(p.payload, p.length, p.expected, values);
    if (p.ok)
        placeLzmaValues(*p.sub, values.data(), p.n, p.blocks, p.unit);
}

// One claimed worker, waited for before the part's blocks are used.
class StreamWorker {
public:
    StreamWorker() = default;
    StreamWorker(const StreamWorker&) = delete;
    StreamWorker& operator=(const StreamWorker&) = delete;
    // Waiting here covers the early returns of readPart, which would otherwise leave a worker
    // writing into blocks that are about to go away.
    ~StreamWorker() { wait(); }

    bool start(StreamPlacement& placement)
    {
        BackgroundWorkerPool* pool = BackgroundWorkerPool::current();
        // False leaves the work to the caller: a worker is already held, there is no pool, or no
        // thread is idle.
        if (m_worker || !pool || pool->acquireIdleThreads(1, &m_worker, false) != 1)
            return false;
        // Kept in a member because the running job is given its address; for the same reason the
        // class cannot be copied.
        m_record = RowBandRecord{placeStream, &placement, 0, 0};
        m_worker->startJob(kJobAtfIndexStream, &m_record);
        return true;
    }
    void wait()
    {
        if (m_worker)
            m_worker->waitForJob();
        // Clearing the pointer makes a second wait, such as the destructor's, do nothing.
        m_worker = nullptr;
    }

private:
    BackgroundWorker* m_worker = nullptr;
    RowBandRecord m_record{};
};

// One sub-image's rows unpacked and packed into its blocks, in bands of
// whole block rows spread over the pool's idle workers. The images that hold
// the first endpoints above the second pack into one block from a row of
// each half, so a part takes the same rows of both halves.
struct SubImagePacking {
    // Shared by the workers of one image. The pixels and the target are borrowed, so the owner has
    // to outlive the packing.
    const uint8_t* stored;
    size_t stride;
    uint8_t pixelFormat;
    int32_t width;
    int32_t height;
    int32_t channels;
    const AtfReader::PackTarget* target;
    // Rows of the second half: 0 when the image is not split in halves.
    int32_t half;
};

void packImageRows(const SubImagePacking& p, int32_t first, int32_t count)
{
    // A buffer of its own for each call, so that parts running at the same time do not share
    // samples.
    std::vector<uint8_t> samples(size_t(p.width) * 4 * kBandRows);
    for (int32_t top = first; top < first + count; top += kBandRows) {
        const int32_t rows = std::min(kBandRows, first + count - top);
        for (int32_t y = 0; y < rows; ++y)
            unpackSamples(p.pixelFormat, p.stored + size_t(top + y) * p.stride, p.width,
                          samples.data() + size_t(y) * size_t(p.width) * 4);
        // Passes the height of the whole image, not of the band, because packEndpoint derives the
        // half from it.
        packAtfRows(*p.target, AtfSampleRows{samples.data(), p.width, p.height, p.channels, top, rows});
    }
}

void packPart(void* data, int32_t firstRow, int32_t rowCount)
{
    const SubImagePacking& p = *static_cast<const SubImagePacking*>(data);
    // The upper half goes first because the second endpoint may be stored as a difference from the
    // first. Both rows of a block stay on one thread, as the two write to the same bytes.
    packImageRows(p, firstRow, rowCount);
    if (p.half > 0)
        packImageRows(p, firstRow + p.half, rowCount);
}

// The calling thread packs the first part, each idle worker claimed one of
// the others. Parts are whole bands; a half that is not is packed whole.
void packSubImage(SubImagePacking& p)
{
    const int32_t span = p.half > 0 ? p.half : p.height;
    BackgroundWorkerPool* pool = BackgroundWorkerPool::current();
    const int32_t bands = (span + kBandRows - 1) / kBandRows;
    // The second half must begin on a band boundary, or its bands would not start at a multiple of
    // 16 as packAtfRows expects.
    const bool splittable = p.half == 0 || p.half % kBandRows == 0;
    BackgroundWorker* workers[BackgroundWorkerPool::kMaxWorkers];
    // Asks for one worker fewer than there are bands, since the calling thread takes a part too
    // and no part should be empty.
    const int32_t claimed =
        pool && splittable && bands > 1
            ? pool->acquireIdleThreads(std::min(bands - 1, BackgroundWorkerPool::kMaxWorkers), workers, false)
            : 0;
    if (claimed <= 0) {
        p.half = 0;
        packImageRows(p, 0, p.height);
        return;
    }
    const int32_t parts = claimed + 1;
    RowBandRecord jobs[BackgroundWorkerPool::kMaxWorkers];
    // Spreads the bands as evenly as whole numbers allow: 5 bands in 3 parts start at 0, 1 and 3
    // and end at 5. rowOf turns that into rows and cuts the last band at the span.
    auto firstBand = [&](int32_t part) { return int32_t(int64_t(bands) * part / parts); };
    auto rowOf = [&](int32_t band) { return std::min(span, band * kBandRows); };
    for (int32_t i = 0; i < claimed; ++i) {
        const int32_t first = rowOf(firstBand(i + 1));
        jobs[i] = RowBandRecord{packPart, &p, first, rowOf(firstBand(i + 2)) - first};
        workers[i]->startJob(kJobAtfPackRows, &jobs[i]);
    }
    packPart(&p, 0, rowOf(firstBand(1)));
    // The job records and p are read by the workers, so this function must not return before they
    // have finished.
    for (int32_t i = 0; i < claimed; ++i)
        workers[i]->waitForJob();
    // A row past the halves of an odd image is outside every block.
    if (p.half > 0 && p.height > 2 * p.half)
        packImageRows(p, 2 * p.half, p.height - 2 * p.half);
}

} // namespace

// Null data gets length 0, so readHeader fails on the length before it touches the pointer.
AtfReader::AtfReader(int32_t swfVersionCeiling, const uint8_t* data, size_t length, bool allowAlphaCodes)
    : m_swfVersionCeiling(swfVersionCeiling), m_data(data), m_length(data ? length : 0),
      m_allowAlphaCodes(allowAlphaCodes)
{
}

bool AtfReader::isCompressed() const
{
    const int32_t code = formatCode();
    return (code >= 2 && code <= 5) || code >= 10;
}

// Gives 0 for a word outside the header and before decode has filled the buffer.
uint32_t AtfReader::headerWord(int32_t word) const
{
    if (word < 0 || word >= kHeaderBytes / 4 || m_output.size() < size_t(kHeaderBytes))
        return 0;
    const uint8_t* at = m_output.data() + 4 * word;
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// Lengths take three bytes in version 0 and four in later ones. Callers move m_position on by the
// result, so this must fail for a length that cannot be stepped over.
bool AtfReader::readLength(uint64_t& length)
{
    const int32_t width = m_version == 0 ? 3 : 4;
    // A file that ends before a length counts as having an empty sub-block there. The cursor moves
    // to the end, so the lengths after it read as 0 as well.
    if (m_length - m_position < uint64_t(width)) {
        m_position = m_length;
        length = 0;
        return true;
    }
    length = readBigEndian(m_data + m_position, width);
    m_position += uint64_t(width);
    return remains(length);
}

bool AtfReader::readHeader()
{
    if (m_length < 7 || std::memcmp(m_data, "ATF", 3) != 0)
        return false;
    // Offset 6 is where the plain header has its format byte, after three letters and a three-byte
    // length. The value 0xff there announces the extended header instead.
    const bool extended = m_data[6] == 0xff;
    m_version = 0;
    m_position = 3;
    if (extended) {
        if (m_swfVersionCeiling < 30)
            return false;
        m_version = m_length > 7 ? m_data[7] : 0;
        if (m_version >= 3 && m_swfVersionCeiling < 46)
            return false;
        m_position = 8;
    }
    // Files before version 3 have no fourth part for ETC2 in their levels.
    if (m_target == kAtfTargetEtc2 && m_version < 3)
        return false;
    // The extended header's own length is always 4 bytes wide (the format
    // byte lies at offset 12); the version sets the width of the others.
    const int32_t width = extended ? 4 : 3;
    if (m_length - m_position < uint64_t(width))
        return false;
    m_declaredLength = readBigEndian(m_data + m_position, width);
    m_position += uint64_t(width);
    // The declared length does not count what comes before and including itself: 3 + 3 = 6 bytes,
    // or 8 + 4 = 12 in the extended header.
    if (m_length < m_declaredLength + (extended ? 12 : 6))
        return false;
    // Bytes past the end read as 0, so a header that is cut off ends up with no levels and
    // validate refuses it.
    auto nextByte = [this]() -> uint8_t { return m_position < m_length ? m_data[m_position++] : 0; };
    m_format = nextByte();
    m_log2Width = nextByte();
    m_log2Height = nextByte();
    m_levelCount = nextByte();
    return validate();
}

// Runs before any size is computed. The limits keep the shifts in width, height and levelAt small.
bool AtfReader::validate() const
{
    const int32_t code = formatCode();
    if (code > (m_version < 3 ? 11 : 13))
        return false;
    if (m_log2Width > 12 || m_log2Height > 12 || m_levelCount < 1 || m_levelCount > 13)
        return false;
    // The chain may not go on past 1 x 1: a 64 x 16 texture has at most 7 levels.
    if (m_levelCount - 1 > std::max(m_log2Width, m_log2Height))
        return false;
    // Block textures with a side above 1024 must come with smaller levels.
    if (isCompressed() && (m_log2Width > 10 || m_log2Height > 10) && m_levelCount < 2)
        return false;
    return !((code == 4 || code == 5) && !m_allowAlphaCodes);
}

AtfReader::Level AtfReader::levelAt(int32_t level) const
{
    // A side that reaches 0 stays at 1, so level 5 of a 64 x 16 texture is 2 x 1.
    return Level{std::max(1, (1 << m_log2Width) >> level), std::max(1, (1 << m_log2Height) >> level)};
}

// Bytes of one level in the output for the current target. Depends on m_target, m_hasAlpha and
// m_fullEtc2, so these must be set before sizes or offsets are asked for.
size_t AtfReader::levelSize(int32_t level) const
{
    const Level size = levelAt(level);
    const uint64_t pixels = uint64_t(size.width) * uint64_t(size.height);
    const int32_t code = formatCode();
    if (code == 0 || code == 1 || decodesInSoftware())
        return size_t(pixels * 4);
    if (code >= 6 && code <= 9)
        return size_t(pixels * 2);
    if (m_target == kAtfTargetPvrtc) {
        const BlockGrid grid = pvrtcGrid(size.width, size.height);
        // The Y, Co, Cg codes get room for a second grid below the first.
        return size_t(uint64_t(grid.bw) * uint64_t(isYCoCg() ? 2 * grid.bh : grid.bh) * 8);
    }
    const uint64_t blocks = blockCount(blockGrid(size.width, size.height));
    uint64_t bytes = blocks * (m_hasAlpha ? 16 : 8);
    // The full ETC2 codes add one byte for every four blocks: 16 blocks of 8 bytes take 132.
    if (m_fullEtc2 && m_target == kAtfTargetEtc2)
        bytes += blocks / 4;
    return size_t(bytes);
}

size_t AtfReader::faceSize() const
{
    size_t total = 0;
    for (int32_t level = 0; level < m_levelCount; ++level)
        total += levelSize(level);
    return total;
}

size_t AtfReader::levelOffset(int32_t level, int32_t face) const
{
    // Faces follow the header one after the other, each with its levels from the largest down.
    // decode writes through the same offsets.
    size_t offset = size_t(kHeaderBytes) + size_t(face) * faceSize();
    for (int32_t j = 0; j < level; ++j)
        offset += levelSize(j);
    return offset;
}

const uint8_t* AtfReader::levelData(int32_t level, int32_t face) const
{
    // The level count is taken from the written header, so the offsets cannot lead past the levels
    // that the buffer was sized for.
    if (m_output.empty() || level < 0 || level > int32_t(headerWord(kAtfWordLevelsMinusOne)) || face < 0 ||
        face >= faceCount())
        return nullptr;
    return m_output.data() + levelOffset(level, face);
}

// The plain codes give the same value for every target, apart from the software ones. For block
// codes the target decides, so one file can yield different headers.
uint32_t AtfReader::pixelFlags() const
{
    const int32_t code = formatCode();
    constexpr uint32_t kFlipped = 0x10000;
    if (code == 0 || decodesInSoftware())
        return 0x15;
    if (code == 1)
        return 0x12;
    if (code == 6 || code == 7)
        return 0x10 | kFlipped;
    if (code == 8 || code == 9)
        return 0x13 | kFlipped;
    switch (m_target) {
    case kAtfTargetDxt:
        return m_hasAlpha ? 0x24 : 0x20;
    case kAtfTargetPvrtc:
        return 0x19 | 0x200 | kFlipped;
    case kAtfTargetEtc1:
        return 0x36 | kFlipped;
    default:
        return (m_hasAlpha ? 0x38 : 0x37) | kFlipped;
    }
}

// Needs m_output at its final size, since it writes into its start and derives the data size from
// it.
void AtfReader::writeHeader()
{
    const int32_t code = formatCode();
    uint32_t words[kHeaderBytes / 4] = {};
    words[kAtfWordHeaderSize] = kHeaderBytes;
    words[kAtfWordHeight] = uint32_t(height());
    words[kAtfWordWidth] = uint32_t(width());
    words[kAtfWordLevelsMinusOne] = uint32_t(m_levelCount - 1);
    uint32_t flags = pixelFlags();
    if (m_levelCount > 1)
        flags |= 0x100;
    if (isCube())
        flags |= 0x1000;
    if (isYCoCg())
        flags |= 0x20000;
    words[kAtfWordFlags] = flags;
    words[kAtfWordDataSize] = uint32_t(m_output.size() - kHeaderBytes);
    // These defaults stand for code 0 and for block codes decoded in software.
    uint32_t bits = 32, masks[4] = {0xff, 0xff, 0xff, 0};
    if (code == 1) {
        masks[3] = 0xff;
    } else if (code >= 6 && code <= 9) {
        bits = 16;
        const bool rgba = code <= 7;
        masks[0] = rgba ? 0xf : 0x1f;
        masks[1] = rgba ? 0xf : 0x3f;
        masks[2] = rgba ? 0xf : 0x1f;
        masks[3] = rgba ? 0xf : 0;
    } else if (isCompressed() && !decodesInSoftware()) {
        // A 16-byte block over 16 pixels is 8 bits a pixel, an 8-byte block 4. PVRTC keeps alpha
        // inside its 8 bytes.
        bits = m_hasAlpha && m_target != kAtfTargetPvrtc ? 8 : 4;
        const uint32_t mask = m_target == kAtfTargetDxt ? 0xffffffffu : 0;
        std::fill(masks, masks + 4, mask);
    }
    words[kAtfWordBitsPerPixel] = bits;
    std::copy(masks, masks + 4, words + 7);
    words[kAtfWordSignature] = 0x21525650; // the letters P, V, R and '!' in memory order
    words[kAtfWordSurfaces] = 1;
    for (int32_t i = 0; i < kHeaderBytes / 4; ++i)
        putWord(m_output.data() + 4 * i, words[i]);
}

bool AtfReader::decode(int32_t target)
{
    std::fill(m_empty, m_empty + kMaxLevels, false);
    m_output.clear();
    // Gives the old buffer back before a new one is allocated, so that decoding again does not
    // hold both.
    m_output.shrink_to_fit();
    if (!readHeaderFor(target))
        return false;
    const int32_t code = formatCode();
    // Set before faceSize is called, because the level sizes depend on both flags.
    m_hasAlpha = code == 1 || code == 4 || code == 5 || code == 6 || code == 10 || code == 11 || code == 13;
    m_fullEtc2 = code == 12 || code == 13;
    const uint64_t total = uint64_t(kHeaderBytes) + uint64_t(faceCount()) * faceSize();
    if (total > kMaxOutputSize)
        TVgc::GCHeap::failTooLarge();
    // The zeros are needed: endpoint fields are ORed in, and levels without data are left as they
    // are.
    m_output.assign(size_t(total), 0);
    writeHeader();
    // The file stores its levels in this order and they are read through one cursor, so the loops
    // cannot be swapped.
    for (int32_t face = 0; face < faceCount(); ++face) {
        for (int32_t level = 0; level < m_levelCount; ++level) {
            bool empty = false;
            const Destination destination{m_output.data() + levelOffset(level, face), levelSize(level)};
            if (!decodeLevel(levelAt(level), destination, empty))
                return false;
            // A level counts as empty only if it is empty in every face; the first face sets the
            // flag and the others can merely clear it.
            m_empty[level] = face == 0 ? empty : m_empty[level] && empty;
        }
    }
    return true;
}

bool AtfReader::readHeaderFor(int32_t target)
{
    // Stored before readHeader runs, which checks the target against the file's version.
    m_target = target;
    return target >= kAtfTargetDxt && target <= kAtfTargetSoftwareEtc1 && readHeader();
}

bool AtfReader::decodeLevel(const Level& level, Destination destination, bool& empty)
{
    // Tested first, so plain codes take this path for the software targets too.
    if (!isCompressed())
        return decodePlainLevel(level, destination, empty);
    if (m_target >= kAtfTargetSoftware)
        return decodeSoftwareLevel(level, destination, empty);
    return decodeBlockLevel(level, destination, empty);
}

bool AtfReader::decodePlainLevel(const Level& level, Destination destination, bool& empty)
{
    const int32_t code = formatCode();
    uint64_t length = 0;
    if (!readLength(length))
        return false;
    const uint64_t start = m_position;
    m_position += length;
    empty = length == 0;
    // Codes 7 and 9 store the pixels as they are. The length must match exactly, so an empty level
    // fails here, while for the other plain codes it is accepted.
    if (code == 7 || code == 9) {
        if (length != uint64_t(level.width) * uint64_t(level.height) * 2 || length > destination.size)
            return false;
        std::memcpy(destination.bytes, m_data + start, size_t(length));
        return true;
    }
    if (empty)
        return true;
    // Indexed by format code. The zeros belong to codes that do not get here: 2 to 5 hold blocks
    // and 7 was copied above.
    static constexpr uint8_t kFormats[9] = {kJxr24bppBGR, kJxr32bppBGRA, 0, 0, 0, 0, kJxr32bppBGRA, 0, kJxr16bppBGR565};
    PackTarget target{destination.bytes, destination.size, kAtfPackPlain, code, level.width, level.height};
    return decodeSubImage(m_data + start, length, kFormats[code], level.width, level.height, target, [] {});
}

// A level stores one part for each family in a fixed order, three before version 3 and four from
// then on. The wanted one is decoded and the rest are stepped over.
bool AtfReader::decodeBlockLevel(const Level& level, Destination destination, bool& empty)
{
    static constexpr Family kTargetFamilies[4] = {Family::Dxt, Family::Pvrtc, Family::Etc1, Family::Etc2};
    const Family wanted = kTargetFamilies[m_target];
    empty = true;
    for (int32_t family = 0; family < (m_version >= 3 ? 4 : 3); ++family) {
        const bool ok = Family(family) == wanted ? readPart(Family(family), level, destination, empty)
                                                 : skipPart(Family(family), level);
        if (!ok)
            return false;
    }
    return true;
}

// Decodes one family's blocks into scratch memory and turns them into pixels. kAtfTargetSoftware
// takes the first family that has data; the other targets name theirs.
bool AtfReader::decodeSoftwareLevel(const Level& level, Destination destination, bool& empty)
{
    // Room for the largest part of any family, with 16-byte blocks and at least 2 x 2 of them. The
    // Y, Co, Cg codes may ask for more: an 8 x 8 level needs 64 bytes by the first rule and 512 by
    // the second.
    const uint64_t scratchSize =
        std::max<uint64_t>(uint64_t(std::max(level.width, 8) / 4) * uint64_t(std::max(level.height, 8) / 4) * 16,
                           isYCoCg() ? uint64_t(std::max(level.width, 2)) * uint64_t(std::max(level.height, 2)) * 8 : 0);
    std::vector<uint8_t> scratch(size_t(scratchSize), 0);
    const Destination blocks{scratch.data(), scratch.size()};
    empty = true;
    bool decided = false;
    Family chosen = Family::Dxt;
    for (int32_t index = 0; index < (m_version >= 3 ? 4 : 3); ++index) {
        const Family family = Family(index);
        const bool wanted = m_target == kAtfTargetSoftware ? !decided
                                                           : index == m_target - kAtfTargetSoftwareDxt;
        bool partEmpty = true;
        const bool ok = wanted ? readPart(family, level, blocks, partEmpty) : skipPart(family, level);
        if (!ok)
            return false;
        // An empty part has written nothing, so the scratch blocks are still zero for the next
        // family to try.
        if (wanted && !partEmpty) {
            decided = true;
            chosen = family;
            empty = false;
        }
    }
    // No data in the parts tried leaves the level's pixels at zero and reports it as empty, which
    // is not an error.
    if (!decided)
        return true;
    auto* pixels = reinterpret_cast<uint32_t*>(destination.bytes);
    if (destination.size < uint64_t(level.width) * uint64_t(level.height) * 4)
        return false;
    softwareDecode(chosen, level, scratch.data(), scratch.size(), pixels);
    if (isYCoCg())
        convertYCoCgImage(pixels, pixels, level.width, level.height);
    return true;
}

void AtfReader::softwareDecode(Family family, const Level& level, const uint8_t* blocks, size_t size,
                               uint32_t* pixels) const
{
    const int32_t w = level.width, h = level.height;
    switch (family) {
    case Family::Dxt:
        if (m_hasAlpha)
            decodeDxt5Image(blocks, pixels, w, h);
        else
            decodeDxt1Image(blocks, pixels, w, h);
        return;
    case Family::Pvrtc: {
        decodePvrtcImage(blocks, pixels, w, h, false);
        // The Y, Co, Cg codes reserve a second grid, read as alpha.
        const uint64_t grid = blockCount(pvrtcGrid(w, h)) * 8;
        if (isYCoCg() && m_target == kAtfTargetSoftware && 2 * grid <= size)
            decodePvrtcImage(blocks + grid, pixels, w, h, true);
        return;
    }
    case Family::Etc1:
        decodeEtc1Image(blocks, pixels, w, h, false);
        // The alpha grid follows the colour grid directly, in the doubled rows of partSequence.
        // For 16 x 16 pixels it starts at byte 4 * 4 * 8 = 128.
        if (hasAlphaBlocks(formatCode()))
            decodeEtc1Image(blocks + blockCount(blockGrid(w, h)) * 8, pixels, w, h, true);
        return;
    case Family::Etc2:
        decodeEtc2Image(blocks, pixels, w, h, hasAlphaBlocks(formatCode()));
        return;
    }
}

// Takes its count of sub-blocks from the same list as readPart, so both leave the cursor in the
// same place. The contents are not looked at, so damage in a part that is not wanted goes
// unnoticed.
bool AtfReader::skipPart(Family family, const Level& level)
{
    const std::vector<SubBlock> sequence = partSequence(int32_t(family), formatCode(), level.width, level.height);
    for (size_t i = 0; i < sequence.size(); ++i) {
        uint64_t length = 0;
        if (!readLength(length))
            return false;
        m_position += length;
    }
    return true;
}

// Handles the sub-blocks in file order, with two exceptions: the index stream of the full ETC2
// codes waits until after the image, and that of S3TC codes 2 and 12 may run beside it.
bool AtfReader::readPart(Family family, const Level& level, Destination blocks, bool& empty)
{
    const int32_t code = formatCode();
    const std::vector<SubBlock> sequence = partSequence(int32_t(family), code, level.width, level.height);
    const BlockGrid grid = family == Family::Pvrtc ? pvrtcGrid(level.width, level.height)
                                                   : blockGrid(level.width, level.height);
    const bool alpha = hasAlphaBlocks(code);
    // ETC1 with alpha has two grids, and the streams run through both.
    const uint64_t n = blockCount(grid) * (family == Family::Etc1 && alpha ? 2 : 1);
    const uint64_t unit = alpha && (family == Family::Dxt || family == Family::Etc2) ? 16 : 8;
    std::vector<uint8_t> deferred;
    const SubBlock* deferredSub = nullptr;
    const bool overlapIndex = family == Family::Dxt && (code == 2 || code == 12);
    StreamPlacement placement;
    // Declared after placement and so destroyed before it, which means the wait happens while the
    // worker's record still exists.
    StreamWorker worker;
    bool streamed = false;
    bool pending = false;
    // On the worker when one is free, here otherwise.
    const auto placePending = [&] {
        // Handed to decodeSubImage, which calls it between decoding and packing. Clearing pending
        // makes the call at the end of the part do nothing.
        if (pending && !worker.start(placement))
            placeStream(&placement, 0, 0);
        pending = false;
    };
    empty = true;
    for (const SubBlock& sub : sequence) {
        uint64_t length = 0;
        if (!readLength(length))
            return false;
        const uint8_t* payload = m_data + m_position;
        m_position += length;
        // A sub-block of length 0 leaves its fields at zero. The part is empty if this holds for
        // all of them.
        if (length == 0)
            continue;
        empty = false;
        if (sub.kind == SubKind::Raw) {
            // The blocks are copied as stored. A shorter run is accepted and the remainder stays
            // zero.
            if (length > blocks.size)
                return false;
            std::memcpy(blocks.bytes, payload, size_t(length));
            continue;
        }
        if (sub.kind == SubKind::Image) {
            PackTarget target{blocks.bytes, blocks.size, sub.argument, code, level.width, level.height};
            if (!decodeSubImage(payload, length, sub.pixelFormat, sub.width, sub.height, target, placePending))
                return false;
            // The packing has read the mode bits by now, so the index words may cover them.
            if (deferredSub) {
                placeLzmaValues(*deferredSub, deferred.data(), n, blocks.bytes, unit);
                deferredSub = nullptr;
            }
            continue;
        }
        // Every block the values go into must lie inside the level.
        if (n * unit > blocks.size)
            return false;
        if (overlapIndex && sub.kind == SubKind::Index4) {
            // Holds a pointer into sequence, which lives until the end of this function, after the
            // worker has been waited for.
            placement = StreamPlacement{&sub, payload, length, lzmaExpected(sub.kind, n, grid), n, blocks.bytes, unit};
            streamed = pending = true;
            continue;
        }
        std::vector<uint8_t> values;
        if (!decodeLzma(payload, length, lzmaExpected(sub.kind, n, grid), values))
            return false;
        if (sub.last) {
            deferred = std::move(values);
            deferredSub = &sub;
        } else {
            placeLzmaValues(sub, values.data(), n, blocks.bytes, unit);
        }
    }
    // Index words whose image never came are still the level's.
    if (deferredSub)
        placeLzmaValues(*deferredSub, deferred.data(), n, blocks.bytes, unit);
    // Reached with the stream still pending when the image after it was empty.
    placePending();
    worker.wait();
    // A failure on the worker shows up only here, after the wait.
    return !streamed || placement.ok;
}

bool AtfReader::decodeSubImage(const uint8_t* payload, uint64_t length, uint8_t pixelFormat, int32_t width,
                               int32_t height, const PackTarget& target, const std::function<void()>& decoded)
{
    JxrCodec codec;
    // The image may be smaller than expected but not larger. Its pixel format must match, since
    // the sample layout and the packing depend on it.
    if (!codec.open(payload, size_t(length)) || codec.pixelFormat() != pixelFormat || codec.width() > width ||
        codec.height() > height)
        return false;
    const size_t stride = size_t(codec.rowBytes());
    const JxrSharedBytes stored = codec.decodeImage();
    if (!stored.bytes())
        return false;
    decoded();
    // Endpoint images are stacked in two halves, except the gray EAC one, which has a single value
    // for each block. Plain pixels have no halves.
    const bool halves = target.kind != kAtfPackPlain && !(target.kind == kAtfPackEtc2AlphaColour && codec.channels() == 1);
    // Points into stored, which keeps the pixels until packSubImage returns with its workers
    // finished.
    SubImagePacking packing{stored.bytes(),   stride,  pixelFormat, codec.width(), codec.height(),
                            codec.channels(), &target, halves ? codec.height() / 2 : 0};
    packSubImage(packing);
    return true;
}

} // namespace coreplayer
