/*
 * Turns the MP3 data of a SoundData record into PCM at the record's rate and channel count.
 * feedDecoder hands bytes to the Mp3Decoder, its samples land in m_pcm, and deliver copies or
 * converts them for the caller. produce runs that loop, for skips too. m_consumed marks how far
 * the bytes have been handed over or jumped; m_inputStart and m_dataLength remember the block last
 * seen, so that a move can be followed.
 */
#include "player/media/sound/Mp3SoundDecoder.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "player/media/sound/Mp3FrameHeader.h"

namespace coreplayer {

namespace {

// libmad decodes a frame only when this many bytes follow it; the zeros let
// the last frame of a complete sound be heard.
const uint8_t kEndGuard[MAD_BUFFER_GUARD] = {};

// Null must stay null, as it marks a skip further down. The product is in bytes, hence the halving
// for an int16_t pointer.
int16_t* advanced(int16_t* destination, int32_t frames, int32_t frameBytes)
{
    return destination ? destination + frames * frameBytes / 2 : nullptr;
}

} // namespace

Mp3SoundDecoder::Mp3SoundDecoder()
    : m_decoder(std::make_unique<Mp3Decoder>())
{
}

Mp3SoundDecoder::~Mp3SoundDecoder() = default;

void Mp3SoundDecoder::open(SoundData* record, bool reset, bool scan)
{
    if (!record)
        return;
    // Set before the base class opens the record, because initFromRecord has no scan argument and
    // reads this member.
    m_scanRequested = scan;
    SoundDecoder::open(record, reset, scan);
}

// Without reset the Mp3Decoder keeps its carried bytes and m_pcm its samples, so a frame cut
// between two streaming blocks can be finished from the new one. A decoder deleted by a fatal
// error is not made again.
void Mp3SoundDecoder::initFromRecord(SoundData* record, bool reset)
{
    m_pendingSkip = record->seekSamples;
    m_dataLength = record->dataLength;
    if (m_decoder) {
        m_inputStart = record->data;
        m_consumed = 0;
        m_tailFed = false;
        if (reset) {
            m_decoder->reset();
            m_pcmBytes = 0;
        }
    }
    if (record->dataLength > 4) {
        if (record->samplesPerBlock != 0) {
            m_decodedRate = recordRate();
            m_decodedChannels = recordChannels();
        } else {
            scanHeaders(m_scanRequested);
        }
        m_status = kMp3SoundOk;
    }
    if (m_decoder && reset)
        clearHistory();
}

double Mp3SoundDecoder::recordRate() const
{
    // Two bits choose how often 44100 is halved: 3 gives 44100, 2 gives 22050 and 0 gives 5512.5,
    // hence the double.
    return 44100.0 / double(1 << (3 - ((record()->format >> 2) & 3)));
}

int32_t Mp3SoundDecoder::recordChannels() const
{
    return soundIsStereo(record()->format) ? 2 : 1;
}

void Mp3SoundDecoder::clearHistory()
{
    std::fill(std::begin(m_history), std::end(m_history), HistoryFrame());
    m_historyCount = 0;
    m_phase = 0;
}

int32_t Mp3SoundDecoder::findHeaderFrom(int32_t position, int32_t length) const
{
    const uint8_t* data = record()->data;
    Mp3FrameInfo info;
    for (int32_t at = std::max(position, 0); at <= length - 4; ++at) {
        if (data[at] == 0xff && parseMp3FrameHeader(data + at, info))
            return at;
    }
    return -1;
}

// The first header tells the decoded rate and channels; with countAll the
// headers that follow it at the same rate give the sound's length.
void Mp3SoundDecoder::scanHeaders(bool countAll)
{
    SoundData& sound = *record();
    int32_t at = findHeaderFrom(0, sound.dataLength);
    Mp3FrameInfo first;
    if (at < 0 || !parseMp3FrameHeader(sound.data + at, first))
        return;
    m_decodedRate = first.sampleRate;
    m_decodedChannels = first.channels;
    if (!countAll)
        return;
    int64_t total = 0;
    Mp3FrameInfo info;
    // Stops at the first position without a valid header or with another rate. A last frame whose
    // bytes are cut short still counts in full.
    while (at <= sound.dataLength - 4 && parseMp3FrameHeader(sound.data + at, info) && info.sampleRate == first.sampleRate) {
        total += info.samplesPerFrame;
        at += info.frameBits / 8;
    }
    // The count is at the record's own rate: 100 frames of 1152 samples at 44100 Hz make 57600 for
    // a 22050 Hz record.
    sound.sampleCount = int32_t(std::min<double>(std::lrint(double(total) * recordRate() / m_decodedRate), INT32_MAX));
}

int32_t Mp3SoundDecoder::decode(void* destination, int32_t frames, int32_t)
{
    if (!record())
        return 0;
    frames = std::max(frames, 0);
    if (!destination) {
        m_pendingSkip = std::min<int64_t>(m_pendingSkip + frames, INT32_MAX);
        return frames;
    }
    if (m_pendingSkip > 0) {
        // If the data runs out during the skip, the remainder is kept and the answer is 0, so a
        // later call goes on from there.
        m_pendingSkip -= produce(nullptr, int32_t(m_pendingSkip));
        if (m_pendingSkip > 0)
            return 0;
    }
    const int32_t produced = produce(static_cast<int16_t*>(destination), frames);
    m_pendingSkip = 0;
    return produced;
}

bool Mp3SoundDecoder::containsRange(const void* start, uint32_t length) const
{
    return m_decoder && m_decoder->refersTo(static_cast<const uint8_t*>(start), length);
}

void Mp3SoundDecoder::followMovedData()
{
    const SoundData& sound = *record();
    // m_inputStart and m_dataLength must still describe the old block here, so produce calls this
    // before it refreshes them; otherwise the move would go unnoticed.
    if (sound.dataMayMove && sound.data && m_inputStart && sound.data != m_inputStart)
        m_decoder->rebase(m_inputStart, m_dataLength, sound.data);
}

// A null destination skips: whole frames are jumped over first, and what
// is decoded is thrown away.
int32_t Mp3SoundDecoder::produce(int16_t* destination, int32_t frames)
{
    if (!m_decoder) {
        m_status = kMp3SoundNoDecoder;
        return 0;
    }
    followMovedData();
    const SoundData& sound = *record();
    m_inputStart = sound.data;
    if (!sound.data)
        return 0;
    m_dataLength = sound.dataLength;
    const int32_t frameBytes = outputFrameBytes();
    int32_t done = 0;
    if (!destination) {
        const int32_t skipped = skipWholeFrames(frames);
        if (skipped < 0)
            return 0;
        done = std::min(skipped, frames);
    }
    done += deliver(advanced(destination, done, frameBytes), frames - done);
    while (done < frames && m_decoder) {
        int32_t producedBytes = 0, rate = 0, channels = 0;
        // Reached only when deliver fell short, so m_pcm holds less than one frame and has room
        // for a whole decoded one: 1152 stereo pairs take 4608 bytes.
        const int32_t status =
            m_decoder->decodeMp3Frames(m_pcm + m_pcmBytes / 2, kPcmBytes - m_pcmBytes, producedBytes, rate, channels);
        // 0 means no header was read, and the former value holds. The channel count must be
        // current before it divides producedBytes.
        if (rate > 0)
            m_decodedRate = rate;
        if (channels > 0)
            m_decodedChannels = channels;
        m_pcmBytes += producedBytes;
        m_synthesisedFrames += producedBytes / (2 * m_decodedChannels);
        switch (status) {
        case kMp3Ok:
        case kMp3NoSamples:
            done += deliver(advanced(destination, done, frameBytes), frames - done);
            break;
        case kMp3LostSync:
            break;  // the decoder stepped over bytes that start no frame
        case kMp3NeedInput:
            if (!destination)
                done += std::max(skipWholeFrames(frames - done), 0);
            if (!feedDecoder())
                return done;
            break;
        default:
            // Deletes the Mp3Decoder, unlike m_decoder->reset(), which starts it afresh. The loop
            // ends on the null pointer, and later calls return at the top.
            m_decoder.reset();
            m_status = kMp3SoundNoDecoder;
            break;
        }
    }
    if (!m_decoder && destination)
        std::memset(advanced(destination, done, frameBytes), 0, size_t(frames - done) * size_t(frameBytes));
    return done;
}

// Jumps over whole frames after the bytes the decoder has, as long as more
// than the priming frames lie before the target. Answers the output frames
// jumped over, or -1 when no frame header lies ahead.
int32_t Mp3SoundDecoder::skipWholeFrames(int32_t frames)
{
    const SoundData& sound = *record();
    const double outputPerDecoded = recordRate() / m_decodedRate;
    // Counted in decoded samples. Skipping 44100 at equal rates without seekSamples gives 39492:
    // 34 frames of 1152 are jumped, and the remaining 4932 samples are decoded and dropped.
    double target = double(std::lrint(frames / outputPerDecoded)) - kPrimingFrames;
    double skipped = 0;
    bool jumped = false;
    while (m_dataLength - m_consumed >= 4) {
        Mp3FrameInfo info;
        if (!parseMp3FrameHeader(sound.data + m_consumed, info)) {
            const int32_t next = findHeaderFrom(m_consumed + 1, m_dataLength);
            if (next < 0) {
                if (!jumped)
                    return -1;
                break;
            }
            m_consumed = next;
            continue;
        }
        if (sound.seekSamples + info.samplesPerFrame >= target)
            break;
        const int32_t next = m_consumed + info.frameBits / 8;
        // A frame that has not fully arrived is not jumped.
        if (next > m_dataLength)
            break;
        m_consumed = next;
        skipped += info.samplesPerFrame * outputPerDecoded;
        target -= info.samplesPerFrame;
        jumped = true;
    }
    if (jumped) {
        // What m_pcm and the Mp3Decoder hold lies before the jump and must not be heard after it.
        // The restarted decoder will need the end guard again.
        m_pcmBytes = 0;
        m_decoder->reset();
        m_tailFed = false;
    }
    return int32_t(std::min<double>(std::lrint(skipped), frames));
}

bool Mp3SoundDecoder::feedDecoder()
{
    const SoundData& sound = *record();
    const int32_t rest = m_dataLength - m_consumed;
    if (rest > 0) {
        const int32_t taken = m_decoder->feed(rest, sound.data + m_consumed);
        m_consumed += taken;
        return taken > 0;
    }
    if (sound.complete && !m_tailFed) {
        // Fed once only: produce loops for as long as this returns true, and zeros alone would
        // never give it the samples it waits for.
        m_tailFed = true;
        m_decoder->feed(MAD_BUFFER_GUARD, kEndGuard);
        return true;
    }
    return false;
}

int32_t Mp3SoundDecoder::deliver(int16_t* destination, int32_t frames)
{
    if (frames <= 0 || m_pcmBytes == 0)
        return 0;
    if (m_decodedRate == recordRate() && m_decodedChannels == recordChannels())
        return deliverUnconverted(destination, frames);
    return deliverConverted(destination, frames);
}

int32_t Mp3SoundDecoder::deliverUnconverted(int16_t* destination, int32_t frames)
{
    const int32_t frameBytes = outputFrameBytes();
    const int32_t count = std::min(frames, m_pcmBytes / frameBytes);
    const int32_t bytes = count * frameBytes;
    if (destination)
        std::memcpy(destination, m_pcm, size_t(bytes));
    m_pcmBytes -= bytes;
    std::memmove(m_pcm, m_pcm + bytes / 2, size_t(m_pcmBytes));
    return count;
}

// Rate and channel conversion by holding: each output frame is a decoded
// frame from the history, which advances by the ratio of the two rates.
int32_t Mp3SoundDecoder::deliverConverted(int16_t* destination, int32_t frames)
{
    const int32_t decodedFrameSamples = m_decodedChannels;
    const int32_t available = m_pcmBytes / (2 * decodedFrameSamples);
    const double rate = recordRate();
    const bool sameRate = m_decodedRate == rate;
    const bool monoOutput = recordChannels() == 1;
    int32_t used = 0;
    int32_t written = 0;
    while (written < frames) {
        // The phase falls by the output rate per frame taken and rises by the decoded rate per
        // frame written. From 22050 to 44100 Hz it runs 0, -44100, -22050, 0, so each decoded
        // frame is written twice. It lasts across calls, which keeps the ratio exact.
        while (m_phase >= 0 && used < available) {
            const int16_t* in = m_pcm + used * decodedFrameSamples;
            HistoryFrame& slot = m_history[m_historyCount % kHistory];
            slot.left = in[0];
            slot.right = decodedFrameSamples == 2 ? in[1] : in[0];
            ++m_historyCount;
            ++used;
            m_phase -= rate;
        }
        if (m_phase >= 0)
            break;
        // At equal rates the newest frame is used. Otherwise the slot due to be overwritten next
        // is read, 31 decoded frames behind the newest, so the output starts with the zeros
        // clearHistory left.
        const HistoryFrame& held = m_history[(sameRate ? m_historyCount - 1 : m_historyCount) % kHistory];
        if (destination) {
            int16_t* out = destination + written * (monoOutput ? 1 : 2);
            // Mono output takes the left channel alone; the two are not mixed.
            out[0] = int16_t(std::clamp(std::lrintf(held.left), -32768L, 32767L));
            if (!monoOutput)
                out[1] = int16_t(std::clamp(std::lrintf(held.right), -32768L, 32767L));
        }
        ++written;
        m_phase += m_decodedRate;
    }
    const int32_t usedBytes = used * 2 * decodedFrameSamples;
    m_pcmBytes -= usedBytes;
    std::memmove(m_pcm, m_pcm + usedBytes / 2, size_t(m_pcmBytes));
    return written;
}

} // namespace coreplayer
