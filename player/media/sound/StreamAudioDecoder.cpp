/*
 * Turns a stream's audio messages into PCM, one message at a time. open or checkFormat settles
 * codec and output layout, feed loads a message into the codec, and readSamples is called until
 * that message is used up. m_busy is set while a loaded message is being read, and feed refuses
 * another until it clears. m_restartPending makes the next load restart the codec and holds back
 * samples until then. Block codecs pass through m_pcm, the others decode straight into the
 * caller's buffer.
 */
#include "player/media/sound/StreamAudioDecoder.h"

#include <algorithm>
#include <cstring>

#include "player/media/StreamSample.h"
#include "player/media/sound/Resample16.h"
#include "player/media/sound/StreamAudioFormat.h"

namespace coreplayer {

namespace {

// The limit for messages whose frame count samplesPerPacket cannot tell.
constexpr int32_t kPacketLimitSamples = 88200;
constexpr int32_t kDrainBytes = 1024;
constexpr int32_t kAudioTagType = 8;
// 11,025 / 8,000: the speech codecs' 8 and 16 kHz come out at 11,025 and
// 22,050 Hz.
constexpr double kSpeechStretch = 1.378125;

bool isBlockCode(int32_t code)
{
    switch (code) {
    case kStreamSoundNellymoser16k:
    case kStreamSoundNellymoser8k:
    case kStreamSoundNellymoser:
    case kStreamSoundALaw:
    case kStreamSoundMuLaw:
    case kStreamSoundSpeex:
        return true;
    default:
        return false;
    }
}

// Codes whose decoders hold no frames back once their data is read.
bool decodesWhole(int32_t code)
{
    return code == kStreamSoundPcm || code == kStreamSoundAdpcm || code == kStreamSoundPcmLittleEndian ||
           isBlockCode(code);
}

// The output format each codec's PCM comes in.
void adjustOutput(int32_t code, AudioFormatRecord& output)
{
    switch (code) {
    case kStreamSoundNellymoser16k:
        output.sampleRate = 22050;
        break;
    case kStreamSoundNellymoser8k:
        output.sampleRate = 11025;
        break;
    // The rate asked for stands, and readBlockSamples leaves this codec's samples unstretched.
    case kStreamSoundNellymoser:
        break;
    case kStreamSoundALaw:
    case kStreamSoundMuLaw:
        output.speech = 1;
        output.sampleRate = 11025;
        break;
    case kStreamSoundSpeex:
        output.speech = 1;
        output.sampleRate = 22050;
        break;
    case kStreamSoundAac:
        output.sampleRate = 44100;
        output.channels = 2;
        output.bytesPerSample = 2;
        break;
    default:
        output.bytesPerSample = 2;
        break;
    }
}

// The AAC packet type follows the tag's format byte: 0 for the sequence
// header.
bool isAacSequenceHeader(const StreamSample& message)
{
    return message.payloadSize() >= 2 && message.payload()[1] == 0;
}

} // namespace

StreamAudioDecoder::StreamAudioDecoder(PlatformSoundDecoders* platform) : m_cache(platform) {}

StreamAudioDecoder::~StreamAudioDecoder()
{
    releasePending();
}

int32_t StreamAudioDecoder::open(const StreamFormatRecord& format, StreamFormatRecord* output)
{
    const auto& input = static_cast<const AudioFormatRecord&>(format);
    // A record of another version is refused before anything in the decoder changes.
    if (!output || input.version != kAudioFormatRecordVersion)
        return 0;
    auto& asked = static_cast<AudioFormatRecord&>(*output);
    m_input = input;
    // output is read as the request here and overwritten with the settled format below, even when
    // no codec was found and the result is 0.
    m_output = asked;
    setUpCodec();
    m_output.openMarker = 1;
    asked = m_output;
    return m_codec ? 1 : 0;
}

void StreamAudioDecoder::setUpCodec()
{
    const int32_t code = inputCode();
    // The low four bits carry rate, sample size and channels, so the code's own are masked off
    // first. The word must be built before adjustOutput, as it describes the layout asked for, not
    // the adjusted one.
    m_sound.format = (code & 0xfff0) | makeSoundFormatWord(m_output.sampleRate, m_output.bytesPerSample, m_output.channels);
    m_codec = m_cache.decoderFor(code & 0xfff0, true);
    adjustOutput(code, m_output);
    if (isBlockCode(code) && m_pcmCapacity < kPcmCapacity) {
        // The buffer has 16384 samples, or 32768 bytes, while readBlockSamples admits at most 8192
        // bytes before stretching. The rest is the room the samples need to grow in place. It is
        // kept for later opens.
        m_pcm = std::make_unique<int16_t[]>(size_t(kPcmCapacity) * 2);
        m_pcmCapacity = kPcmCapacity;
    }
    // Computed after adjustOutput, which may change channels and sample size; AAC gives 2 * 2 = 4.
    m_bytesPerFrame = m_output.channels * m_output.bytesPerSample;
    m_restartPending = true;
    m_busy = false;
    m_decodedBytes = 0;
    m_deliveredBytes = 0;
}

int32_t StreamAudioDecoder::feed(StreamSample* message)
{
    // A result of 0 leaves the message with the caller. With 1 the decoder has taken it over and
    // releases it, now or once it is read.
    if (m_busy || !m_codec)
        return 0;
    if (message->kind() == kMediaAudioConfiguration) {
        if (!m_codec->takesFormat(message, nullptr))
            return 0;
        message->release();
        return 1;
    }
    if (inputCode() == kStreamSoundAac) {
        const bool header = isAacSequenceHeader(*message);
        if (!m_aacHeaderSeen && !header) {
            // AAC data ahead of the sequence header are taken and dropped, so the stream moves on
            // without sound.
            message->release();
            return 1;
        }
        // A restart asked for by setUpCodec reaches the AAC codec with a sequence header only; a
        // data message cancels it and continues with the codec as it stands.
        if (header)
            m_aacHeaderSeen = true;
        else
            m_restartPending = false;
    }
    load(message);
    return 1;
}

void StreamAudioDecoder::load(StreamSample* message)
{
    m_pending = message;
    // The first payload byte is the tag's format byte, not sound. m_sound points into the payload
    // without copying it, so m_pending must hold the message for as long as the codec may read.
    m_sound.data = message->payloadSize() > 0 ? message->payload() + 1 : nullptr;
    m_sound.dataLength = std::max(message->payloadSize() - 1, 0);
    m_codec->open(&m_sound, m_restartPending, true);
    m_restartPending = false;
    m_busy = true;
}

void StreamAudioDecoder::releasePending()
{
    if (m_pending)
        m_pending->release();
    m_pending = nullptr;
}

bool StreamAudioDecoder::codecReadsPending() const
{
    // While the codec still refers to the message's bytes, flush and readStreamSamples must not
    // release it.
    return m_pending && m_codec->containsRange(m_sound.data, static_cast<uint32_t>(m_sound.dataLength));
}

void StreamAudioDecoder::requestData()
{
    if (m_codec)
        m_codec->requestData(m_input.link);
    else if (m_input.link)
        m_input.link->requestData(kAudioTagType);
}

int32_t StreamAudioDecoder::checkFormat(const StreamFormatRecord& format, StreamFormatRecord* output)
{
    // A codec that takes the new format in place keeps its state and the message being read.
    if (output && m_codec && m_codec->takesFormat(nullptr, &format)) {
        static_cast<AudioFormatRecord&>(*output) = m_output;
        return 1;
    }
    // The message goes first: setUpCodec clears m_busy, and the next load would overwrite
    // m_pending without releasing it.
    releasePending();
    return open(format, output);
}

void StreamAudioDecoder::flush()
{
    // With a restart pending, nothing has been loaded since the last one, so there is nothing to
    // empty.
    if (!m_codec || m_restartPending)
        return;
    const int32_t code = inputCode();
    if (!decodesWhole(code) && !m_codec->finishSound(&m_sound) && m_pending) {
        uint8_t scratch[kDrainBytes];
        // Frames the codec holds back are decoded into scratch and thrown away until none come. At
        // 4 bytes a frame that is 512 / 4 = 128 a round; a frame size of 0 skips the loop.
        const int32_t frames = m_bytesPerFrame > 0 ? (kDrainBytes / 2) / m_bytesPerFrame : 0;
        while (frames > 0 && m_codec->decode(scratch, frames, 0) > 0) {
        }
    }
    if (m_pending && !codecReadsPending()) {
        m_busy = false;
        releasePending();
    }
    // AAC goes on without a restart, because its setup came with a sequence header that the stream
    // need not repeat.
    if (code != kStreamSoundAac)
        m_restartPending = true;
    m_decodedBytes = 0;
    m_deliveredBytes = 0;
}

int32_t StreamAudioDecoder::readSamples(void* destination)
{
    if (m_restartPending || !m_busy || !m_codec || m_bytesPerFrame <= 0 || !destination)
        return 0;
    auto& samples = *static_cast<SampleDestination*>(destination);
    return isBlockCode(inputCode()) ? readBlockSamples(samples) : readStreamSamples(samples);
}

// A block codec's message is decoded whole into the PCM buffer, then handed
// out in the pieces asked for.
int32_t StreamAudioDecoder::readBlockSamples(SampleDestination& destination)
{
    const int32_t code = inputCode();
    // No decoded bytes means the message is still untouched; later calls skip this part and hand
    // out what remains.
    if (m_decodedBytes == 0) {
        const int32_t wanted = samplesPerPacket(code, *m_pending, m_output);
        // A packet too big for the limit is dropped and answered with an empty piece. Mono 16-bit
        // Speex needs 2560 * 2 = 5120 bytes and fits; stereo needs 10240 and does not.
        if (int64_t{wanted} * m_bytesPerFrame > m_pcmCapacity) {
            releasePending();
            m_busy = false;
            destination.length = 0;
            return 1;
        }
        int32_t samples = m_codec->decode(m_pcm.get(), wanted, 0);
        if (samples == 0)
            m_busy = false;
        if (code != kStreamSoundNellymoser && samples > 0) {
            // 640 samples at 8 kHz become 882 at 11,025 Hz, the same length of time.
            const auto stretched = static_cast<int32_t>(samples * kSpeechStretch);
            resample16(m_pcm.get(), samples, stretched);
            samples = stretched;
        }
        m_decodedBytes = samples * m_bytesPerFrame;
    }
    // Those 882 mono samples are 1764 bytes, which a destination of 1024 bytes gets as 1024, then
    // 740.
    const int32_t count = std::clamp(m_decodedBytes - m_deliveredBytes, 0, std::max(destination.capacity, 0));
    if (count > 0)
        std::memcpy(destination.buffer, reinterpret_cast<const uint8_t*>(m_pcm.get()) + m_deliveredBytes, size_t(count));
    destination.length = count;
    // Each piece of a block message carries the message's own time, without an offset. It must be
    // read before the release below.
    destination.timestamp = m_pending ? m_pending->timestamp() : 0;
    m_deliveredBytes += count;
    if (m_deliveredBytes >= m_decodedBytes) {
        m_busy = false;
        m_decodedBytes = 0;
        m_deliveredBytes = 0;
        releasePending();
    }
    return 1;
}

// Sound decoders tell no times of their own: a piece's time follows from
// what the message already gave out. A rate of 0 gives no offset.
int32_t StreamAudioDecoder::deliveredMilliseconds() const
{
    if (m_output.sampleRate <= 0)
        return 0;
    // 17640 bytes of 44100 Hz 16-bit stereo are 4410 frames, so 100 ms. Multiplying first, in 64
    // bits, keeps the fraction and avoids overflow.
    return static_cast<int32_t>(int64_t{m_deliveredBytes} * 1000 / m_bytesPerFrame / m_output.sampleRate);
}

// Other codecs decode straight into the destination, at most one packet's
// samples per message.
int32_t StreamAudioDecoder::readStreamSamples(SampleDestination& destination)
{
    const int32_t packet = m_pending ? samplesPerPacket(inputCode(), *m_pending, m_output) : -1;
    // Frames already handed out count against the message: of 1000 frames with 600 delivered, 400
    // may still be asked for.
    const int32_t limit = (packet == -1 ? kPacketLimitSamples : packet) - m_deliveredBytes / m_bytesPerFrame;
    const int32_t wanted = std::max(std::min(destination.capacity / m_bytesPerFrame, limit), 0);
    const int32_t produced = m_codec->decode(destination.buffer, wanted, 0);
    destination.length = produced * m_bytesPerFrame;
    // The offset covers earlier pieces, so it is taken before this piece is added to
    // m_deliveredBytes.
    destination.timestamp = m_pending ? m_pending->timestamp() + deliveredMilliseconds() : 0;
    m_deliveredBytes += destination.length;
    if (produced > 0)
        return 1;
    // No samples came, but the codec is not through with the message, so it stays loaded and feed
    // keeps refusing others.
    if (codecReadsPending())
        return 0;
    m_busy = false;
    releasePending();
    m_deliveredBytes = 0;
    return 0;
}

} // namespace coreplayer
