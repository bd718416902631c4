// The script halves of zephyl.media::MicrophoneEnhancedMode, the enhanced
// microphone's five mode texts, and MicrophoneEnhancedOptions, whose mode
// and echo path keep only the values the enhanced microphone knows.

#include <cstring>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "api/library/ScriptSlots.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/VmCore.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

constexpr TypeConstant kModes[] = {{"FULL_DUPLEX"}, {"HALF_DUPLEX"}, {"HEADSET"}, {"SPEAKER_MUTE"}, {"OFF"}};
constexpr const char* kModeTexts[] = {"fullDuplex", "halfDuplex", "headset", "speakerMute", "off"};

enum Slot : uint32_t { kMode, kEchoPath, kNonLinearProcessing, kIsVoiceDetected, kSlotCount };

ScriptSlots slotsOf(razuvez::CompiledFrame& frame)
{
    return ScriptSlots(frame, classes::zephyl_media_MicrophoneEnhancedOptions, kSlotCount);
}

Atom optionsInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    const ScriptSlots slots = slotsOf(frame);
    slots.write(self, kMode, frame.core()->internUtf8(kModeTexts[0], int32_t(std::strlen(kModeTexts[0])))->toAtom());
    slots.write(self, kEchoPath, frame.toAtom(128));
    slots.write(self, kNonLinearProcessing, frame.toAtom(true));
    slots.write(self, kIsVoiceDetected, frame.toAtom(-1));
    return razuvez::undefinedAtom;
}

String* mode(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toString(slotsOf(frame).read(self, kMode));
}

void setMode(VmObject* self, String* value, razuvez::MethodEnv* env)
{
    if (!value)
        return;
    razuvez::CompiledFrame frame(env);
    const razuvez::StringUtf8View text(value);
    for (const char* known : kModeTexts) {
        if (std::strcmp(text.c_str(), known) == 0) {
            slotsOf(frame).write(self, kMode, value->toAtom());
            return;
        }
    }
}

int32_t echoPath(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toInt32(slotsOf(frame).read(self, kEchoPath));
}

void setEchoPath(VmObject* self, int32_t value, razuvez::MethodEnv* env)
{
    if (value != 128 && value != 256)
        return;
    razuvez::CompiledFrame frame(env);
    slotsOf(frame).write(self, kEchoPath, frame.toAtom(value));
}

bool nonLinearProcessing(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toBoolean(slotsOf(frame).read(self, kNonLinearProcessing));
}

void setNonLinearProcessing(VmObject* self, bool value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    slotsOf(frame).write(self, kNonLinearProcessing, frame.toAtom(value));
}

int32_t isVoiceDetected(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toInt32(slotsOf(frame).read(self, kIsVoiceDetected));
}

void setIsVoiceDetected(VmObject* self, int32_t value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    slotsOf(frame).write(self, kIsVoiceDetected, frame.toAtom(value));
}

// The enhanced microphone has no automatic gain to switch.
bool autoGain(VmObject*, razuvez::MethodEnv*)
{
    return false;
}

void setAutoGain(VmObject*, bool, razuvez::MethodEnv*) {}

const ApiBindings kEnhancedOptionsBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_media_MicrophoneEnhancedMode>>(
            methods::MicrophoneEnhancedMode_as_init),
        compiled<&constantsClassInit<kModes, std::size(kModes)>>(methods::zephyl_media_MicrophoneEnhancedMode_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_MicrophoneEnhancedMode_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_MicrophoneEnhancedOptions>>(
            methods::MicrophoneEnhancedOptions_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_MicrophoneEnhancedOptions_cinit),
        compiled<&optionsInstanceInit>(methods::zephyl_media_MicrophoneEnhancedOptions_iinit),
        compiled<&mode>(methods::zephyl_media_MicrophoneEnhancedOptions_mode_get),
        compiled<&setMode>(methods::zephyl_media_MicrophoneEnhancedOptions_mode_set),
        compiled<&echoPath>(methods::zephyl_media_MicrophoneEnhancedOptions_echoPath_get),
        compiled<&setEchoPath>(methods::zephyl_media_MicrophoneEnhancedOptions_echoPath_set),
        compiled<&nonLinearProcessing>(methods::zephyl_media_MicrophoneEnhancedOptions_nonLinearProcessing_get),
        compiled<&setNonLinearProcessing>(methods::zephyl_media_MicrophoneEnhancedOptions_nonLinearProcessing_set),
        compiled<&isVoiceDetected>(methods::zephyl_media_MicrophoneEnhancedOptions_isVoiceDetected_get),
        compiled<&setIsVoiceDetected>(methods::zephyl_media_MicrophoneEnhancedOptions_isVoiceDetected_set),
        compiled<&autoGain>(methods::zephyl_media_MicrophoneEnhancedOptions_autoGain_get),
        compiled<&setAutoGain>(methods::zephyl_media_MicrophoneEnhancedOptions_autoGain_set),
    },
    {}};

} // namespace

} // namespace coreplayer::api
