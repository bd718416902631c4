/*
 * Mixes every playing sound channel into one 44100 Hz 16-bit stereo buffer at a time and hands it
 * to the platform's output. startChannel prepares a channel and appends it to a linked list. When
 * the output asks for a buffer, fillBuffer has mixBuffer walk that list, and mixChannel decodes,
 * converts and shapes each channel into its own scratch buffer before sum adds them up. Stopping
 * only marks a channel; removeStoppedChannels takes it out later. The list, the buffers and the
 * idle count are guarded by one recursive lock, so locked methods may call each other, while the
 * process's single mixer pointer has a lock of its own.
 */
#include "player/media/sound/SoundMix.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "player/core/player/ObjectAccess.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/media/SoundChannelListener.h"
#include "player/media/sound/SoundDecoder.h"
#include "player/media/sound/SoundDecoderFactory.h"
#include "player/media/sound/SoundEnvelope.h"
#include "player/media/sound/SoundMixClient.h"
#include "player/media/sound/ScriptSampleRing.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/StreamSoundState.h"

namespace coreplayer {

namespace {

constexpr int32_t kOutputFrameBytes = 4;
// Decoder statuses after which it produces nothing more.
constexpr int32_t kDecoderFailed = 3;
constexpr int32_t kDecoderEnded = 4;

// Answers one byte for memset. 8-bit samples are unsigned and rest at 128, while 16-bit ones are
// signed and rest at 0, whose two bytes are equal, so a byte fill suits both.
uint8_t silenceOf(int32_t format) { return soundIs16Bit(format) ? 0 : 128; }

// The mixer asks for these; the platform's output answers what it plays.
constexpr int32_t kRequestedBufferCount = 4;
constexpr int32_t kRequestedBufferBytes = 4096;
// Ten seconds of idle buffers, in frames at 44100 Hz.
constexpr int64_t kIdleCloseFrames = 441000;
constexpr int32_t kMixedBytes = SoundMix::kBufferFrames * kOutputFrameBytes;

SoundMix::OutputFactory g_outputFactory = nullptr;
// The second lock of the process's mixer: its making and its end.
std::mutex g_processMixerLock;
SoundMix* g_processMixer = nullptr;
std::atomic<PlatformSoundDecoders*> g_platformDecoders{nullptr};

// A null context may access nothing, so stopAccessibleChannels then stops no channel and
// hasInaccessibleChannel answers true as soon as one channel exists.
bool mayAccess(const AccessContext* context, const CSoundChannel& channel)
{
    return context && context->mayAccess(channel.sourceContext);
}

bool needsScriptSamples(const CSoundChannel& channel, const SoundMixClient* player)
{
    return channel.player == player && channel.listener && !channel.stopRequested && channel.sound &&
           soundCodec(channel.sound->format) == kSoundCodecScriptSamples;
}

// A script-fed sound whose script has not finished delivering: a starved
// ring is silence, not the sound's end.
bool awaitsScriptSamples(const CSoundChannel& channel)
{
    // The cast relies on the decoder for this codec being a ScriptSampleRing, and on
    // prepareChannel having set it before the channel is filled.
    return soundCodec(channel.sound->format) == kSoundCodecScriptSamples
        && !static_cast<const ScriptSampleRing*>(channel.decoder.get())->isFinished();
}

} // namespace

void SoundMix::installOutputFactory(OutputFactory factory)
{
    std::lock_guard<std::mutex> hold(g_processMixerLock);
    g_outputFactory = factory;
}

// The release store pairs with the acquire load in platformDecoders, so a thread that sees the
// pointer also sees the object behind it fully set up. prepareChannel can thus read it under the
// mixer's lock without taking another.
void SoundMix::installPlatformDecoders(PlatformSoundDecoders* decoders)
{
    g_platformDecoders.store(decoders, std::memory_order_release);
}

PlatformSoundDecoders* SoundMix::platformDecoders()
{
    return g_platformDecoders.load(std::memory_order_acquire);
}

// Makes the mixer on first use with the factory installed at that moment; a factory installed
// later has no effect on a mixer that already exists. The reference is good only until
// shutdownProcessMixer.
SoundMix& SoundMix::ensureAudioOutput()
{
    std::lock_guard<std::mutex> hold(g_processMixerLock);
    if (!g_processMixer)
        g_processMixer = new SoundMix(g_outputFactory);
    return *g_processMixer;
}

// Unlike ensureAudioOutput this never makes a mixer, so the answer is null before the first use
// and after the shutdown.
SoundMix* SoundMix::processMixer()
{
    std::lock_guard<std::mutex> hold(g_processMixerLock);
    return g_processMixer;
}

void SoundMix::shutdownProcessMixer()
{
    SoundMix* mixer;
    {
        // The pointer is taken out under the lock, but the shutdown runs after it is let go.
        // Stopping channels and the output calls into other code, which may ask for the process's
        // mixer; it then gets null instead of waiting on this lock.
        std::lock_guard<std::mutex> hold(g_processMixerLock);
        mixer = g_processMixer;
        g_processMixer = nullptr;
    }
    if (!mixer)
        return;
    mixer->shutdown();
    delete mixer;
}

SoundMix::SoundMix(OutputFactory factory)
{
    if (factory)
        m_output = factory(*this);
    // These are the values asked for; getFormat may replace all three. Without an output the mixer
    // keeps them and takes 0xf, its own format, so that the sizes below still work out.
    m_format = 0;
    m_bufferCount = kRequestedBufferCount;
    m_bufferBytes = kRequestedBufferBytes;
    if (m_output)
        m_output->getFormat(&m_format, &m_bufferCount, &m_bufferBytes);
    else
        m_format = 0xf;
    m_bufferCount = std::clamp(m_bufferCount, 1, kMaxBuffers);
    // Kept apart because freeBuffers sets m_bufferCount to 0, while allocateBuffers must know how
    // many buffers to make at every opening.
    m_openingBuffers = m_bufferCount;
    // The division comes before the shift. 4096 bytes at 4 bytes a frame are 1024 frames; at 44100
    // Hz the shift is 0 and they stay 1024, at 22050 Hz it is 1 and they last as long as 2048
    // frames at 44100 Hz.
    m_bufferFrames = m_bufferBytes / soundBytesPerFrame(m_format) << soundRateShift(m_format);
}

SoundMix::~SoundMix()
{
    shutdown();
    // The output may wait for a callback still asking this mixer for its
    // lock, so it goes while the mixer is whole and unlocked.
    m_output.reset();
}

// Runs twice when shutdownProcessMixer ends the mixer, once there and once from the destructor, so
// every step has to bear repeating. The channels stop while the output is still open, because
// unlink tells a player that its sound ended only then.
void SoundMix::shutdown()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    stopAll();
    closeOutput();
    freeBuffers();
    m_scratch.clear();
    std::fill(std::begin(m_snapshot), std::end(m_snapshot), int16_t{0});
    std::fill(std::begin(m_snapshotOwners), std::end(m_snapshotOwners), nullptr);
    if (m_output)
        m_output->shutdownOutput();
}

bool SoundMix::isOutputOpen() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_output && m_output->isOpen();
}

bool SoundMix::hasChannels() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_channels != nullptr;
}

void SoundMix::tellFirstPlayer(bool active)
{
    if (m_channels && m_channels->player)
        m_channels->player->soundOutputActive(active);
}

// Buffers are allocated before the output opens, since an output may ask for them at once. When
// none could be made, or there is no output, the mixer stays closed and isOutputOpen tells the
// caller so.
void SoundMix::openOutput()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (isOutputOpen())
        return;
    m_idleBuffers = 0;
    allocateBuffers();
    // Times left from an earlier opening would otherwise be reported to the channels as buffers
    // just played.
    std::fill(std::begin(m_playedAt), std::end(m_playedAt), 0);
    if (m_bufferStorage[0] && m_output)
        m_output->open();
    else
        closeOutput();
    // Only an output that opened holds the player awake; a failed one would
    // never let go of it.
    if (isOutputOpen())
        tellFirstPlayer(true);
}

void SoundMix::closeOutput()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!isOutputOpen())
        return;
    tellFirstPlayer(false);
    m_output->close();
    // Buffers still submitted at the close are freed here, so that dropBuffer and isBufferFree
    // don't go on seeing them as in use.
    for (SoundOutputBuffer& record : m_records)
        record.state = SoundOutputBuffer::kFree;
    for (CSoundChannel* c = m_channels; c; c = c->next)
        c->lastBufferTime = 0;
}

// The output is shared, so it closes only when no channel belongs to another player. With an empty
// list the loop finds no objection and the output closes too.
void SoundMix::suspendForPlayer(const SoundMixClient* player)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (!isOutputOpen())
        return;
    for (const CSoundChannel* c = m_channels; c; c = c->next) {
        if (c->player != player)
            return;
    }
    closeOutput();
}

void SoundMix::resumeForPlayer(const SoundMixClient* player)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (isOutputOpen())
        return;
    for (CSoundChannel* c = m_channels; c; c = c->next) {
        if (c->player == player) {
            // The flag is set before the output opens, as the output may ask for a buffer straight
            // away. Only this player's first channel gets it, and mixChannel heeds it only for a
            // stream.
            c->fadeIn = true;
            openOutput();
            return;
        }
    }
}

void SoundMix::closeIfIdle()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // mixBuffer counts the idle buffers. With 1024-frame buffers the limit is passed at the 431st:
    // 430 * 1024 is 440320, 431 * 1024 is 441344. The product is taken in 64 bits so that a long
    // idle time can't overflow it.
    if (int64_t{m_idleBuffers} * m_bufferFrames > kIdleCloseFrames && m_output && m_output->mayCloseWhenIdle())
        closeOutput();
}

void SoundMix::setPlaybackMode(int32_t mode)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (mode == m_playbackMode)
        return;
    // Stored before the output is told, so that an output which asks playbackMode() while applying
    // the mode gets the new one.
    m_playbackMode = mode;
    if (m_output)
        m_output->applyPlaybackMode();
}

int32_t SoundMix::playbackMode() const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    return m_playbackMode;
}

void SoundMix::allocateScratchBuffers()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // scratchFor makes all buffers up to the index asked for, so asking for the last one spares
    // the mixing callback any allocation.
    scratchFor(kMaxChannels - 1);
}

// Makes the storage and its record but leaves m_bufferCount to the callers. It fails when
// m_outputFrames is still 0, so addBuffer adds nothing before allocateBuffers has set the size.
bool SoundMix::registerBuffer(int32_t index)
{
    const int32_t bytes = m_outputFrames * soundBytesPerFrame(m_format);
    if (bytes <= 0)
        return false;
    m_bufferStorage[index] = std::make_unique<uint8_t[]>(size_t(bytes));
    SoundOutputBuffer& record = m_records[index];
    record = SoundOutputBuffer{};
    record.data = m_bufferStorage[index].get();
    record.length = bytes;
    record.index = index;
    if (m_output)
        m_output->prepareBuffer(&record);
    return true;
}

void SoundMix::allocateBuffers()
{
    // Turns the length from 44100 Hz frames back into frames at the output's rate: 2048 at a shift
    // of 1 gives 1024. Buffers of that size already in place are kept across a close and a new
    // opening.
    const int32_t frames = m_bufferFrames >> soundRateShift(m_format);
    if (m_bufferStorage[0] && frames == m_outputFrames)
        return;
    freeBuffers();
    m_outputFrames = frames;
    for (int32_t i = 0; i < m_openingBuffers; ++i)
        m_bufferCount += registerBuffer(i) ? 1 : 0;
}

void SoundMix::freeBuffers()
{
    for (int32_t i = 0; i < kMaxBuffers; ++i) {
        m_bufferStorage[i].reset();
        m_records[i] = SoundOutputBuffer{};
    }
    m_bufferCount = 0;
}

void SoundMix::addBuffer(int32_t index)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= kMaxBuffers || m_bufferStorage[index] || m_bufferCount >= kMaxBuffers)
        return;
    if (registerBuffer(index))
        ++m_bufferCount;
}

// A submitted buffer can't be dropped, since the output may still be reading its memory.
void SoundMix::dropBuffer(int32_t index)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= kMaxBuffers || !m_bufferStorage[index] || m_records[index].state != SoundOutputBuffer::kFree)
        return;
    m_bufferStorage[index].reset();
    m_records[index] = SoundOutputBuffer{};
    --m_bufferCount;
}

bool SoundMix::isBufferFree(int32_t index) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= kMaxBuffers)
        return false;
    // A slot without storage counts as free, as nothing in it is in use; an index out of range
    // does not.
    return !m_bufferStorage[index] || m_records[index].state == SoundOutputBuffer::kFree;
}

void SoundMix::fillBuffer(int32_t index, bool silent)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= kMaxBuffers)
        return;
    // The buffer's previous contents are reported as played before it is filled anew, because the
    // mix overwrites each channel's bufferFrames entry for this index. A time of 0 means that
    // nothing is waiting to be reported.
    if (m_playedAt[index] != 0) {
        bufferPlayed(index, m_playedAt[index]);
        m_playedAt[index] = 0;
    }
    if (!m_bufferStorage[index])
        return;
    SoundOutputBuffer& record = m_records[index];
    if (m_output)
        m_output->lockBuffer(&record);
    // The mix is one 1024-frame 16-bit stereo buffer; an output of another
    // size hears silence rather than a part of it.
    if (silent || record.length != kMixedBytes)
        std::memset(record.data, silenceOf(m_format), size_t(record.length));
    else
        mixBuffer(index, reinterpret_cast<int16_t*>(record.data));
    record.state = SoundOutputBuffer::kSubmitted;
    if (m_output)
        m_output->submitBuffer(&record);
}

// The record is free again, but its frames aren't credited to the channels yet: the expected
// playing time is kept until fillBuffer reuses the index. The clock is that of the first channel's
// player, and without one the time stays 0, so nothing is reported.
void SoundMix::bufferSubmitted(int32_t index, int32_t latencyMs)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    if (index < 0 || index >= kMaxBuffers)
        return;
    m_records[index].state = SoundOutputBuffer::kFree;
    m_playedAt[index] = m_channels && m_channels->player ? m_channels->player->soundClock() + latencyMs : 0;
}

// Channels marked as stopped don't count, though they may still be in the list. Content of version
// class 8 and up is bound only by kMaxChannels; a new channel of class 7 or lower is also refused
// once kOlderContentChannels of its kind are playing.
bool SoundMix::withinLimits(int32_t versionClass) const
{
    int32_t active = 0;
    int32_t older = 0;
    for (const CSoundChannel* c = m_channels; c; c = c->next) {
        if (c->stopRequested)
            continue;
        ++active;
        older += c->versionClass < 8 ? 1 : 0;
    }
    return active < kMaxChannels && (versionClass > 7 || older < kOlderContentChannels);
}

// Answers true once the channel is in the list, which then holds a reference of its own. On false
// the channel was not added and the caller's reference is all there is.
bool SoundMix::startChannel(CSoundChannel* channel, int32_t versionClass)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    channel->inPoint = std::max(channel->inPoint, 0);
    channel->outPoint = std::max(channel->outPoint, 0);
    if (!withinLimits(versionClass)) {
        // A stop request must work even when the channels are used up, so it is carried out
        // although nothing can start.
        if (!channel->fetchBlock && (channel->syncFlags & 2))
            stopSoundData(channel->sound);
        return false;
    }
    if (isOutputOpen()) {
        m_idleBuffers = 0;
    } else {
        openOutput();
        if (!isOutputOpen()) {
            stopAll();
            return false;
        }
    }
    if (channel->scriptStarted)
        m_snapshotEnabled = true;
    refreshTimelineTransform(*channel);
    // A deferred channel joins the list unprepared; mixBuffer passes over it until
    // startDeferredChannels has prepared it.
    if (!channel->startDeferred && !prepareChannel(channel))
        return false;
    channel->previous = SoundFrameMemory{};
    channel->versionClass = versionClass;
    removeStoppedChannels();
    channel->addRef();
    channel->mixer = this;
    channel->next = nullptr;
    // Appending at the tail keeps the oldest channel first, and that channel's player supplies the
    // clock in bufferSubmitted.
    CSoundChannel** tail = &m_channels;
    while (*tail)
        tail = &(*tail)->next;
    *tail = channel;
    if (channel->player)
        channel->player->soundOutputActive(true);
    return true;
}

// Gives the channel a decoder opened at its starting frame, and answers false when there is
// nothing to play. It runs from startChannel, or from startDeferredChannels for a channel already
// in the list.
bool SoundMix::prepareChannel(CSoundChannel* channel)
{
    SoundData* sound = channel->sound;
    if (!sound)
        return false;
    if (!channel->decoder)
        channel->decoder = createSoundDecoder(platformDecoders(), soundCodec(sound->format));
    if (!channel->decoder)
        return false;
    std::fill(std::begin(channel->bufferFrames), std::end(channel->bufferFrames), 0);
    channel->lastBufferFrames = 0;
    // A stream takes its data block by block through fetchBlock, so it needs no range and ignores
    // the sync flags.
    if (channel->fetchBlock) {
        channel->lastBufferTime = channel->player ? channel->player->soundClock() : 0;
        channel->decoder->open(sound, true, sound->scanLength != 0);
        return true;
    }
    // Flag 2 only stops: every channel playing this sound ends and no new one starts. Flag 1
    // starts the sound only if no other channel is playing it.
    if (channel->syncFlags & 2) {
        stopSoundData(sound);
        return false;
    }
    // A deferred channel is in the list already: it is not the copy that
    // keeps it out.
    if ((channel->syncFlags & 1) && playsElsewhere(sound, channel))
        return false;
    // In and out points are in 44100 Hz frames, positions in the sound's own. At 22050 Hz the
    // shift is 1, so an in point of 44100 becomes frame 22050. The end can't pass the sound's last
    // sample, and an empty range is refused, which the loop in fillTimelineChannel depends on.
    const int32_t shift = soundRateShift(sound->format);
    channel->position = channel->inPoint >> shift;
    channel->endPosition = std::min(channel->outPoint >> shift, sound->sampleCount);
    channel->envelopePosition = 0;
    if (channel->position >= channel->endPosition)
        return false;
    channel->decoder->open(sound, true, sound->scanLength != 0);
    // Decoding into a null destination skips frames: the decoder has to run through everything
    // before the in point to reach it.
    if (channel->position > 0)
        channel->decoder->decode(nullptr, channel->position, 0);
    return true;
}

void SoundMix::removeStoppedChannels()
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    // Walking by the address of the link lets the first channel be removed like any other. A
    // channel is out of the list before unlink runs, so the player called there doesn't find it
    // any more.
    CSoundChannel** link = &m_channels;
    while (CSoundChannel* channel = *link) {
        if (!channel->stopRequested) {
            link = &channel->next;
            continue;
        }
        *link = channel->next;
        unlink(channel);
    }
}

void SoundMix::unlink(CSoundChannel* channel)
{
    if (channel->player && isOutputOpen())
        channel->player->soundOutputActive(false);
    // Frames mixed but not yet reported as played are counted now, because bufferPlayed no longer
    // reaches a channel outside the list.
    if (channel->versionClass > 9) {
        for (int32_t& frames : channel->bufferFrames) {
            channel->playedFrames += frames;
            frames = 0;
        }
        channel->lastBufferFrames = 0;
    }
    channel->next = nullptr;
    channel->stopRequested = false;
    channel->mixer = nullptr;
    // A completed channel with someone to tell goes to its player. This path returns before
    // release(), so the reference the list held is still outstanding when the player gets it.
    if (channel->completed && (channel->scriptStarted || channel->listener) && channel->player) {
        channel->player->channelCompleted(channel);
        return;
    }
    if (channel->scriptHold) {
        channel->listener = nullptr;
        channel->scriptHold.reset();
    }
    channel->release();
}

void SoundMix::requestStop(CSoundChannel* channel)
{
    channel->stopRequested = true;
}

// Marks all matches first and sweeps afterwards, so the walk never runs over a list that is
// changing under it. The predicate must not change the list either.
template <typename Matches>
void SoundMix::stopWhere(Matches matches)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (CSoundChannel* c = m_channels; c; c = c->next) {
        if (matches(*c))
            requestStop(c);
    }
    removeStoppedChannels();
}

void SoundMix::stopAll()
{
    stopWhere([](const CSoundChannel&) { return true; });
}

void SoundMix::stopSoundData(const SoundData* sound)
{
    stopWhere([sound](const CSoundChannel& c) { return c.sound == sound; });
}

void SoundMix::stopChannelsOfPlayer(const SoundMixClient* player)
{
    stopWhere([player](const CSoundChannel& c) { return c.player == player; });
}

void SoundMix::stopChannelsOfMovie(const void* owner)
{
    if (!owner)
        return;
    stopWhere([owner](const CSoundChannel& c) { return c.sound && c.sound->owner == owner; });
}

void SoundMix::stopChannelsOfObject(const void* movie, const AccessContext* movieContext)
{
    // Either key is enough for a match, and a null key matches nothing, so channels without a
    // movie or a source context aren't stopped by accident.
    stopWhere([movie, movieContext](const CSoundChannel& c) {
        return (movie && c.movie == movie) || (movieContext && c.sourceContext == movieContext);
    });
}

void SoundMix::stopAccessibleChannels(const AccessContext* context, const SoundMixClient* player)
{
    stopWhere([context, player](const CSoundChannel& c) { return c.player == player && mayAccess(context, c); });
}

bool SoundMix::hasInaccessibleChannel(const AccessContext* context) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const CSoundChannel* c = m_channels; c; c = c->next) {
        if (!mayAccess(context, *c))
            return true;
    }
    return false;
}

// Prepares the deferred channels of all players whose sound has a known format by now, but
// refreshes transforms and collects channels to refill only for the given player.
void SoundMix::startDeferredChannels(const SoundMixClient* player)
{
    CSoundChannel* refills[kMaxChannels];
    int32_t refillCount = 0;
    {
        std::lock_guard<std::recursive_mutex> hold(m_lock);
        CSoundChannel* c = m_channels;
        while (c) {
            if (c->startDeferred && !c->stopRequested && c->sound && c->sound->format != 0) {
                if (!prepareChannel(c)) {
                    // The failed channel is stopped and purged: walk again.
                    requestStop(c);
                    removeStoppedChannels();
                    c = m_channels;
                    continue;
                }
                c->startDeferred = false;
            }
            if (c->player == player)
                refreshTimelineTransform(*c);
            if (needsScriptSamples(*c, player) && refillCount < kMaxChannels) {
                // The reference keeps the channel alive once the lock is gone, even if script
                // stops it and it leaves the list. The release() after the refill gives it back.
                c->addRef();
                refills[refillCount++] = c;
            }
            c = c->next;
        }
    }
    // Script runs for the samples, and may stop channels: outside the lock,
    // each channel held.
    for (int32_t i = 0; i < refillCount; ++i) {
        refills[i]->listener->refillScriptSamples(*refills[i]);
        refills[i]->release();
    }
}

bool SoundMix::isSoundDataPlaying(const SoundData* sound) const
{
    return playsElsewhere(sound, nullptr);
}

bool SoundMix::playsElsewhere(const SoundData* sound, const CSoundChannel* except) const
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (const CSoundChannel* c = m_channels; c; c = c->next) {
        if (c->sound == sound && !c->stopRequested && c != except)
            return true;
    }
    return false;
}

void SoundMix::bufferPlayed(int32_t index, int32_t time)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (CSoundChannel* c = m_channels; c; c = c->next)
        c->bufferPlayed(index, time);
}

// The vector holds pointers to the buffers, so those already stored in m_sources stay valid when
// it grows for a later channel.
int16_t* SoundMix::scratchFor(int32_t heard)
{
    while (static_cast<int32_t>(m_scratch.size()) <= heard)
        m_scratch.push_back(std::make_unique<int16_t[]>(kBufferFrames * 2));
    return m_scratch[size_t(heard)].get();
}

// Goes back to the in point by opening the decoder anew and skipping to it. From version class 10
// on the count of played frames restarts too, so a reported position is measured from the start of
// the current pass.
void SoundMix::restartLoop(CSoundChannel& channel)
{
    if (channel.versionClass > 9) {
        std::fill(std::begin(channel.bufferFrames), std::end(channel.bufferFrames), 0);
        channel.playedFrames = 0;
    }
    channel.position = channel.inPoint >> soundRateShift(channel.sound->format);
    channel.decoder->open(channel.sound, true, false);
    if (channel.position > 0)
        channel.decoder->decode(nullptr, channel.position, 0);
}

// Answers the frames written at the sound's own rate, including silence that stands in for late
// data. bufferFrames counts only decoded frames, at 44100 Hz, so waiting doesn't move the playing
// position forward.
int32_t SoundMix::fillScriptChannel(CSoundChannel& channel, int32_t index, uint8_t* destination, int32_t need)
{
    SoundData& sound = *channel.sound;
    const int32_t shift = soundRateShift(sound.format);
    const int32_t frameBytes = soundBytesPerFrame(sound.format);
    int32_t written = 0;
    channel.bufferFrames[index] = 0;
    while (need > 0) {
        const int32_t n = std::min(need, channel.endPosition - channel.position);
        if (n < 0)
            break;
        int32_t got = 0;
        if (n >= 1 && !(sound.buffering && !sound.complete)) {
            got = channel.decoder->decode(destination ? destination + written * frameBytes : nullptr, n, 0);
            const int32_t status = channel.decoder->status();
            // A decoder that has failed or ended and gives nothing would keep the loop from
            // getting anywhere; mixChannel fills what remains with silence.
            if (got == 0 && (status == kDecoderFailed || status == kDecoderEnded))
                break;
        }
        channel.bufferFrames[index] += got << shift;
        if (n >= 1 && got >= n) {
            channel.position += n;
        } else if (sound.complete && !awaitsScriptSamples(channel)) {
            // The count is compared before it is lowered: with loops at 3 the tests are 3 > 1, 2 >
            // 1 and 1 > 1, so the sound plays three times. A count of 0 or 1 plays once.
            if (channel.loops-- > 1) {
                restartLoop(channel);
                continue;
            }
            channel.stopRequested = true;
            channel.completed = true;
            break;
        } else {
            // The data is late, not over. If 512 frames were asked for and 200 came, the other 312
            // become silence; the position moves by 200 so that nothing is lost, while need falls
            // by the full 512.
            sound.buffering = 1;
            if (destination)
                std::memset(destination + (written + got) * frameBytes, silenceOf(sound.format), size_t(n - got) * size_t(frameBytes));
            channel.position += got;
        }
        need -= n;
        written += n;
    }
    return written;
}

// Fills the buffer from blocks that fetchBlock supplies one after another, with silence for gaps
// and for data that hasn't come. A null destination still decodes, so an unheard stream keeps its
// place.
int32_t SoundMix::fillStreamChannel(CSoundChannel& channel, int32_t index, uint8_t* destination, int32_t need)
{
    SoundData& sound = *channel.sound;
    const int32_t shift = soundRateShift(sound.format);
    const int32_t frameBytes = soundBytesPerFrame(sound.format);
    // Limits how many supplied blocks may yield no frames before this buffer is given up. The
    // allowance grows with seekSamples: 1152 of them in blocks of 576 give 1152 / 576 + 8 = 10.
    // Once frames come, it is set to 32.
    int32_t tries = sound.samplesPerBlock != 0 ? sound.seekSamples / sound.samplesPerBlock + 8 : sound.seekSamples + 1;
    int32_t written = 0;
    channel.bufferFrames[index] = 0;
    while (need >= 1) {
        const int32_t n = std::min(need, channel.blockAvailable);
        if (n > 0) {
            uint8_t* at = destination ? destination + written * frameBytes : nullptr;
            int32_t decoded = n;
            if (channel.blockSilent || !channel.decoder) {
                if (at)
                    std::memset(at, silenceOf(sound.format), size_t(n) * size_t(frameBytes));
            } else {
                decoded = channel.decoder->decode(at, n, 0);
                if (decoded == 0 && (channel.starved || tries == 0))
                    break;
                // Without a fixed block size, a short decode makes the decoder start over on the
                // same sound before the rest is asked for. If 200 of 500 frames came,
                // blockAvailable keeps 300 for the next round.
                if (decoded > 0 && decoded < n && sound.samplesPerBlock == 0 && !channel.starved)
                    channel.decoder->reopen(&sound);
            }
            // Silence played while starved isn't counted, so the playing position waits for the
            // data. Silence from a gap in a supplied block is part of the sound and does count.
            if (!channel.starved)
                channel.bufferFrames[index] += decoded << shift;
            channel.blockAvailable -= decoded;
            need -= decoded;
            written += decoded;
            if (decoded > 0) {
                tries = 32;
                continue;
            }
        }
        const bool supplied = channel.fetchBlock(&channel);
        channel.starved = !supplied;
        if (supplied) {
            channel.waitingForData = false;
            --tries;
        }
        if (channel.blockAvailable >= 1) {
            channel.blockSilent = false;
            continue;
        }
        if (channel.gapPending) {
            channel.gapPending = false;
            // A negative count is a stretch of silence: -300 makes the next 300 frames silent.
            // Other values add none, and the loop goes on to the next block.
            if (channel.gapFrames < 0)
                channel.blockAvailable = -channel.gapFrames;
            channel.gapFrames = 0;
        } else {
            // Nothing to decode and no gap: one block's length of silence fills the time until the
            // next fetch. When that length is unknown the fill ends here.
            channel.blockAvailable = sound.samplesPerBlock;
            if (channel.blockAvailable == 0)
                break;
        }
        channel.blockSilent = true;
    }
    return written;
}

int32_t SoundMix::fillTimelineChannel(CSoundChannel& channel, uint8_t* destination, int32_t need)
{
    const int32_t frameBytes = soundBytesPerFrame(channel.sound->format);
    int32_t written = 0;
    while (need > 0) {
        const int32_t n = std::min(need, channel.endPosition - channel.position);
        if (n < 0)
            break;
        if (n < 1) {
            // This is the last pass when the count is below 2, so 3 plays three times, as in
            // fillScriptChannel. restartLoop always leaves at least one frame to play, because
            // prepareChannel refused an empty range; otherwise this loop would not end.
            if (channel.loops-- < 2) {
                channel.completed = channel.notifyCompletion;
                channel.stopRequested = true;
                break;
            }
            restartLoop(channel);
            continue;
        }
        channel.decoder->decode(destination ? destination + written * frameBytes : nullptr, n, 0);
        channel.position += n;
        need -= n;
        written += n;
    }
    return written;
}

// A transform set on the channel takes the place of the timeline's, while the player's global one
// applies in both cases.
SoundXform SoundMix::transformOf(const CSoundChannel& channel) const
{
    const SoundXform global = channel.player ? channel.player->globalSoundTransform() : SoundXform{};
    if (channel.transform)
        return SoundXform::concat(global, *channel.transform);
    // Identity for a channel no timeline started.
    return SoundXform::concat(channel.timelineTransform, global);
}

// Each sprite's or movie root's transform after those inside it.
SoundXform SoundMix::timelineTransform(ScriptThread& timeline)
{
    const SObject* node = timeline.displayNode();
    if (!node)
        return timeline.streamSoundState()->transform;
    SoundXform chain;
    // The walk goes up from the timeline's node and stops at the node without a parent, whose own
    // transform is left out. A node counts only when it is its thread's display node, so a
    // thread's transform isn't applied again for other nodes.
    for (; node && node->parent(); node = node->parent()) {
        const int32_t kind = node->kind();
        ScriptThread* own = node->thread();
        if (own && own->displayNode() == node && (kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot || kind == SCharacter::kStagePlaceholder))
            chain = SoundXform::concat(chain, own->streamSoundState()->transform);
    }
    return chain;
}

// The result is kept in the channel, so the mixing callback doesn't have to walk the display tree.
// It is brought up to date at the start and by startDeferredChannels.
void SoundMix::refreshTimelineTransform(CSoundChannel& channel)
{
    if (channel.timeline)
        channel.timelineTransform = timelineTransform(*channel.timeline);
}

// The channel doesn't own its timeline, so this has to be called before the timeline goes. The
// sound plays on with the last transform worked out for it.
void SoundMix::detachTimeline(const ScriptThread* timeline)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    for (CSoundChannel* c = m_channels; c; c = c->next) {
        if (c->timeline == timeline)
            c->timeline = nullptr;
    }
}

// A peak is the distance from the lowest to the highest sample of a side: left samples between
// -1000 and 3000 give 4000, and silence gives 0. Even indexes are left, odd ones right.
void SoundMix::measurePeaks(CSoundChannel& channel, const int16_t* samples)
{
    int32_t low[2] = {32767, 32767};
    int32_t high[2] = {-32768, -32768};
    for (int32_t i = 0; i < kBufferFrames * 2; ++i) {
        low[i & 1] = std::min<int32_t>(low[i & 1], samples[i]);
        high[i & 1] = std::max<int32_t>(high[i & 1], samples[i]);
    }
    channel.leftPeak = high[0] - low[0];
    channel.rightPeak = high[1] - low[1];
}

// Produces one buffer of a channel. Scratch is null for channels beyond kMaxChannels: they are
// decoded and moved on in time but not heard, so they are in the right place when a slot becomes
// free.
void SoundMix::mixChannel(CSoundChannel& channel, int32_t index, int16_t* scratch)
{
    SoundData& sound = *channel.sound;
    // Frames at the sound's own rate that last as long as one mixed buffer: 1024 at 44100 Hz, 512
    // at 22050 Hz. The conversion below needs all of them, which is why the missing ones are
    // padded first.
    const int32_t need = kBufferFrames >> soundRateShift(sound.format);
    auto* bytes = reinterpret_cast<uint8_t*>(scratch);
    const int32_t written = channel.fetchBlock      ? fillStreamChannel(channel, index, bytes, need)
                            : channel.scriptStarted ? fillScriptChannel(channel, index, bytes, need)
                                                    : fillTimelineChannel(channel, bytes, need);
    const bool fading = channel.fetchBlock && channel.fadeIn;
    // Cleared for every kind of channel, so a fade lasts one buffer and can't come back later.
    channel.fadeIn = false;
    if (!channel.scriptStarted && !channel.fetchBlock)
        channel.bufferFrames[index] = written << soundRateShift(sound.format);
    if (scratch) {
        // Frames a failing or ended decoder never wrote are silence, not the
        // previous buffer's audio.
        const int32_t frameBytes = soundBytesPerFrame(sound.format);
        std::memset(bytes + written * frameBytes, silenceOf(sound.format), size_t(need - written) * size_t(frameBytes));
        SoundFrameConverter::toOutput(bytes, need, sound.format, channel.previous);
        // Muting comes after the decoding and conversion, so a muted channel keeps its position
        // and its last frame and goes on without a jump when it is heard again.
        if (channel.player && channel.player->soundMuted())
            std::memset(scratch, 0, kBufferFrames * kOutputFrameBytes);
        if (fading)
            applyFadeIn(scratch);
        // The envelope comes before the channel's volume, and the peaks are measured last, so they
        // show what goes into the mix.
        SoundEnvelope(channel.envelope, channel.envelopePointCount).apply(scratch, kBufferFrames, channel.envelopePosition);
        transformOf(channel).apply(scratch, kBufferFrames, true);
        if (channel.peaksRequested)
            measurePeaks(channel, scratch);
    }
    // Counts in 44100 Hz frames and moves by a whole buffer even when the channel delivered less,
    // so the envelope follows time and not data.
    channel.envelopePosition += kBufferFrames;
}

void SoundMix::applyFadeIn(int16_t* samples)
{
    // The ramp rises from 0 to 32768, the envelope's full level, and is cut to one buffer's
    // length. As it is applied only once, a longer one would jump to full volume at the next
    // buffer.
    const SoundEnvelopePoint ramp[2] = {{0, 0, 0}, {std::min(kBufferFrames, kFadeInFrames), 32768, 32768}};
    SoundEnvelope(ramp, 2).apply(samples, kBufferFrames, 0);
}

void SoundMix::sum(int32_t heard, int16_t* output)
{
    constexpr int32_t samples = kBufferFrames * 2;
    if (heard == 0) {
        std::memset(output, 0, samples * sizeof(int16_t));
        return;
    }
    // A single channel is copied as it is, since nothing can overflow.
    if (heard == 1) {
        std::memcpy(output, m_sources[0], samples * sizeof(int16_t));
        return;
    }
    std::memset(m_accumulator, 0, sizeof m_accumulator);
    for (int32_t s = 0; s < heard; ++s) {
        const int16_t* source = m_sources[s];
        for (int32_t i = 0; i < samples; ++i)
            m_accumulator[i] += source[i];
    }
    // Limiting comes after all channels are added, so loud ones can cancel out: 30000 + 10000 -
    // 15000 gives 25000 untouched, while 30000 + 10000 alone is held at 32767.
    for (int32_t i = 0; i < samples; ++i)
        output[i] = static_cast<int16_t>(std::clamp(m_accumulator[i], -32768, 32767));
}

// Splits the first kSnapshotFrames frames of the mix into sides: the left samples fill the first
// half of m_snapshot, the right ones the second.
void SoundMix::takeSnapshot(const int16_t* output)
{
    for (int32_t i = 0; i < kSnapshotFrames; ++i) {
        m_snapshot[i] = output[2 * i];
        m_snapshot[kSnapshotFrames + i] = output[2 * i + 1];
    }
}

void SoundMix::mixBuffer(int32_t index, int16_t* output)
{
    std::lock_guard<std::recursive_mutex> hold(m_lock);
    int32_t heard = 0;
    bool allIdle = true;
    for (CSoundChannel* c = m_channels; c; c = c->next) {
        if (c->startDeferred) {
            // A channel waiting for its start keeps the idle count at 0, so the output isn't
            // closed before it can play.
            allIdle = false;
            continue;
        }
        // Paused channels don't move on, and they don't count against idleness: a mix of nothing
        // but paused ones still brings the output nearer to its closing.
        if (c->stopRequested || (c->player && c->player->soundPaused()))
            continue;
        allIdle = allIdle && c->fetchBlock && c->waitingForData;
        int16_t* scratch = nullptr;
        if (heard < kMaxChannels) {
            if (m_snapshotEnabled)
                m_snapshotOwners[heard] = c->ownerContext;
            scratch = scratchFor(heard);
            m_sources[heard++] = scratch;
        }
        mixChannel(*c, index, scratch);
    }
    sum(heard, output);
    // A buffer is idle when no channel ran, or when those that ran were all streams still waiting
    // for data. One busy channel starts the count again from 0.
    m_idleBuffers = allIdle ? m_idleBuffers + 1 : 0;
    if (!m_snapshotEnabled)
        return;
    std::fill(std::begin(m_snapshotOwners) + heard, std::end(m_snapshotOwners), nullptr);
    if (heard == 0)
        std::fill(std::begin(m_snapshot), std::end(m_snapshot), int16_t{0});
    else
        takeSnapshot(output);
}

} // namespace coreplayer
