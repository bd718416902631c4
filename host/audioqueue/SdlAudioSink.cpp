/*
 * Lets SDL's audio thread draw straight from the queue. start takes the audio subsystem, opens the
 * device with pullInto as its callback and lets it run; stop closes the device before it gives the
 * subsystem up.
 */
#include "host/audioqueue/SdlAudioSink.h"

#include "host/audioqueue/AudioQueue.h"

namespace host {

namespace {

// About the queue's own granularity of 1024 frames at 44100 Hz.
constexpr Uint16 kDeviceFrames = 1024;

} // namespace

SdlAudioSink::~SdlAudioSink()
{
    stop();
}

AudioQueueStatus SdlAudioSink::start(AudioQueue& queue)
{
    // A repeated start closes the device already open before m_device is overwritten.
    stop();
    m_sdl = std::make_unique<SdlUse>(SdlSubsystems::User::kAudio, &m_error);
    if (!m_sdl->started()) {
        m_sdl.reset();
        return kAudioQueueInvalidDevice;
    }
    const AudioStreamFormat& format = queue.format();
    SDL_AudioSpec wanted = {};
    wanted.freq = static_cast<int>(format.sampleRate);
    wanted.format = format.bitsPerChannel == 16 ? AUDIO_S16SYS : AUDIO_U8;
    wanted.channels = static_cast<Uint8>(format.channelsPerFrame);
    wanted.samples = kDeviceFrames;
    wanted.callback = &SdlAudioSink::pullInto;
    wanted.userdata = &queue;
    m_device = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (m_device == 0) {
        m_error = SDL_GetError();
        // Released on this path too, so a sink that failed to start keeps no hold on the
        // subsystem.
        m_sdl.reset();
        return kAudioQueueInvalidDevice;
    }
    // SDL opens a device paused, so the callbacks begin only here.
    SDL_PauseAudioDevice(m_device, 0);
    return kAudioQueueOk;
}

void SdlAudioSink::stop()
{
    if (m_device != 0) {
        // Closing waits for a callback in progress, so none runs after it.
        SDL_CloseAudioDevice(m_device);
        m_device = 0;
    }
    m_sdl.reset();
}

void SdlAudioSink::pullInto(void* queue, Uint8* stream, int length)
{
    static_cast<AudioQueue*>(queue)->pull(stream, static_cast<size_t>(length));
}

} // namespace host
