/*
 * Encodes 16-bit mono samples into Nellymoser frames with libavcodec. open prepares a context, a
 * frame and a packet once, and each encodeFrame call reuses them, with m_pts running on from call
 * to call. Both buffers are the caller's: kFrameSamples samples in, kFrameBytes bytes out.
 */
#include "platform/ios/media/NellymoserAvEncoder.h"

#include <cstring>
#include <new>

#include "platform/ios/media/AvCodecLibrary.h"

namespace coreplayer {

std::unique_ptr<NellymoserAvEncoder> NellymoserAvEncoder::create()
{
    std::unique_ptr<NellymoserAvEncoder> encoder(new (std::nothrow) NellymoserAvEncoder());
    // An encoder whose open failed partway is released by its destructor, which is why open frees
    // nothing on its error returns.
    if (!encoder || !encoder->open())
        return nullptr;
    return encoder;
}

NellymoserAvEncoder::~NellymoserAvEncoder()
{
    close();
}

void NellymoserAvEncoder::close()
{
    AvCodecLibrary::freeCodecState(m_context, m_frame, m_packet);
}

bool NellymoserAvEncoder::open()
{
    const AvCodecLibrary* av = AvCodecLibrary::get();
    if (!av)
        return false;
    const AVCodec* codec = av->findEncoder(AV_CODEC_ID_NELLYMOSER);
    if (!codec)
        return false;
    m_context = av->allocContext(codec);
    m_frame = av->frameAlloc();
    m_packet = av->packetAlloc();
    if (!m_context || !m_frame || !m_packet)
        return false;
    // The frames carry no rate; the device's rate only names the stream.
    m_context->sample_rate = 44100;
    m_context->sample_fmt = AV_SAMPLE_FMT_FLT;
    av->channelLayoutDefault(&m_context->ch_layout, 1);
    m_context->time_base = AVRational{1, 44100};
    // encodeFrame fills exactly kFrameSamples per call, so a codec that wants another frame size
    // is refused here.
    if (av->open(m_context, codec, nullptr) < 0 || m_context->frame_size != kFrameSamples)
        return false;
    m_frame->format = AV_SAMPLE_FMT_FLT;
    m_frame->nb_samples = kFrameSamples;
    m_frame->sample_rate = 44100;
    av->channelLayoutDefault(&m_frame->ch_layout, 1);
    return av->frameGetBuffer(m_frame, 0) >= 0;
}

bool NellymoserAvEncoder::encodeFrame(const int16_t* samples, uint8_t* frame)
{
    const AvCodecLibrary* av = AvCodecLibrary::get();
    // libavcodec may still hold a reference to the samples of the last frame; this gives the frame
    // a buffer of its own before they are overwritten.
    if (!av || !m_context || av->frameMakeWritable(m_frame) < 0)
        return false;
    auto* floats = reinterpret_cast<float*>(m_frame->data[0]);
    for (int32_t i = 0; i < kFrameSamples; ++i)
        floats[i] = float(samples[i]) / 32768.0f;
    m_frame->pts = m_pts;
    // The time base is 1/44100, so a timestamp counts samples and moves on by one frame's worth,
    // even if the encoding below fails.
    m_pts += kFrameSamples;
    if (av->sendFrame(m_context, m_frame) < 0 || av->receivePacket(m_context, m_packet) < 0)
        return false;
    const bool whole = m_packet->size == kFrameBytes;
    if (whole)
        std::memcpy(frame, m_packet->data, kFrameBytes);
    // The packet's data is gone after this, so the copy comes first; a packet of the wrong size is
    // released too, leaving the caller's frame untouched.
    av->packetUnref(m_packet);
    return whole;
}

} // namespace coreplayer
