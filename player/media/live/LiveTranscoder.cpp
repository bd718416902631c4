/*
 * Decodes a whole message, stretches the samples to the nearby output rate and wraps them in a new
 * PCM message under the old tag header. outputCount does double duty: a negative answer marks a
 * codec to pass through, and otherwise it sizes the buffer and the result. The decoder is kept
 * from one message to the next and replaced when the codec changes. On failure the caller gets its
 * own message back, still unreleased.
 */
#include "player/media/live/LiveTranscoder.h"

#include <cstring>
#include <vector>

#include "player/media/microphone/MicrophoneFormat.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

namespace {

// 16-bit mono PCM in platform order at 22050 and 11025 Hz.
constexpr uint8_t kPcm22k = 0x0A;
constexpr uint8_t kPcm11k = 0x06;
constexpr int32_t kNellymoserBlockBytes = 64;
constexpr int32_t kNellymoserBlockSamples = 256;
constexpr int32_t kNellymoserBlockOutput = 352;

} // namespace

int32_t LiveTranscoder::outputCount(int32_t codecNumber, int32_t decoded)
{
    switch (codecNumber) {
    case kCodecNellymoser16k:
    case kCodecNellymoser8k:
        // Whole blocks only: 512 decoded samples are two blocks and become 704, while a partial
        // block adds nothing.
        return decoded / kNellymoserBlockSamples * kNellymoserBlockOutput;
    case kCodecALaw:
    case kCodecMuLaw:
        return int32_t(int64_t(decoded) * 11025 / 8000);
    case kCodecSpeex:
        // A 20 ms frame of 320 samples becomes 441.
        return int32_t(int64_t(decoded) * 22050 / 16000);
    default:
        return -1;
    }
}

void LiveTranscoder::stretch(int16_t* samples, int32_t decoded, int32_t output)
{
    if (decoded < 1 || output <= decoded)
        return;
    samples[output - 1] = samples[decoded - 1];
    // Runs from the end down because source and result share the array. The output is longer, so x
    // stays below p and both samples read lie at or before p, not yet overwritten. Sample 0 stays
    // where it is.
    for (int32_t p = output - 2; p >= 1; --p) {
        const double x = double(p) * decoded / output;
        const int32_t i = int32_t(x);
        const int32_t next = i + 1 < decoded ? samples[i + 1] : samples[i];
        samples[p] = int16_t(samples[i] + (x - i) * (next - samples[i]));
    }
}

MediaMessage* LiveTranscoder::transcode(MediaMessage* message)
{
    if (!message || message->dataSize() < 2)
        return message;
    const uint8_t formatByte = message->data()[0];
    const int32_t codec = soundByteCodec(formatByte);
    if (outputCount(codec, 0) < 0)
        return message;
    if (!m_decoder || m_decoderCodec != codec) {
        m_decoder = createSoundDecoder(m_platform, codec << 4);
        m_decoderCodec = m_decoder ? codec : -1;
        if (!m_decoder)
            return message;
    }
    const int32_t dataLength = int32_t(message->dataSize() - 1);
    setSoundDataFormat(m_format, formatByte, dataLength, true, 2, 16);
    m_format.data = message->data() + 1;
    m_format.dataLength = dataLength;
    m_decoder->open(&m_format, true, false);
    int32_t wanted;
    // The length of a Speex message does not tell its sample count, so the most is asked for and
    // the loop below stops when the decoder runs dry.
    if (codec == kCodecSpeex)
        wanted = kMaxSpeexSamples;
    else if (codec == kCodecALaw || codec == kCodecMuLaw)
        wanted = dataLength;
    else
        wanted = dataLength / kNellymoserBlockBytes * kNellymoserBlockSamples;
    const int32_t room = outputCount(codec, wanted);
    if (room < 1)
        return message;
    std::vector<int16_t> samples(size_t(room) + size_t(wanted), 0);
    int32_t decoded = 0;
    while (decoded < wanted) {
        const int32_t got = m_decoder->decode(samples.data() + decoded, wanted - decoded, 0);
        if (got < 1)
            break;
        decoded += got;
    }
    const int32_t output = outputCount(codec, decoded);
    if (output < 1)
        return message;
    stretch(samples.data(), decoded, output);
    MediaMessage* copy = MediaMessage::create(uint32_t(1 + output * 2));
    if (!copy)
        return message;
    std::memcpy(copy->tagHeader(), message->tagHeader(), MediaMessage::kTagHeaderSize);
    copy->data()[0] = codec == kCodecNellymoser8k || codec == kCodecALaw || codec == kCodecMuLaw ? kPcm11k : kPcm22k;
    std::memcpy(copy->data() + 1, samples.data(), size_t(output) * 2);
    copy->setDataSize(uint32_t(1 + output * 2));
    // Released only now, as the decoder input and the tag header were read from it.
    message->release();
    return copy;
}

} // namespace coreplayer
