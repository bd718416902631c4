#pragma once

// JPEG XR test images written by jxrlib's own encoder from pixels given in
// the stored layout of a pixel format, and jxrlib's own reading of a file
// converted to 32bppBGRA, the judge of the 8-bit formats. A source that
// includes this needs jxrlib's flags (vyr_use_jxrlib).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

// jxrlib's headers define min and max as macros; they come last, and go.
#include <JXRGlue.h>
#undef min
#undef max

namespace testimages {

struct JxrWriteOptions {
    // 0 lossless, else the quantization of every channel.
    uint8_t quantization = 0;
    // 2: alpha as a plane of its own; 3: interleaved with the colour.
    uint8_t alphaMode = 2;
    // Macroblock rows and columns a tile; 0 leaves the image in one tile.
    uint32_t tileRows = 0;
    uint32_t tileColumns = 0;
    COLORFORMAT chroma = YUV_444;
};

struct JxrMemoryStream {
    WMPStream stream{};
    std::vector<uint8_t>* bytes = nullptr;
    size_t position = 0;
};

inline JxrMemoryStream& jxrStreamOf(WMPStream* stream)
{
    return *reinterpret_cast<JxrMemoryStream*>(stream);
}

// The last byte of a pixel format of the 6FDDC324-...-3D77768DC9xx family.
inline PKPixelFormatGUID jxrFormat(uint8_t last)
{
    PKPixelFormatGUID guid = GUID_PKPixelFormatDontCare;
    reinterpret_cast<uint8_t*>(&guid)[sizeof(guid) - 1] = last;
    return guid;
}

// The whole file, or nothing when jxrlib refuses.
inline std::vector<uint8_t> writeJxr(uint8_t format, int32_t width, int32_t height, const void* pixels,
                                     size_t stride, const JxrWriteOptions& options = {})
{
    std::vector<uint8_t> file;
    JxrMemoryStream out;
    out.bytes = &file;
    out.stream.Close = [](WMPStream** s) -> ERR { *s = nullptr; return WMP_errSuccess; };
    out.stream.EOS = [](WMPStream* s) -> Bool { return jxrStreamOf(s).position >= jxrStreamOf(s).bytes->size(); };
    out.stream.Read = [](WMPStream* s, void* data, size_t count) -> ERR {
        JxrMemoryStream& in = jxrStreamOf(s);
        if (in.position + count > in.bytes->size())
            return WMP_errFileIO;
        std::memcpy(data, in.bytes->data() + in.position, count);
        in.position += count;
        return WMP_errSuccess;
    };
    out.stream.Write = [](WMPStream* s, const void* data, size_t count) -> ERR {
        JxrMemoryStream& o = jxrStreamOf(s);
        if (o.position + count > o.bytes->size())
            o.bytes->resize(o.position + count);
        std::memcpy(o.bytes->data() + o.position, data, count);
        o.position += count;
        return WMP_errSuccess;
    };
    out.stream.SetPos = [](WMPStream* s, size_t p) -> ERR { jxrStreamOf(s).position = p; return WMP_errSuccess; };
    out.stream.GetPos = [](WMPStream* s, size_t* p) -> ERR { *p = jxrStreamOf(s).position; return WMP_errSuccess; };

    const PKPixelFormatGUID guid = jxrFormat(format);
    PKPixelInfo info{};
    info.pGUIDPixFmt = &guid;
    if (PixelFormatLookup(&info, LOOKUP_FORWARD) != WMP_errSuccess)
        return {};
    CWMIStrCodecParam parameters{};
    parameters.cfColorFormat = info.cfColorFormat == Y_ONLY || info.cfColorFormat == CMYK ||
                                       info.cfColorFormat == NCOMPONENT
                                   ? info.cfColorFormat
                                   : options.chroma;
    parameters.bdBitDepth = BD_LONG;
    parameters.bfBitstreamFormat = FREQUENCY;
    parameters.bProgressiveMode = TRUE;
    parameters.olOverlap = OL_ONE;
    parameters.sbSubband = SB_ALL;
    parameters.uAlphaMode = (info.grBit & PK_pixfmtHasAlpha) ? options.alphaMode : 0;
    parameters.uiDefaultQPIndex = options.quantization;
    parameters.uiDefaultQPIndexAlpha = options.quantization;
    if (options.tileRows != 0) {
        const uint32_t macroblockRows = uint32_t(height + 15) / 16;
        uint32_t count = 0;
        for (uint32_t top = 0; top < macroblockRows && count < MAX_TILES; top += options.tileRows)
            parameters.uiTileY[count++] = std::min(options.tileRows, macroblockRows - top);
        parameters.cNumOfSliceMinus1H = count - 1;
    }
    if (options.tileColumns != 0) {
        const uint32_t macroblockColumns = uint32_t(width + 15) / 16;
        uint32_t count = 0;
        for (uint32_t left = 0; left < macroblockColumns && count < MAX_TILES; left += options.tileColumns)
            parameters.uiTileX[count++] = std::min(options.tileColumns, macroblockColumns - left);
        parameters.cNumOfSliceMinus1V = count - 1;
    }
    PKImageEncode* encoder = nullptr;
    ERR status = PKImageEncode_Create_WMP(&encoder);
    if (status == WMP_errSuccess)
        status = encoder->Initialize(encoder, &out.stream, &parameters, sizeof(parameters));
    if (status == WMP_errSuccess)
        status = encoder->SetPixelFormat(encoder, guid);
    if (status == WMP_errSuccess)
        status = encoder->SetSize(encoder, width, height);
    // The banded writer keeps a planar alpha channel in a stream of its own
    // until the colour is written; the plain one leaves its length wrong.
    std::vector<uint8_t> alphaBytes;
    JxrMemoryStream alphaPlane = out;
    alphaPlane.bytes = &alphaBytes;
    alphaPlane.position = 0;
    if (status == WMP_errSuccess)
        status = encoder->WritePixelsBandedBegin(encoder, &alphaPlane.stream);
    if (status == WMP_errSuccess)
        status = encoder->WritePixelsBanded(encoder, U32(height), static_cast<U8*>(const_cast<void*>(pixels)),
                                            U32(stride), TRUE);
    if (status == WMP_errSuccess)
        status = encoder->WritePixelsBandedEnd(encoder);
    if (encoder != nullptr && encoder->Release(&encoder) != WMP_errSuccess)
        status = WMP_errFail;
    if (status != WMP_errSuccess)
        file.clear();
    return file;
}

// jxrlib's own conversion of the file to a pixel format (32bppBGRA:
// straight alpha), rows of width pixels; empty when it refuses.
inline std::vector<uint8_t> jxrlibConverted(std::vector<uint8_t> file, const PKPixelFormatGUID& target,
                                            int32_t bytesPerPixel, int32_t& width, int32_t& height)
{
    std::vector<uint8_t> pixels;
    WMPStream* stream = nullptr;
    PKImageDecode* decoder = nullptr;
    PKFormatConverter* converter = nullptr;
    PKPixelFormatGUID format;
    ERR status = CreateWS_Memory(&stream, file.data(), file.size());
    if (status == WMP_errSuccess)
        status = PKImageDecode_Create_WMP(&decoder);
    if (status == WMP_errSuccess)
        status = decoder->Initialize(decoder, stream);
    if (status == WMP_errSuccess)
        status = decoder->GetPixelFormat(decoder, &format);
    if (status == WMP_errSuccess)
        status = decoder->GetSize(decoder, &width, &height);
    // Colour and alpha both, as the library's own decoder tool asks.
    PKPixelInfo info{};
    info.pGUIDPixFmt = &format;
    if (status == WMP_errSuccess && PixelFormatLookup(&info, LOOKUP_FORWARD) == WMP_errSuccess &&
        (info.grBit & PK_pixfmtHasAlpha))
        decoder->WMP.wmiSCP.uAlphaMode = 2;
    if (status == WMP_errSuccess)
        status = PKCodecFactory_CreateFormatConverter(&converter);
    if (status == WMP_errSuccess)
        status = converter->Initialize(converter, decoder, nullptr, target);
    if (status == WMP_errSuccess) {
        const size_t rowBytes = size_t(width) * size_t(bytesPerPixel);
        pixels.assign(rowBytes * size_t((height + 15) / 16 * 16), 0);
        const PKRect rect{0, 0, width, height};
        status = converter->Copy(converter, &rect, pixels.data(), U32(rowBytes));
        pixels.resize(rowBytes * size_t(height));
    }
    if (converter)
        converter->Release(&converter);
    if (decoder)
        decoder->Release(&decoder);
    if (stream)
        CloseWS_Memory(&stream);
    if (status != WMP_errSuccess)
        pixels.clear();
    return pixels;
}

} // namespace testimages
