// RoundPropsPlugin: moves the listed properties of a tween into its own
// rounding records, or makes the plug-in that controls them round, once
// all of the tween's records exist.

#include "api/library/ApiScriptSupport.h"
#include "game/GameIndices.h"
#include "game/library/GameBindings.h"
#include "game/tween/TweenCore.h"
#include "game/tween/TweenPlugin.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/VmCore.h"
#include "vm/exec/BlockClasses.h"

namespace vyr::game::tween {

namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using razuvez::MethodEnv;
using razuvez::VmObject;
using razuvez::builtin::compiled;
namespace methods = block::methods;

// Holds the tween given to onInitTween. initAllProps, roundName and removePropTween all read it,
// so onInitTween must have run before them.
enum RoundPropsSlot : uint32_t { kOwnTween = kPluginSlotCount };

// The name carried by a plug-in record that stands for several properties; roundName then has to
// ask the plug-in which ones it controls.
constexpr const char* kMultiple = "_MULTIPLE_";

Atom classInit(VmObject* self, MethodEnv*)
{
    Slots(self).setNumber(0, 1.0);
    return razuvez::undefinedAtom;
}

// The plug-in's own protected method, bound to it.
Atom protectedMethod(CompiledFrame& frame, VmObject* self, const char* name)
{
    // The method's name lives in the protected namespace of this class, so the lookup needs a name
    // built from the class's own traits; a public name would not match it.
    const Atom pluginClass = razuvez::blockClass(frame, block::classes::com_glidekit_plugins_RoundPropsPlugin)->toAtom();
    razuvez::Traits* traits = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(pluginClass))->instanceTraits();
    return frame.getProperty(razuvez::Multiname(traits->protectedNamespace(), frame.core()->internCString(name)),
                             self->toAtom());
}

Atom construct(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    coreplayer::api::constructSuper(env, self->toAtom(), {});
    TweenPlugin::name(frame, self, "roundProps", {"roundProps"});
    Slots plugin(self);
    plugin.setFlag(kRound, true);
    plugin.setInteger(kPriority, -1);
    // Stores initAllProps as a callable value instead of running it, because the tween's record
    // list that it walks is not yet there to be read at construction.
    plugin.setAtom(kOnInitAllProps, protectedMethod(frame, self, "_initAllProps"));
    return razuvez::undefinedAtom;
}

bool onInitTween(VmObject* self, Atom, Atom value, VmObject* tween, MethodEnv* env)
{
    CompiledFrame frame(env);
    Slots plugin(self);
    plugin.setObject(kOwnTween, tween);
    // concat builds a new array, so the result has to be stored back. With ["roundProps"] in the
    // slot and ["x", "y"] as the value, the slot ends up as ["roundProps", "x", "y"].
    plugin.setAtom(kOverwriteProps, frame.callProperty(frame.publicName("concat"), plugin.atom(kOverwriteProps), value));
    return true;
}

// Takes over one property: makes a record in this plug-in and lists the name among those it
// controls. Shared by the script-visible add method and by roundName.
void add(CompiledFrame& frame, VmObject* self, Atom object, razuvez::String* propName, double start, double change)
{
    // addTween is given an end value, not a change, so the two are summed first: start 10 and
    // change 5 pass 15.
    TweenPlugin::addTween(frame, self, object, propName, start, frame.toAtom(start + change), propName);
    frame.callProperty(frame.publicName("push"), Slots(self).atom(kOverwriteProps), propName->toAtom());
}

Atom addMethod(VmObject* self, Atom object, razuvez::String* propName, double start, double change, MethodEnv* env)
{
    CompiledFrame frame(env);
    add(frame, self, object, propName, start, change);
    return razuvez::undefinedAtom;
}

// Unlinks a record from the tween's list by joining its neighbours. The record's own links are
// left as they were, and the tween's head moves only if this record is that head.
void removePropTween(CompiledFrame& frame, VmObject* self, VmObject* record)
{
    Slots fields(record);
    Slots tween(Slots(self).object(kOwnTween));
    VmObject* next = fields.object(kRecordNextNode);
    VmObject* previous = fields.object(kRecordPrevNode);
    if (next)
        Slots(next).setObject(kRecordPrevNode, previous);
    if (previous)
        Slots(previous).setObject(kRecordNextNode, next);
    else if (tween.object(kCachedPT1) == record)
        tween.setObject(kCachedPT1, next);
    // A plug-in record has the plug-in itself as its target. The plug-in is told that it is being
    // dropped, provided that it has an onDisable to call.
    if (fields.flag(kRecordIsPlugin)) {
        const Atom plugin = fields.atom(kRecordTarget);
        if (truthyKey(frame, plugin, "onDisable"))
            frame.callProperty(frame.publicName("onDisable"), plugin);
    }
}

Atom removePropTweenMethod(VmObject* self, VmObject* record, MethodEnv* env)
{
    CompiledFrame frame(env);
    removePropTween(frame, self, record);
    return razuvez::undefinedAtom;
}

// Whether the plug-in of a record of several properties controls the name.
bool controls(CompiledFrame& frame, Atom plugin, razuvez::String* name)
{
    razuvez::VmCore* core = frame.core();
    razuvez::String* blank = core->internCString(" ");
    razuvez::String* joined =
        frame.toString(frame.callProperty(frame.publicName("join"), key(frame, plugin, "overwriteProps"), blank->toAtom()));
    // Blanks around both strings make the search match whole names. For "x" and "scaleX" the
    // haystack is " x scaleX ", in which " x " is found but " scale " is not.
    razuvez::String* haystack = core->concatStrings(core->concatStrings(blank, joined), blank);
    razuvez::String* needle = core->concatStrings(core->concatStrings(blank, name), blank);
    return frame.toInt32(frame.callProperty(frame.publicName("indexOf"), haystack->toAtom(), needle->toAtom())) != -1;
}

// Makes one named property round, in one of two ways: a plug-in record gets its plug-in's kRound
// flag set, while a plain record is replaced by one inside this plug-in. The whole list is walked,
// without stopping at the first match.
void roundName(CompiledFrame& frame, VmObject* self, razuvez::String* name)
{
    Slots tween(Slots(self).object(kOwnTween));
    VmObject* lookup = tween.object(kPropTweenLookup);
    razuvez::String* multiple = frame.core()->internCString(kMultiple);
    for (VmObject* record = tween.object(kCachedPT1); record;) {
        Slots fields(record);
        // The successor is read before the record can be unlinked below, so the walk goes on from
        // the node that followed it.
        VmObject* next = fields.object(kRecordNextNode);
        razuvez::String* recordName = frame.coerceToString(fields.atom(kRecordName));
        const Atom target = fields.atom(kRecordTarget);
        if (recordName && recordName->equals(name)) {
            if (fields.flag(kRecordIsPlugin)) {
                Slots(razuvez::atomObject(target)).setFlag(kRound, true);
            } else {
                // The start and change are copied out of the old record before it is unlinked, so
                // the rounded version covers the same range.
                add(frame, self, target, name, fields.number(kRecordStart), fields.number(kRecordChange));
                removePropTween(frame, self, record);
                // Points the name at the lookup entry of "roundProps", so a later search for the
                // property finds this plug-in's entry and not the record just unlinked.
                lookup->setByAtom(name->toAtom(), lookup->getByAtom(frame.core()->internCString("roundProps")->toAtom()));
            }
        } else if (fields.flag(kRecordIsPlugin) && recordName == multiple
                   && !Slots(razuvez::atomObject(target)).flag(kRound) && controls(frame, target, name)) {
            // Rounding applies to the plug-in as a whole, so one listed name turns it on for all
            // the properties that plug-in controls. A plug-in already rounding skips the costlier
            // name search.
            Slots(razuvez::atomObject(target)).setFlag(kRound, true);
        }
        record = next;
    }
}

Atom initAllProps(VmObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom names = key(frame, Slots(Slots(self).object(kOwnTween)).atom(kVars), "roundProps");
    VmObject* list = razuvez::atomObject(names);
    // The names are taken from last to first. An empty list has length 0, so i starts at -1 and
    // nothing is done.
    for (int32_t i = int32_t(frame.toUint32(key(frame, names, "length"))) - 1; i >= 0; --i)
        roundName(frame, self, frame.coerceToString(list->getByIndex(uint32_t(i))));
    return razuvez::undefinedAtom;
}

const GameBindings kRoundPropsPluginBindings{
    {compiled<&classInit>(methods::com_glidekit_plugins_RoundPropsPlugin_cinit)},
    {compiled<&construct>(methods::com_glidekit_plugins_RoundPropsPlugin_iinit)},
    {compiled<&onInitTween>(methods::com_glidekit_plugins_RoundPropsPlugin_onInitTween)},
    {compiled<&addMethod>(methods::com_glidekit_plugins_RoundPropsPlugin_add)},
    {compiled<&initAllProps>(methods::com_glidekit_plugins_RoundPropsPlugin_protected__initAllProps)},
    {compiled<&removePropTweenMethod>(methods::com_glidekit_plugins_RoundPropsPlugin_protected__removePropTween)},
};

} // namespace

} // namespace vyr::game::tween
