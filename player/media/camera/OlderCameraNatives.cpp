/*
 * Turns numbered script calls into work on the player's cameras. dispatch answers the two class
 * functions from the camera manager alone; for other ids it first finds the camera instance behind
 * the call's this value. The id then picks property, which reads from the core camera or the
 * instance, or method, which converts the arguments and hands them to the core camera. Answers
 * travel back through call->result, so a path that sets none leaves there what the caller put in.
 */
#include "player/media/camera/OlderCameraNatives.h"

#include "player/core/legacy/DeviceClassNatives.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/NativeClassIdTable.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/media/camera/CameraInstance.h"
#include "player/media/camera/CameraInstanceManager.h"
#include "player/media/camera/CoreCamera.h"
#include "player/media/camera/PlatformCamera.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "vm/gc/SystemAlloc.h"

#include <cmath>
#include <string>

namespace coreplayer {

namespace {

// The order is a contract with property: the name at index i is read through id 100 + i and
// answered by case i. So fps, at index 9, arrives as id 109, and a name that is moved needs its
// case moved with it.
constexpr const char* kPropertyNames[OlderCameraNatives::kPropertyCount] = {
    "nativeModes", "keyFrameInterval", "bandwidth", "motionLevel", "motionTimeout",
    "quality",     "loopback",         "width",     "height",      "fps",
    "activityLevel", "muted",          "currentFps", "name",       "index",
};

// Halves away from zero; what is no number, or lies past the integers, is
// kept inside them.
int32_t rounded(CorePlayer& player, ScriptAtom value)
{
    const double x = std::round(LegacyConversions::valueToNumber(player, value));
    // Only NaN differs from itself. It has to leave here, since both range tests below are false
    // for it and it would reach the cast.
    if (!(x == x))
        return 0;
    // The limits are tested before the cast because converting a double outside the integer's
    // range is undefined; 3e9 gives 2147483647, and the infinities end at the limits too.
    return x >= 2147483647.0 ? INT32_MAX : x <= -2147483648.0 ? INT32_MIN : int32_t(x);
}

void getCamera(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    const SecurityContext* context = call->movie ? call->movie->securityContext() : nullptr;
    // The domain is passed on to the lookup with the name; it is null when the call has no movie
    // or the movie no security context.
    const void* domain = context ? context->effectiveRecord() : nullptr;
    ScriptObject* camera = nullptr;
    // A missing argument and an explicit undefined both ask with a null name; any other value is
    // converted to a string first.
    if (call->argc == 0 || call->args[0].isUndefined()) {
        camera = player.cameras().getCamera(nullptr, domain);
    } else {
        char* name = LegacyConversions::valueToCString(player, call->args[0]);
        camera = player.cameras().getCamera(name ? name : "", domain);
        // The converted string is this function's to free, and only after the lookup has read it.
        TVgc::systemFree(name);
    }
    if (camera)
        call->result = ScriptAtom::fromObject(camera);
}

void method(NativeCallInfo* call, CameraInstance& instance)
{
    CorePlayer& player = *call->player;
    CoreCamera& core = instance.core();
    const ScriptAtom* args = call->args;
    switch (call->methodIndex) {
    case OlderCameraNatives::kSetMode:
        if (call->argc >= 3) {
            // The rate stays a double, so 12.5 is kept, while the first two arguments are rounded
            // to integers.
            const double fps = LegacyConversions::valueToNumber(player, args[2]);
            const bool favorArea = call->argc < 4 || LegacyConversions::valueToBoolean(player, args[3]);
            // A rate that is NaN is passed as 0, and a missing fourth argument counts as true.
            core.setMode(rounded(player, args[0]), rounded(player, args[1]), fps == fps ? fps : 0, favorArea);
        }
        break;
    case OlderCameraNatives::kSetQuality:
        if (call->argc >= 2)
            core.setQuality(rounded(player, args[0]), rounded(player, args[1]));
        break;
    case OlderCameraNatives::kSetKeyFrameInterval:
        if (call->argc >= 1)
            core.setKeyFrameInterval(rounded(player, args[0]));
        break;
    case OlderCameraNatives::kSetMotionLevel:
        // With one argument the core is given -1 in place of the second.
        if (call->argc >= 1)
            core.setMotionLevel(rounded(player, args[0]), call->argc >= 2 ? rounded(player, args[1]) : -1);
        break;
    case OlderCameraNatives::kSetLoopback:
        if (call->argc >= 1)
            core.setLoopback(LegacyConversions::valueToBoolean(player, args[0]));
        break;
    default:
        break;
    }
}

void property(NativeCallInfo* call, CameraInstance& instance)
{
    CorePlayer& player = *call->player;
    CoreCamera& core = instance.core();
    // The settings are copied once for whichever case follows; size, rate, name and activity are
    // asked of the core or the instance instead.
    const CameraSettings settings = core.settings();
    const auto integer = [&](int32_t value) { call->result = ScriptAtom::fromInt(value, player); };
    switch (call->methodIndex - OlderCameraNatives::kFirstProperty) {
    case 0: // nativeModes: none to tell.
        break;
    case 1:
        integer(settings.keyFrameInterval);
        break;
    case 2:
        integer(settings.bandwidth);
        break;
    case 3:
        integer(settings.motionLevel);
        break;
    case 4:
        integer(settings.motionTimeout);
        break;
    case 5:
        integer(settings.quality);
        break;
    case 6:
        call->result = ScriptAtom::fromBool(settings.loopback);
        break;
    case 7:
        integer(core.width());
        break;
    case 8:
        integer(core.height());
        break;
    case 9:
        call->result = ScriptAtom::fromDouble(player, core.fps());
        break;
    case 10:
        integer(instance.activityLevel());
        break;
    case 11: // muted: the privacy settings never mute here.
        call->result = ScriptAtom::fromBool(false);
        break;
    case 12:
        call->result = ScriptAtom::fromDouble(player, instance.currentFps());
        break;
    case 13:
        // A core without a platform camera leaves the result unset.
        if (PlatformCamera* platform = core.platform())
            call->result = DeviceClassNatives::text(call, platform->deviceName());
        break;
    case 14:
        call->result = DeviceClassNatives::text(call, core.name());
        break;
    default:
        break;
    }
}

} // namespace

bool OlderCameraNatives::install()
{
    return NativeClassIdTable::installDispatcher(kClassId, dispatch);
}

void OlderCameraNatives::dispatch(NativeCallInfo* call)
{
    // The class functions come first because they need no camera as their this value; after the
    // lookup below they would be dropped.
    if (call->methodIndex == kGet) {
        getCamera(call);
        return;
    }
    if (call->methodIndex == kNames) {
        DeviceClassNatives::setNamesResult(call, call->player->cameras().names());
        return;
    }
    CameraInstance* instance = call->player->cameras().instanceForObject(call->thisValue);
    if (!instance)
        return;
    // Ids 100 to 114 are property reads. A property write, id 1000, lies past that range and goes
    // to method, whose default case ignores it.
    if (call->methodIndex >= kFirstProperty && call->methodIndex < kFirstProperty + kPropertyCount)
        property(call, *instance);
    else
        method(call, *instance);
}

void OlderCameraNatives::registerProperties(ScriptObject& object)
{
    DeviceClassNatives::registerProperties(object, kPropertyNames, kPropertyCount, dispatch, kFirstProperty,
                                           kPropertyWrite);
}

} // namespace coreplayer
