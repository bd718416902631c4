/*
 * Answers script questions about the player's whole sound output. Some state belongs to the
 * calling code's player (the global transform and the buffer time), the rest to the one mixer of
 * the process. Getters only look at that mixer and fall back to a default when there is none,
 * while the playback mode and speakerphone setters create it. Arguments are checked before access
 * rights, and both before anything changes.
 */
#include "api/media/SoundMixerClass.h"

#include <algorithm>
#include <cstring>

#include "api/media/SoundAccess.h"
#include "api/media/SoundSpectrum.h"
#include "api/media/SoundTransformConversion.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/media/SoundOutputPlatform.h"
#include "player/media/sound/SoundMix.h"
#include "player/net/security/SecurityContext.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidParameter = 2004;

// Indexed by the mixer's mode number, so the order has to follow the SoundMix constants.
constexpr const char* kPlaybackModes[] = {"media", "voice", "ambient"};

PlayerToplevel* toplevelOf(razuvez::MethodEnv* env) { return PlayerToplevel::from(env->toplevel()); }
CorePlayer* playerOf(razuvez::MethodEnv* env) { return toplevelOf(env)->playerCore()->player(); }

} // namespace

razuvez::VmObject* SoundMixerClass::soundTransform(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return razuvez::atomObject(newSoundTransform(toplevelOf(env), playerOf(env)->globalSoundTransform()));
}

void SoundMixerClass::setSoundTransform(razuvez::VmObject*, razuvez::VmObject* sndTransform, razuvez::MethodEnv* env)
{
    // The null check has to come first, since the object is dereferenced below.
    toplevelOf(env)->checkNotNull(sndTransform, "sndTransform");
    SoundAccess::requireStageOwnerAccess(env);
    playerOf(env)->setGlobalSoundTransform(soundXformFromTransform(toplevelOf(env), sndTransform->toAtom()));
}

void SoundMixerClass::stopAll(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    // Without a mixer no channel exists, so there is nothing to stop. With one, the caller's
    // access decides which channels are stopped.
    if (SoundMix* mixer = SoundMix::processMixer())
        mixer->stopAccessibleChannels(SoundAccess::caller(env), playerOf(env));
}

bool SoundMixerClass::areSoundsInaccessible(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const SoundMix* mixer = SoundMix::processMixer();
    return mixer && mixer->hasInaccessibleChannel(SoundAccess::caller(env));
}

int32_t SoundMixerClass::bufferTime(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    return playerOf(env)->sound().bufferTime;
}

void SoundMixerClass::setBufferTime(razuvez::VmObject*, int32_t bufferTime, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNonNegative(bufferTime, "bufferTime");
    SoundAccess::requireStageOwnerAccess(env);
    playerOf(env)->sound().bufferTime = bufferTime;
}

razuvez::String* SoundMixerClass::audioPlaybackMode(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    const SoundMix* mixer = SoundMix::processMixer();
    const int32_t mode = mixer ? mixer->playbackMode() : SoundMix::kMedia;
    // A mode outside the table reads as "media", which keeps the index in range.
    return env->core()->internCString(kPlaybackModes[mode >= 0 && mode <= SoundMix::kAmbient ? mode : 0]);
}

void SoundMixerClass::setAudioPlaybackMode(razuvez::VmObject*, razuvez::String* mode, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(mode, "audioPlaybackMode");
    const razuvez::StringUtf8View text(mode);
    // -1 stands for "not accepted". The comparison is case-sensitive, and "ambient" from content
    // below version 23 stays at -1, so it gets the same argument error as an unknown word.
    int32_t chosen = -1;
    if (std::strcmp(text.c_str(), "media") == 0)
        chosen = SoundMix::kMedia;
    else if (std::strcmp(text.c_str(), "voice") == 0)
        chosen = SoundMix::kVoice;
    else if (std::strcmp(text.c_str(), "ambient") == 0 && playerOf(env)->currentSwfVersion() >= kFirstAmbientVersion)
        chosen = SoundMix::kAmbient;
    if (chosen < 0)
        env->toplevel()->throwArgumentError(kErrInvalidParameter);
    SoundMix::ensureAudioOutput().setPlaybackMode(chosen);
}

bool SoundMixerClass::useSpeakerphoneForVoice(razuvez::VmObject*, razuvez::MethodEnv*)
{
    const SoundMix* mixer = SoundMix::processMixer();
    if (!mixer)
        return false;
    // An open output holds the current setting; before there is one, the value kept by the mixer
    // answers. The setter below makes the same choice, so a value reads back from where it was
    // written.
    return (mixer->output() ? mixer->output()->speakerphone() : mixer->speakerphone()) != 0;
}

void SoundMixerClass::setUseSpeakerphoneForVoice(razuvez::VmObject*, bool value, razuvez::MethodEnv*)
{
    SoundMix& mixer = SoundMix::ensureAudioOutput();
    if (mixer.output())
        mixer.output()->setSpeakerphone(value ? 1 : 0);
    else
        mixer.storeSpeakerphone(value ? 1 : 0);
}

// Works on copies of the last played samples and of the channels' owners. Access is required for
// each owner in the snapshot before any value is written, so a refusal leaves the caller's array
// as it was.
void SoundMixerClass::computeSpectrum(razuvez::VmObject*, razuvez::ByteArrayObject* outputArray, bool fftMode,
                                      int32_t stretchFactor, razuvez::MethodEnv* env)
{
    toplevelOf(env)->checkNotNull(outputArray, "sound");
    toplevelOf(env)->checkNonNegative(stretchFactor, "stretchFactor");
    SoundMix* mixer = SoundMix::processMixer();
    if (!mixer)
        return;
    int16_t snapshot[2 * SoundSpectrum::kSnapshotFrames];
    const AccessContext* owners[SoundMix::kMaxChannels];
    {
        // Samples and owners are copied under one hold so that they describe the same moment. The
        // hold ends with this block, before the access checks and the computation.
        SoundMixerHold hold(*mixer);
        std::memcpy(snapshot, mixer->snapshot(), sizeof(snapshot));
        std::copy_n(mixer->snapshotOwners(), SoundMix::kMaxChannels, owners);
    }
    for (const AccessContext* owner : owners) {
        if (owner)
            SoundAccess::requireContentAccess(owner->asSecurityContext(), "SoundMixer.computeSpectrum", env);
    }
    float values[SoundSpectrum::kValues];
    SoundSpectrum::compute(snapshot, fftMode, stretchFactor, values);
    razuvez::ByteArray& array = outputArray->byteArray();
    // Each value is a 4-byte float. The length is set first and the position rewound, so older
    // content is overwritten from the start and nothing longer remains behind it.
    array.setLength(SoundSpectrum::kValues * 4);
    array.setPosition(0);
    for (const float value : values)
        outputArray->stream().writeFloat(value);
    // Script reads from the current position, so it is put back to the first value.
    array.setPosition(0);
}

} // namespace coreplayer::api
