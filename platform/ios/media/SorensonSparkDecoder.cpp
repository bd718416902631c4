#include "platform/ios/media/SorensonSparkDecoder.h"

#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

#include "player/media/video/H263PictureHeader.h"

namespace coreplayer {

namespace {
// Damaged data: libavcodec refused the picture or gave none.
constexpr int32_t kDecodeFailed = 1;
} // namespace

SorensonSparkDecoder* SorensonSparkDecoder::create(int32_t width, int32_t height) {
    auto* decoder = new (std::nothrow) SorensonSparkDecoder(width, height);
    if (decoder && !decoder->open()) {
        delete decoder;
        return nullptr;
    }
    return decoder;
}

bool SorensonSparkDecoder::open() {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_FLV1);
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet)
        return false;
    m_context->width = m_width;
    m_context->height = m_height;
    m_context->thread_count = 1;
    return avcodec_open2(m_context, codec, nullptr) == 0;
}

SorensonSparkDecoder::~SorensonSparkDecoder() {
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
}

int32_t SorensonSparkDecoder::decode(const uint8_t* data, int32_t length) {
    H263PictureHeader header;
    const int32_t parsed = parseH263PictureHeader(data, length, header);
    if (parsed != kSorensonOk)
        return parsed;
    if (header.width != m_width || header.height != m_height)
        return kSorensonSizeChanged;
    // libavcodec reads its input with padding past the end.
    if (av_new_packet(m_packet, length) < 0)
        return kDecodeFailed;
    std::memcpy(m_packet->data, data, static_cast<size_t>(length));
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return kDecodeFailed;
    av_frame_unref(m_frame);
    if (avcodec_receive_frame(m_context, m_frame) < 0 || m_frame->format != AV_PIX_FMT_YUV420P) {
        m_hasPicture = false;
        return kDecodeFailed;
    }
    m_hasPicture = true;
    return kSorensonOk;
}

bool SorensonSparkDecoder::picture(YuvPlanes& planes) const {
    if (!m_hasPicture)
        return false;
    planes.y = m_frame->data[0];
    planes.u = m_frame->data[1];
    planes.v = m_frame->data[2];
    planes.a = nullptr;
    planes.yStride = m_frame->linesize[0];
    planes.uvStride = m_frame->linesize[1];
    planes.aStride = 0;
    return true;
}

bool SorensonSparkDecoder::setDeblocking(int32_t level) {
    if (level < 0 || level > 2)
        return false;
    // libavcodec deblocks as each picture's flag says; level 1 turns it off.
    m_context->skip_loop_filter = level == 1 ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
    return true;
}

} // namespace coreplayer
