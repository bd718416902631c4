/*
 * Wraps the LZMA SDK's one-shot encoder and its incremental decoder, with both allocating through
 * the runtime's heap. A decoding runs beginDecoding, then decode as often as needed, then
 * endDecoding, and m_decoder is non-null just between the first and the last. SDK codes reach
 * callers as Result values through resultOf.
 */
#include "vm/builtins/bytes/LzmaCodec.h"


#include "vm/gc/FixedMalloc.h"

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

namespace razuvez {

namespace {

constexpr int kLevel = 9;
constexpr uint32_t kDictionarySize = 1u << 20;

// The coder's tables and dictionary count against the runtime's memory like
// byte-array storage does, and a size the heap cannot give fails the coding
// instead of stopping the process.
void* heapAlloc(void*, size_t size)
{
    return size ? TVgc::FixedMalloc::instance()->alloc(size, TVgc::FixedMalloc::kCanFail) : nullptr;
}

void heapFree(void*, void* address)
{
    if (address)
        TVgc::FixedMalloc::instance()->free(address);
}

ISzAlloc gHeapAlloc = {&heapAlloc, &heapFree};


// Codes without a case of their own, such as those for damaged data or unsupported properties,
// become Corrupt.
LzmaCodec::Result resultOf(SRes code)
{
    switch (code) {
    case SZ_OK:
        return LzmaCodec::Result::Ok;
    case SZ_ERROR_OUTPUT_EOF:
        return LzmaCodec::Result::NeedRoom;
    case SZ_ERROR_INPUT_EOF:
        return LzmaCodec::Result::NeedInput;
    case SZ_ERROR_MEM:
        return LzmaCodec::Result::OutOfMemory;
    default:
        return LzmaCodec::Result::Corrupt;
    }
}

} // namespace

// Allocated as raw memory without a constructor, so beginDecoding must set up the SDK struct
// itself.
struct LzmaCodec::DecoderState {
    CLzmaDec decoder;
};

LzmaCodec::Result LzmaCodec::compress(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t sourceLength,
                                      uint8_t properties[kPropertiesSize])
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = kLevel;
    props.dictSize = kDictionarySize;
    // -1 lets the SDK choose these from the level.
    props.lc = props.lp = props.pb = props.fb = -1;
    props.numThreads = 1;
    SizeT propsSize = kPropertiesSize;
    SizeT length = destLength;
    const SRes code = LzmaEncode(dest, &length, source, sourceLength, &props, properties, &propsSize, 0, nullptr,
                                 &gHeapAlloc, &gHeapAlloc);
    destLength = length;
    return resultOf(code);
}

LzmaCodec::Result LzmaCodec::beginDecoding(const uint8_t properties[kPropertiesSize])
{
    m_decoder = static_cast<DecoderState*>(heapAlloc(nullptr, sizeof(DecoderState)));
    if (!m_decoder)
        return Result::OutOfMemory;
    // Clears the struct's pointers, which AllocateProbs inspects; it must come first on this
    // uninitialised memory.
    LzmaDec_Construct(&m_decoder->decoder);
    // Allocates the probability tables but no dictionary, since decode() lends the output for
    // that.
    const SRes code = LzmaDec_AllocateProbs(&m_decoder->decoder, properties, kPropertiesSize, &gHeapAlloc);
    if (code != SZ_OK) {
        heapFree(nullptr, m_decoder);
        m_decoder = nullptr;
        return resultOf(code);
    }
    LzmaDec_Init(&m_decoder->decoder);
    return Result::Ok;
}

LzmaCodec::Result LzmaCodec::decode(uint8_t* output, size_t capacity, size_t& outputLength, size_t limit,
                                    const uint8_t* source, size_t& sourceLength)
{
    // The output never wraps: the decoder sees it whole, from its start.
    CLzmaDec& decoder = m_decoder->decoder;
    // Set again on every call because the caller may have moved or enlarged the output. Matches
    // copy from earlier output, so the bytes before dicPos must be intact.
    decoder.dic = output;
    decoder.dicBufSize = capacity;
    decoder.dicPos = outputLength;
    SizeT consumed = sourceLength;
    ELzmaStatus status;
    // LZMA_FINISH_ANY makes stopping at limit in mid-stream a normal result, so Ok alone does not
    // mean the stream is complete; status is not passed on.
    const SRes code = LzmaDec_DecodeToDic(&decoder, limit, source, &consumed, LZMA_FINISH_ANY, &status);
    outputLength = decoder.dicPos;
    sourceLength = consumed;
    return resultOf(code);
}

void LzmaCodec::endDecoding()
{
    // Makes a second call, or one after a failed beginDecoding, harmless.
    if (!m_decoder)
        return;
    LzmaDec_FreeProbs(&m_decoder->decoder, &gHeapAlloc);
    heapFree(nullptr, m_decoder);
    m_decoder = nullptr;
}

} // namespace razuvez
