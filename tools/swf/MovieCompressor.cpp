#include "tools/swf/MovieCompressor.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

#include <zlib.h>

#include <lzma/LzmaEnc.h>

namespace swfbuild {

namespace {

void* lzmaAlloc(void*, size_t size)
{
    return std::malloc(size);
}

void lzmaFree(void*, void* address)
{
    std::free(address);
}

}

std::vector<uint8_t> MovieCompressor::deflate(std::span<const uint8_t> bytes)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("zlib cannot start a deflate stream");
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
    stream.next_in = const_cast<Bytef*>(bytes.data());
    stream.avail_in = static_cast<uInt>(bytes.size());
    stream.next_out = out.data();
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = ::deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        throw std::runtime_error("zlib deflate failed with " + std::to_string(result));
    return out;
}

LzmaData MovieCompressor::lzma(std::span<const uint8_t> bytes)
{
    CLzmaEncProps props;
    LzmaEncProps_Init(&props);
    props.level = 5;
    props.dictSize = 1 << 20;
    props.writeEndMark = 1;
    props.numThreads = 1;
    ISzAlloc alloc{lzmaAlloc, lzmaFree};
    LzmaData result;
    // Incompressible input grows by a little; the end marker adds a few bytes.
    SizeT outLength = bytes.size() + bytes.size() / 3 + 128;
    result.data.resize(outLength);
    SizeT propsLength = result.properties.size();
    const SRes status = LzmaEncode(result.data.data(), &outLength, bytes.data(), bytes.size(), &props,
                                   result.properties.data(), &propsLength, 1, nullptr, &alloc, &alloc);
    if (status != SZ_OK || propsLength != result.properties.size())
        throw std::runtime_error("the LZMA encoder failed with " + std::to_string(status));
    result.data.resize(outLength);
    return result;
}

}
