#include "platform/ios/media/Vp6AvDecoder.h"

#include <new>

#include "platform/ios/media/AvCodecLibrary.h"

namespace coreplayer {

namespace {

constexpr int32_t kMacroblockSide = 16;
// A key frame's header: the frame byte, the version byte, then (for
// separated coefficients or the simple profile) the second partition's
// 16-bit offset, then the coded and displayed macroblock rows and columns.
constexpr int32_t kKeyHeaderBytes = 6;
constexpr int32_t kPartitionOffsetBytes = 2;

bool isKeyFrame(const uint8_t* data) { return (data[0] & 0x80) == 0; }
bool hasPartitionOffset(const uint8_t* data) { return (data[0] & 0x01) != 0 || (data[1] & 0x06) == 0; }

} // namespace

Vp6AvDecoder* Vp6AvDecoder::create() {
    auto* decoder = new (std::nothrow) Vp6AvDecoder();
    if (decoder && !decoder->open()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

// Without extradata the decoder takes no adjustment: its pictures have the
// coded size, and the player cuts them to the displayed size itself.
bool Vp6AvDecoder::open() {
    return m_session.open(AV_CODEC_ID_VP6F, [](AVCodecContext& context, const AvCodecLibrary&) {
        context.thread_count = 1;
        return true;
    });
}

bool Vp6AvDecoder::codedSize(const uint8_t* data, int32_t length, int32_t& width, int32_t& height) {
    if (!data || length < kKeyHeaderBytes || !isKeyFrame(data))
        return false;
    const int32_t at = hasPartitionOffset(data) ? kPartitionOffsetBytes : 0;
    if (length < kKeyHeaderBytes + at)
        return false;
    const int32_t rows = data[2 + at];
    const int32_t columns = data[3 + at];
    if (rows == 0 || columns == 0)
        return false;
    width = columns * kMacroblockSide;
    height = rows * kMacroblockSide;
    return true;
}

bool Vp6AvDecoder::decode(const uint8_t* data, int32_t length) {
    m_picture = nullptr;
    if (!data || length <= 0)
        return false;
    if (!m_session.send(data, length))
        return false;
    const AVFrame* frame = m_session.receive();
    m_picture = frame && frame->format == AV_PIX_FMT_YUV420P ? frame : nullptr;
    return m_picture != nullptr;
}

const DecodedPicture* Vp6AvDecoder::outputPicture(int32_t width, int32_t height) {
    if (!m_picture || width <= 0 || height <= 0 || width > m_picture->width || height > m_picture->height)
        return nullptr;
    if (m_alpha && (!m_alpha->m_picture || width > m_alpha->m_picture->width || height > m_alpha->m_picture->height))
        return nullptr;
    m_width = width;
    m_height = height;
    return this;
}

bool Vp6AvDecoder::getPlanes(YuvPlanes& planes) const {
    if (!m_picture)
        return false;
    planes.y = m_picture->data[0];
    planes.u = m_picture->data[1];
    planes.v = m_picture->data[2];
    planes.yStride = m_picture->linesize[0];
    planes.uvStride = m_picture->linesize[1];
    const AVFrame* alpha = m_alpha ? m_alpha->m_picture : nullptr;
    planes.a = alpha ? alpha->data[0] : nullptr;
    planes.aStride = alpha ? alpha->linesize[0] : 0;
    return true;
}

} // namespace coreplayer
