#pragma once

// ATF files for the tests, written from their parts: a short or extended
// header, then the sub-blocks in file order, each behind its length field.
// Index and mode streams are raw LZMA1 from liblzma behind the 5-byte
// properties header; endpoint images come from jxrlib's lossless encoder.

#include <lzma.h>

#include <cstdint>
#include <vector>

#include "JxrTestImages.h"
#include "tests/player/gpu/texture/AtfFileWriter.h"

namespace testimages {

// The properties header and the raw stream, as the reader takes them.
inline Bytes lzmaSubBlock(const Bytes& values)
{
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    lzma_filter filters[2] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    uint32_t propertiesSize = 0;
    lzma_properties_size(&propertiesSize, &filters[0]);
    Bytes out(propertiesSize);
    lzma_properties_encode(&filters[0], out.data());
    Bytes stream(values.size() + values.size() / 2 + 1024);
    size_t position = 0;
    if (lzma_raw_buffer_encode(filters, nullptr, values.data(), values.size(), stream.data(), &position,
                               stream.size()) != LZMA_OK)
        return {};
    out.insert(out.end(), stream.begin(), stream.begin() + long(position));
    return out;
}

inline Bytes jxrSubBlock(uint8_t format, int32_t width, int32_t height, const Bytes& pixels, int32_t bytesPerPixel,
                         const JxrWriteOptions& options = {})
{
    return writeJxr(format, width, height, pixels.data(), size_t(width * bytesPerPixel), options);
}

// Byte k of every block of a list of blocks unit bytes long.
inline Bytes blockBytes(const Bytes& blocks, size_t unit, size_t first, size_t count)
{
    Bytes out;
    for (size_t b = 0; b + unit <= blocks.size(); b += unit)
        out.insert(out.end(), blocks.begin() + long(b + first), blocks.begin() + long(b + first + count));
    return out;
}

} // namespace testimages
