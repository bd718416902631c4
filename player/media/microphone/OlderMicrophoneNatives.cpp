/*
 * Answers script calls on the older engine's microphone objects by turning each call's number into
 * a call on the player's device. dispatch receives every call: it serves the class functions
 * first, then finds the instance behind the script object and hands the call to property or
 * method. Answers travel back in call->result, which stays untouched where there is nothing to
 * report. registerProperties announces the property ids by position, so the name table and the
 * switch in property have to agree.
 */
#include "player/media/microphone/OlderMicrophoneNatives.h"

#include "player/core/legacy/DeviceClassNatives.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/media/microphone/CoreMicrophone.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/media/microphone/OlderMicrophone.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"

#include <string>

namespace coreplayer {

namespace {

// A name's position plus kFirstProperty is the id its read arrives with, and the position alone is
// the case in property: "gain" at 6 is read through id 106 and answered by case 6. Reordering the
// names means reordering those cases.
constexpr const char* kPropertyNames[OlderMicrophoneNatives::kPropertyCount] = {
    "index", "activityLevel", "name",  "silenceLevel", "silenceTimeout",  "rate",
    "gain",  "useEchoSuppression", "muted", "codec", "framesPerPacket", "encodeQuality",
};
// The properties before the encoding three.
constexpr int32_t kFirstEncodingProperty = 9;

void getMicrophone(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    // A missing or undefined index becomes -1, while an explicit 0 stays 0.
    const int32_t index = call->argc == 0 || call->args[0].isUndefined()
                              ? -1
                              : LegacyConversions::valueToInteger(player, call->args[0]);
    // A call made outside a movie has no security context, so the manager is then asked with a
    // null record.
    const SecurityContext* context = call->movie ? call->movie->securityContext() : nullptr;
    MicrophoneInstance* instance = player.microphones().get(index, context ? context->effectiveRecord() : nullptr);
    OlderMicrophone* older = instance ? OlderMicrophone::of(*instance) : nullptr;
    if (older)
        call->result = ScriptAtom::fromObject(older->object());
}

void method(NativeCallInfo* call, MicrophoneInstance& instance)
{
    CorePlayer& player = *call->player;
    CoreMicrophone& device = instance.device();
    const ScriptAtom* args = call->args;
    // A missing argument counts as 0 and never touches args, so setGain without arguments passes 0
    // to the device.
    const auto number = [&](int32_t at) {
        return call->argc > at ? LegacyConversions::valueToNumber(player, args[at]) : 0.0;
    };
    const auto integer = [&](int32_t at) {
        return call->argc > at ? LegacyConversions::valueToInteger(player, args[at]) : 0;
    };
    switch (call->methodIndex) {
    case OlderMicrophoneNatives::kSetSilenceLevel:
        // An omitted timeout goes on as -1, not as the 0 that integer(1) would give, so it stays
        // distinct from an explicit 0.
        device.setSilenceLevel(number(0), call->argc > 1 ? integer(1) : -1);
        break;
    case OlderMicrophoneNatives::kSetRate:
        device.setRate(integer(0));
        break;
    case OlderMicrophoneNatives::kSetGain:
        device.setGain(number(0));
        break;
    case OlderMicrophoneNatives::kSetUseEchoSuppression:
        device.setUseEchoSuppression(call->argc > 0 && LegacyConversions::valueToBoolean(player, args[0]));
        break;
    case OlderMicrophoneNatives::kSetCodec:
        // An argument that is not text is ignored and raises no codec error; only text the device
        // refuses does.
        if (call->argc > 0 && args[0].isText()) {
            if (!device.setCodec(LegacyConversions::utf8Text(args[0]))) {
                OlderMicrophone* older = OlderMicrophone::of(instance);
                // The instance may have no older script object, and that object may have no event
                // sink. In both cases the refusal goes unreported.
                if (MicrophoneScriptEvents* events = older ? older->scriptEvents() : nullptr)
                    events->dispatchCodecError();
            }
        }
        break;
    case OlderMicrophoneNatives::kSetFramesPerPacket:
        device.setFramesPerPacket(integer(0));
        break;
    case OlderMicrophoneNatives::kSetEncodeQuality:
        device.setEncodeQuality(integer(0));
        break;
    default:
        break;
    }
}

void property(NativeCallInfo* call, MicrophoneInstance& instance)
{
    CorePlayer& player = *call->player;
    CoreMicrophone& device = instance.device();
    const auto number = [&](double value) { call->result = ScriptAtom::fromDouble(player, value); };
    // dispatch lets only ids 100 to 111 in, so the difference runs from 0 to 11.
    switch (call->methodIndex - OlderMicrophoneNatives::kFirstProperty) {
    case 0: // A device gone in a rescan has index -1.
        // The cast makes the number unsigned: an index of -1 reaches the script as 4294967295.
        number(double(uint32_t(device.index())));
        break;
    case 1: // The privacy settings never mute here.
        // The sign of the measured level decides whether there is an activity level to report; the
        // measured value itself is never returned.
        number(device.measuredLevel() < 0 ? -1 : device.activityLevel());
        break;
    case 2:
        call->result = DeviceClassNatives::text(call, player.microphones().nameOf(device.index()));
        break;
    case 3:
        number(device.silenceLevel());
        break;
    case 4:
        number(double(uint32_t(device.silenceTimeout())));
        break;
    case 5:
        number(device.rateKHz());
        break;
    case 6:
        number(device.gain());
        break;
    case 7:
        number(device.useEchoSuppression() ? 1 : 0);
        break;
    case 8:
        call->result = ScriptAtom::fromBool(false);
        break;
    case 9:
        call->result = DeviceClassNatives::text(call, device.codec());
        break;
    case 10:
        number(device.framesPerPacket());
        break;
    case 11:
        number(device.encodeQuality());
        break;
    default:
        break;
    }
}

} // namespace

bool OlderMicrophoneNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void OlderMicrophoneNatives::dispatch(NativeCallInfo* call)
{
    // The class functions come before the instance lookup because they need no microphone as their
    // this value.
    if (call->methodIndex == kGet) {
        getMicrophone(call);
        return;
    }
    if (call->methodIndex == kNames) {
        DeviceClassNatives::setNamesResult(call, call->player->microphones().names());
        return;
    }
    MicrophoneInstance* instance = OlderMicrophone::instanceOf(*call->player, call->thisValue);
    if (!instance)
        return;
    // A property write with id 1000 lies beyond both ranges and so falls through without effect.
    if (call->methodIndex >= kFirstProperty && call->methodIndex < kFirstProperty + kPropertyCount)
        property(call, *instance);
    else if (call->methodIndex <= kSetEncodeQuality)
        method(call, *instance);
}

void OlderMicrophoneNatives::registerProperties(ScriptObject& object)
{
    const int32_t version = object.player()->swfVersion();
    // Content of version 9 gets the first nine names, while version 0 is treated like 10 and later
    // and gets all twelve. Passing a shorter count works because the encoding three stand last in
    // the table.
    DeviceClassNatives::registerProperties(object, kPropertyNames,
                                           version == 0 || version >= 10 ? kPropertyCount : kFirstEncodingProperty,
                                           dispatch, kFirstProperty, kPropertyWrite);
}

} // namespace coreplayer
