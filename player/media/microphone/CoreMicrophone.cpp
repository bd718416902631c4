/*
 * Captures microphone packets on a thread of its own and hands them, encoded, to the consumers
 * that have demand. captureLoop opens the input, then for each packet applies the gain, measures
 * the level, advances the timestamp, decides between sound and silence, keeps raw samples if
 * wanted, encodes and delivers. Setters run on other threads under m_settingsLock; a change that
 * needs another input format is left in m_pendingFormat, where -1 means none, and the loop reopens
 * the input when it finds one. Consumers, raw sample data and the Nellymoser encoder each have a
 * lock of their own.
 */
#include "player/media/microphone/CoreMicrophone.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <speex/speex.h>
#include <speex/speex_preprocess.h>

#include "player/core/util/PlatformTimer.h"
#include "player/media/microphone/MicrophoneFormat.h"
#include "player/media/sound/G711Codec.h"
#include "player/media/sound/NellymoserKit.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer {

namespace {

// A Speex frame quieter than this mean square is replaced by the noise
// fill, so the encoder never codes digital silence, which it answers badly.
constexpr int32_t kQuietFrameEnergy = 3;
constexpr int32_t kSpeexPacketLimit = 2048;

// The integer noise hash the fill is drawn from, in 32-bit signed
// arithmetic done on unsigned values so that it wraps as intended.
int32_t noiseHash(int32_t t)
{
    auto mix = [](int32_t v) {
        const uint32_t u = uint32_t(v);
        return int32_t((u ^ (u << 13)) - uint32_t(v >> 21));
    };
    const int32_t a = mix(t);
    const uint32_t ua = uint32_t(a);
    const int32_t b = int32_t(((ua * ua * 15731u + 789221u) * ua + 1376312589u) & 0x7fffffffu);
    const int32_t c = int32_t(uint32_t(b) + ua);
    return mix(c);
}

// Limits to the 16-bit range before the cast, since converting a double that does not fit an
// integer is undefined.
int32_t clampSample(double value)
{
    if (value >= 32767.0)
        return 32767;
    if (value <= -32768.0)
        return -32768;
    return int32_t(value);
}

} // namespace

CoreMicrophone::CoreMicrophone(int32_t index, std::string name, int32_t gainSetting, bool echoSetting,
                               InputFactory inputFactory)
    : m_index(index), m_name(std::move(name)), m_inputFactory(std::move(inputFactory))
{
    if (gainSetting < 1) {
        m_gain = 0;
        m_gainFactor = 0;
    } else {
        setGain(std::min(gainSetting, 100));
    }
    m_useEchoSuppression = echoSetting;
    speex_bits_init(&m_bits);
    // The remainder by 3 leaves values from -2 to 2, a noise too faint to hear but not all zero.
    for (int16_t& value : m_noiseFill)
        value = int16_t(int16_t(noiseHash(platformGetTimerMs())) % 3);
    m_outputBusy = [] {
        SoundMix* mixer = SoundMix::processMixer();
        return mixer && mixer->isOutputOpen();
    };
    // The format for 11 is stored as the one to fall back on, then the one for 8 becomes pending,
    // so the first open tries 8 and turns to 11 if that fails.
    setRate(11);
    m_lastGoodFormat = m_pendingFormat;
    setRate(8);
    setSoundDataFormat(m_format, m_pendingFormat, 0, true, 2, 16);
}

CoreMicrophone::~CoreMicrophone()
{
    // The capture thread is stopped first because it uses the encoders, the input and the bit
    // buffer released below.
    stopCapture();
    destroyNellymoser();
    closeInput();
    destroySpeex();
    speex_bits_destroy(&m_bits);
}

void CoreMicrophone::destroyNellymoser()
{
    std::lock_guard<std::recursive_mutex> hold(m_nellymoserLock);
    m_nellymoser.reset();
}

void CoreMicrophone::destroySpeex()
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    if (m_speexEncoder)
        speex_encoder_destroy(m_speexEncoder);
    if (m_preprocessor)
        speex_preprocess_state_destroy(m_preprocessor);
    m_speexEncoder = nullptr;
    m_preprocessor = nullptr;
    // A rate of 0 goes with no encoder; encodeSpeex makes both states anew for the next packet.
    m_speexRate = 0;
}

// ---- Settings ----

void CoreMicrophone::setRate(int32_t kHz)
{
    // The encoder's lock is released again before the settings lock is taken. The capture thread
    // takes them the other way round, settings first, so holding both here could deadlock.
    destroyNellymoser();
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    applyRate(kHz);
}

// Rounds the rate up to the next one supported, 44 being the top, and builds the format byte:
// codec in the high four bits, rate index in bits 2 and 3, 16-bit flag in bit 1. For Nellymoser 20
// becomes 22 and 0x62 | 0x0A = 0x6A. Speex and G.711 replace the rate with their own. The caller
// holds the settings lock.
void CoreMicrophone::applyRate(int32_t kHz)
{
    int32_t lowBits;
    if (kHz <= 5) {
        m_rateKHz = 5;
        lowBits = 0x02;
    } else if (kHz <= 8) {
        m_rateKHz = 8;
        lowBits = 0x00;
    } else if (kHz <= 11) {
        m_rateKHz = 11;
        lowBits = 0x06;
    } else if (kHz <= 16) {
        m_rateKHz = 16;
        lowBits = 0x00;
    } else if (kHz <= 22) {
        m_rateKHz = 22;
        lowBits = 0x0A;
    } else {
        m_rateKHz = 44;
        lowBits = 0x0E;
    }
    int32_t high;
    if (m_codec == "speex") {
        high = 0xB2;
        m_rateKHz = 16;
    } else if (m_codec == "pcma" || m_codec == "pcmu") {
        high = m_codec == "pcma" ? 0x72 : 0x82;
        lowBits = 0;
        m_rateKHz = 8;
    } else {
        // Nellymoser has codec numbers of its own for 8 and 16 kHz; the other rates share one and
        // are told apart by the rate index.
        high = m_rateKHz == 8 ? 0x52 : m_rateKHz == 16 ? 0x42 : 0x62;
    }
    m_pendingFormat = high | lowBits;
}

bool CoreMicrophone::setCodec(const std::string& text)
{
    std::string lower = text;
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    if (lower != "speex" && lower != "nellymoser" && lower != "pcma" && lower != "pcmu")
        return false;
    // The rate is read under the lock but setRate is called after releasing it, to keep to the
    // lock order setRate needs. Choosing the codec already set answers true without reopening the
    // input.
    int32_t rate;
    {
        std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
        if (lower == m_codec)
            return true;
        m_codec = lower;
        rate = m_rateKHz;
    }
    setRate(rate);
    return true;
}

void CoreMicrophone::setFramesPerPacket(int32_t frames)
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    int32_t pending;
    if (m_codec == "speex")
        pending = 0xB2;
    else if (m_codec == "pcma")
        pending = 0x72;
    else if (m_codec == "pcmu")
        pending = 0x82;
    else
        return;
    // The packet length depends on this count, so the format is made pending even if its byte is
    // unchanged: that makes the loop reopen the input with the new length.
    m_framesPerPacket = std::clamp(frames, 1, 8);
    m_pendingFormat = pending;
}

void CoreMicrophone::setEncodeQuality(int32_t quality)
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    if (m_codec == "speex")
        m_encodeQuality = std::clamp(quality, 0, 10);
}

void CoreMicrophone::setNoiseSuppressionLevel(int32_t level)
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    // Levels above 0 become 0, at which encodeSpeex skips the preprocessor.
    if (m_codec == "speex")
        m_noiseSuppressionLevel = std::min(level, 0);
}

void CoreMicrophone::setEnableVAD(int32_t enable)
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    if (m_codec == "speex")
        m_enableVAD = enable;
}

void CoreMicrophone::setGain(double gain)
{
    // Written as a negation so that NaN also lands here and mutes the input.
    if (!(gain >= 0.001)) {
        m_gainFactor = 0;
        m_gain = 0;
        return;
    }
    const double kept = std::min(gain, 100.0);
    // The scale is logarithmic: 50 gives 10^0 = 1 and leaves samples as they are, 100 gives 10,
    // and 25 about 0.32.
    m_gainFactor = float(std::pow(10.0, kept / 50.0 - 1.0));
    m_gain = kept;
}

void CoreMicrophone::setSilenceLevel(double level, int32_t timeoutMs)
{
    m_silenceLevel = std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 100.0);
    // A timeout of -1 selects 2000 ms; other negative values become 0, which declares silence at
    // the first quiet packet.
    m_silenceTimeout = timeoutMs == -1 ? 2000 : timeoutMs < 0 ? 0 : timeoutMs;
}

void CoreMicrophone::setUseEchoSuppression(bool use)
{
    m_useEchoSuppression = use;
}

void CoreMicrophone::setOutputBusyProbe(OutputBusyProbe probe)
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    m_outputBusy = std::move(probe);
}

std::string CoreMicrophone::codec() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_codec;
}

int32_t CoreMicrophone::rateKHz() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_rateKHz;
}

int32_t CoreMicrophone::pendingFormat() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_pendingFormat;
}

int32_t CoreMicrophone::lastGoodFormat() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_lastGoodFormat;
}

SoundData CoreMicrophone::format() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_format;
}

int32_t CoreMicrophone::framesPerPacket() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_framesPerPacket;
}

int32_t CoreMicrophone::encodeQuality() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_encodeQuality;
}

int32_t CoreMicrophone::noiseSuppressionLevel() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_noiseSuppressionLevel;
}

int32_t CoreMicrophone::enableVAD() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return m_enableVAD;
}

int32_t CoreMicrophone::activityLevel() const
{
    // The level is negative when there is no measurement, as after the capture loop ends, and is
    // reported as -1. Otherwise it is a percentage of the input's full scale, capped at 100.
    const float measured = m_measuredLevel.load();
    if (measured < 0)
        return -1;
    const int32_t fullScale = std::max(m_fullScale.load(), 1);
    return std::min(100, int32_t(double(measured) * 100.0 / fullScale));
}

int32_t CoreMicrophone::sampleRateHz() const
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    return soundFormatRateHz(m_format.format, m_rateKHz);
}

// ---- Consumers ----

void CoreMicrophone::addConsumer(MicrophoneConsumer* consumer)
{
    std::lock_guard<std::recursive_mutex> hold(m_consumerLock);
    // A consumer is listed once, newest first. The list holds plain pointers, so a consumer has to
    // be removed before it is destroyed.
    if (std::find(m_consumers.begin(), m_consumers.end(), consumer) == m_consumers.end())
        m_consumers.insert(m_consumers.begin(), consumer);
}

void CoreMicrophone::removeConsumer(MicrophoneConsumer* consumer)
{
    std::lock_guard<std::recursive_mutex> hold(m_consumerLock);
    m_consumers.erase(std::remove(m_consumers.begin(), m_consumers.end(), consumer), m_consumers.end());
}

bool CoreMicrophone::anyConsumerDemand() const
{
    std::lock_guard<std::recursive_mutex> hold(m_consumerLock);
    return std::any_of(m_consumers.begin(), m_consumers.end(), [](const MicrophoneConsumer* c) { return c->hasDemand(); });
}

// Adds up both kinds of demand over the consumers; wantsSamples tells whether at least one of them
// asks for raw samples.
int32_t CoreMicrophone::totalDemand(bool& wantsSamples) const
{
    std::lock_guard<std::recursive_mutex> hold(m_consumerLock);
    int32_t total = 0;
    wantsSamples = false;
    for (const MicrophoneConsumer* consumer : m_consumers) {
        const int32_t samples = consumer->sampleDataDemand();
        wantsSamples = wantsSamples || samples > 0;
        total += consumer->demand() + samples;
    }
    return total;
}

void CoreMicrophone::markActivityChanged()
{
    std::lock_guard<std::recursive_mutex> hold(m_consumerLock);
    for (MicrophoneConsumer* consumer : m_consumers)
        consumer->markActivityChanged();
}

// Takes over the message. Consumers with demand are collected first, so a consumer that changes
// the list from its callback does not disturb the loop. With three targets the first two get
// clones and the last the message itself.
void CoreMicrophone::deliver(MediaMessage* message)
{
    std::lock_guard<std::recursive_mutex> hold(m_consumerLock);
    std::vector<MicrophoneConsumer*> targets;
    for (MicrophoneConsumer* consumer : m_consumers) {
        if (consumer->hasDemand())
            targets.push_back(consumer);
    }
    for (size_t i = 0; i < targets.size() && message; ++i) {
        MediaMessage* given = message;
        if (i + 1 < targets.size()) {
            // A copy the following consumers cannot be had for goes to none
            // of them: each gets the whole message or nothing.
            given = message->clone(nullptr);
            if (!given)
                continue;
        } else {
            message = nullptr;
        }
        targets[i]->deliverMessage(given, m_timestamp.load());
    }
    // Still set only when nobody had demand, so it is released here.
    if (message)
        message->release();
}

// ---- Capture ----

bool CoreMicrophone::startCapture()
{
    if (m_thread.isRunning())
        return true;
    return m_thread.start(&threadEntry, this, host::TSafeThread::kRaisedPriority, "Microphone", nullptr);
}

bool CoreMicrophone::stopCapture()
{
    if (!m_thread.isRunning())
        return true;
    m_thread.requestStop();
    return m_thread.stopAndWait(kStopWaitMs);
}

void CoreMicrophone::threadEntry(host::TSafeThread&, void* self)
{
    static_cast<CoreMicrophone*>(self)->captureLoop();
}

void CoreMicrophone::setFormatFrom(int32_t formatByte)
{
    setSoundDataFormat(m_format, formatByte, 0, true, m_framesPerPacket, m_rateKHz);
}

bool CoreMicrophone::bytesPerPacket(int32_t& bytes) const
{
    // Computed in 64 bits, so a large packet is refused instead of overflowing the byte count.
    const int64_t total = int64_t(m_format.sampleCount) * soundBytesPerFrame(m_format.format);
    if (m_format.sampleCount <= 0 || total > INT32_MAX)
        return false;
    bytes = int32_t(total);
    return true;
}

// Opens m_input in m_format, with a capture buffer of exactly one packet. A failed open leaves the
// input closed, ready for another try in a different format. Runs under the settings lock taken by
// openInput.
bool CoreMicrophone::tryOpen()
{
    int32_t bytes = 0;
    if (!m_input || !bytesPerPacket(bytes))
        return false;
    m_captureBuffer.assign(size_t(bytes), 0);
    MicrophoneInputFormat format;
    format.sampleRateHz = soundFormatRateHz(m_format.format, m_rateKHz);
    format.channels = soundIsStereo(m_format.format) ? 2 : 1;
    format.bytesPerSample = soundIs16Bit(m_format.format) ? 2 : 1;
    format.samplesPerPacket = m_format.sampleCount;
    m_input->watchStopRequest([this] { return m_thread.isStopRequested(); });
    if (!m_input->open(format)) {
        m_input->close();
        return false;
    }
    // The rate is derived again from the format that did open, because after a fallback m_rateKHz
    // still holds the rate of the format that failed.
    switch (soundByteCodec(m_format.format)) {
    case kCodecNellymoser16k:
        m_rateKHz = 16;
        break;
    case kCodecNellymoser8k:
    case kCodecALaw:
    case kCodecMuLaw:
        m_rateKHz = 8;
        break;
    case kCodecSpeex:
        m_rateKHz = m_rateKHz > 8 ? 16 : 8;
        break;
    default:
        m_rateKHz = rateOfRateIndex(soundByteRateIndex(m_format.format)) / 1000;
        break;
    }
    m_fullScale = m_input->fullScaleLevel();
    return true;
}

// Tries the pending format, or the current one if none is pending, and falls back to the last that
// opened. A pending format becomes the fallback only after it has opened.
bool CoreMicrophone::openInput()
{
    std::lock_guard<std::recursive_mutex> hold(m_settingsLock);
    if (m_pendingFormat != -1)
        setFormatFrom(m_pendingFormat);
    if (!m_input && m_inputFactory)
        m_input = m_inputFactory();
    bool opened = tryOpen();
    if (opened) {
        if (m_pendingFormat != -1)
            m_lastGoodFormat = m_pendingFormat;
    } else {
        setFormatFrom(m_lastGoodFormat);
        opened = tryOpen();
    }
    // Cleared after a failure too, otherwise the loop would reopen the input at every packet for a
    // format that does not work.
    m_pendingFormat = -1;
    return opened;
}

void CoreMicrophone::closeInput()
{
    if (m_input) {
        m_input->close();
        m_input.reset();
    }
    m_clockBase = 0;
    m_samplesSinceBase = 0;
    m_captureBuffer.clear();
    m_captureBuffer.shrink_to_fit();
    std::lock_guard<std::recursive_mutex> hold(m_sampleDataLock);
    m_sampleCounter = 0;
    m_sampleDataUsed = 0;
    m_sampleData.clear();
    m_sampleData.shrink_to_fit();
}

void CoreMicrophone::captureLoop()
{
    if (!openInput()) {
        closeInput();
        return;
    }
    m_silent = true;
    m_silenceStarted = false;
    for (;;) {
        bool gotPacket = false;
        // The read happens without the settings lock, so setters need not wait for the device to
        // fill a packet.
        if (m_thread.isStopRequested() || !m_input->read(m_captureBuffer.data(), gotPacket))
            break;
        if (!gotPacket)
            continue;
        std::unique_lock<std::recursive_mutex> settings(m_settingsLock);
        if (m_pendingFormat != -1) {
            // The packet just read is in the old format and is dropped; reading starts again once
            // the input is open in the new one.
            m_input->close();
            if (!openInput())
                break;
            continue;
        }
        const int32_t sampleCount = m_format.sampleCount;
        // Samples are halved while the output plays, as a simple echo reduction, unless the input
        // does voice processing itself.
        const bool halve = m_useEchoSuppression.load() && !m_input->isVoiceProcessing() && m_outputBusy
                           && m_outputBusy();
        auto* samples = reinterpret_cast<int16_t*>(m_captureBuffer.data());
        const float level = scalePacket(samples, sampleCount, halve);
        m_measuredLevel = level;
        const int32_t now = platformGetTimerMs();
        advanceClock(now, sampleCount);
        detectActivity(level, now);
        keepSampleData(m_captureBuffer.data(), int32_t(m_captureBuffer.size()), sampleCount);
        if (m_silent.load()) {
            // No packet goes out during silence, so the sample clock is cleared and starts again
            // from the timer when sound returns.
            m_clockBase = 0;
            continue;
        }
        MediaMessage* message = encodePacket(samples);
        // Released before delivery, so that a slow consumer does not hold up the setters with this
        // packet.
        settings.unlock();
        if (message)
            deliver(message);
    }
    closeInput();
    m_measuredLevel = -1;
}

// Applies the gain in place and answers the mean absolute level. The halving is divided out again,
// so it does not make speech look like silence: at gain factor 1 a steady 1000 is stored as 500
// but reported as 1000.
float CoreMicrophone::scalePacket(int16_t* samples, int32_t count, bool halve) const
{
    const double m = halve ? 0.5 : 1.0;
    const double factor = m * double(m_gainFactor.load());
    int64_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t scaled = clampSample(std::trunc(factor * samples[i]));
        samples[i] = int16_t(scaled);
        sum += scaled < 0 ? -int64_t(scaled) : int64_t(scaled);
    }
    const double level = count > 0 ? double(sum) / count : 0.0;
    return float(level / m);
}

// Sets the packet's timestamp to the later of the timer and the time the samples account for, so
// it does not run backwards. At 8000 Hz, base 5000 and 1600 samples since, 5200 is expected: with
// the timer at 5190 the stamp is 5200, while at 5230 the clock is rebased there.
void CoreMicrophone::advanceClock(int32_t now, int32_t sampleCount)
{
    m_timestamp = std::max(now, m_timestamp.load());
    const int32_t rate = soundFormatRateHz(m_format.format, m_rateKHz);
    if (m_clockBase != 0 && rate > 0) {
        const uint32_t expected = uint32_t(m_clockBase) + uint32_t(uint64_t(uint32_t(m_samplesSinceBase)) * 1000u / uint32_t(rate));
        if (int32_t(expected - uint32_t(m_timestamp.load())) > 0) {
            m_timestamp = int32_t(expected);
        } else {
            m_clockBase = m_timestamp.load();
            m_samplesSinceBase = 0;
        }
    } else {
        m_clockBase = m_timestamp.load();
        m_samplesSinceBase = 0;
    }
    // Added after the stamp is computed, so the stamp marks the start of this packet and not its
    // end.
    m_samplesSinceBase += sampleCount;
}

void CoreMicrophone::detectActivity(float level, int32_t now)
{
    // The silence level is a percentage of full scale: 10 with a full scale of 8000 puts the
    // threshold at 800. At 0 each packet counts as sound.
    const double threshold = m_silenceLevel.load() * m_fullScale.load() / 100.0;
    if (level >= threshold) {
        if (m_silent.load()) {
            m_silent = false;
            markActivityChanged();
        }
        // One loud packet ends a quiet stretch, so the timeout has to pass without interruption
        // before silence is declared.
        m_silenceStarted = false;
        return;
    }
    if (m_silent.load())
        return;
    if (!m_silenceStarted) {
        m_silenceStarted = true;
        m_silenceStart = now;
    }
    // The unsigned difference stays right when the millisecond timer wraps.
    if (uint32_t(now - m_silenceStart) >= uint32_t(m_silenceTimeout.load())) {
        m_silent = true;
        m_silenceStarted = false;
        markActivityChanged();
        // An empty message tells consumers that the sound has stopped, as the following packets
        // are not sent.
        if (MediaMessage* empty = MediaMessage::create(0))
            deliver(empty);
    }
}

void CoreMicrophone::setSampleDataWanted(bool wanted)
{
    std::lock_guard<std::recursive_mutex> hold(m_sampleDataLock);
    // Repeating the current setting keeps what was collected; a real change starts data and
    // counter from zero.
    if (wanted == m_sampleDataWanted)
        return;
    m_sampleDataWanted = wanted;
    m_sampleDataUsed = 0;
    m_sampleCounter = 0;
}

bool CoreMicrophone::sampleDataWanted() const
{
    std::lock_guard<std::recursive_mutex> hold(m_sampleDataLock);
    return m_sampleDataWanted;
}

void CoreMicrophone::keepSampleData(const uint8_t* bytes, int32_t length, int32_t sampleCount)
{
    std::lock_guard<std::recursive_mutex> hold(m_sampleDataLock);
    if (!m_sampleDataWanted)
        return;
    // Samples are counted even when silence or a full buffer keeps their bytes out, so the counter
    // follows elapsed capture time.
    m_sampleCounter += sampleCount;
    if (m_silent.load() || length <= 0)
        return;
    const uint64_t needed = uint64_t(m_sampleDataUsed) + uint64_t(length);
    if (needed > m_sampleData.size()) {
        // The buffer starts at four packets and doubles as needed: packets of 320 bytes give 1280,
        // and the fifth raises it to 2560. The limit is compared before doubling, so a buffer may
        // grow past it once; after that, packets that do not fit are left out until takeSampleData
        // empties it.
        uint64_t capacity = m_sampleData.empty() ? uint64_t(length) * 4 : m_sampleData.size();
        if (capacity > uint64_t(kSampleDataLimit))
            return;
        while (capacity < needed)
            capacity *= 2;
        m_sampleData.resize(size_t(capacity));
    }
    std::memcpy(m_sampleData.data() + m_sampleDataUsed, bytes, size_t(length));
    m_sampleDataUsed += uint32_t(length);
}

int32_t CoreMicrophone::takeSampleData(std::vector<int16_t>& samples)
{
    std::lock_guard<std::recursive_mutex> hold(m_sampleDataLock);
    samples.resize(m_sampleDataUsed / 2);
    if (!samples.empty())
        std::memcpy(samples.data(), m_sampleData.data(), samples.size() * 2);
    // Only the fill mark is reset, so the memory is used again; the counter runs on and is
    // returned as a total.
    m_sampleDataUsed = 0;
    return m_sampleCounter;
}

// ---- Encoding ----

MediaMessage* CoreMicrophone::encodePacket(int16_t* samples)
{
    const int32_t formatByte = m_format.format;
    const int32_t sampleCount = m_format.sampleCount;
    switch (soundByteCodec(formatByte)) {
    case kCodecNellymoser16k:
    case kCodecNellymoser8k:
    case kCodecNellymoser:
        return encodeNellymoser(samples, formatByte, sampleCount);
    case kCodecALaw:
    case kCodecMuLaw:
        // The loop saw no pending format under the lock it still holds, but the lock is recursive,
        // so a callback from detectActivity on this thread may have set one since. The packet is
        // then skipped.
        return m_pendingFormat == -1 ? encodeG711(samples, formatByte, sampleCount) : nullptr;
    case kCodecSpeex:
        return m_pendingFormat == -1 ? encodeSpeex(samples, formatByte) : nullptr;
    default:
        return nullptr;
    }
}

MediaMessage* CoreMicrophone::encodeNellymoser(const int16_t* samples, int32_t formatByte, int32_t sampleCount)
{
    std::lock_guard<std::recursive_mutex> hold(m_nellymoserLock);
    // The encoder is made at the first packet after a rate or codec change and kept between
    // packets.
    if (!m_nellymoser) {
        NellymoserKit* kit = NellymoserKit::current();
        if (!kit)
            return nullptr;
        m_nellymoser = kit->createEncoder();
        if (!m_nellymoser)
            return nullptr;
    }
    // Only whole blocks are encoded; samples left after the last one are not carried over. The
    // message is one format byte followed by the blocks.
    const int32_t blocks = sampleCount / NellymoserKitEncoder::kFrameSamples;
    MediaMessage* message = MediaMessage::create(uint32_t(1 + blocks * NellymoserKitEncoder::kFrameBytes));
    if (!message)
        return nullptr;
    uint8_t* data = message->data();
    data[0] = uint8_t(formatByte);
    for (int32_t i = 0; i < blocks; ++i) {
        if (!m_nellymoser->encodeFrame(samples + i * NellymoserKitEncoder::kFrameSamples,
                                       data + 1 + i * NellymoserKitEncoder::kFrameBytes)) {
            message->release();
            return nullptr;
        }
    }
    message->setDataSize(uint32_t(1 + blocks * NellymoserKitEncoder::kFrameBytes));
    return message;
}

MediaMessage* CoreMicrophone::encodeG711(const int16_t* samples, int32_t formatByte, int32_t sampleCount)
{
    // G.711 packs each sample into one byte, so 160 samples make a message of 161 bytes with the
    // format byte.
    MediaMessage* message = MediaMessage::create(uint32_t(1 + sampleCount));
    if (!message)
        return nullptr;
    uint8_t* data = message->data();
    data[0] = uint8_t(formatByte);
    const bool aLaw = soundByteCodec(formatByte) == kCodecALaw;
    for (int32_t i = 0; i < sampleCount; ++i)
        data[1 + i] = aLaw ? linearToALaw(samples[i]) : linearToMuLaw(samples[i]);
    message->setDataSize(uint32_t(1 + sampleCount));
    return message;
}

// Encodes one packet of m_framesPerPacket frames into a single bit stream, changing samples on the
// way. Encoder and preprocessor are made together, as both depend on frame size and rate, and are
// replaced when the rate no longer matches.
MediaMessage* CoreMicrophone::encodeSpeex(int16_t* samples, int32_t formatByte)
{
    const int32_t wantedRate = m_rateKHz * 1000;
    if (m_speexEncoder && m_speexRate != wantedRate)
        destroySpeex();
    int frameSize = 0;
    if (!m_speexEncoder) {
        m_speexEncoder = speex_encoder_init(speex_lib_get_mode(m_rateKHz == 8 ? SPEEX_MODEID_NB : SPEEX_MODEID_WB));
        if (!m_speexEncoder)
            return nullptr;
        int rate = 0;
        speex_encoder_ctl(m_speexEncoder, SPEEX_GET_FRAME_SIZE, &frameSize);
        speex_encoder_ctl(m_speexEncoder, SPEEX_GET_SAMPLING_RATE, &rate);
        m_speexRate = rate;
        m_preprocessor = speex_preprocess_state_init(frameSize, rate);
        if (!m_preprocessor) {
            destroySpeex();
            return nullptr;
        }
        int on = 1;
        speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_DENOISE, &on);
        speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_DEREVERB, &on);
    }
    speex_encoder_ctl(m_speexEncoder, SPEEX_GET_FRAME_SIZE, &frameSize);
    // Set for each packet, so the setters take effect without reopening the input.
    int quality = m_encodeQuality;
    int vad = m_enableVAD;
    int suppress = m_noiseSuppressionLevel;
    speex_encoder_ctl(m_speexEncoder, SPEEX_SET_QUALITY, &quality);
    speex_encoder_ctl(m_speexEncoder, SPEEX_SET_VAD, &vad);
    speex_preprocess_ctl(m_preprocessor, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
    speex_bits_reset(&m_bits);
    // The packet holds framesPerPacket frames of the encoder's size; a
    // format whose packet is shorter than that is not encoded.
    if (frameSize <= 0 || frameSize > kNoiseFillSamples || int64_t(frameSize) * m_framesPerPacket > m_format.sampleCount)
        return nullptr;
    for (int32_t f = 0; f < m_framesPerPacket; ++f) {
        int16_t* frame = samples + f * frameSize;
        if (m_noiseSuppressionLevel < 0)
            speex_preprocess_run(m_preprocessor, frame);
        // Summed in 64 bits, as a loud frame exceeds 32. A frame of ones has a mean square of 1
        // and is replaced; one of twos has 4 and is kept.
        int64_t energy = 0;
        for (int32_t i = 0; i < frameSize; ++i)
            energy += int64_t(frame[i]) * frame[i];
        if (energy / frameSize < kQuietFrameEnergy)
            std::memcpy(frame, m_noiseFill, size_t(frameSize) * sizeof(int16_t));
        speex_encode_int(m_speexEncoder, frame, &m_bits);
    }
    char packed[kSpeexPacketLimit];
    const int length = speex_bits_write(&m_bits, packed, kSpeexPacketLimit);
    if (length <= 0)
        return nullptr;
    MediaMessage* message = MediaMessage::create(uint32_t(1 + length));
    if (!message)
        return nullptr;
    message->data()[0] = uint8_t(formatByte);
    std::memcpy(message->data() + 1, packed, size_t(length));
    message->setDataSize(uint32_t(1 + length));
    return message;
}

} // namespace coreplayer
