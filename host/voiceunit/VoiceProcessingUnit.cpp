/*
 * Runs voice I/O in fixed-size cycles whose number follows from the time since start, so a late
 * pump catches up. Set-up calls come first, then initialize, which builds the Speex states and
 * buffers, then start. pump works out how many cycles are due and runCycle plays, captures,
 * cancels echo and calls the client, which fetches the result through render. m_pumpLock is held
 * for whole cycles and m_lock just for short state changes; where both are needed, m_pumpLock is
 * taken first.
 */
#include "host/voiceunit/VoiceProcessingUnit.h"

#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "host/audioqueue/AudioInputSource.h"
#include "host/mach/MachClock.h"

namespace host {

// At least one frame per buffer is kept, because pump divides by this count. The capture format
// starts out equal to the unit format.
VoiceProcessingUnit::VoiceProcessingUnit(double sampleRate, uint32_t framesPerIoBuffer, AudioInputSource* capture,
                                         bool ownThread)
    : m_sampleRate(sampleRate), m_framesPerIo(std::max<uint32_t>(framesPerIoBuffer, 1)), m_capture(capture),
      m_captureFormat(AudioStreamFormat::linearPcm(sampleRate, 1, 16))
{
    // The thread may start before the unit is initialised: pump does nothing until start has set
    // m_running.
    if (ownThread)
        m_thread = std::thread([this] { run(); });
}

VoiceProcessingUnit::~VoiceProcessingUnit()
{
    {
        // m_quit is set under the lock the thread waits with, so the wake-up cannot fall between
        // its test and its wait. The thread is joined before the Speex states are freed.
        std::lock_guard<std::mutex> hold(m_lock);
        m_quit = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
    uninitialize();
}

AudioQueueStatus VoiceProcessingUnit::enableIO(bool input, bool output)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // runCycle reads the set-up fields without m_lock, so they are frozen once the unit is
    // initialised. The other setters refuse for the same reason.
    if (m_initialized)
        return kAudioQueueInvalidParameter;
    m_inputOn = input;
    m_outputOn = output;
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::setRenderCallback(RenderCallback callback, void* ref)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initialized)
        return kAudioQueueInvalidParameter;
    m_render = callback;
    m_renderRef = ref;
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::setInputCallback(InputCallback callback, void* ref)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initialized)
        return kAudioQueueInvalidParameter;
    m_input = callback;
    m_inputRef = ref;
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::setCaptureFormat(const AudioStreamFormat& format)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const bool supported = format.sampleRate == m_sampleRate &&
                           (format.channelsPerFrame == 1 || format.channelsPerFrame == 2) &&
                           (format.bitsPerChannel == 8 || format.bitsPerChannel == 16);
    if (m_initialized || !supported)
        return kAudioQueueInvalidParameter;
    // Just the channel and bit counts are taken over; the rest of the caller's description is
    // rebuilt as linear PCM.
    m_captureFormat = AudioStreamFormat::linearPcm(m_sampleRate, format.channelsPerFrame, format.bitsPerChannel);
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::setBypassVoiceProcessing(bool bypass)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initialized)
        return kAudioQueueInvalidParameter;
    m_bypass = bypass;
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::setAutomaticGain(bool on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initialized)
        return kAudioQueueInvalidParameter;
    m_agc = on;
    return kAudioQueueOk;
}

void VoiceProcessingUnit::setPlayedObserver(PlayedObserver observer)
{
    // The observer is guarded by the pump lock, so it can be changed on a running unit, between
    // pumps. It must not be set from a callback, whose thread already holds that lock.
    std::lock_guard<std::mutex> pumping(m_pumpLock);
    m_played = std::move(observer);
}

AudioQueueStatus VoiceProcessingUnit::initialize()
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_initialized)
        return kAudioQueueOk;
    const int rate = int(m_sampleRate);
    const int frameSize = int(m_framesPerIo);
    if (rate <= 0)
        return kAudioQueueInvalidParameter;
    // Without input, or with processing bypassed, both states stay null, and runCycle takes a null
    // m_echo to mean that capture passes through unchanged.
    if (!m_bypass && m_inputOn) {
        // The tail is given in samples: at 8000 Hz, 8000 * 128 / 1000 is 1024. It is never shorter
        // than one frame.
        m_echo = speex_echo_state_init(frameSize, std::max(frameSize, rate * kEchoTailMs / 1000));
        m_preprocess = speex_preprocess_state_init(frameSize, rate);
        // Either both states exist or neither does, since runCycle tests m_echo alone before using
        // the two.
        if (!m_echo || !m_preprocess) {
            if (m_echo)
                speex_echo_state_destroy(m_echo);
            if (m_preprocess)
                speex_preprocess_state_destroy(m_preprocess);
            m_echo = nullptr;
            m_preprocess = nullptr;
            return kAudioQueueNoMemory;
        }
        int value = rate;
        speex_echo_ctl(m_echo, SPEEX_ECHO_SET_SAMPLING_RATE, &value);
        // The preprocessor now refers to the echo state to reduce what echo the canceller leaves,
        // so uninitialize destroys the preprocessor first.
        speex_preprocess_ctl(m_preprocess, SPEEX_PREPROCESS_SET_ECHO_STATE, m_echo);
        value = m_agc ? 1 : 0;
        speex_preprocess_ctl(m_preprocess, SPEEX_PREPROCESS_SET_AGC, &value);
        // The unit cancels echo and evens the level; a steady sound of the
        // near end is no noise to it.
        value = 0;
        speex_preprocess_ctl(m_preprocess, SPEEX_PREPROCESS_SET_DENOISE, &value);
    }
    m_playBuffer.assign(m_framesPerIo, 0);
    m_captureRaw.assign(m_framesPerIo, 0);
    m_captureDone.assign(m_framesPerIo, 0);
    m_initialized = true;
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::start()
{
    {
        // pump changes m_cyclesDone under the pump lock alone, so resetting it needs that lock
        // too.
        std::lock_guard<std::mutex> pumping(m_pumpLock);
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_initialized)
            return kAudioQueueCannotStart;
        if (m_running)
            return kAudioQueueOk;
        // The source is started before m_running is set; if it fails, the unit stays stopped and
        // start can be tried again.
        if (m_inputOn && m_capture && !m_capture->start(int(m_sampleRate), 1))
            return kAudioQueueInvalidDevice;
        m_running = true;
        // Start time and cycle count are reset together. An old count would hold back cycles until
        // the new clock had passed it.
        m_startMs = MachClock::nowMs();
        m_cyclesDone = 0;
    }
    m_wake.notify_all();
    return kAudioQueueOk;
}

AudioQueueStatus VoiceProcessingUnit::stop()
{
    // A cycle in progress finishes before the unit stops.
    std::lock_guard<std::mutex> pumping(m_pumpLock);
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_running && m_inputOn && m_capture)
        m_capture->stop();
    m_running = false;
    return kAudioQueueOk;
}

void VoiceProcessingUnit::uninitialize()
{
    // stop waits for a running pump, so no cycle is using the states when it returns. It takes
    // m_lock itself and so must come before the lock here.
    stop();
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_preprocess)
        speex_preprocess_state_destroy(m_preprocess);
    if (m_echo)
        speex_echo_state_destroy(m_echo);
    m_preprocess = nullptr;
    m_echo = nullptr;
    m_initialized = false;
}

bool VoiceProcessingUnit::isRunning() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_running;
}

AudioQueueStatus VoiceProcessingUnit::render(uint32_t frames, AudioBuffer* buffers, uint32_t count)
{
    // Called from the input callback, on the pumping thread.
    if (frames > m_renderable || (count && !buffers))
        return kAudioQueueInvalidParameter;
    // Sizes are checked for the whole list before anything is written. For 160 frames of 16-bit
    // stereo a buffer needs 160 * 2 * 2 = 640 bytes.
    const uint32_t bytesPerFrame = m_captureFormat.bytesPerFrame;
    for (uint32_t i = 0; i < count; ++i) {
        if (!buffers[i].data || buffers[i].byteSize < frames * bytesPerFrame)
            return kAudioQueueInvalidBuffer;
    }
    const uint32_t channels = m_captureFormat.channelsPerFrame;
    const bool eightBits = m_captureFormat.bitsPerChannel == 8;
    // Each buffer receives the complete sound, with the mono sample repeated for each interleaved
    // channel.
    for (uint32_t i = 0; i < count; ++i) {
        uint8_t* out = buffers[i].data;
        for (uint32_t frame = 0; frame < frames; ++frame) {
            const int16_t sample = m_captureDone[frame];
            for (uint32_t channel = 0; channel < channels; ++channel) {
                // Eight-bit output is signed and keeps the high byte: 0x1234 becomes 0x12.
                if (eightBits) {
                    *out++ = uint8_t(int8_t(sample >> 8));
                } else {
                    std::memcpy(out, &sample, 2);
                    out += 2;
                }
            }
        }
        // byteSize now tells the bytes written, so a caller reusing a larger buffer for more
        // frames must set it again.
        buffers[i].byteSize = frames * bytesPerFrame;
    }
    return kAudioQueueOk;
}

void VoiceProcessingUnit::runCycle()
{
    std::fill(m_playBuffer.begin(), m_playBuffer.end(), 0);
    if (m_outputOn) {
        // A callback that answers false may have written some frames already, so the buffer is
        // cleared again.
        if (!m_render || !m_render(m_renderRef, m_playBuffer.data(), m_framesPerIo))
            std::fill(m_playBuffer.begin(), m_playBuffer.end(), 0);
        if (m_played)
            m_played(m_playBuffer.data(), m_framesPerIo);
    }
    if (!m_inputOn)
        return;
    // What the source has not captured yet is silence, as a device whose
    // microphone lags gives.
    std::fill(m_captureRaw.begin(), m_captureRaw.end(), 0);
    if (m_capture) {
        // The size is in bytes, two per sample. A short read needs no handling, because the rest
        // of the buffer is already zero.
        size_t got = 0;
        m_capture->read(reinterpret_cast<uint8_t*>(m_captureRaw.data()), m_captureRaw.size() * 2, got);
    }
    if (m_echo) {
        // The canceller takes the captured sound, then the played sound, and writes the cleaned
        // sound to the third buffer. The play buffer must therefore be final by now.
        speex_echo_cancellation(m_echo, m_captureRaw.data(), m_playBuffer.data(), m_captureDone.data());
        speex_preprocess_run(m_preprocess, m_captureDone.data());
    } else {
        m_captureDone = m_captureRaw;
    }
    if (m_input) {
        // Outside the input callback this is 0, which makes render refuse any request for frames.
        m_renderable = m_framesPerIo;
        m_input(m_inputRef, this, m_framesPerIo);
        m_renderable = 0;
    }
}

bool VoiceProcessingUnit::pump()
{
    std::lock_guard<std::mutex> pumping(m_pumpLock);
    uint64_t due = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_running)
            return false;
        // At 8000 Hz with 160 frames per cycle, 50 ms give 400 frames and 2 due cycles. The 80
        // left over are not lost, since the sum is made anew from the start time at each pump.
        const uint64_t elapsedFrames = (MachClock::nowMs() - m_startMs) * uint64_t(m_sampleRate) / 1000;
        due = elapsedFrames / m_framesPerIo;
    }
    if (due <= m_cyclesDone)
        return false;
    // m_lock is free here, so callbacks may call isRunning. They must not call stop or pump, which
    // take the pump lock held throughout this loop.
    for (; m_cyclesDone < due; ++m_cyclesDone)
        runCycle();
    return true;
}

void VoiceProcessingUnit::run()
{
    std::unique_lock<std::mutex> hold(m_lock);
    while (!m_quit) {
        // pump takes the pump lock and then m_lock, so m_lock must be released before calling it.
        hold.unlock();
        pump();
        hold.lock();
        m_wake.wait_for(hold, std::chrono::milliseconds(kPollMs), [this] { return m_quit; });
    }
}

} // namespace host
