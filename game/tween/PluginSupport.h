#pragma once

// What the plug-ins of colours, arrays, filters and paths share: the base
// plug-in's fields, its protected record maker, and the base class's
// implementation of an operation they extend.

#include <cstdint>

#include "game/tween/ScriptValues.h"
#include "game/tween/TweenSlots.h"
#include "game/tween/TweenCore.h"
#include "vm/abc/Binding.h"
#include "vm/core/Toplevel.h"

namespace vyr::game::tween {

// TweenPlugin's instance slots; a plug-in's own fields follow them.
enum PluginBaseSlot : uint32_t {
    kPluginPropName,
    kPluginOverwriteProps,
    kPluginRound,
    kPluginPriority,
    kPluginActiveDisable,
    kPluginOnInitAllProps,
    kPluginOnComplete,
    kPluginOnEnable,
    kPluginOnDisable,
    kPluginTweens,
    kPluginChangeFactor,
    kPluginSlotCount,
};

inline razuvez::Atom pluginClass(razuvez::CompiledFrame& frame, const char* name)
{
    return frame.getLex(frame.packageName("com.glidekit.plugins", name));
}

// The key the plug-in answers to and the properties it controls.
inline void nameThePlugin(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const char* propName,
                          std::initializer_list<const char*> overwriteProps)
{
    Slots plugin(self);
    plugin.setAtom(kPluginPropName, text(frame, propName));
    const razuvez::Atom props = newArray(frame);
    for (const char* name : overwriteProps)
        push(frame, props, text(frame, name));
    plugin.setAtom(kPluginOverwriteProps, props);
}

// The base plug-in's addTween: a record of the plug-in's own from start to
// end (a number) or by end (anything else), none for a zero change.
inline void addPluginTween(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom object,
                           razuvez::Atom propName, double start, razuvez::Atom end, razuvez::Atom overwriteProp)
{
    auto* base = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(pluginClass(frame, "TweenPlugin")));
    const razuvez::Multiname addTween(base->instanceTraits()->protectedNamespace(),
                                      frame.core()->internCString("addTween"));
    frame.callProperty(addTween, self->toAtom(), object, propName, frame.toAtom(start), end, overwriteProp);
}

// A PropTween record that is not a plug-in's.
inline razuvez::Atom newRecord(razuvez::CompiledFrame& frame, razuvez::Atom target, razuvez::Atom property,
                               double start, double change, razuvez::Atom name)
{
    const razuvez::Atom recordClass = frame.getLex(frame.packageName("com.glidekit.core", "PropTween"));
    return frame.construct(recordClass, target, property, frame.toAtom(start), frame.toAtom(change), name,
                           razuvez::falseAtom);
}

// The dispatch id of a public method of the class's instances.
inline uint32_t publicMethodId(razuvez::CompiledFrame& frame, razuvez::Atom classObject, const char* name)
{
    auto* type = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(classObject));
    return razuvez::methodIdOf(frame.toplevel()->getBinding(type->instanceTraits(), frame.publicName(name)));
}

// The base plug-in's changeFactor setter, which applies its own records.
inline void baseChangeFactor(razuvez::CompiledFrame& frame, razuvez::VmObject* self, double changeFactor)
{
    auto* base = static_cast<razuvez::ClassClosure*>(razuvez::atomObject(pluginClass(frame, "TweenPlugin")));
    const uint32_t id = razuvez::setterIdOf(
        frame.toplevel()->getBinding(base->instanceTraits(), frame.publicName("changeFactor")));
    callBase(base, self, id, changeFactor);
}

inline void baseKillProps(razuvez::CompiledFrame& frame, razuvez::VmObject* self, razuvez::Atom lookup)
{
    const razuvez::Atom base = pluginClass(frame, "TweenPlugin");
    callBase(razuvez::atomObject(base), self, publicMethodId(frame, base, "killProps"), lookup);
}

// Halves away from zero, as the integer conversion of value ± 0.5.
inline double roundedAwayFromZero(double value)
{
    return double(razuvez::VmCore::doubleToInt32(value > 0 ? value + 0.5 : value - 0.5));
}

} // namespace vyr::game::tween
