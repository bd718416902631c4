#pragma once

// The script half of an event class whose members repeat the common shape:
// its type constants, a constructor that hands type, bubbles, cancelable
// and its first values to the base constructor and stores the rest in the
// class's own slots, clone, toString and read-only getters of own slots.
// A class is one EventShape table; the templates below are its compiled
// methods.

#include <cstdint>
#include <span>

#include "api/events/EventScriptSupport.h"
#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {
class MethodEnv;
class String;
}

namespace coreplayer::api {

// One argument of a clone: an own slot read directly, or a property read
// through the receiver's getter (so a subclass's override runs).
struct CloneValue {
    const char* property = nullptr;
    int32_t slot = -1;
};

constexpr CloneValue ownSlot(int32_t slot) { return {nullptr, slot}; }
constexpr CloneValue getter(const char* property) { return {property, -1}; }

// Clones that pass their class's first own slots on, in order.
inline constexpr CloneValue kOneSlot[] = {ownSlot(0)};
inline constexpr CloneValue kTwoSlots[] = {ownSlot(0), ownSlot(1)};
inline constexpr CloneValue kThreeSlots[] = {ownSlot(0), ownSlot(1), ownSlot(2)};

struct EventShape {
    uint32_t classId;
    // The class name toString prints.
    const char* printedName;
    std::span<const TypeConstant> constants;
    // The slots the class declares itself (the last ones of its instances).
    uint32_t ownSlots = 0;
    // Constructor values after type, bubbles and cancelable that go to the
    // base constructor; the rest go to the own slots.
    uint32_t baseValues = 0;
    // The own slot of each stored value, in parameter order; empty: in order.
    std::span<const uint8_t> valueSlots = {};
    std::span<const CloneValue> cloneValues = {};
    // Property names toString prints after the class name.
    std::span<const char* const> printed = {};
    // Set: the constructor assigns its values to these properties, in
    // parameter order, through the receiver's setters (a subclass's
    // override runs), after giving the own slots listed in emptyTexts "".
    std::span<const char* const> setters = {};
    std::span<const uint8_t> emptyTexts = {};
};

inline constexpr const char* kEventPrinted[] = {"type", "bubbles", "cancelable", "eventPhase"};

// ---- The shared steps -----------------------------------------------------------------

razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, double value);
razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, int32_t value);
razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, uint32_t value);
razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, bool value);
razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, razuvez::String* value);
razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, razuvez::VmObject* value);
razuvez::Atom valueAtom(razuvez::CompiledFrame& frame, razuvez::Atom value);

// The index in the receiver of the class's first own slot.
uint32_t firstOwnSlot(razuvez::CompiledFrame& frame, const EventShape& shape);

// The base constructor with type, bubbles, cancelable and the shape's base
// values, then the other values into the own slots.
void constructShaped(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape,
                     const razuvez::Atom* values, uint32_t count);

// The own text slots their "", the base constructor with type, bubbles
// and cancelable, then each value through the shape's setter of it.
void constructThroughSetters(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape,
                             const razuvez::Atom* values, uint32_t count);

// A new instance of the class from the receiver's type, bubbles, cancelable
// and the shape's clone values.
razuvez::Atom cloneShaped(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape);

// formatToString of the receiver, called through its method table, with
// the shape's class name and property names.
razuvez::String* printShaped(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape);

razuvez::Atom readOwnSlot(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape,
                          uint32_t slot);

// The slot's value in the machine form of the getter's declared type.
template <typename T>
T machineValue(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
double machineValue<double>(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
int32_t machineValue<int32_t>(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
uint32_t machineValue<uint32_t>(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
bool machineValue<bool>(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
razuvez::String* machineValue<razuvez::String*>(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
razuvez::VmObject* machineValue<razuvez::VmObject*>(razuvez::CompiledFrame& frame, razuvez::Atom value);
template <>
razuvez::Atom machineValue<razuvez::Atom>(razuvez::CompiledFrame& frame, razuvez::Atom value);

// ---- The compiled methods --------------------------------------------------------------

template <const EventShape& Shape>
razuvez::Atom shapedClassInit(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    storeTypeConstants(frame, self, Shape.constants.data(), Shape.constants.size());
    return razuvez::undefinedAtom;
}

template <const EventShape& Shape, typename... Values>
razuvez::Atom shapedInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                                 Values... values, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom atoms[] = {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                                   valueAtom(frame, values)...};
    constructShaped(frame, self, Shape, atoms, uint32_t(sizeof...(Values) + 3));
    return razuvez::undefinedAtom;
}

template <const EventShape& Shape, typename... Values>
razuvez::Atom settersInstanceInit(razuvez::VmObject* self, razuvez::String* type, bool bubbles, bool cancelable,
                                  Values... values, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    const razuvez::Atom atoms[] = {valueAtom(frame, type), valueAtom(frame, bubbles), valueAtom(frame, cancelable),
                                   valueAtom(frame, values)...};
    constructThroughSetters(frame, self, Shape, atoms, uint32_t(sizeof...(Values) + 3));
    return razuvez::undefinedAtom;
}

template <const EventShape& Shape>
razuvez::Atom shapedClone(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return cloneShaped(frame, self, Shape);
}

template <const EventShape& Shape>
razuvez::String* shapedToString(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return printShaped(frame, self, Shape);
}

template <const EventShape& Shape, uint32_t Slot, typename T>
T shapedField(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return machineValue<T>(frame, readOwnSlot(frame, self, Shape, Slot));
}

// The setter of an own slot; the value arrives coerced by the call.
template <const EventShape& Shape, uint32_t Slot, typename T>
void shapedSetField(razuvez::VmObject* self, T value, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    self->writeSlot(firstOwnSlot(frame, Shape) + Slot, valueAtom(frame, value));
}

} // namespace coreplayer::api
