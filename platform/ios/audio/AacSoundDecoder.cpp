/*
 * Turns AAC packets into a queue of 16-bit stereo samples that the player drains. A sequence
 * header record opens a fresh codec session; other records are sent to that session, and the
 * frames it returns are resampled and appended to the queue. Reading from the queue decodes
 * nothing, so sound comes out only after its records were handed in.
 */
#include "platform/ios/audio/AacSoundDecoder.h"

#include <algorithm>
#include <cstring>

#include "platform/ios/media/AvCodecLibrary.h"

namespace vyr {

namespace {

constexpr uint8_t kSequenceHeader = 0;

} // namespace

AacSoundDecoder::~AacSoundDecoder()
{
    close();
}

// Returns the decoder to its newly made state, undelivered sound included. Freeing the resampler
// also nulls the pointer, so closing again, as the destructor may, does nothing more.
void AacSoundDecoder::close()
{
    m_session.close();
    // A resampler is made only once the libraries decoded a frame.
    if (m_resampler)
        coreplayer::AvCodecLibrary::get()->resamplerFree(&m_resampler);
    m_resamplerRate = 0;
    m_resamplerFormat = -1;
    m_resamplerChannels = 0;
    m_pcm.clear();
    m_readFrame = 0;
}

void AacSoundDecoder::initFromRecord(coreplayer::SoundData* record, bool reset)
{
    if (reset)
        close();
    // The type byte must be there before it is read; the payload after it may be empty.
    if (!record->data || record->dataLength < 1)
        return;
    if (record->data[0] == kSequenceHeader)
        configure(record->data + 1, record->dataLength - 1);
    else
        decodePacket(record->data + 1, record->dataLength - 1);
}

// A decoder that cannot be made leaves the stream silent.
void AacSoundDecoder::configure(const uint8_t* config, int32_t length)
{
    close();
    m_session.open(AV_CODEC_ID_AAC, [config, length](AVCodecContext& context, const coreplayer::AvCodecLibrary& av) {
        // The codec context frees its extradata with the library's own allocator, so the block
        // must come from there. The zeroed padding is needed because libavcodec's bit readers may
        // read past the end of the data.
        context.extradata = static_cast<uint8_t*>(av.mallocz(size_t(length) + AV_INPUT_BUFFER_PADDING_SIZE));
        if (!context.extradata)
            return false;
        std::memcpy(context.extradata, config, size_t(length));
        context.extradata_size = length;
        return true;
    });
}

void AacSoundDecoder::decodePacket(const uint8_t* data, int32_t length)
{
    if (!m_session.send(data, length))
        return;
    // One packet may yield no frame or several, so the session is drained until it has none left.
    while (const AVFrame* frame = m_session.receive())
        appendFrame(*frame);
}

// Keeps the resampler while rate, format and channel count stay the same, as a new one would lose
// the samples held inside it. On failure the pointer is null again, so the next frame makes
// another attempt.
bool AacSoundDecoder::prepareResampler(const AVFrame& frame)
{
    if (m_resampler && m_resamplerRate == frame.sample_rate && m_resamplerFormat == frame.format &&
        m_resamplerChannels == frame.ch_layout.nb_channels)
        return true;
    // A decoded frame means the libraries are open.
    const coreplayer::AvCodecLibrary& av = *coreplayer::AvCodecLibrary::get();
    av.resamplerFree(&m_resampler);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    AVChannelLayout source = frame.ch_layout;
    if (av.resamplerAllocSetOpts(&m_resampler, &stereo, AV_SAMPLE_FMT_S16, kOutputRate, &source,
                                 static_cast<AVSampleFormat>(frame.format), frame.sample_rate, 0, nullptr) < 0 ||
        av.resamplerInit(m_resampler) < 0) {
        av.resamplerFree(&m_resampler);
        return false;
    }
    m_resamplerRate = frame.sample_rate;
    m_resamplerFormat = frame.format;
    m_resamplerChannels = frame.ch_layout.nb_channels;
    return true;
}

void AacSoundDecoder::appendFrame(const AVFrame& frame)
{
    if (!prepareResampler(frame))
        return;
    const coreplayer::AvCodecLibrary& av = *coreplayer::AvCodecLibrary::get();
    // An upper bound that also counts samples the resampler still holds; the real count is known
    // after converting.
    const int room = av.resamplerOutSamples(m_resampler, frame.nb_samples);
    if (room <= 0)
        return;
    // Drops the frames already handed out, so the queue does not grow with the length of the
    // stream. Positions count stereo frames, hence the factor of two.
    m_pcm.erase(m_pcm.begin(), m_pcm.begin() + static_cast<ptrdiff_t>(m_readFrame * kOutputChannels));
    m_readFrame = 0;
    const size_t start = m_pcm.size();
    m_pcm.resize(start + size_t(room) * kOutputChannels);
    auto* out = reinterpret_cast<uint8_t*>(m_pcm.data() + start);
    const int converted = av.resamplerConvert(m_resampler, &out, room,
                                              const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    // Cuts the unused room off again: 1024 frames at 48,000 Hz give about 941. A failed conversion
    // is negative and adds nothing.
    m_pcm.resize(start + size_t(std::max(converted, 0)) * kOutputChannels);
}

// Hands out at most what is queued: asked for 1000 frames with 300 left, it returns 300. A null
// destination skips the frames instead of copying them.
int32_t AacSoundDecoder::decode(void* destination, int32_t frames, int32_t flags)
{
    const size_t available = m_pcm.size() / kOutputChannels - m_readFrame;
    const auto produced = static_cast<int32_t>(std::min<size_t>(size_t(std::max(frames, 0)), available));
    if (destination && produced > 0) {
        std::memcpy(destination, m_pcm.data() + m_readFrame * kOutputChannels,
                    size_t(produced) * kOutputChannels * sizeof(int16_t));
    }
    m_readFrame += size_t(produced);
    return produced;
}

} // namespace vyr
