/*
 * Decodes Speex packets from a bit stream that collects the bytes of successive records. decode
 * takes the current record's bytes once, then unpacks one packet at a time into m_buffer and
 * copies from there. Samples and bits left over stay for the next call, so requests need not match
 * packet boundaries. A record opened through initFromRecord drops both leftovers, while libspeex's
 * own decoder state carries on.
 */
#include "player/media/sound/SpeexSoundDecoder.h"

#include <algorithm>
#include <cstring>

#include <speex/speex.h>

namespace coreplayer {

namespace {
constexpr int32_t kLeastPacketBits = 20;
// A stream holding more than this was fed bytes no packet will use.
constexpr int32_t kMostPendingBits = 10000;
} // namespace

SpeexSoundDecoder::SpeexSoundDecoder()
{
    speex_bits_init(&m_bits);
    m_state = speex_decoder_init(speex_lib_get_mode(SPEEX_MODEID_WB));
    // Without a state the object stays usable: decode then delivers silence and conceal returns 0.
    if (m_state) {
        int enhance = 1;
        speex_decoder_ctl(m_state, SPEEX_SET_ENH, &enhance);
    }
}

SpeexSoundDecoder::~SpeexSoundDecoder()
{
    speex_bits_destroy(&m_bits);
    if (m_state)
        speex_decoder_destroy(m_state);
}

void SpeexSoundDecoder::initFromRecord(SoundData* record, bool reset)
{
    m_recordTaken = false;
    m_bufferRead = 0;
    m_bufferFill = 0;
    speex_bits_reset(&m_bits);
}

// Each record's bytes are read once: a decoder called again on the same
// record does not hear its packets twice.
void SpeexSoundDecoder::takeRecordBytes()
{
    const SoundData* sound = record();
    if (m_recordTaken || !sound || !sound->data || sound->dataLength <= 0)
        return;
    // This call appends to the bits already held, so a packet begun in one record can end in the
    // next.
    speex_bits_read_whole_bytes(&m_bits, reinterpret_cast<const char*>(sound->data), sound->dataLength);
    m_recordTaken = true;
}

bool SpeexSoundDecoder::decodeNextPacket()
{
    if (!m_state || speex_bits_remaining(&m_bits) < kLeastPacketBits)
        return false;
    // A failed decode leaves the read and fill marks equal, so the buffer still counts as empty.
    if (speex_decode_int(m_state, &m_bits, m_buffer) != 0)
        return false;
    m_bufferRead = 0;
    m_bufferFill = kFrameSamples;
    return true;
}

int32_t SpeexSoundDecoder::decode(void* destination, int32_t frames, int32_t flags)
{
    frames = std::max(frames, 0);
    takeRecordBytes();
    int16_t* samples = static_cast<int16_t*>(destination);
    int32_t delivered = 0;
    while (delivered < frames) {
        if (m_bufferRead == m_bufferFill && !decodeNextPacket())
            break;
        // A request for 500 frames on an empty buffer copies 320, then 180, and leaves 140 for the
        // next call.
        const int32_t count = std::min(frames - delivered, m_bufferFill - m_bufferRead);
        // A null destination still uses up the samples, which skips over them.
        if (samples)
            std::memcpy(samples + delivered, m_buffer + m_bufferRead, size_t(count) * sizeof(int16_t));
        m_bufferRead += count;
        delivered += count;
    }
    if (samples)
        std::memset(samples + delivered, 0, size_t(frames - delivered) * sizeof(int16_t));
    // Checked after decoding, so that only bits this request left behind count. The reset drops
    // the whole backlog, part packets included.
    if (speex_bits_remaining(&m_bits) > kMostPendingBits)
        speex_bits_reset(&m_bits);
    return delivered;
}

int32_t SpeexSoundDecoder::conceal(void* destination, int32_t frames)
{
    if (!m_state)
        return 0;
    speex_decode_int(m_state, nullptr, m_buffer);
    // One concealed packet is the most a call gives; a longer request gets 320 frames and the
    // count says so.
    const int32_t produced = std::clamp(frames, 0, kFrameSamples);
    if (destination)
        std::memcpy(destination, m_buffer, size_t(produced) * sizeof(int16_t));
    // The concealed packet has overwritten m_buffer, so samples decode left there are gone and the
    // buffer is marked empty.
    m_bufferRead = m_bufferFill = 0;
    return produced;
}

int32_t SpeexSoundDecoder::activity() const
{
    int value = 0;
    if (m_state)
        speex_decoder_ctl(m_state, SPEEX_GET_ACTIVITY, &value);
    return value;
}

} // namespace coreplayer
