#include "platform/ios/media/AvCodecSession.h"

#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/frame.h>
}

namespace coreplayer {

bool AvCodecSession::open(int32_t codecId, const std::function<bool(AVCodecContext&)>& configure)
{
    close();
    const AVCodec* codec = avcodec_find_decoder(static_cast<AVCodecID>(codecId));
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
    if (!m_context || !m_packet || !m_frame || !configure(*m_context) ||
        avcodec_open2(m_context, codec, nullptr) < 0) {
        close();
        return false;
    }
    return true;
}

void AvCodecSession::close()
{
    avcodec_free_context(&m_context);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
}

bool AvCodecSession::send(const uint8_t* data, int32_t length)
{
    if (!m_context || length <= 0 || av_new_packet(m_packet, length) < 0)
        return false;
    std::memcpy(m_packet->data, data, size_t(length));
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    return sent >= 0;
}

AVFrame* AvCodecSession::receive()
{
    if (!m_context)
        return nullptr;
    av_frame_unref(m_frame);
    return avcodec_receive_frame(m_context, m_frame) == 0 ? m_frame : nullptr;
}

} // namespace coreplayer
