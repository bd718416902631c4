#include "platform/ios/media/NellymoserAvDecoder.h"

#include <cmath>
#include <cstring>
#include <new>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

namespace coreplayer {

namespace {

// The rounding and clipping ffmpeg's own sample conversion does.
int16_t floatToSample(float value)
{
    const long rounded = lrintf(value * 32768.0f);
    return int16_t(rounded < -32768 ? -32768 : rounded > 32767 ? 32767 : rounded);
}

} // namespace

std::unique_ptr<NellymoserAvDecoder> NellymoserAvDecoder::create()
{
    std::unique_ptr<NellymoserAvDecoder> decoder(new (std::nothrow) NellymoserAvDecoder());
    if (!decoder || !decoder->open())
        return nullptr;
    return decoder;
}

bool NellymoserAvDecoder::open()
{
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_NELLYMOSER);
    if (!codec)
        return false;
    m_context = avcodec_alloc_context3(codec);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_context || !m_frame || !m_packet)
        return false;
    // The frames carry no rate; the decoder's output does not depend on it.
    m_context->sample_rate = 44100;
    av_channel_layout_default(&m_context->ch_layout, 1);
    return avcodec_open2(m_context, codec, nullptr) == 0;
}

NellymoserAvDecoder::~NellymoserAvDecoder()
{
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_context);
}

bool NellymoserAvDecoder::decodeFrame(const uint8_t* frame, int16_t* samples)
{
    // libavcodec reads its input with padding past the end.
    if (av_new_packet(m_packet, kFrameBytes) < 0)
        return false;
    std::memcpy(m_packet->data, frame, kFrameBytes);
    const int sent = avcodec_send_packet(m_context, m_packet);
    av_packet_unref(m_packet);
    if (sent < 0)
        return false;
    av_frame_unref(m_frame);
    if (avcodec_receive_frame(m_context, m_frame) < 0 || m_frame->format != AV_SAMPLE_FMT_FLT ||
        m_frame->nb_samples != kFrameSamples)
        return false;
    const float* decoded = reinterpret_cast<const float*>(m_frame->data[0]);
    for (int32_t i = 0; i < kFrameSamples; ++i)
        samples[i] = floatToSample(decoded[i]);
    return true;
}

} // namespace coreplayer
