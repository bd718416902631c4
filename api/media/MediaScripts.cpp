// The script halves of the sound classes and the bindings of their natives:
// Sound's constructor and load, SoundLoaderContext's defaults, and the
// classes whose instances carry a native part (Sound, SoundChannel).

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/SoundChannelClass.h"
#include "api/media/SoundChannelObject.h"
#include "api/media/SoundClass.h"
#include "api/media/SoundMixerClass.h"
#include "api/media/SoundObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::builtin::compiled;
using razuvez::builtin::native;

constexpr double kDefaultBufferTime = 1000;

Atom soundLoaderContextInstanceInit(razuvez::VmObject* self, double bufferTime, bool checkPolicyFile,
                                    razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    frame.setProperty(frame.publicName("bufferTime"), self->toAtom(), frame.toAtom(bufferTime));
    frame.setProperty(frame.publicName("checkPolicyFile"), self->toAtom(), frame.toAtom(checkPolicyFile));
    return razuvez::undefinedAtom;
}

Atom soundBuildLoaderContext(razuvez::VmObject*, Atom context, razuvez::MethodEnv* env)
{
    if (!razuvez::isNullOrUndefined(context))
        return context;
    razuvez::CompiledFrame frame(env);
    razuvez::VmObject* contextClass = PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_media_SoundLoaderContext);
    return frame.construct(contextClass->toAtom(), frame.toAtom(kDefaultBufferTime), frame.toAtom(false));
}

Atom soundLoad(razuvez::VmObject* self, Atom stream, Atom context, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const Atom chosen = soundBuildLoaderContext(self, context, env);
    const bool checkPolicyFile = frame.toBoolean(frame.getProperty(frame.publicName("checkPolicyFile"), chosen));
    const double bufferTime = frame.toNumber(frame.getProperty(frame.publicName("bufferTime"), chosen));
    SoundClass::load(static_cast<SoundObject*>(self), stream, checkPolicyFile, bufferTime, env);
    return razuvez::undefinedAtom;
}

Atom soundInstanceInit(razuvez::VmObject* self, Atom stream, Atom context, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    SoundClass::recordCreator(static_cast<SoundObject*>(self), env);
    frame.callProperty(frame.publicName("load"), self->toAtom(), stream, context);
    return razuvez::undefinedAtom;
}

Atom objectOnlyInstanceInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

const ApiBindings kMediaBindings{
    {
        native<&SoundChannelClass::position>(methods::zephyl_media_SoundChannel_position_get),
        native<&SoundChannelClass::soundTransform>(methods::zephyl_media_SoundChannel_soundTransform_get),
        native<&SoundChannelClass::setSoundTransform>(methods::zephyl_media_SoundChannel_soundTransform_set),
        native<&SoundChannelClass::stop>(methods::zephyl_media_SoundChannel_stop),
        native<&SoundChannelClass::leftPeak>(methods::zephyl_media_SoundChannel_leftPeak_get),
        native<&SoundChannelClass::rightPeak>(methods::zephyl_media_SoundChannel_rightPeak_get),
        native<&SoundClass::load>(methods::zephyl_media_Sound_private__load),
        native<&SoundClass::play>(methods::zephyl_media_Sound_play),
        native<&SoundClass::close>(methods::zephyl_media_Sound_close),
        native<&SoundClass::length>(methods::zephyl_media_Sound_length_get),
        native<&SoundClass::isBuffering>(methods::zephyl_media_Sound_isBuffering_get),
        native<&SoundClass::url>(methods::zephyl_media_Sound_url_get),
        native<&SoundClass::isURLInaccessible>(methods::zephyl_media_Sound_isURLInaccessible_get),
        native<&SoundClass::id3>(methods::zephyl_media_Sound_id3_get),
        native<&SoundClass::extract>(methods::zephyl_media_Sound_extract),
        native<&SoundClass::loadCompressedDataFromByteArray>(methods::zephyl_media_Sound_loadCompressedDataFromByteArray),
        native<&SoundClass::loadPCMFromByteArray>(methods::zephyl_media_Sound_loadPCMFromByteArray),
        native<&SoundMixerClass::soundTransform>(methods::zephyl_media_SoundMixer_static_soundTransform_get),
        native<&SoundMixerClass::setSoundTransform>(methods::zephyl_media_SoundMixer_static_soundTransform_set),
        native<&SoundMixerClass::stopAll>(methods::zephyl_media_SoundMixer_static_stopAll),
        native<&SoundMixerClass::areSoundsInaccessible>(methods::zephyl_media_SoundMixer_static_areSoundsInaccessible),
        native<&SoundMixerClass::bufferTime>(methods::zephyl_media_SoundMixer_static_bufferTime_get),
        native<&SoundMixerClass::setBufferTime>(methods::zephyl_media_SoundMixer_static_bufferTime_set),
        native<&SoundMixerClass::audioPlaybackMode>(methods::zephyl_media_SoundMixer_static_audioPlaybackMode_get),
        native<&SoundMixerClass::setAudioPlaybackMode>(methods::zephyl_media_SoundMixer_static_audioPlaybackMode_set),
        native<&SoundMixerClass::useSpeakerphoneForVoice>(
            methods::zephyl_media_SoundMixer_static_useSpeakerphoneForVoice_get),
        native<&SoundMixerClass::setUseSpeakerphoneForVoice>(
            methods::zephyl_media_SoundMixer_static_useSpeakerphoneForVoice_set),
        native<&SoundMixerClass::computeSpectrum>(methods::zephyl_media_SoundMixer_static_computeSpectrum),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_SoundChannel>>(methods::SoundChannel_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_SoundChannel_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_SoundChannel_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_SoundLoaderContext>>(methods::SoundLoaderContext_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_SoundLoaderContext_cinit),
        compiled<&soundLoaderContextInstanceInit>(methods::zephyl_media_SoundLoaderContext_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_ID3Info>>(methods::ID3Info_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_ID3Info_cinit),
        compiled<&objectOnlyInstanceInit>(methods::zephyl_media_ID3Info_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_Sound>>(methods::Sound_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_Sound_cinit),
        compiled<&soundInstanceInit>(methods::zephyl_media_Sound_iinit),
        compiled<&soundLoad>(methods::zephyl_media_Sound_load),
        compiled<&soundBuildLoaderContext>(methods::zephyl_media_Sound_private__buildLoaderContext),
        compiled<&classesScriptInit<classes::zephyl_media_SoundMixer>>(methods::SoundMixer_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_SoundMixer_cinit),
        compiled<&objectOnlyInstanceInit>(methods::zephyl_media_SoundMixer_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&SoundChannelObject::createInstance>, razuvez::ClassClosure,
                                       SoundChannelObject>(classes::zephyl_media_SoundChannel),
        razuvez::builtin::classBinding<&createClassWithInstances<&SoundObject::createInstance>, razuvez::ClassClosure,
                                       SoundObject>(classes::zephyl_media_Sound),
    }};

} // namespace

} // namespace coreplayer::api
