/*
 * Decodes Nellymoser frames to 16-bit mono samples through one libavcodec session. create hands
 * out a decoder only once its session is open, and decodeFrame then sends one packet, receives one
 * frame and converts its floats.
 */
#include "platform/ios/media/NellymoserAvDecoder.h"

#include <cmath>
#include <new>

#include "platform/ios/media/AvCodecLibrary.h"

namespace coreplayer {

namespace {

// The rounding and clipping ffmpeg's own sample conversion does.
int16_t floatToSample(float value)
{
    // 0.5 becomes 16384, while 1.0 would be 32768, one past the largest sample, and is clipped to
    // 32767.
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
    return m_session.open(AV_CODEC_ID_NELLYMOSER, [](AVCodecContext& context, const AvCodecLibrary& av) {
        // The frames carry no rate; the decoder's output does not depend on it.
        context.sample_rate = 44100;
        av.channelLayoutDefault(&context.ch_layout, 1);
        return true;
    });
}

bool NellymoserAvDecoder::decodeFrame(const uint8_t* frame, int16_t* samples)
{
    if (!m_session.send(frame, kFrameBytes))
        return false;
    const AVFrame* decodedFrame = m_session.receive();
    // The format and length are checked before the plane is read as floats; on a failure the
    // caller's samples are left as they were.
    if (!decodedFrame || decodedFrame->format != AV_SAMPLE_FMT_FLT || decodedFrame->nb_samples != kFrameSamples)
        return false;
    const float* decoded = reinterpret_cast<const float*>(decodedFrame->data[0]);
    for (int32_t i = 0; i < kFrameSamples; ++i)
        samples[i] = floatToSample(decoded[i]);
    return true;
}

} // namespace coreplayer
