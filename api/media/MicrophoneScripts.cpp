// The bindings of zephyl.media::Microphone: its script defines the class,
// whose members are all its native part's.

#include "api/ApiIndices.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/media/MicrophoneObject.h"
#include "vm/builtins/ClassClosure.h"

namespace coreplayer::api {

namespace {

using razuvez::builtin::compiled;
using razuvez::builtin::native;
using Microphone = MicrophoneObject;

// Ties method and class indices to C++ functions in three lists: natives, initialisers, and the
// class with createInstance as its allocator. A getter and its setter are separate entries, told
// apart by _get and _set. The values behind silenceLevel, silenceTimeout and useEchoSuppression
// have only getters; they change through the methods setSilenceLevel and setUseEchoSuppression.
// The instance initialiser does nothing beyond calling its super, so a newly constructed
// Microphone has no link until obtain sets it. The functions are template arguments, so a changed
// signature in MicrophoneObject takes effect here at compile time. A new member needs its line in
// the first list.
const ApiBindings kMicrophoneBindings{
    {
        native<&Microphone::getMicrophone>(methods::zephyl_media_Microphone_static_getMicrophone),
        native<&Microphone::getEnhancedMicrophone>(methods::zephyl_media_Microphone_static_getEnhancedMicrophone),
        native<&Microphone::names>(methods::zephyl_media_Microphone_static_names_get),
        native<&Microphone::isSupported>(methods::zephyl_media_Microphone_static_isSupported_get),
        native<&Microphone::permissionStatus>(methods::zephyl_media_Microphone_static_permissionStatus_get),
        native<&Microphone::activityLevel>(methods::zephyl_media_Microphone_activityLevel_get),
        native<&Microphone::codec>(methods::zephyl_media_Microphone_codec_get),
        native<&Microphone::setCodec>(methods::zephyl_media_Microphone_codec_set),
        native<&Microphone::enableVAD>(methods::zephyl_media_Microphone_enableVAD_get),
        native<&Microphone::setEnableVAD>(methods::zephyl_media_Microphone_enableVAD_set),
        native<&Microphone::encodeQuality>(methods::zephyl_media_Microphone_encodeQuality_get),
        native<&Microphone::setEncodeQuality>(methods::zephyl_media_Microphone_encodeQuality_set),
        native<&Microphone::enhancedOptions>(methods::zephyl_media_Microphone_enhancedOptions_get),
        native<&Microphone::setEnhancedOptions>(methods::zephyl_media_Microphone_enhancedOptions_set),
        native<&Microphone::framesPerPacket>(methods::zephyl_media_Microphone_framesPerPacket_get),
        native<&Microphone::setFramesPerPacket>(methods::zephyl_media_Microphone_framesPerPacket_set),
        native<&Microphone::gain>(methods::zephyl_media_Microphone_gain_get),
        native<&Microphone::setGain>(methods::zephyl_media_Microphone_gain_set),
        native<&Microphone::index>(methods::zephyl_media_Microphone_index_get),
        native<&Microphone::muted>(methods::zephyl_media_Microphone_muted_get),
        native<&Microphone::name>(methods::zephyl_media_Microphone_name_get),
        native<&Microphone::noiseSuppressionLevel>(methods::zephyl_media_Microphone_noiseSuppressionLevel_get),
        native<&Microphone::setNoiseSuppressionLevel>(methods::zephyl_media_Microphone_noiseSuppressionLevel_set),
        native<&Microphone::rate>(methods::zephyl_media_Microphone_rate_get),
        native<&Microphone::setRate>(methods::zephyl_media_Microphone_rate_set),
        native<&Microphone::silenceLevel>(methods::zephyl_media_Microphone_silenceLevel_get),
        native<&Microphone::silenceTimeout>(methods::zephyl_media_Microphone_silenceTimeout_get),
        native<&Microphone::soundTransform>(methods::zephyl_media_Microphone_soundTransform_get),
        native<&Microphone::setSoundTransform>(methods::zephyl_media_Microphone_soundTransform_set),
        native<&Microphone::useEchoSuppression>(methods::zephyl_media_Microphone_useEchoSuppression_get),
        native<&Microphone::setSilenceLevel>(methods::zephyl_media_Microphone_setSilenceLevel),
        native<&Microphone::setUseEchoSuppression>(methods::zephyl_media_Microphone_setUseEchoSuppression),
        native<&Microphone::setLoopBack>(methods::zephyl_media_Microphone_setLoopBack),
        native<&Microphone::requestPermission>(methods::zephyl_media_Microphone_requestPermission),
    },
    {
        compiled<&classesScriptInit<classes::zephyl_media_Microphone>>(methods::Microphone_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_Microphone_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_Microphone_iinit),
    },
    {
        razuvez::builtin::classBinding<&createClassWithInstances<&Microphone::createInstance>, razuvez::ClassClosure,
                                       Microphone>(classes::zephyl_media_Microphone),
    }};

} // namespace

} // namespace coreplayer::api
