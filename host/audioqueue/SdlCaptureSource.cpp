/*
 * Passes recorded samples from SDL's thread to a reader. take appends each buffer at the back and
 * read drains from the front, with m_lock guarding the waiting bytes and the sizes derived from
 * the format. start sets those sizes before it opens the device, because take depends on them once
 * recording runs.
 */
#include "host/audioqueue/SdlCaptureSource.h"

#include <algorithm>

namespace host {

namespace {

// About 20 ms at the rates a microphone records.
constexpr Uint16 kDeviceFrames = 256;

} // namespace

SdlCaptureSource::~SdlCaptureSource()
{
    stop();
}

bool SdlCaptureSource::start(int32_t sampleRate, int32_t channels)
{
    stop();
    if (sampleRate <= 0 || channels < 1 || channels > 2)
        return false;
    m_sdl = std::make_unique<SdlUse>(SdlSubsystems::User::kAudio, &m_error);
    if (!m_sdl->started()) {
        m_sdl.reset();
        return false;
    }
    SDL_AudioSpec wanted = {};
    wanted.freq = sampleRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = static_cast<Uint8>(channels);
    wanted.samples = kDeviceFrames;
    wanted.callback = &SdlCaptureSource::take;
    wanted.userdata = this;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_waiting.clear();
        // One second of 16-bit samples: 48000 Hz mono gives 48000 * 1 * 2 = 96000 bytes.
        m_limit = size_t(sampleRate) * size_t(channels) * 2;
        m_frameBytes = size_t(channels) * 2;
    }
    m_device = SDL_OpenAudioDevice(nullptr, 1, &wanted, nullptr, 0);
    if (m_device == 0) {
        m_error = SDL_GetError();
        m_sdl.reset();
        return false;
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlCaptureSource::stop()
{
    if (m_device != 0) {
        // Closing waits for a callback in progress, so none runs after it.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_sdl.reset();
    // Locked only after the device is closed: closing waits for take, which needs this lock
    // itself, so holding it earlier could deadlock.
    std::lock_guard<std::mutex> hold(m_lock);
    m_waiting.clear();
}

bool SdlCaptureSource::read(uint8_t* destination, size_t capacity, size_t& got)
{
    got = 0;
    if (m_device == 0)
        return false;
    std::lock_guard<std::mutex> hold(m_lock);
    // Rounded down to whole frames, so a stereo pair is not split: with 4-byte frames, 10 bytes
    // waiting and room for 7 give 4.
    got = std::min(m_waiting.size(), capacity) / m_frameBytes * m_frameBytes;
    std::copy_n(m_waiting.begin(), got, destination);
    m_waiting.erase(m_waiting.begin(), m_waiting.begin() + std::ptrdiff_t(got));
    return true;
}

void SdlCaptureSource::take(void* self, Uint8* stream, int length)
{
    auto* source = static_cast<SdlCaptureSource*>(self);
    if (length <= 0)
        return;
    std::lock_guard<std::mutex> hold(source->m_lock);
    source->m_waiting.insert(source->m_waiting.end(), stream, stream + length);
    // The excess leaves from the front: with a limit of 96000, 96000 bytes waiting and 512 added,
    // the first 512 go.
    if (source->m_waiting.size() > source->m_limit)
        source->m_waiting.erase(source->m_waiting.begin(),
                                source->m_waiting.begin() + std::ptrdiff_t(source->m_waiting.size() - source->m_limit));
}

} // namespace host
