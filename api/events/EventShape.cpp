/*
 * Constructs, clones, prints and reads script events as an EventShape table describes them. Values
 * travel as atoms: valueAtom makes them, an Arguments buffer carries them into a call, and
 * machineValue turns a slot's atom back for a getter. Slot numbers in the table count from
 * firstOwnSlot, so ownSlots must equal the number of slots the class declares. Base constructors
 * run before the constructor values reach the class's own slots.
 */
#include "api/events/EventShape.h"

#include "api/events/EventObject.h"
#include "api/library/ApiScriptSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/abc/Traits.h"
#include "vm/abc/TraitsBindings.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/exec/AotHelpers.h"

namespace coreplayer::api {

namespace {

using razuvez::Atom;

// The most arguments a shaped constructor takes: the class object, type,
// bubbles, cancelable and the widest list of own values.
constexpr uint32_t kMaxArguments = 24;

struct Arguments {
    Atom values[kMaxArguments];
    int32_t count = 0;

    // Callers keep the total within kMaxArguments: constructShaped adds 4 plus baseValues,
    // cloneShaped 4 plus the clone values, printShaped 2 plus the printed names.
    void add(Atom value) { values[count++] = value; }
};

razuvez::ClassClosure* shapeClass(razuvez::CompiledFrame& frame, const EventShape& shape)
{
    return static_cast<razuvez::ClassClosure*>(PlayerToplevel::from(frame.toplevel())->apiClass(shape.classId));
}

} // namespace

Atom valueAtom(razuvez::CompiledFrame& frame, double value) { return frame.core()->atomFromDouble(value); }
Atom valueAtom(razuvez::CompiledFrame& frame, int32_t value) { return frame.toAtom(value); }
// Goes through double because the upper half of the range does not fit an int32_t: 4294967295
// stays that number instead of becoming -1.
Atom valueAtom(razuvez::CompiledFrame& frame, uint32_t value) { return frame.core()->atomFromDouble(double(value)); }
Atom valueAtom(razuvez::CompiledFrame& frame, bool value) { return frame.toAtom(value); }
Atom valueAtom(razuvez::CompiledFrame&, razuvez::String* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }
Atom valueAtom(razuvez::CompiledFrame&, razuvez::VmObject* value) { return value ? value->toAtom() : razuvez::nullObjectAtom; }
Atom valueAtom(razuvez::CompiledFrame&, Atom value) { return value; }

// Own slots are the last of the class's instances: with 9 slots of which 2 are own, the first is
// 7. The count is taken from the shape's class, not the receiver's, so slots added by a subclass
// do not shift the result.
uint32_t firstOwnSlot(razuvez::CompiledFrame& frame, const EventShape& shape)
{
    razuvez::Traits* traits = shapeClass(frame, shape)->instanceTraits();
    return traits->getBindings()->slotCount() - shape.ownSlots;
}

void constructShaped(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape,
                     const Atom* values, uint32_t count)
{
    const uint32_t passed = 3 + shape.baseValues;
    // Taken from the running constructor's environment, not from self: for an instance of a
    // subclass, the base found through self would be this very constructor.
    razuvez::MethodEnv* baseInit = frame.env()->dispatchTable()->base()->initEnv();
    Arguments argv;
    argv.add(self->toAtom());
    for (uint32_t i = 0; i < passed; ++i)
        argv.add(values[i]);
    // The receiver sits in values[0] but is not counted: with baseValues 0, argv holds 4 atoms and
    // the count passed is 3.
    baseInit->method()->invoker()(baseInit, argv.count - 1, argv.values);
    const uint32_t first = firstOwnSlot(frame, shape);
    for (uint32_t i = passed; i < count; ++i) {
        const uint32_t value = i - passed;
        // With valueSlots {1, 0} the first stored value goes to own slot 1 and the second to own
        // slot 0.
        const uint32_t slot = shape.valueSlots.empty() ? value : shape.valueSlots[value];
        self->writeSlot(first + slot, values[i]);
    }
}

void constructThroughSetters(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape,
                             const Atom* values, uint32_t count)
{
    const uint32_t first = firstOwnSlot(frame, shape);
    // Done before the base constructor, so that code run by it or by a setter finds a string in
    // these slots.
    for (uint8_t slot : shape.emptyTexts)
        self->writeSlot(first + slot, frame.core()->internCString("")->toAtom());
    // The count stops at the base values, so constructShaped stores nothing itself and the setters
    // below get the rest.
    constructShaped(frame, self, shape, values, 3 + shape.baseValues);
    for (uint32_t i = 3 + shape.baseValues; i < count; ++i)
        frame.setProperty(frame.publicName(shape.setters[i - 3 - shape.baseValues]), self->toAtom(), values[i]);
}

Atom readOwnSlot(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape, uint32_t slot)
{
    return self->readSlot(firstOwnSlot(frame, shape) + slot);
}

Atom cloneShaped(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape)
{
    auto* event = static_cast<EventObject*>(self);
    const Atom classAtom = shapeClass(frame, shape)->toAtom();
    Arguments argv;
    for (Atom value : {classAtom, valueAtom(frame, event->type()), valueAtom(frame, event->bubbles()),
                       valueAtom(frame, event->cancelable())})
        argv.add(value);
    // The order must be that of the constructor's parameters after cancelable, since the values
    // are passed by position.
    for (const CloneValue& value : shape.cloneValues)
        argv.add(value.property ? frame.getProperty(frame.publicName(value.property), self->toAtom())
                                : readOwnSlot(frame, self, shape, uint32_t(value.slot)));
    // Here the count includes the class atom in values[0], unlike the invoker call in
    // constructShaped.
    return razuvez::aotConstruct(frame.link(), classAtom, argv.count, argv.values);
}

razuvez::String* printShaped(razuvez::CompiledFrame& frame, razuvez::VmObject* self, const EventShape& shape)
{
    Arguments argv;
    argv.add(self->toAtom());
    argv.add(frame.core()->internCString(shape.printedName)->toAtom());
    for (const char* name : shape.printed)
        argv.add(frame.core()->internCString(name)->toAtom());
    const razuvez::Multiname method = frame.publicName("formatToString");
    return frame.coerceToString(razuvez::aotCallProperty(frame.link(), &method, argv.count, argv.values));
}

template <>
double machineValue<double>(razuvez::CompiledFrame& frame, Atom value)
{
    return frame.toNumber(value);
}

template <>
int32_t machineValue<int32_t>(razuvez::CompiledFrame& frame, Atom value)
{
    return frame.toInt32(value);
}

template <>
uint32_t machineValue<uint32_t>(razuvez::CompiledFrame& frame, Atom value)
{
    return frame.toUint32(value);
}

template <>
bool machineValue<bool>(razuvez::CompiledFrame& frame, Atom value)
{
    return frame.toBoolean(value);
}

template <>
razuvez::String* machineValue<razuvez::String*>(razuvez::CompiledFrame& frame, Atom value)
{
    return frame.coerceToString(value);
}

template <>
razuvez::VmObject* machineValue<razuvez::VmObject*>(razuvez::CompiledFrame&, Atom value)
{
    // Null and anything that is no object both become nullptr.
    return razuvez::isObjectAtom(value) && !razuvez::isNull(value) ? razuvez::atomObject(value) : nullptr;
}

template <>
Atom machineValue<Atom>(razuvez::CompiledFrame&, Atom value)
{
    return value;
}

} // namespace coreplayer::api
