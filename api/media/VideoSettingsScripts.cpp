// The script halves of the video enumerations and of the encoding settings
// classes: their constants, and the settings' clamped setters over their
// slots (-1 everywhere meaning "not set").

#include <cmath>
#include <cstdint>
#include <iterator>

#include "api/ApiIndices.h"
#include "api/events/EventScriptSupport.h"
#include "api/library/ApiBindings.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/core/ErrorIds.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;
using razuvez::String;
using razuvez::VmObject;
using razuvez::builtin::compiled;

// Each pair is the name of the script constant and the text it holds. The class initializers in
// the binding table turn these tables into constants.
constexpr TypeConstant kVideoStatus[] = {
    {"UNAVAILABLE", "unavailable"}, {"SOFTWARE", "software"}, {"ACCELERATED", "accelerated"}};
constexpr TypeConstant kAvailability[] = {{"AVAILABLE", "available"}, {"UNAVAILABLE", "unavailable"}};
constexpr TypeConstant kAvailabilityReason[] = {{"NO_ERROR", "noError"},
                                                {"WMODE_INCOMPATIBLE", "wModeIncompatible"},
                                                {"USER_DISABLED", "userDisabled"},
                                                {"DRIVER_TOO_OLD", "driverTooOld"},
                                                {"UNAVAILABLE", "unavailable"}};
// The codec names, the default profile and the default level are named once here. kSorenson and
// kH264Avc must be objects with static storage, because constantText takes a reference to them as
// its template argument, where a string literal is not allowed.
constexpr const char* kSorenson = "Sorenson";
constexpr const char* kH264Avc = "H264Avc";
constexpr TypeConstant kCodecs[] = {{"H264AVC", kH264Avc}, {"SORENSON", kSorenson}, {"VP6", "VP6"}};
constexpr const char* kBaseline = "baseline";
// Besides supplying the constants, this table is the list of values that setProfileLevel accepts.
// The texts must stay in lower case, as the script's value is lowered before it is compared with
// them.
constexpr TypeConstant kProfiles[] = {{"BASELINE", kBaseline}, {"MAIN", "main"}};
constexpr const char* kDefaultLevel = "2.1";
// Also a list of accepted values, with the same need for lower case, as in "1b". kDefaultLevel
// must remain one of these texts.
constexpr TypeConstant kLevels[] = {{"LEVEL_1", "1"},     {"LEVEL_1B", "1b"},    {"LEVEL_1_1", "1.1"},
                                    {"LEVEL_1_2", "1.2"}, {"LEVEL_1_3", "1.3"}, {"LEVEL_2", "2"},
                                    {"LEVEL_2_1", "2.1"}, {"LEVEL_2_2", "2.2"}, {"LEVEL_3", "3"},
                                    {"LEVEL_3_1", "3.1"}, {"LEVEL_3_2", "3.2"}, {"LEVEL_4", "4"},
                                    {"LEVEL_4_1", "4.1"}, {"LEVEL_4_2", "4.2"}, {"LEVEL_5", "5"},
                                    {"LEVEL_5_1", "5.1"}};

// The settings' slots, in the order the classes declare them.
enum SettingsSlot : uint32_t {
    // Slots count from 0, so kHeight is 0, kWidth 1 and kLevel 7. The numbers are places in the
    // object, and another order here would make a getter read a neighbour's value. The last two
    // are written only by the H264 functions.
    kHeight,
    kWidth,
    kFps,
    kBandwidth,
    kQuality,
    kKeyFrameInterval,
    kProfile,
    kLevel,
};

constexpr int32_t kNotSet = -1;
constexpr int32_t kMaxSide = 1920;
constexpr double kMaxFps = 60;
constexpr int32_t kMaxQuality = 100;
constexpr int32_t kMaxKeyFrameInterval = 300;
constexpr int32_t kErrNullObject = 1009;
constexpr int32_t kErrNotAcceptedValue = 2008;

// -1 stays; below 1 is 1; above the limit is the limit.
int32_t clampCount(int32_t value, int32_t limit)
{
    // Tested first, since -1 would otherwise be raised to 1. With a limit of 1920, -1 stays, -5
    // and 0 become 1, and 2500 becomes 1920.
    if (value == kNotSet)
        return kNotSet;
    return value < 1 ? 1 : value > limit ? limit : value;
}

// -1 stays; another negative is 0.
int32_t clampLevel(int32_t value) { return value == kNotSet ? kNotSet : value < 0 ? 0 : value; }

double clampFps(double fps)
{
    // NaN would pass through all the comparisons below and be stored, so it becomes 0 first.
    if (std::isnan(fps))
        return 0;
    // The mark must be let through before the lower bound is applied. After that -0.5 gives 0,
    // 29.97 stays and 75 gives 60; infinity also ends at 60. Unlike the counts, a rate of 0 is
    // allowed.
    if (fps == kNotSet)
        return kNotSet;
    return fps < 0 ? 0 : fps > kMaxFps ? kMaxFps : fps;
}

Atom settingsInstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    constructSuper(env, self->toAtom(), {});
    // Only the shared slots are filled here; the profile and level slots belong to
    // h264InstanceInit.
    for (uint32_t slot : {kWidth, kHeight, kBandwidth, kQuality, kKeyFrameInterval})
        self->writeSlot(slot, frame.toAtom(kNotSet));
    // The rate is a floating-point slot, so its -1 is written as a double and apart from the
    // integers.
    self->writeSlot(kFps, frame.toAtom(double(kNotSet)));
    return razuvez::undefinedAtom;
}

Atom setMode(VmObject* self, int32_t width, int32_t height, double fps, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Each value is clamped by itself, so one side may be set while the other is not:
    // setMode(4000, -1, 24) stores 1920, -1 and 24.
    self->writeSlot(kWidth, frame.toAtom(clampCount(width, kMaxSide)));
    self->writeSlot(kHeight, frame.toAtom(clampCount(height, kMaxSide)));
    self->writeSlot(kFps, frame.toAtom(clampFps(fps)));
    return razuvez::undefinedAtom;
}

Atom setQuality(VmObject* self, int32_t bandwidth, int32_t quality, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(kBandwidth, frame.toAtom(clampLevel(bandwidth)));
    // clampLevel has no upper bound, so the quality is capped in a second step while the bandwidth
    // is left open. setQuality(-7, 150) stores 0 and 100; -1 passes both steps unchanged.
    const int32_t level = clampLevel(quality);
    self->writeSlot(kQuality, frame.toAtom(level > kMaxQuality ? kMaxQuality : level));
    return razuvez::undefinedAtom;
}

Atom setKeyFrameInterval(VmObject* self, int32_t interval, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // An interval ends between 1 and 300 or stays -1; 0 becomes 1.
    self->writeSlot(kKeyFrameInterval, frame.toAtom(clampCount(interval, kMaxKeyFrameInterval)));
    return razuvez::undefinedAtom;
}

// One body serves the integer getters. The slot is a template argument, so each instance is a
// function of its own that the binding table can point to.
template <SettingsSlot Slot>
int32_t intSlot(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return frame.toInt32(self->readSlot(Slot));
}

double fpsSlot(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Read as a number, not through intSlot, which would drop the fraction of a rate such as
    // 29.97.
    return frame.toNumber(self->readSlot(kFps));
}

template <SettingsSlot Slot>
String* textSlot(VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Coercion keeps null as null, where a conversion to text would give the word "null".
    return frame.coerceToString(self->readSlot(Slot));
}

// The parameter is a reference to one of the named pointers above, so the text is fixed at compile
// time. The codec getters built from it don't look at the instance: a codec is a matter of the
// class, not a stored setting.
template <const char* const& Text>
String* constantText(VmObject*, razuvez::MethodEnv* env)
{
    return env->core()->internCString(Text);
}

Atom h264InstanceInit(VmObject* self, razuvez::MethodEnv* env)
{
    // The base constructor goes first, then the two text slots. Both defaults are accepted values,
    // so an object on which setProfileLevel was not called still reads back a valid pair.
    constructSuper(env, self->toAtom(), {});
    self->writeSlot(kProfile, env->core()->internCString(kBaseline)->toAtom());
    self->writeSlot(kLevel, env->core()->internCString(kDefaultLevel)->toAtom());
    return razuvez::undefinedAtom;
}

// The value as text whose lower case is one of the constants; else error
// 2008 naming the parameter. TypeError 1009 for null, 1010 for undefined.
template <size_t Count>
String* requireAccepted(razuvez::CompiledFrame& frame, Atom value, const TypeConstant (&accepted)[Count],
                        const char* parameter)
{
    razuvez::Toplevel* toplevel = frame.toplevel();
    // Both tests must come before the conversion, which would turn the values into the words
    // "undefined" and "null" and end in error 2008 instead of a TypeError.
    if (value == razuvez::undefinedAtom)
        toplevel->throwTypeError(razuvez::kErrUndefinedTerm);
    if (razuvez::isNull(value))
        toplevel->throwTypeError(kErrNullObject);
    // The conversion lets numbers in too: 3.1 becomes "3.1" and matches.
    String* text = frame.toString(value);
    // The lowered copy serves the comparison alone. The caller gets the text as the script wrote
    // it, so "MAIN" is accepted, stored and read back as "MAIN".
    String* lower = text->toLowerCase();
    for (const TypeConstant& constant : accepted) {
        if (lower->equalsLatin1(constant.text))
            return text;
    }
    // The throw doesn't come back, so no value is returned after it.
    toplevel->throwArgumentErrorArg(kErrNotAcceptedValue, frame.core()->internCString(parameter));
}

Atom setProfileLevel(VmObject* self, Atom profile, Atom level, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Both values are checked before either slot is written, so a bad level throws and leaves the
    // old profile in place along with the old level.
    String* profileText = requireAccepted(frame, profile, kProfiles, "profile");
    String* levelText = requireAccepted(frame, level, kLevels, "level");
    self->writeSlot(kProfile, profileText->toAtom());
    self->writeSlot(kLevel, levelText->toAtom());
    return razuvez::undefinedAtom;
}

// The first and last lists are empty: there are no natives and no class bindings, since the
// settings live in script slots. Each enumeration class has three entries: the script that defines
// it, the class initializer that sets its constants and an instance constructor that only calls
// the base's. std::size takes the count from the table, so a new constant needs no change here.
// The H264 class binds its own codec getter, and the base's answers "Sorenson".
const ApiBindings kVideoSettingsBindings{
    {},
    {
        compiled<&classesScriptInit<classes::zephyl_media_VideoStatus>>(methods::VideoStatus_as_init),
        compiled<&constantsClassInit<kVideoStatus, std::size(kVideoStatus)>>(methods::zephyl_media_VideoStatus_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_VideoStatus_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_StageVideoAvailability>>(
            methods::StageVideoAvailability_as_init),
        compiled<&constantsClassInit<kAvailability, std::size(kAvailability)>>(
            methods::zephyl_media_StageVideoAvailability_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_StageVideoAvailability_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_StageVideoAvailabilityReason>>(
            methods::StageVideoAvailabilityReason_as_init),
        compiled<&constantsClassInit<kAvailabilityReason, std::size(kAvailabilityReason)>>(
            methods::zephyl_media_StageVideoAvailabilityReason_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_StageVideoAvailabilityReason_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_VideoCodec>>(methods::VideoCodec_as_init),
        compiled<&constantsClassInit<kCodecs, std::size(kCodecs)>>(methods::zephyl_media_VideoCodec_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_VideoCodec_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_H264Profile>>(methods::H264Profile_as_init),
        compiled<&constantsClassInit<kProfiles, std::size(kProfiles)>>(methods::zephyl_media_H264Profile_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_H264Profile_iinit),
        compiled<&classesScriptInit<classes::zephyl_media_H264Level>>(methods::H264Level_as_init),
        compiled<&constantsClassInit<kLevels, std::size(kLevels)>>(methods::zephyl_media_H264Level_cinit),
        compiled<&superOnlyInstanceInit>(methods::zephyl_media_H264Level_iinit),

        compiled<&classesScriptInit<classes::zephyl_media_VideoStreamSettings>>(methods::VideoStreamSettings_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_VideoStreamSettings_cinit),
        compiled<&settingsInstanceInit>(methods::zephyl_media_VideoStreamSettings_iinit),
        compiled<&setMode>(methods::zephyl_media_VideoStreamSettings_setMode),
        compiled<&setQuality>(methods::zephyl_media_VideoStreamSettings_setQuality),
        compiled<&setKeyFrameInterval>(methods::zephyl_media_VideoStreamSettings_setKeyFrameInterval),
        compiled<&intSlot<kWidth>>(methods::zephyl_media_VideoStreamSettings_width_get),
        compiled<&intSlot<kHeight>>(methods::zephyl_media_VideoStreamSettings_height_get),
        compiled<&fpsSlot>(methods::zephyl_media_VideoStreamSettings_fps_get),
        compiled<&intSlot<kBandwidth>>(methods::zephyl_media_VideoStreamSettings_bandwidth_get),
        compiled<&intSlot<kQuality>>(methods::zephyl_media_VideoStreamSettings_quality_get),
        compiled<&intSlot<kKeyFrameInterval>>(methods::zephyl_media_VideoStreamSettings_keyFrameInterval_get),
        compiled<&constantText<kSorenson>>(methods::zephyl_media_VideoStreamSettings_codec_get),

        compiled<&classesScriptInit<classes::zephyl_media_H264VideoStreamSettings>>(
            methods::H264VideoStreamSettings_as_init),
        compiled<&emptyClassInit>(methods::zephyl_media_H264VideoStreamSettings_cinit),
        compiled<&h264InstanceInit>(methods::zephyl_media_H264VideoStreamSettings_iinit),
        compiled<&constantText<kH264Avc>>(methods::zephyl_media_H264VideoStreamSettings_codec_get),
        compiled<&setProfileLevel>(methods::zephyl_media_H264VideoStreamSettings_setProfileLevel),
        compiled<&textSlot<kProfile>>(methods::zephyl_media_H264VideoStreamSettings_profile_get),
        compiled<&textSlot<kLevel>>(methods::zephyl_media_H264VideoStreamSettings_level_get),
    },
    {}};

} // namespace

} // namespace coreplayer::api
