#include "player/render/bitmap/decode/JxrCodec.h"

#include <algorithm>
#include <cstring>

// jxrlib's headers define min and max as macros; they come last, and go.
#include <JXRGlue.h>
#undef min
#undef max

namespace coreplayer {
namespace {

// The family's identifiers differ only in their last byte.
bool familyFormat(const PKPixelFormatGUID& guid, uint8_t& last)
{
    PKPixelFormatGUID base = GUID_PKPixelFormatDontCare;
    if (std::memcmp(&guid, &base, sizeof(guid) - 1) != 0)
        return false;
    last = reinterpret_cast<const uint8_t*>(&guid)[sizeof(guid) - 1];
    return true;
}

bool rangeWithin(uint64_t offset, uint64_t count, uint64_t length)
{
    return offset <= length && count <= length - offset;
}

} // namespace

struct JxrCodec::Handles {
    WMPStream* stream = nullptr;
    PKImageDecode* decoder = nullptr;
};

JxrCodec::~JxrCodec()
{
    close();
}

void JxrCodec::close()
{
    if (!m_handles)
        return;
    if (m_handles->decoder)
        m_handles->decoder->Release(&m_handles->decoder);
    if (m_handles->stream)
        CloseWS_Memory(&m_handles->stream);
    delete m_handles;
    m_handles = nullptr;
    m_pixelFormat = 0;
}

bool JxrCodec::open(const uint8_t* data, size_t length)
{
    close();
    if (!data || length == 0)
        return false;
    m_handles = new Handles;
    // The memory stream only reads what it is given.
    if (CreateWS_Memory(&m_handles->stream, const_cast<uint8_t*>(data), length) != WMP_errSuccess ||
        PKImageDecode_Create_WMP(&m_handles->decoder) != WMP_errSuccess ||
        m_handles->decoder->Initialize(m_handles->decoder, m_handles->stream) != WMP_errSuccess) {
        close();
        return false;
    }
    PKImageDecode* decoder = m_handles->decoder;
    const WmpDEMisc& misc = decoder->WMP.wmiDEMisc;
    uint8_t format = 0;
    PKPixelInfo info{};
    info.pGUIDPixFmt = &decoder->guidPixFormat;
    if (!rangeWithin(misc.uImageOffset, misc.uImageByteCount, length) || misc.uImageByteCount == 0 ||
        (decoder->WMP.bHasAlpha && !rangeWithin(misc.uAlphaOffset, misc.uAlphaByteCount, length)) ||
        !familyFormat(decoder->guidPixFormat, format) || PixelFormatLookup(&info, LOOKUP_FORWARD) != WMP_errSuccess ||
        decoder->uWidth == 0 || decoder->uHeight == 0 || decoder->uWidth >= 65536 || decoder->uHeight >= 65536) {
        close();
        return false;
    }
    m_pixelFormat = format;
    m_width = int32_t(decoder->uWidth);
    m_height = int32_t(decoder->uHeight);
    m_channels = int32_t(info.cChannel);
    m_bitsPerPixel = int32_t(info.cbitUnit);
    m_bitDepth = int32_t(info.bdBitDepth);
    m_formatHasAlpha = (info.grBit & PK_pixfmtHasAlpha) != 0;
    m_premultiplied = (info.grBit & PK_pixfmtPreMul) != 0;
    m_hasAlphaPlane = decoder->WMP.bHasAlpha != 0;
    // Decode the colour and the alpha, interleaved or planar.
    if (m_formatHasAlpha)
        decoder->WMP.wmiSCP.uAlphaMode = 2;
    return true;
}

bool JxrCodec::decodeImage(uint8_t* out, size_t stride)
{
    if (!m_handles || !out || int64_t(stride) < rowBytes())
        return false;
    const PKRect rect{0, 0, m_width, m_height};
    return m_handles->decoder->Copy(m_handles->decoder, &rect, out, U32(stride)) == WMP_errSuccess;
}

} // namespace coreplayer
