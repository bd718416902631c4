#include "platform/ios/media/AudioQueueMicrophone.h"

#include "platform/ios/media/AudioSessionModule.h"

#include <chrono>
#include <thread>

namespace coreplayer {

namespace {

void sleepFor(int32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

AudioQueueMicrophone::AudioQueueMicrophone(std::unique_ptr<host::AudioInputSource> source, IdleWait wait)
    : m_source(std::move(source)), m_wait(wait ? wait : &sleepFor)
{
}

AudioQueueMicrophone::~AudioQueueMicrophone()
{
    close();
}

bool AudioQueueMicrophone::open(const MicrophoneInputFormat& format)
{
    close();
    if (!m_source || format.bytesPerSample != 2 || format.bytesPerPacket() <= 0)
        return false;
    vyr::AudioSessionModule::initialize();
    if (!m_source->start(format.sampleRateHz, format.channels))
        return false;
    m_packetBytes = size_t(format.bytesPerPacket());
    m_open = true;
    vyr::AudioSessionModule::inputStarted();
    return true;
}

void AudioQueueMicrophone::close()
{
    if (!m_open)
        return;
    m_source->stop();
    m_open = false;
    vyr::AudioSessionModule::inputStopped();
}

bool AudioQueueMicrophone::read(uint8_t* buffer, bool& gotPacket)
{
    gotPacket = false;
    if (!m_open || !m_source->readPacket(buffer, m_packetBytes, gotPacket))
        return false;
    if (!gotPacket)
        m_wait(kIdleWaitMs);
    return true;
}

} // namespace coreplayer
