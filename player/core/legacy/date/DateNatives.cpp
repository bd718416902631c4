/*
 * Keeps each Date's time value in a heap double held as the object's native data, and routes
 * native calls to DateMethods by method index. Arguments and movie version are read first; the
 * index then picks construction, the text of now, UTC, or a method that works on the receiver's
 * double in place. The object's kind marks its native data as such a double, so binding sets both
 * together. An answer of kind kUndefined leaves the call's result as it was.
 */
#include "player/core/legacy/date/DateNatives.h"

#include <algorithm>
#include <array>

#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/date/DateMethods.h"
#include "player/core/player/CorePlayer.h"
#include "player/swf/ScriptPlayer.h"

namespace coreplayer {

namespace {

// Up to seven, stopping at the first undefined one.
DateArguments argumentsOf(const NativeCallInfo& call)
{
    DateArguments arguments;
    const int32_t given = std::min(call.argc, int32_t(arguments.values.size()));
    // For (2020, undefined, 5) the loop ends at index 1: count is 1 and the 5 is never converted.
    for (int32_t i = 0; i < given && !call.args[i].isUndefined(); ++i) {
        arguments.values[size_t(i)] = call.args[i].toNumber(*call.player);
        arguments.count = i + 1;
    }
    return arguments;
}

int32_t versionOf(const NativeCallInfo& call)
{
    return call.movie ? call.movie->swfVersion() : call.player->currentSwfVersion();
}

double* timeValueOf(ScriptObject* object)
{
    // The kind is tested before the cast, because native data of another kind need not be a
    // double.
    return object && object->kind() == ScriptObject::kDateKind ? static_cast<double*>(object->nativeData()) : nullptr;
}

void answer(NativeCallInfo& call, const DateAnswer& answer, int32_t swfVersion)
{
    if (answer.kind == DateAnswer::kNumber)
        call.result = ScriptAtom::fromDouble(*call.player, answer.number);
    else if (answer.kind == DateAnswer::kText)
        call.result = ScriptAtom::fromUtf8(*call.player, answer.text.c_str(), swfVersion);
}

// Only a plain new Object becomes a Date; an existing Date takes the new
// time value.
void construct(NativeCallInfo& call, const DateArguments& arguments, int32_t swfVersion)
{
    ScriptObject* self = call.thisValue.toObject();
    double* time = timeValueOf(self);
    if (!time) {
        if (!self || !self->lacksNativeData())
            return;
        // The 0 only fills the new double until the assignment below.
        DateNatives::bindTimeValue(self, 0);
        time = timeValueOf(self);
    }
    *time = DateMethods::construct(arguments, swfVersion);
}

} // namespace

void DateNatives::bindTimeValue(ScriptObject* object, double time)
{
    object->setNativeData(new double(time));
    object->setNativeDataDestructor(freeTimeValue);
    object->setKind(ScriptObject::kDateKind);
}

void DateNatives::dispatch(NativeCallInfo* call)
{
    const DateArguments arguments = argumentsOf(*call);
    const int32_t swfVersion = versionOf(*call);
    const int32_t method = int32_t(call->methodIndex);
    if (method == DateMethods::kConstruct) {
        if (call->isConstruct)
            construct(*call, arguments, swfVersion);
        else
            answer(*call, {DateAnswer::kText, 0, DateMethods::currentTimeText()}, swfVersion);
        return;
    }
    if (method == DateMethods::kUtc) {
        answer(*call, DateMethods::utc(arguments), swfVersion);
        return;
    }
    // The double goes in by reference, so a setter's new time lands in the object itself.
    if (double* time = timeValueOf(call->thisValue.toObject()))
        answer(*call, DateMethods::call(method, *time, arguments, swfVersion), swfVersion);
}

void DateNatives::freeTimeValue(ScriptObject*, void* block) { delete static_cast<double*>(block); }

} // namespace coreplayer
