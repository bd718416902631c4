#include "vm/builtins/bytes/LzmaCodec.h"

#include <cstdlib>
#include <new>

extern "C" {
#include "LzmaDec.h"
#include "LzmaEnc.h"
}

namespace razuvez {

namespace {

constexpr int kLevel = 9;
constexpr uint32_t kDictionarySize = 1u << 20;

void* systemAlloc(void*, size_t size) { return std::malloc(size); }
void systemFree(void*, void* address) { std::free(address); }

ISzAlloc gSystemAlloc = {&systemAlloc, &systemFree};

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
    props.lc = props.lp = props.pb = props.fb = -1;
    props.numThreads = 1;
    SizeT propsSize = kPropertiesSize;
    SizeT length = destLength;
    const SRes code = LzmaEncode(dest, &length, source, sourceLength, &props, properties, &propsSize, 0, nullptr,
                                 &gSystemAlloc, &gSystemAlloc);
    destLength = length;
    return resultOf(code);
}

LzmaCodec::Result LzmaCodec::beginDecoding(const uint8_t properties[kPropertiesSize])
{
    m_decoder = static_cast<DecoderState*>(std::malloc(sizeof(DecoderState)));
    if (!m_decoder)
        return Result::OutOfMemory;
    LzmaDec_Construct(&m_decoder->decoder);
    const SRes code = LzmaDec_Allocate(&m_decoder->decoder, properties, kPropertiesSize, &gSystemAlloc);
    if (code != SZ_OK) {
        std::free(m_decoder);
        m_decoder = nullptr;
        return resultOf(code);
    }
    LzmaDec_Init(&m_decoder->decoder);
    return Result::Ok;
}

LzmaCodec::Result LzmaCodec::decode(uint8_t* dest, size_t& destLength, const uint8_t* source, size_t& sourceLength)
{
    SizeT produced = destLength;
    SizeT consumed = sourceLength;
    ELzmaStatus status;
    const SRes code = LzmaDec_DecodeToBuf(&m_decoder->decoder, dest, &produced, source, &consumed, LZMA_FINISH_ANY,
                                          &status);
    destLength = produced;
    sourceLength = consumed;
    return resultOf(code);
}

void LzmaCodec::endDecoding()
{
    if (!m_decoder)
        return;
    LzmaDec_Free(&m_decoder->decoder, &gSystemAlloc);
    std::free(m_decoder);
    m_decoder = nullptr;
}

} // namespace razuvez
