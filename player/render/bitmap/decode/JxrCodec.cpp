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

// jxrlib's own writer records an alpha plane's byte count as the length of
// the whole file, so only the plane's start is held to the data; the memory
// stream stops every read at the data's end.
bool rangeWithin(uint64_t offset, uint64_t count, uint64_t length)
{
    return offset <= length && count <= length - offset;
}

uint32_t littleEndian(const uint8_t* at, int32_t count)
{
    uint32_t value = 0;
    for (int32_t i = count - 1; i >= 0; --i)
        value = value << 8 | at[i];
    return value;
}

// The container's directory, checked before jxrlib reads it: the library
// asserts (and so ends the process) where a count or value is all ones, a
// text entry lacks its terminator or the orientation is out of range.
bool directoryIsSound(const uint8_t* data, size_t length)
{
    constexpr uint32_t kAllOnes = 0xffffffffu;
    constexpr uint16_t kOrientationTag = 0xbc02;
    constexpr uint32_t kOrientations = 8;
    constexpr uint16_t kTextType = 2;
    static constexpr uint8_t kTypeSizes[13] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    if (length < 8 || data[0] != 'I' || data[1] != 'I' || data[2] != 0xbc)
        return false;
    const uint64_t directory = littleEndian(data + 4, 4);
    if (directory > length || length - directory < 2)
        return false;
    const uint32_t entries = littleEndian(data + directory, 2);
    if ((length - directory - 2) / 12 < entries)
        return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const uint8_t* entry = data + directory + 2 + 12 * uint64_t(i);
        const uint32_t tag = littleEndian(entry, 2);
        const uint32_t type = littleEndian(entry + 2, 2);
        const uint32_t count = littleEndian(entry + 4, 4);
        const uint32_t value = littleEndian(entry + 8, 4);
        if (count == kAllOnes || value == kAllOnes)
            return false;
        if (tag == kOrientationTag && value >= kOrientations)
            return false;
        const uint64_t size = uint64_t(count) * (type < 13 ? kTypeSizes[type] : 0);
        if (size > 4 && !rangeWithin(value, size, length))
            return false;
        if (type == kTextType && count > 0) {
            const uint8_t last = size > 4 ? data[value + count - 1] : entry[8 + count - 1];
            if (last != 0)
                return false;
        }
    }
    return true;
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
    if (!data || !directoryIsSound(data, length))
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
        (decoder->WMP.bHasAlpha && misc.uAlphaOffset >= length) ||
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
