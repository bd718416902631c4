#include "player/swf/SwfDecompressor.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

void* lzmaAlloc(void*, size_t size)
{
    return TVgc::systemAlloc(size, TVgc::kSystemAllocCanFail);
}

void lzmaFree(void*, void* address)
{
    TVgc::systemFree(address);
}

// The end marker takes at most this many bytes of the compressed length.
constexpr int64_t kLzmaEndMarkerSlack = 6;
// How far past a full image a stream may run before its end marker.
constexpr size_t kLzmaLateEndBytes = 32;
constexpr uint32_t kLzmaSmallestDictionary = 4096;

} // namespace

SwfDecompressor* SwfDecompressor::create(Mode mode)
{
    void* memory = TVgc::systemAlloc(sizeof(SwfDecompressor), TVgc::kSystemAllocZero | TVgc::kSystemAllocCanFail);
    if (!memory)
        return nullptr;
    auto* decompressor = new (memory) SwfDecompressor(mode);
    if (!decompressor->m_zlibReady) {
        destroy(decompressor);
        return nullptr;
    }
    return decompressor;
}

void SwfDecompressor::destroy(SwfDecompressor* decompressor)
{
    if (!decompressor)
        return;
    decompressor->~SwfDecompressor();
    TVgc::systemFree(decompressor);
}

SwfDecompressor::SwfDecompressor(Mode mode) : m_mode(mode), m_lzmaAlloc{lzmaAlloc, lzmaFree}
{
    LzmaDec_Construct(&m_lzma);
    std::memset(&m_zlib, 0, sizeof m_zlib);
    m_zlibReady = inflateInit2(&m_zlib, 15) == Z_OK;
}

SwfDecompressor::~SwfDecompressor()
{
    if (m_zlibReady)
        inflateEnd(&m_zlib);
    if (m_lzmaStarted)
        LzmaDec_Free(&m_lzma, &m_lzmaAlloc);
}

bool SwfDecompressor::inflateChunk(const uint8_t* input, int32_t n, uint8_t* output, int32_t room, int32_t& produced)
{
    produced = 0;
    if (m_zlibFinished)
        return true;
    if (m_zlibLeftover != 0)
        return false;
    const uLong before = m_zlib.total_out;
    m_zlib.next_in = const_cast<Bytef*>(input);
    m_zlib.avail_in = static_cast<uInt>(n);
    m_zlib.next_out = output;
    m_zlib.avail_out = static_cast<uInt>(room);
    const int status = inflate(&m_zlib, Z_NO_FLUSH);
    m_zlibLeftover = static_cast<int32_t>(m_zlib.avail_in);
    produced = static_cast<int32_t>(m_zlib.total_out - before);
    if (status == Z_STREAM_END) {
        m_zlibFinished = true;
        return true;
    }
    return status == Z_OK;
}

int32_t SwfDecompressor::collectLzmaHeader(const uint8_t* input, int32_t n)
{
    const int32_t wanted = static_cast<int32_t>(kLzmaHeaderSize - m_lzmaHeaderCount);
    const int32_t taken = std::min(wanted, n);
    std::memcpy(m_lzmaHeader + m_lzmaHeaderCount, input, static_cast<size_t>(taken));
    m_lzmaHeaderCount += taken;
    return taken;
}

uint32_t SwfDecompressor::lzmaCompressedLength() const
{
    return m_lzmaHeader[0] | m_lzmaHeader[1] << 8 | m_lzmaHeader[2] << 16 | static_cast<uint32_t>(m_lzmaHeader[3]) << 24;
}

bool SwfDecompressor::startLzma(int32_t imageLength)
{
    // The properties name the dictionary the decoder allocates; a file may
    // ask for 4 GiB, but a dictionary longer than the image is never used.
    uint8_t properties[LZMA_PROPS_SIZE];
    std::memcpy(properties, m_lzmaHeader + 4, LZMA_PROPS_SIZE);
    const uint32_t asked = properties[1] | properties[2] << 8 | properties[3] << 16 | static_cast<uint32_t>(properties[4]) << 24;
    const uint32_t needed = std::max<uint32_t>(static_cast<uint32_t>(std::max(imageLength, 0)), kLzmaSmallestDictionary);
    const uint32_t dictionary = std::min(asked, needed);
    for (int i = 0; i < 4; ++i)
        properties[1 + i] = static_cast<uint8_t>(dictionary >> (8 * i));
    if (LzmaDec_Allocate(&m_lzma, properties, LZMA_PROPS_SIZE, &m_lzmaAlloc) != SZ_OK)
        return false;
    LzmaDec_Init(&m_lzma);
    m_lzmaStarted = true;
    return true;
}

bool SwfDecompressor::lzmaChunk(const uint8_t* input, int32_t n, uint8_t* output, int32_t room, int32_t imageLength, int32_t& produced)
{
    produced = 0;
    // After an error the decoder's state is spent: its model may have moved
    // on mid-symbol without its position, so it is never called again.
    if (m_lzmaFailed)
        return false;
    if (!m_lzmaStarted && !startLzma(imageLength))
        return false;
    if (m_lzmaConsumed >= lzmaCompressedLength())
        return false;
    if (m_lzmaFinished)
        return true;
    m_lzmaFailed = !decodeLzma(input, static_cast<size_t>(n), output, static_cast<size_t>(room), produced);
    return !m_lzmaFailed;
}

ELzmaStatus SwfDecompressor::lzmaStep(const uint8_t*& input, size_t& left, uint8_t* output, size_t& outLength)
{
    SizeT inLength = left;
    ELzmaStatus status = LZMA_STATUS_NOT_SPECIFIED;
    // A full output is never declared the stream's end: asked to find the
    // marker there, the decoder fails partway through any other match and
    // its state is spent. Unfinished is its answer instead, and the marker
    // is looked for past the image (lookForLateEnd).
    const SRes result = LzmaDec_DecodeToBuf(&m_lzma, output, &outLength, input, &inLength, LZMA_FINISH_ANY, &status);
    m_lzmaConsumed += static_cast<int64_t>(inLength);
    input += inLength;
    left -= inLength;
    if (result != SZ_OK)
        return LZMA_STATUS_NOT_SPECIFIED;
    m_lzmaFinished = status == LZMA_STATUS_FINISHED_WITH_MARK;
    return status;
}

bool SwfDecompressor::decodeLzma(const uint8_t* input, size_t left, uint8_t* output, size_t roomLeft, int32_t& produced)
{
    const int64_t compressedLength = lzmaCompressedLength();
    while (left > 0) {
        const bool finishing = m_lzmaConsumed + static_cast<int64_t>(left) >= compressedLength - kLzmaEndMarkerSlack;
        if (roomLeft == 0)
            return finishing && lookForLateEnd(input, left);
        SizeT outLength = roomLeft;
        const ELzmaStatus status = lzmaStep(input, left, output, outLength);
        produced += static_cast<int32_t>(outLength);
        output += outLength;
        roomLeft -= outLength;
        if (status == LZMA_STATUS_FINISHED_WITH_MARK)
            return true;
        // The decoder asks for more only once it holds all it was given.
        if (status == LZMA_STATUS_NEEDS_MORE_INPUT)
            return left == 0;
        if (status != LZMA_STATUS_NOT_FINISHED || roomLeft != 0 || !finishing)
            return false;
    }
    return true;
}

bool SwfDecompressor::lookForLateEnd(const uint8_t* input, size_t left)
{
    uint8_t scratch[kLzmaLateEndBytes];
    SizeT scratchLength = sizeof scratch;
    const ELzmaStatus status = lzmaStep(input, left, scratch, scratchLength);
    // Only the first symbol past the image may wait for the next chunk; the
    // marker must follow within the chunk that holds it.
    return status == LZMA_STATUS_FINISHED_WITH_MARK || (status == LZMA_STATUS_NEEDS_MORE_INPUT && scratchLength == 0);
}

} // namespace coreplayer
