// EndArrayPlugin: tweens the numeric elements of an array toward those of an
// end array, element by element; the colour-matrix plug-in drives one for
// its matrix.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/PluginSupport.h"
#include "vm/exec/BlockClasses.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace classes = block::classes;
namespace methods = block::methods;

// Numbering starts where the plug-in base's slots end, so these two do not overlap them. The
// record slots below belong to a separate object and start from 0.
enum EndArraySlot : uint32_t { kArray = kPluginSlotCount, kInfo };
enum ArrayTweenInfoSlot : uint32_t { kInfoIndex, kInfoStart, kInfoChange };

Atom infoClass(CompiledFrame& frame) { return razuvez::blockClass(frame, classes::ArrayTweenInfo)->toAtom(); }

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The record list must exist before init runs, because init only appends to it and never
    // creates or clears it.
    Slots(self).setAtom(kInfo, newArray(frame));
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    nameThePlugin(frame, self, "endArray", {"endArray"});
    return razuvez::undefinedAtom;
}

// Elements equal at both ends, or missing at the start, are left alone; the
// records run from the highest index down.
void init(CompiledFrame& frame, VmObject* self, Atom start, Atom end)
{
    Slots plugin(self);
    // This is the array being tweened, not a working copy: changeFactorSet writes its results
    // straight into it.
    plugin.setAtom(kArray, start);
    const Atom recordClass = infoClass(frame);
    // The end array sets the range, so start elements beyond its length are not touched. The index
    // is signed so that an empty end array begins at -1 and skips the loop.
    for (int32_t i = int32_t(lengthOf(frame, end)) - 1; i >= 0; --i) {
        const Atom from = elementAt(start, uint32_t(i));
        const Atom to = elementAt(end, uint32_t(i));
        // For start [1, 5] and end [1, 9, 3], index 2 has no start and index 0 is equal, so the
        // single record is index 1 with start 5 and change 4.
        if (looselyEqual(frame, from, to) || razuvez::isNullOrUndefined(from))
            continue;
        const double begin = frame.toNumber(from);
        push(frame, plugin.atom(kInfo),
             frame.construct(recordClass, razuvez::intAtom(i), frame.toAtom(begin),
                             frame.toAtom(frame.toNumber(to) - begin)));
    }
}

// The entry for callers that already hold both arrays. It goes straight to init, without the array
// test that onInitTween makes.
Atom initMethod(VmObject* self, VmObject* start, VmObject* end, MethodEnv* env)
{
    CompiledFrame frame(env);
    init(frame, self, atomOf(start), atomOf(end));
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Both sides have to be arrays; otherwise the tween is refused before any slot or record is
    // changed.
    if (!isArray(frame, target) || !isArray(frame, value))
        return false;
    init(frame, self, target, value);
    return true;
}

Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    const bool round = plugin.flag(kPluginRound);
    VmObject* array = plugin.object(kArray);
    const Atom records = plugin.atom(kInfo);
    // The records were pushed from the highest index down, so walking them backwards writes the
    // array from its lowest recorded index up.
    for (int32_t i = int32_t(lengthOf(frame, records)) - 1; i >= 0; --i) {
        Slots record(razuvez::atomObject(elementAt(records, uint32_t(i))));
        // Each value is worked out from the stored start, not from the element's present value, so
        // rounding does not build up between renders. A start of 5 with change 4 gives 7 at factor
        // 0.5.
        double value = record.number(kInfoStart) + record.number(kInfoChange) * changeFactor;
        if (round)
            value = roundedAwayFromZero(value);
        array->setByIndex(uint32_t(record.integer(kInfoIndex)), frame.toAtom(value));
    }
    return razuvez::undefinedAtom;
}

// The parameter order has to match the arguments that init passes when it constructs a record:
// index, start, change.
Atom constructInfo(VmObject* self, uint32_t index, double start, double change, MethodEnv* env)
{
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    Slots record(self);
    record.setInteger(kInfoIndex, int32_t(index));
    record.setNumber(kInfoStart, start);
    record.setNumber(kInfoChange, change);
    return razuvez::undefinedAtom;
}

const GameBindings kEndArrayPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_EndArrayPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_EndArrayPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_EndArrayPlugin_onInitTween)},
    {compiled<&initMethod>(methods::com_glidekit_plugins_EndArrayPlugin_init)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_EndArrayPlugin_changeFactor_set)},
    {compiled<&coreplayer::api::emptyClassInit>(methods::ArrayTweenInfo_cinit)},
    {compiled<&constructInfo>(methods::ArrayTweenInfo_iinit)},
};

} // namespace

} // namespace vyr::game::tween
