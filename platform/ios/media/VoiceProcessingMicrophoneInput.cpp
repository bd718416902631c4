/*
 * Captures the microphone through a voice-processing unit and hands out packets in the rate and
 * sample size asked for. The unit's callback renders into a buffer and queues a copy as a chunk.
 * read, once enough bytes are waiting, has convertPacket pull chunks, resample them with Speex and
 * fill one packet. m_lock guards the chunk queue, the free list and the chunk being read, which
 * the callback and the reader share. open prepares every buffer before the unit starts, and close
 * destroys the unit before it frees them.
 */
#include "platform/ios/media/VoiceProcessingMicrophoneInput.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "host/audiosession/AudioSession.h"
#include "player/media/live/EnhancedMicrophoneManager.h"

namespace coreplayer {

namespace {

void sleepFor(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

// The caller may supply its own wait; without one, the input really sleeps.
VoiceProcessingMicrophoneInput::VoiceProcessingMicrophoneInput(EnhancedMicrophoneManager* manager, UnitFactory makeUnit,
                                                               VoiceSessionFormat session, IdleWait wait)
    : m_manager(manager), m_makeUnit(std::move(makeUnit)), m_session(session),
      m_wait(wait ? std::move(wait) : IdleWait(&sleepFor))
{
}

VoiceProcessingMicrophoneInput::~VoiceProcessingMicrophoneInput()
{
    close();
}

bool VoiceProcessingMicrophoneInput::open(const MicrophoneInputFormat& format)
{
    // Lets an open input be opened again, and clears whatever an earlier capture left.
    close();
    if (!m_manager || !m_makeUnit)
        return false;
    const bool known = (format.bytesPerSample == 1 || format.bytesPerSample == 2)
                       && (format.channels == 1 || format.channels == 2);
    if (!known || format.bytesPerPacket() <= 0 || format.sampleRateHz <= 0 || m_session.sampleRate <= 0)
        return false;
    m_blockBytes = format.bytesPerPacket();
    // The fraction is cut off: 44100 Hz with a 0.005 s buffer gives 220 frames.
    m_framesPerIo = uint32_t(float(m_session.sampleRate) * float(m_session.ioBufferSeconds));
    m_unit = m_makeUnit(m_session.sampleRate, m_framesPerIo);
    if (!m_unit)
        return false;
    m_channels = format.channels;
    m_eightBits = format.bytesPerSample == 1;
    m_bytesPerFrame = format.channels * format.bytesPerSample;
    // Session frames per packet frame. Capturing at 48000 Hz for 8000 Hz packets gives 6, so six
    // frames are read for each one delivered.
    m_rateRatio = float(m_session.sampleRate) / float(format.sampleRateHz);
    const auto captureFormat = host::AudioStreamFormat::linearPcm(m_session.sampleRate, uint32_t(format.channels),
                                                                  uint32_t(format.bytesPerSample * 8));
    // The chain stops at the first refusal, and the shared failure branch below then closes
    // everything. The unit is configured here before it is initialized.
    bool ok = m_unit->enableIO(true, false) == host::kAudioQueueOk
              && m_unit->setInputCallback(&onInput, this) == host::kAudioQueueOk
              && m_unit->setCaptureFormat(captureFormat) == host::kAudioQueueOk
              && m_unit->setBypassVoiceProcessing(false) == host::kAudioQueueOk
              && m_unit->setAutomaticGain(true) == host::kAudioQueueOk;
    if (ok) {
        int error = 0;
        m_converter = speex_resampler_init(uint32_t(format.channels), uint32_t(m_session.sampleRate),
                                           uint32_t(format.sampleRateHz), SPEEX_RESAMPLER_QUALITY_MAX, &error);
        ok = m_converter && error == RESAMPLER_ERR_SUCCESS;
        // Skips the zeros the resampler's filter would otherwise put out first, so the first
        // packet does not begin with that delay.
        if (ok)
            speex_resampler_skip_zeros(m_converter);
    }
    // The voice-chat mode is not applied: the session stand-in has no
    // modes, and the category alone routes capture and playback together.
    ok = ok && host::AudioSession::current().setCategory(host::AudioSessionCategory::kPlayAndRecord,
                                                         kDefaultToSpeaker) == host::AudioSession::kOk;
    ok = ok && m_unit->initialize() == host::kAudioQueueOk;
    if (!ok) {
        close();
        return false;
    }
    const size_t ioBytes = size_t(m_framesPerIo) * size_t(m_bytesPerFrame);
    // One interleaved buffer of the capture's channels: a buffer per
    // channel of interleaved frames would repeat every frame in the chunks.
    m_renderStorage.assign(1, std::vector<uint8_t>(ioBytes + 600));
    // The buffer only points into m_renderStorage, so the pointer must be set again whenever the
    // storage is resized, as capture does.
    m_renderBuffers.assign(1, host::AudioBuffer{uint32_t(format.channels), uint32_t(ioBytes + 300),
                                                m_renderStorage[0].data()});
    // Exactly one packet long; read copies this whole size into the caller's buffer.
    m_readBuffer.assign(size_t(m_blockBytes), 0);
    // A start that fails leaves nothing to read: the device closes the input.
    if (m_unit->start() != host::kAudioQueueOk) {
        close();
        return false;
    }
    return true;
}

void VoiceProcessingMicrophoneInput::close()
{
    // A unit stops before it goes: no callback runs after this.
    m_unit.reset();
    if (m_converter)
        speex_resampler_destroy(m_converter);
    m_converter = nullptr;
    m_renderBuffers.clear();
    m_renderStorage.clear();
    m_readBuffer.clear();
    m_staging.clear();
    m_converted.clear();
    // The lock is needed only for the chunk lists and the current chunk. The buffers above are
    // cleared without it, as the callback that used them has ended with the unit.
    std::lock_guard<std::mutex> hold(m_lock);
    m_captured.clear();
    m_free.clear();
    m_current.reset();
}

// The unit takes a plain function, so the object comes back through the pointer given to
// setInputCallback.
void VoiceProcessingMicrophoneInput::onInput(void* self, host::VoiceProcessingUnit* unit, uint32_t frames)
{
    static_cast<VoiceProcessingMicrophoneInput*>(self)->capture(unit, frames);
}

// Runs on the unit's callback. It renders without the lock and takes it only to queue the chunk,
// so a reader is not held up by the render.
void VoiceProcessingMicrophoneInput::capture(host::VoiceProcessingUnit* unit, uint32_t frames)
{
    const size_t bytes = size_t(frames) * size_t(m_bytesPerFrame);
    // Every buffer is grown to the callback's frames, not the first alone:
    // each one is copied from below.
    for (size_t i = 0; i < m_renderBuffers.size(); ++i) {
        if (m_renderStorage[i].size() < bytes) {
            // Resizing may move the storage, hence the new data pointer.
            m_renderStorage[i].resize(bytes);
            m_renderBuffers[i].data = m_renderStorage[i].data();
        }
        m_renderBuffers[i].byteSize = uint32_t(bytes);
    }
    // A failed render drops this callback's frames.
    if (unit->render(frames, m_renderBuffers.data(), uint32_t(m_renderBuffers.size())) != host::kAudioQueueOk)
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    for (const host::AudioBuffer& buffer : m_renderBuffers) {
        std::unique_ptr<Chunk> chunk;
        // Only a chunk of exactly this size is reused, because the reader takes data.size() as the
        // amount of captured audio.
        auto reusable = std::find_if(m_free.begin(), m_free.end(),
                                     [bytes](const std::unique_ptr<Chunk>& free) { return free->data.size() == bytes; });
        if (reusable != m_free.end()) {
            chunk = std::move(*reusable);
            m_free.erase(reusable);
        } else {
            chunk = std::make_unique<Chunk>();
            chunk->data.resize(bytes);
        }
        std::memcpy(chunk->data.data(), buffer.data, bytes);
        chunk->consumed = 0;
        m_captured.push_back(std::move(chunk));
    }
}

// Counts the unread rest of the current chunk as well as the queued ones: a 1000-byte chunk with
// 400 consumed adds 600.
size_t VoiceProcessingMicrophoneInput::bufferedBytes()
{
    std::lock_guard<std::mutex> hold(m_lock);
    size_t bytes = m_current ? m_current->data.size() - m_current->consumed : 0;
    for (const auto& chunk : m_captured)
        bytes += chunk->data.size();
    return bytes;
}

// The result says whether capture goes on, and gotPacket whether the buffer was filled. A short
// supply is not an end: the call waits a little and returns true without a packet.
bool VoiceProcessingMicrophoneInput::read(uint8_t* buffer, bool& gotPacket)
{
    // Noted at the start and asked again at the end, so a stop seen at either point ends the
    // capture.
    const bool stop = stopRequested();
    if (!m_unit || !m_converter) {
        gotPacket = false;
        return false;
    }
    // The packet size is scaled to the capture rate: a 320-byte packet at a ratio of 6 needs 1920
    // captured bytes, plus the margin.
    if (float(bufferedBytes()) < float(m_blockBytes) * m_rateRatio + float(kReadMargin)) {
        m_wait(kShortWaitMs);
        gotPacket = false;
    } else if (m_manager->enhanced()) {
        gotPacket = convertPacket();
        if (gotPacket)
            std::memcpy(buffer, m_readBuffer.data(), m_readBuffer.size());
    }
    // A stop asked for while the read waited ends the capture now.
    return !stop && !stopRequested();
}

// Gathers exactly the asked number of bytes into m_staging, across as many chunks as that takes.
// It returns false when the queue is empty and either a stop was requested or the unit no longer
// runs.
bool VoiceProcessingMicrophoneInput::pull(size_t bytes)
{
    if (m_staging.size() < bytes)
        m_staging.resize(bytes);
    size_t copied = 0;
    while (copied < bytes) {
        // Locked anew for each chunk and released before waiting; otherwise the callback could not
        // queue the data this loop waits for.
        std::unique_lock<std::mutex> hold(m_lock);
        if (!m_current) {
            if (m_captured.empty()) {
                hold.unlock();
                // Capture that stopped sends nothing more: the read ends
                // with no data rather than waiting for ever.
                if (stopRequested() || !m_unit->isRunning())
                    return false;
                m_wait(kChunkWaitMs);
                continue;
            }
            m_current = std::move(m_captured.front());
            m_captured.pop_front();
        }
        // Takes no more than the chunk has left or the request still lacks. With 600 bytes left
        // and 1000 wanted, it takes 600 and the next round takes 400 from the following chunk.
        const size_t take = std::min(m_current->data.size() - m_current->consumed, bytes - copied);
        std::memcpy(m_staging.data() + copied, m_current->data.data() + m_current->consumed, take);
        m_current->consumed += take;
        copied += take;
        // A used-up chunk goes to the front of the free list, where capture looks first. The move
        // also empties m_current, so the next round fetches a new chunk.
        if (m_current->consumed == m_current->data.size())
            m_free.insert(m_free.begin(), std::move(m_current));
    }
    return true;
}

// Fills m_readBuffer with one packet, resampling until enough samples are ready. Samples already
// converted stay in m_converted if a pull fails, and the next call starts from them.
bool VoiceProcessingMicrophoneInput::convertPacket()
{
    const size_t channels = size_t(m_channels);
    const size_t sampleBytes = m_eightBits ? 1 : 2;
    const size_t packetFrames = size_t(m_blockBytes / m_bytesPerFrame);
    std::vector<int16_t> in;
    std::vector<int16_t> out;
    while (m_converted.size() < packetFrames * channels) {
        // Counts frames, not samples. For a 160-frame packet with 40 frames left over, 120 are
        // missing, and at a ratio of 6 that means 720 captured frames.
        const size_t missing = packetFrames - m_converted.size() / channels;
        const size_t inFrames = std::max<size_t>(1, size_t(std::ceil(double(missing) * m_rateRatio)));
        if (!pull(inFrames * size_t(m_bytesPerFrame)))
            return false;
        in.resize(inFrames * channels);
        for (size_t i = 0; i < in.size(); ++i) {
            // The resampler works on 16 bits, so a signed 8-bit sample is scaled up: -3 becomes
            // -768.
            if (m_eightBits)
                in[i] = int16_t(int8_t(m_staging[i]) * 256);
            else
                std::memcpy(&in[i], m_staging.data() + i * sampleBytes, 2);
        }
        // Room for the expected output and 64 frames more: 720 frames at a ratio of 6 give 120 +
        // 64 = 184 per channel.
        out.resize((size_t(double(inFrames) / m_rateRatio) + 64) * channels);
        spx_uint32_t inLength = spx_uint32_t(inFrames);
        spx_uint32_t outLength = spx_uint32_t(out.size() / channels);
        if (speex_resampler_process_interleaved_int(m_converter, in.data(), &inLength, out.data(), &outLength)
            != RESAMPLER_ERR_SUCCESS)
            return false;
        // The resampler has set outLength to the frames it really wrote, so only those are kept.
        // If they fall short of the packet, the loop pulls again.
        m_converted.insert(m_converted.end(), out.begin(), out.begin() + ptrdiff_t(outLength * channels));
    }
    uint8_t* destination = m_readBuffer.data();
    for (size_t i = 0; i < packetFrames * channels; ++i) {
        // The high byte is kept, which reverses the scaling above: -768 becomes -3.
        if (m_eightBits) {
            destination[i] = uint8_t(int8_t(m_converted[i] >> 8));
        } else {
            std::memcpy(destination + i * 2, &m_converted[i], 2);
        }
    }
    // Removes only this packet's samples; any surplus begins the next packet, so the sound carries
    // on without a gap.
    m_converted.erase(m_converted.begin(), m_converted.begin() + ptrdiff_t(packetFrames * channels));
    return true;
}

} // namespace coreplayer
