// A timeline's streaming sound: the format its SoundStreamHead gives, the
// channel its first SoundStreamBlock starts, and the pump through which the
// channel reads the timeline's blocks ahead of its frames.

#include <algorithm>
#include <cmath>
#include <vector>

#include "player/core/player/CorePlayer.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/OlderSoundCompletion.h"
#include "player/media/sound/SoundDecoder.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ControlTags.h"
#include "player/swf/DefinitionTags.h"
#include "player/swf/LoadedSoundMovie.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TimelineSound.h"

namespace coreplayer {

namespace {

// The tags the pump reads besides the control tags.
enum PumpedTag : int {
    kEndTag = 0,
    kDefineSoundTag = 14,
};
constexpr int kShowFrameTag = ControlTags::kShowFrame;
constexpr int kStartSoundTag = ControlTags::kStartSound;
constexpr int kStreamBlockTag = ControlTags::kSoundStreamBlock;
constexpr int kStartSound2Tag = ControlTags::kStartSound2;
constexpr int kLoadedSoundTag = LoadedSoundMovie::kSoundLoadTag;

// Without a player the pump waits this long for data to build up again.
constexpr int32_t kDefaultLeadMs = 5000;
// Frames to wait for when the movie gives no frame interval.
constexpr int32_t kDefaultLeadFrames = 100;
// The only codecs a stream may start with.
constexpr int32_t kLastStreamCodec = kSoundCodecNellymoser;

bool pumpChannel(CSoundChannel* channel)
{
    return static_cast<ScriptThread*>(channel->streamOwner)->pumpStreamSound(*channel);
}

bool isNellymoser(int32_t codec)
{
    return codec == kSoundCodecNellymoser16k || codec == kSoundCodecNellymoser8k || codec == kSoundCodecNellymoser;
}

} // namespace

void ScriptThread::readStreamHead()
{
    StreamSoundState& state = *streamSoundState();
    const int32_t playbackFlags = m_stream.readU8();
    const int32_t formatByte = m_stream.readU8();
    const int32_t sampleCount = m_stream.readU16();
    const int32_t seekSamples = soundCodec(formatByte) == kSoundCodecMp3 ? m_stream.readU16() : 0;
    const bool fromSoundLoad = m_movie && (m_movie->requestFlags() & ScriptPlayer::kRequestStreamSound);
    // A channel playing the stream decodes from the format: it changes
    // between two of the mixer's passes.
    SoundMix* mixer = state.channel ? SoundMix::processMixer() : nullptr;
    if (mixer)
        mixer->lockMixer();
    SoundData& format = state.format;
    state.playbackFlags = playbackFlags;
    format.format = formatByte;
    format.sampleCount = sampleCount;
    format.data = nullptr;
    format.dataLength = 0;
    state.fromSoundLoad = fromSoundLoad;
    format.samplesPerBlock = fromSoundLoad ? 0 : sampleCount;
    format.seekSamples = seekSamples;
    if (mixer)
        mixer->unlockMixer();
}

void ScriptThread::startStreamSound()
{
    CorePlayer* player = m_movie ? m_movie->player() : nullptr;
    StreamSoundState& state = *streamSoundState();
    if (!player || !isPlaying() || m_movie->soundsDisabled() || !player->sound().enabled
        || (state.format.format & 0xf0) > kLastStreamCodec)
        return;
    auto* channel = new CSoundChannel();
    channel->addRef();
    channel->player = player;
    channel->sourceContext = channel->ownerContext = m_movie->securityContext();
    channel->movie = m_movie;
    channel->sound = &state.format;
    // The sound's clock starts where the timeline stands.
    const int32_t blockFrames = state.format.samplesPerBlock << soundRateShift(state.format.format);
    channel->playedFrames = m_currentFrame < 1 ? 0 : m_currentFrame * blockFrames;
    channel->fetchBlock = pumpChannel;
    channel->streamOwner = this;
    channel->timeline = this;
    // A loaded streaming sound plays for the older Sound that loaded it.
    if (ScriptObject* sound = state.fromSoundLoad ? m_movie->soundObject().asObject() : nullptr)
        OlderSoundCompletion::give(*channel, *player, *sound);
    state.channel = channel;
    player->streamSoundTimelines().add(this);
    state.ended = false;
    state.framesCounted = m_currentFrame;
    // The pump reads this block again, from its header.
    state.pumpPosition = m_stream.tagStart();
    if (SoundMix::ensureAudioOutput().startChannel(channel, m_movie->swfVersion()))
        return;
    state.channel = nullptr;
    channel->release();
    player->streamSoundTimelines().remove(this);
}

void ScriptThread::stopStreamSound()
{
    if (!m_streamSound || !m_streamSound->channel)
        return;
    leaveStreamChannel();
    // What the pump passed ahead of the timeline still happens, once.
    runPassedStreamTags();
}

// The channel ended by itself: a Sound it plays for hears so.
void ScriptThread::endStreamSound()
{
    if (!m_streamSound || !m_streamSound->channel)
        return;
    SoundMix* mixer = SoundMix::processMixer();
    if (mixer)
        mixer->lockMixer();
    m_streamSound->channel->completed = m_streamSound->channel->notifyCompletion;
    if (mixer)
        mixer->unlockMixer();
    stopStreamSound();
}

void ScriptThread::leaveStreamChannel()
{
    if (!m_streamSound || !m_streamSound->channel)
        return;
    // The mixer lets go of the channel under its lock before the state does:
    // a pump under way still has its block to fill.
    CSoundChannel* channel = m_streamSound->channel;
    channel->stop();
    m_streamSound->channel = nullptr;
    channel->release();
    if (CorePlayer* player = m_movie ? m_movie->player() : nullptr)
        player->streamSoundTimelines().remove(this);
    m_streamSound->resumePending = isMainTimeline();
}

void ScriptThread::resetStreamSound()
{
    if (!m_streamSound)
        return;
    leaveStreamChannel();
    m_streamSound->passedTags.clear();
    m_streamSound->playbackFlags = StreamSoundState::kDefaultPlaybackFlags;
}

// After the stream ran dry: a movie waits until the frames of the sound
// buffer's lead have arrived past the pump, or all of it has; a loaded
// sound file until the lead has passed since it ran dry.
bool ScriptThread::streamResumeReady(const StreamSoundState& state) const
{
    const CorePlayer* player = m_movie->player();
    const int32_t leadMs = player ? player->sound().bufferTime * 1000 : kDefaultLeadMs;
    if (!state.fromSoundLoad) {
        const double interval = m_movie->frameInterval();
        const int32_t frames = interval > 0 ? static_cast<int32_t>(std::lround(leadMs / interval)) : kDefaultLeadFrames;
        const bool allArrived = m_movie->declaredLength() >= 0 && m_movie->bytesLoaded() >= m_movie->declaredLength();
        return allArrived || m_movie->framesLoaded() >= state.framesCounted + frames;
    }
    return !m_movie->streamStarved() || !player || player->soundClock() - m_movie->streamStarvedAt() >= leadMs;
}

bool ScriptThread::pumpStreamSound(CSoundChannel& channel)
{
    if (!m_streamSound)
        return false;
    StreamSoundState& state = *m_streamSound;
    if (state.ended)
        return false;
    if (state.resumePending) {
        if (!streamResumeReady(state))
            return false;
        state.resumePending = false;
    }
    SwfStream tags;
    tags.shareBlock(m_stream.block());
    for (;;) {
        tags.setPosition(state.pumpPosition);
        const int code = tags.readTagHeader(m_bytesLoaded.load(std::memory_order_acquire), nullptr);
        if (code == SwfStream::kTagIncomplete) {
            CorePlayer* player = m_movie->player();
            m_movie->noteStreamStarved(player ? player->soundClock() : 0);
            state.resumePending = true;
            return m_movie->declaredLength() >= 0 && m_movie->bytesLoaded() >= m_movie->declaredLength();
        }
        if (code == SwfStream::kTagBad) {
            if (CorePlayer* player = m_movie->player())
                player->setAborting(true);
            return false;
        }
        state.pumpPosition = tags.tagEnd();
        switch (code) {
        case kEndTag:
            state.ended = true;
            return true;
        case kShowFrameTag:
            ++state.framesCounted;
            return true;
        case kDefineSoundTag:
        case kLoadedSoundTag:
        case kStartSoundTag:
        case kStartSound2Tag:
            state.passedTags.push_back(tags.tagStart());
            break;
        case kStreamBlockTag:
            feedStreamBlock(tags, channel);
            break;
        default:
            break;
        }
    }
}

void ScriptThread::runPassedStreamTags()
{
    if (!m_streamSound)
        return;
    std::vector<int32_t> passed;
    {
        SoundMix* mixer = SoundMix::processMixer();
        if (mixer)
            mixer->lockMixer();
        passed.swap(m_streamSound->passedTags);
        if (mixer)
            mixer->unlockMixer();
    }
    SwfStream tags;
    tags.shareBlock(m_stream.block());
    for (const int32_t at : passed) {
        tags.setPosition(at);
        const int code = tags.readTagHeader(m_bytesLoaded, nullptr);
        if (code == kDefineSoundTag || code == kLoadedSoundTag)
            DefinitionTags::defineSound(*this, tags);
        else if (code == kStartSoundTag || code == kStartSound2Tag)
            startTimelineSound(*this, tags, code == kStartSound2Tag);
    }
}

// The block at the stream's position becomes the channel's: its frame
// count, and for MP3 the seek its header carries.
void ScriptThread::feedStreamBlock(SwfStream& tag, CSoundChannel& channel)
{
    StreamSoundState& state = *m_streamSound;
    SoundData& format = state.format;
    const int32_t codec = soundCodec(format.format);
    if (isNellymoser(codec)) {
        channel.blockAvailable = (tag.tagEnd() - tag.position()) * 4;
    } else if (codec == kSoundCodecMp3) {
        channel.blockAvailable = tag.readU16();
        channel.gapFrames = static_cast<int16_t>(tag.readU16());
        channel.gapPending = true;
    } else {
        channel.blockAvailable = format.sampleCount;
    }
    format.data = tag.data() ? tag.data() + tag.position() : nullptr;
    format.dataLength = std::max(tag.tagEnd() - tag.position(), 0);
    if (!channel.decoder) {
        channel.position = 0;
        return;
    }
    // The stream's latency seek is the MP3 skip below, not the decoder's own.
    const int32_t latency = format.seekSamples;
    format.seekSamples = 0;
    const bool resync = state.resync.load(std::memory_order_acquire);
    channel.decoder->open(&format, resync, state.fromSoundLoad);
    format.seekSamples = latency;
    if (codec == kSoundCodecMp3)
        skipStreamLatency(state, channel);
}

void ScriptThread::markStreamResync()
{
    if (m_streamSound)
        m_streamSound->resync.store(true, std::memory_order_release);
}

// After a resynchronisation the first MP3 block that holds frames drops the
// seek its header gives; a negative seek leaves the skip to the next one.
void ScriptThread::skipStreamLatency(StreamSoundState& state, CSoundChannel& channel)
{
    if (state.resync.exchange(false, std::memory_order_acq_rel)) {
        if (channel.blockAvailable > 0 || channel.gapFrames != 0)
            state.skipPending = true;
        else
            return;
    }
    if (state.skipPending && channel.blockAvailable > 0) {
        state.skipPending = false;
        const int32_t seek = channel.gapFrames;
        channel.blockAvailable -= seek;
        if (seek > 0)
            channel.decoder->decode(nullptr, seek, 0);
        else if (seek < 0)
            state.skipPending = true;
    }
}

} // namespace coreplayer
