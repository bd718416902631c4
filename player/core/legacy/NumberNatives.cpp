/*
 * Answers calls on Number and Boolean objects by method index, the constructor index serving both
 * new and the plain conversion. With new the value goes into the receiver's native data and the
 * receiver is marked with its kind; the value and text methods then answer only for a receiver of
 * that kind. A refused call leaves the result slot untouched.
 */
#include "player/core/legacy/NumberNatives.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptValueText.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/NumberText15.h"
#include "player/core/util/StringRep16.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

void freeNumberBlock(ScriptObject*, void* block)
{
    std::free(block);
}

// The kind is checked before the caller reads the data as a double, since another kind's data need
// not be one. Booleans do not come through here: their false is a null data word, which this test
// would refuse.
ScriptObject* ownObject(const NativeCallInfo& call, uint8_t kind)
{
    ScriptObject* self = call.thisValue.seen().asObject();
    return self && self->kind() == kind && self->nativeData() ? self : nullptr;
}

} // namespace

void NumberNatives::dispatchNumber(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->methodIndex == kConstructor) {
        const double value = call->argc > 0 ? call->args[0].toNumber(player) : 0;
        ScriptObject* self = call->thisValue.asObject();
        if (!call->isConstruct) {
            call->result = ScriptAtom::fromDouble(player, value);
            return;
        }
        // An object that already holds native data is left alone, so that data is not overwritten
        // and lost.
        if (!self || !self->lacksNativeData())
            return;
        auto* block = static_cast<double*>(std::calloc(1, sizeof(double)));
        if (!block)
            return;
        *block = value;
        self->setNativeData(block);
        self->setNativeDataDestructor(freeNumberBlock);
        // Marked only once the block is in place; after a failed allocation the object stays
        // unmarked and answers no value.
        self->setKind(kNumberKind);
        return;
    }
    ScriptObject* self = ownObject(*call, kNumberKind);
    if (!self)
        return;
    const double value = *static_cast<const double*>(self->nativeData());
    if (call->methodIndex == kValue) {
        call->result = ScriptAtom::fromDouble(player, value);
        return;
    }
    if (call->methodIndex == kText)
        call->result = textByRadix(player, value, *call);
}

ScriptAtom NumberNatives::textByRadix(CorePlayer& player, double value, const NativeCallInfo& call)
{
    const int32_t radix = call.argc > 0 ? valueInteger(player, call.args[0]) : 10;
    // For 255.7, radix 16 writes the integer 255 in base 16, while 10, 1 or 37 send the
    // untruncated value to formatNumber15.
    if (radix < 2 || radix > 36 || radix == 10) {
        char digits[kNumberText15Size];
        return ScriptAtom::fromUtf8(player, formatNumber15(value, digits), 7);
    }
    // Truncated, NaN as 0 and the nearest limit beyond the 32-bit range.
    const int32_t whole = std::isnan(value) ? 0 : int32_t(std::clamp(std::trunc(value), -2147483648.0, 2147483647.0));
    char* digits = LegacyConversions::formatIntegerRadix(whole, radix);
    const ScriptAtom text = ScriptAtom::fromUtf8(player, digits, 7);
    // The digits buffer is ours to release, and only after the text was made from it.
    TVgc::systemFree(digits);
    return text;
}

void NumberNatives::dispatchBoolean(NativeCallInfo* call)
{
    CorePlayer& player = *call->player;
    if (call->methodIndex == kConstructor) {
        const bool value = call->argc > 0 && valueBoolean(player, call->args[0]);
        if (!call->isConstruct) {
            // Without an argument the plain call leaves the result undefined, while new makes a
            // false object.
            if (call->argc > 0)
                call->result = ScriptAtom::fromBool(value);
            return;
        }
        ScriptObject* self = call->thisValue.asObject();
        if (!self || !self->lacksNativeData())
            return;
        // The word is 0 or 1 and owns nothing, so unlike for a Number no destructor is set.
        self->setNativeData(reinterpret_cast<void*>(uintptr_t(value)));
        self->setKind(kBooleanKind);
        return;
    }
    ScriptObject* self = call->thisValue.seen().asObject();
    if (!self || self->kind() != kBooleanKind)
        return;
    const bool value = self->nativeData() != nullptr;
    if (call->methodIndex == kValue)
        call->result = ScriptAtom::fromBool(value);
    else if (call->methodIndex == kText)
        call->result = ScriptAtom::fromUtf8(player, value ? "true" : "false", 7);
}

} // namespace coreplayer
