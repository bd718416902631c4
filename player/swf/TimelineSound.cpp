/*
 * Builds a channel for a sound character and starts it on the mixer. Tag and id callers resolve
 * the character first and end in startSoundCharacter(), which reads the sound info from the
 * stream; startSoundCharacterAt() gets its start point and loops as arguments instead. A character
 * that can't be found travels on as null and ends quietly when no channel is made for it.
 */
#include "player/swf/TimelineSound.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/SCharacter.h"
#include "player/media/CSoundChannel.h"
#include "player/media/sound/OlderSoundCompletion.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ControlTags.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/SwfStream.h"

namespace coreplayer {

namespace {

// A channel of the movie's sound record; null for a record that is no sound.
CSoundChannel* newSoundChannel(CorePlayer& player, ScriptPlayer* movie, SCharacter* sound, ScriptThread* timeline)
{
    const SoundData* record = sound && sound->kind == SCharacter::kSound ? sound->definedSound() : nullptr;
    if (!record)
        return nullptr;
    auto* channel = new CSoundChannel();
    // This reference belongs to the caller, which must release it exactly once, whether or not the
    // channel was started.
    channel->addRef();
    channel->player = &player;
    channel->sourceContext = channel->ownerContext = movie->securityContext();
    channel->movie = movie;
    channel->timeline = timeline;
    channel->sound = const_cast<SoundData*>(record);
    return channel;
}

} // namespace

void startSoundCharacter(CorePlayer& player, ScriptPlayer* movie, SCharacter* sound, SwfStream& stream,
                         ScriptThread* timeline, int32_t version, const SoundXform* transform)
{
    CSoundChannel* channel = stream.error() ? nullptr : newSoundChannel(player, movie, sound, timeline);
    if (!channel)
        return;
    stream.readSoundInfo(channel);
    if (transform)
        channel->setTransform(*transform);
    // Reading the sound info can itself fail; the channel is then not started but still released
    // below.
    if (!stream.error())
        SoundMix::ensureAudioOutput().startChannel(channel, version);
    channel->release();
}

void startSoundCharacterAt(CorePlayer& player, ScriptPlayer* movie, SCharacter* sound, ScriptThread* timeline,
                           int32_t version, int32_t inPoint, int32_t loops, ScriptObject& scriptSound)
{
    CSoundChannel* channel = newSoundChannel(player, movie, sound, timeline);
    if (!channel)
        return;
    channel->inPoint = inPoint;
    channel->loops = loops;
    // Given before the start, so the channel already has its completion when the mixer takes it.
    OlderSoundCompletion::give(*channel, player, scriptSound);
    SoundMix::ensureAudioOutput().startChannel(channel, version);
    channel->release();
}

void startDefinedSound(CorePlayer& player, ScriptPlayer* movie, uint16_t id, SwfStream& stream, ScriptThread* timeline,
                       int32_t version, const SoundXform* transform)
{
    // Id 0, a missing movie and a failed stream all give null. newSoundChannel() tests the sound
    // before it touches the movie, so a null movie is never dereferenced.
    SCharacter* sound = id && movie && !stream.error() ? movie->findCharacter(id) : nullptr;
    startSoundCharacter(player, movie, sound, stream, timeline, version, transform);
}

void startTimelineSound(ScriptThread& thread, SwfStream& stream, bool byClass)
{
    ScriptPlayer* movie = thread.movie();
    CorePlayer* player = movie ? movie->player() : nullptr;
    if (!player || movie->soundsDisabled())
        return;
    if (!byClass) {
        // The id is read before the call is entered, which leaves the stream at the sound info
        // that follows it.
        startDefinedSound(*player, movie, stream.readU16(), stream, &thread, movie->swfVersion(), nullptr);
        return;
    }
    // Only a script movie has the name read from its stream.
    const char* className = movie->runsScript3() ? stream.readString() : nullptr;
    SCharacter* sound = ControlTags::classCharacter(movie, className);
    startSoundCharacter(*player, movie, sound, stream, &thread, movie->swfVersion(), nullptr);
}

} // namespace coreplayer
