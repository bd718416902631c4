#include "platform/ios/media/VoiceProcessingStreamOutput.h"

#include <speex/speex_resampler.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/audiosession/AudioSession.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

// G.711 and Speex streams are decoded from the jitter buffer as the unit
// asks for sound.
bool isPacketCodec(int32_t format)
{
    const int32_t codec = format & 0xfff0;
    return codec == 0x70 || codec == 0x80 || codec == 0xb0;
}

} // namespace

VoiceProcessingStreamOutput::VoiceProcessingStreamOutput(SpeakerOutputOwner& owner, EnhancedMicrophoneManager* manager,
                                                         VoiceProcessingMicrophoneInput::UnitFactory makeUnit,
                                                         VoiceSessionFormat session)
    : m_owner(owner), m_manager(manager), m_makeUnit(std::move(makeUnit)), m_session(session)
{
}

VoiceProcessingStreamOutput::~VoiceProcessingStreamOutput()
{
    close();
}

bool VoiceProcessingStreamOutput::pullMode() const
{
    return isPacketCodec(m_format);
}

bool VoiceProcessingStreamOutput::open()
{
    if (m_unit)
        return true;
    // Without the enhanced manager there is nothing to play through.
    if (!m_manager || !m_makeUnit)
        return true;
    m_stopped = false;
    m_format = m_owner.streamFormat();
    m_streamRate = m_owner.outputSampleRate();
    m_bytesPerFrame = ((m_format & 2) ? 2 : 1) * ((m_format & 1) ? 2 : 1);
    const auto framesPerIo = uint32_t(float(m_session.sampleRate) * float(m_session.ioBufferSeconds));
    m_unit = m_makeUnit(m_session.sampleRate, framesPerIo);
    if (!m_unit)
        return false;
    bool ok = m_streamRate > 0 && m_unit->enableIO(false, true) == host::kAudioQueueOk
              && m_unit->setRenderCallback(&render, this) == host::kAudioQueueOk
              && m_unit->setBypassVoiceProcessing(false) == host::kAudioQueueOk
              && m_unit->setAutomaticGain(true) == host::kAudioQueueOk;
    if (ok) {
        int error = 0;
        m_converter = speex_resampler_init(1, uint32_t(m_streamRate), uint32_t(m_session.sampleRate),
                                           SPEEX_RESAMPLER_QUALITY_MAX, &error);
        ok = m_converter && error == RESAMPLER_ERR_SUCCESS;
        if (ok)
            speex_resampler_skip_zeros(m_converter);
    }
    ok = ok && host::AudioSession::current().setCategory(host::AudioSessionCategory::kPlayAndRecord,
                                                         VoiceProcessingMicrophoneInput::kDefaultToSpeaker)
                   == host::AudioSession::kOk;
    if (ok)
        m_pullBuffer = std::make_unique<SpeakerOutputBuffer>(kPullFrames * m_bytesPerFrame);
    ok = ok && m_unit->initialize() == host::kAudioQueueOk && m_unit->start() == host::kAudioQueueOk;
    if (!ok) {
        close();
        return false;
    }
    return true;
}

void VoiceProcessingStreamOutput::stop()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_paused = false;
    m_stopped = true;
    for (SpeakerOutputBuffer* buffer : m_queue)
        m_owner.bufferDone(buffer);
    m_queue.clear();
}

void VoiceProcessingStreamOutput::close()
{
    // A unit stops before it goes: no callback runs after this.
    m_unit.reset();
    if (m_converter)
        speex_resampler_destroy(m_converter);
    m_converter = nullptr;
    m_conversionBuffer.clear();
    m_resampled.clear();
    {
        std::lock_guard<std::mutex> hold(m_lock);
        for (SpeakerOutputBuffer* buffer : m_queue)
            m_owner.bufferDone(buffer);
        m_queue.clear();
    }
    m_pullBuffer.reset();
}

void VoiceProcessingStreamOutput::pause()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_paused = true;
}

void VoiceProcessingStreamOutput::resume()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_paused = false;
}

bool VoiceProcessingStreamOutput::isPaused() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_paused;
}

bool VoiceProcessingStreamOutput::stopped() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_stopped;
}

void VoiceProcessingStreamOutput::enqueue(SpeakerOutputBuffer* buffer)
{
    std::lock_guard<std::mutex> hold(m_lock);
    buffer->nextOfOutput = nullptr;
    m_queue.push_back(buffer);
}

const std::vector<uint8_t>& VoiceProcessingStreamOutput::feed(int32_t frames)
{
    const size_t silence = size_t(std::max(frames, 0)) * size_t(m_bytesPerFrame);
    bool paused = false;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        paused = m_paused;
    }
    if (paused) {
        m_conversionBuffer.assign(silence, 0);
        return m_conversionBuffer;
    }
    if (pullMode()) {
        // The pull buffer is the output's own: nothing goes back to the
        // speaker, decoded or not.
        if (m_pullBuffer && m_owner.fillFromJitter(m_pullBuffer.get()) >= 1 && m_pullBuffer->length > 0)
            m_conversionBuffer.assign(m_pullBuffer->data, m_pullBuffer->data + std::min(m_pullBuffer->length,
                                                                                           m_pullBuffer->capacity));
        else
            m_conversionBuffer.assign(silence, 0);
        return m_conversionBuffer;
    }
    SpeakerOutputBuffer* buffer = nullptr;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (!m_queue.empty()) {
            buffer = m_queue.front();
            m_queue.erase(m_queue.begin());
        }
    }
    if (!buffer) {
        m_conversionBuffer.assign(silence, 0);
        return m_conversionBuffer;
    }
    const int32_t length = std::clamp(buffer->length, 0, buffer->capacity);
    m_conversionBuffer.assign(buffer->data, buffer->data + length);
    m_owner.bufferDone(buffer);
    return m_conversionBuffer;
}

bool VoiceProcessingStreamOutput::render(void* self, int16_t* frames, uint32_t count)
{
    struct Work {
        VoiceProcessingStreamOutput* output;
        int16_t* frames;
        uint32_t count;
        bool played;
    } work{static_cast<VoiceProcessingStreamOutput*>(self), frames, count, false};
    // The speaker's decoding may allocate: the unit's thread enters the heap
    // as every platform thread does, and a refusal plays silence. A process
    // without a heap has nothing to enter.
    auto body = [](void* context) {
        auto* w = static_cast<Work*>(context);
        w->played = w->output->renderFrames(w->frames, w->count);
    };
    bool entered = true;
    if (TVgc::GCHeap::instance())
        entered = PlayerEntryGuard::runInHeap(body, &work);
    else
        body(&work);
    return entered && work.played;
}

bool VoiceProcessingStreamOutput::renderFrames(int16_t* frames, uint32_t count)
{
    if (!m_converter)
        return false;
    const double ratio = m_session.sampleRate / m_streamRate;
    const bool stereo = (m_format & 1) != 0;
    const bool sixteen = (m_format & 2) != 0;
    std::vector<int16_t> out;
    while (m_resampled.size() < count) {
        const size_t missing = count - m_resampled.size();
        const int32_t wanted = std::max(1, int32_t(std::ceil(double(missing) / ratio)));
        const std::vector<uint8_t>& bytes = feed(wanted);
        const size_t streamFrames = bytes.size() / size_t(m_bytesPerFrame);
        if (streamFrames == 0)
            return false;
        m_mono.resize(streamFrames);
        for (size_t frame = 0; frame < streamFrames; ++frame) {
            const uint8_t* at = bytes.data() + frame * size_t(m_bytesPerFrame);
            int32_t sum = 0;
            for (int32_t channel = 0; channel < (stereo ? 2 : 1); ++channel) {
                if (sixteen) {
                    int16_t sample = 0;
                    std::memcpy(&sample, at + channel * 2, 2);
                    sum += sample;
                } else {
                    sum += int8_t(at[channel]) * 256;
                }
            }
            m_mono[frame] = int16_t(stereo ? sum / 2 : sum);
        }
        out.resize(size_t(double(streamFrames) * ratio) + 64);
        spx_uint32_t inLength = spx_uint32_t(streamFrames);
        spx_uint32_t outLength = spx_uint32_t(out.size());
        if (speex_resampler_process_int(m_converter, 0, m_mono.data(), &inLength, out.data(), &outLength)
            != RESAMPLER_ERR_SUCCESS)
            return false;
        m_resampled.insert(m_resampled.end(), out.begin(), out.begin() + ptrdiff_t(outLength));
    }
    std::copy(m_resampled.begin(), m_resampled.begin() + ptrdiff_t(count), frames);
    m_resampled.erase(m_resampled.begin(), m_resampled.begin() + ptrdiff_t(count));
    return true;
}

} // namespace coreplayer
