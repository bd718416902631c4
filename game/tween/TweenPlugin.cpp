// TweenPlugin: the base of the plug-ins, which animate what is not a plain
// numeric property of a tween's target, and the registry's hook through
// which tweens tell their plug-ins of their events.

#include <cmath>
#include <vector>

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TargetProperty.h"
#include "game/tween/TweenCore.h"
#include "game/tween/TweenPlugin.h"
#include "vm/abc/Binding.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BlockClasses.h"
#include "vm/gc/GCHeap.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

enum PluginClassSlot : uint32_t { kPluginVersion, kApi };

Atom text(CompiledFrame& frame, const char* value) { return frame.core()->internCString(value)->toAtom(); }

// Asks the array through its public property, so the length is that of the moment of the call.
// Loops that remove entries take it once and count down.
uint32_t lengthOf(CompiledFrame& frame, Atom array)
{
    return frame.toUint32(frame.getProperty(frame.publicName("length"), array));
}

Atom newArray(CompiledFrame& frame) { return frame.construct(frame.getLex(frame.publicName("Array"))); }

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots statics(self);
    statics.setNumber(kPluginVersion, 1.4);
    statics.setNumber(kApi, 1.0);
    return razuvez::undefinedAtom;
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Every instance gets a list of its own, made ahead of the super constructor. addTween pushes
    // onto it and updateTweens and killProps walk it with no check for null, so it has to exist
    // before any of them runs.
    Slots(self).setAtom(kTweens, newArray(frame));
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

Atom addTween(VmObject* self, Atom object, razuvez::String* propName, double start, Atom end, razuvez::String* overwriteProp,
              MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenPlugin::addTween(frame, self, object, propName, start, end, overwriteProp);
    return razuvez::undefinedAtom;
}

Atom updateTweens(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenPlugin::updateTweens(frame, self, changeFactor);
    return razuvez::undefinedAtom;
}

// The default set-up for a plug-in that drives one property, named by its own kPropName. The
// current value of the target becomes the start, and value is handed over unconverted because
// addTween tells an absolute end from a relative one by its type. It returns true even when
// addTween finds nothing to change and makes no record.
bool onInitTween(VmObject* self, Atom target, Atom value, VmObject*, MethodEnv* env)
{
    CompiledFrame frame(env);
    razuvez::String* propName = frame.coerceToString(Slots(self).atom(kPropName));
    const double start = TargetProperty::read(frame, target, TargetProperty::name(frame, propName));
    TweenPlugin::addTween(frame, self, target, propName, start, value, propName);
    return true;
}

double changeFactorGet(VmObject* self, MethodEnv*) { return Slots(self).number(kChangeFactor); }

Atom changeFactorSet(VmObject* self, double changeFactor, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The properties are written before the factor is stored, so code that runs from one of those
    // writes still reads the previous factor.
    TweenPlugin::updateTweens(frame, self, changeFactor);
    Slots(self).setNumber(kChangeFactor, changeFactor);
    return razuvez::undefinedAtom;
}

// Tests for the presence of the key, not its value: a lookup of {x: false} names "x" as much as
// {x: true} does.
bool named(CompiledFrame& frame, Atom lookup, Atom name)
{
    return frame.toBoolean(frame.callProperty(frame.publicName("hasOwnProperty"), lookup, name));
}

Atom killProps(VmObject* self, Atom lookup, MethodEnv* env)
{
    CompiledFrame frame(env);
    TweenPlugin::killProps(frame, self, lookup);
    return razuvez::undefinedAtom;
}

// Records in descending priority, relinked in that order.
VmObject* sortByPriority(CompiledFrame& frame, VmObject* tween)
{
    const Atom records = newArray(frame);
    // The linked list is copied into an array first, because the sort works on an array and the
    // links are overwritten afterwards.
    for (VmObject* record = Slots(tween).object(kCachedPT1); record; record = Slots(record).object(kRecordNextNode))
        frame.callProperty(frame.publicName("push"), records, record->toAtom());
    const Atom arrayClass = frame.getLex(frame.publicName("Array"));
    // Without NUMERIC the priorities would be compared as text, where "9" ranks above "10". The
    // two options are bits, joined into one argument.
    const Atom flags = razuvez::intAtom(frame.toInt32(frame.getProperty(frame.publicName("NUMERIC"), arrayClass))
                                        | frame.toInt32(frame.getProperty(frame.publicName("DESCENDING"), arrayClass)));
    // This sorts the array in place, so the same array is read back below.
    frame.callProperty(frame.publicName("sortOn"), records, text(frame, "priority"), flags);
    VmObject* sorted = razuvez::atomObject(records);
    const uint32_t count = lengthOf(frame, records);
    for (uint32_t i = 0; i < count; ++i) {
        Slots record(razuvez::atomObject(sorted->getByIndex(i)));
        // Both links of every record are rewritten, with null at the two ends. A link left from
        // the old order could turn the list into a loop. Priorities 0, 5, 2 come out linked as 5,
        // 2, 0.
        record.setObject(kRecordNextNode, i + 1 < count ? razuvez::atomObject(sorted->getByIndex(i + 1)) : nullptr);
        record.setObject(kRecordPrevNode, i > 0 ? razuvez::atomObject(sorted->getByIndex(i - 1)) : nullptr);
    }
    VmObject* first = count ? razuvez::atomObject(sorted->getByIndex(0)) : nullptr;
    // The tween has to be given the new head, or walks from kCachedPT1 would begin in the middle
    // of the list. An empty list gives null here.
    Slots(tween).setObject(kCachedPT1, first);
    return first;
}

// Calls the hook named by type on the plug-ins of one tween. The name serves twice: as a property
// whose truth says whether the plug-in wants the event, and as the method to call. The result is
// true when at least one plug-in that was called had kActiveDisable set.
bool onTweenEvent(VmObject*, razuvez::String* type, VmObject* tween, MethodEnv* env)
{
    CompiledFrame frame(env);
    VmObject* record = Slots(tween).object(kCachedPT1);
    // This compares pointers, so it holds only when type is the interned string itself. Sorting
    // comes before the walk, so the hooks of this event run in descending priority.
    if (type == frame.core()->internCString("onInitAllProps"))
        record = sortByPriority(frame, tween);
    bool changed = false;
    const razuvez::Multiname hook = TargetProperty::name(frame, type);
    for (; record; record = Slots(record).object(kRecordNextNode)) {
        Slots fields(record);
        // Plain property records share the list, but their target is the tweened object and not a
        // plug-in, so its slots must not be read as plug-in slots.
        if (!fields.flag(kRecordIsPlugin))
            continue;
        const Atom plugin = fields.atom(kRecordTarget);
        if (!frame.toBoolean(frame.getProperty(hook, plugin)))
            continue;
        // Read before the call, because the hook may change the plug-in's fields; the answer
        // reflects the flag as it stood when the event arrived.
        const bool activeDisable = Slots(razuvez::atomObject(plugin)).flag(kActiveDisable);
        frame.callProperty(hook, plugin);
        if (activeDisable)
            changed = true;
    }
    return changed;
}

// The static method's closure over its class, private ones included.
Atom staticClosure(CompiledFrame& frame, VmObject* classObject, uint32_t methodIndex)
{
    // The method is private, so it is found by its index in the dispatch table and not by a public
    // name. Method ids count within one pool, so the pool is compared too; an inherited method of
    // another pool could carry the same id. Entries without an environment are passed over.
    razuvez::DispatchTable* table = classObject->dispatchTable();
    for (uint32_t id = 0; id < table->methodCount(); ++id) {
        razuvez::MethodEnv* env = table->methodEnv(id);
        if (env && env->method()->pool() == frame.pool() && uint32_t(env->method()->methodId()) == methodIndex)
            return frame.toplevel()->methodClosure(table, razuvez::makeBinding(razuvez::BindingKind::Method, id),
                                                   classObject->toAtom());
    }
    TVgc::GCHeap::failInconsistentState("TweenPlugin lacks a static method of its own");
}

bool activate(VmObject* self, VmObject* pluginArray, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom plugins = pluginArray ? pluginArray->toAtom() : razuvez::nullObjectAtom;
    Slots tweenStatics(basicTweenClass(frame));
    // Tweens reach the plug-ins through this class slot, so it is filled even when the array names
    // no plug-in that can be registered. Repeating activate merely stores the closure again.
    tweenStatics.setAtom(kOnPluginEvent,
                         staticClosure(frame, self, methods::com_glidekit_plugins_TweenPlugin_static_private_onTweenEvent));
    const Atom registry = tweenStatics.atom(kPlugins);
    // The index is signed so that an empty array starts at -1 and skips the loop. Going from last
    // to first means that of two entries with the same propName the earlier one is stored last and
    // stays in the registry.
    for (int32_t i = int32_t(lengthOf(frame, plugins)) - 1; i >= 0; --i) {
        const Atom entry = pluginArray->getByIndex(uint32_t(i));
        // Entries that are not objects, are null or have no "API" of their own are passed over
        // silently; the result is still true.
        if (!razuvez::isObjectAtom(entry) || razuvez::isNull(entry)
            || !frame.toBoolean(frame.callProperty(frame.publicName("hasOwnProperty"), entry, text(frame, "API"))))
            continue;
        // This instance is made only to learn its propName, which the constructor sets. What the
        // registry keeps under that name is the class, so the constructor must work with no
        // arguments and no tween.
        const Atom instance = frame.construct(entry);
        razuvez::atomObject(registry)->setByAtom(frame.getProperty(frame.publicName("propName"), instance), entry);
    }
    return true;
}

const GameBindings kTweenPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_TweenPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_TweenPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_TweenPlugin_onInitTween)},
    {compiled<&addTween>(methods::com_glidekit_plugins_TweenPlugin_protected_addTween)},
    {compiled<&updateTweens>(methods::com_glidekit_plugins_TweenPlugin_protected_updateTweens)},
    {compiled<&changeFactorGet>(methods::com_glidekit_plugins_TweenPlugin_changeFactor_get)},
    {compiled<&changeFactorSet>(methods::com_glidekit_plugins_TweenPlugin_changeFactor_set)},
    {compiled<&killProps>(methods::com_glidekit_plugins_TweenPlugin_killProps)},
    {compiled<&onTweenEvent>(methods::com_glidekit_plugins_TweenPlugin_static_private_onTweenEvent)},
    {compiled<&activate>(methods::com_glidekit_plugins_TweenPlugin_static_activate)},
};

} // namespace

// Meant for a plug-in's constructor: activate reads the key from a newly made instance. The
// property list is a new array each time, because killProps removes entries from it and must not
// affect other instances.
void TweenPlugin::name(CompiledFrame& frame, VmObject* self, const char* propName,
                       std::initializer_list<const char*> overwriteProps)
{
    Slots plugin(self);
    plugin.setAtom(kPropName, text(frame, propName));
    const Atom props = newArray(frame);
    for (const char* prop : overwriteProps)
        frame.callProperty(frame.publicName("push"), props, text(frame, prop));
    plugin.setAtom(kOverwriteProps, props);
}

// Makes one record that updateTweens later plays. A number as end is absolute and anything else is
// an amount to add: from a start of 20, the number 50 gives a change of 30, while the string "50"
// gives a change of 50.
void TweenPlugin::addTween(CompiledFrame& frame, VmObject* self, Atom object, razuvez::String* propName, double start,
                           Atom end, razuvez::String* overwriteProp)
{
    // Checked before the conversion, since undefined would turn into NaN and null into 0.
    if (razuvez::isNullOrUndefined(end))
        return;
    const double change = razuvez::isNumberAtom(end) ? frame.toNumber(end) - start : frame.toNumber(end);
    // A property that would not move gets no record, so updateTweens never writes it. NaN is not
    // equal to 0 and does get one.
    if (change == 0)
        return;
    // This name is what killProps matches, and it may differ from the property written. Null and
    // empty both fall back to the property's own name.
    const Atom name = overwriteProp && !overwriteProp->isEmpty() ? overwriteProp->toAtom() : propName->toAtom();
    const Atom recordClass = razuvez::blockClass(frame, block::classes::com_glidekit_core_PropTween)->toAtom();
    // The arguments are positional: target, property, start, change, name, and false for a record
    // that is not itself a plug-in.
    const Atom record = frame.construct(recordClass, object, propName->toAtom(), frame.toAtom(start),
                                        frame.toAtom(change), name, razuvez::falseAtom);
    frame.callProperty(frame.publicName("push"), Slots(self).atom(kTweens), record);
}

// Each value is computed afresh from the start and not from the last one written, so neither
// rounding nor an outside change to the property builds up. A start of 20 and a change of 30 give
// 35 at a factor of 0.5, and exactly the start at 0.
void TweenPlugin::updateTweens(CompiledFrame& frame, VmObject* self, double changeFactor)
{
    Slots plugin(self);
    const bool round = plugin.flag(kRound);
    VmObject* records = plugin.object(kTweens);
    for (int32_t i = int32_t(lengthOf(frame, records->toAtom())) - 1; i >= 0; --i) {
        Slots record(razuvez::atomObject(records->getByIndex(uint32_t(i))));
        double value = record.number(kRecordStart) + record.number(kRecordChange) * changeFactor;
        // Only the written value is rounded: 2.5 becomes 3 and -2.5 becomes -3. The record keeps
        // its fractions for the next step.
        if (round)
            value = rounded(value);
        TargetProperty::write(frame, record.atom(kRecordTarget),
                              TargetProperty::name(frame, frame.coerceToString(record.atom(kRecordProperty))), value);
    }
}

void TweenPlugin::killProps(CompiledFrame& frame, VmObject* self, Atom lookup)
{
    Slots plugin(self);
    VmObject* props = plugin.object(kOverwriteProps);
    // Counting down keeps the index right while entries are removed. Taking out entry 2 of four
    // moves entry 3 into its place, which was already looked at, and the loop goes on with entry
    // 1.
    for (int32_t i = int32_t(lengthOf(frame, props->toAtom())) - 1; i >= 0; --i) {
        if (named(frame, lookup, props->getByIndex(uint32_t(i))))
            frame.callProperty(frame.publicName("splice"), props->toAtom(), razuvez::intAtom(i), razuvez::intAtom(1));
    }
    // The records are pruned apart from the names above, since a plug-in may hold several records
    // under one name or none. A removed record leaves its property at the value last written.
    VmObject* records = plugin.object(kTweens);
    for (int32_t i = int32_t(lengthOf(frame, records->toAtom())) - 1; i >= 0; --i) {
        const Atom name = Slots(razuvez::atomObject(records->getByIndex(uint32_t(i)))).atom(kRecordName);
        if (named(frame, lookup, name))
            frame.callProperty(frame.publicName("splice"), records->toAtom(), razuvez::intAtom(i), razuvez::intAtom(1));
    }
}

} // namespace vyr::game::tween
