/*
 * Makes Date objects and supplies the class-level functions of Date. A construction first reduces
 * its arguments to one time value in milliseconds, by reading the clock, parsing a text,
 * converting a number or composing fields, and then stores that value in a new DateObject. The
 * calendar arithmetic is left to DateMath; this code does the conversion from script values and
 * the allocation. The prototype is made while the class object is being constructed.
 */
#include "vm/builtins/date/DateClass.h"

#include <algorithm>

#include "vm/abc/Traits.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/PseudoFrame.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf16View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

constexpr int32_t kFieldArguments = 7;

// Script-declared slots lie behind the C++ object, so an allocation must add these bytes to the
// native size; without them slot writes would run past the object.
size_t slotRoom(const DispatchTable* instanceTable)
{
    const Traits* traits = instanceTable->traits();
    return traits->totalSize() - traits->nativeSize();
}

double parseText(String* text)
{
    StringUtf16View units(text);
    return DateMath::parseDate(std::u16string_view(units.c_str(), size_t(units.length())));
}

} // namespace

ClassClosure* DateClass::createClass(DispatchTable* classTable)
{
    // Instances come from construct, which needs the arguments to find the time value, so the
    // generic factory is replaced by one that must not be reached.
    classTable->instanceTable()->setInstanceFactory(&ClassClosure::impossibleInstanceFactory);
    const Traits* classTraits = classTable->traits();
    return new (TVgc::GC::collectorOf(classTable), classTraits->totalSize() - classTraits->nativeSize())
        DateClass(classTable);
}

DateClass::DateClass(DispatchTable* classTable) : ClassClosure(classTable)
{
    setPrototype(createDatePrototype());
}

DateObject* DateClass::createDatePrototype()
{
    // The prototype is itself a DateObject and delegates to Object's prototype, or to null if
    // there is no Object class.
    ClassClosure* objectClass = builtinClass(toplevel(), kObjectClassId);
    PseudoFrame work(core(), "Date");
    return new (gc(), slotRoom(instanceTable()))
        DateObject(instanceTable(), objectClass ? objectClass->prototype() : nullptr);
}

DateClass* DateClass::of(Toplevel* toplevel)
{
    return static_cast<DateClass*>(toplevel->builtinClasses()->getOrCreateClass(kClassId));
}

// The arguments are ignored: Date(2000) is the text of now.
Atom DateClass::call(int32_t, Atom*)
{
    char16_t text[DateMath::kTextCapacity];
    int32_t length = 0;
    DateMath::formatDate(DateMath::currentTime(), DateMath::kDateTimeText, text, length);
    return core()->newStringFromUtf16(text, length)->toAtom();
}

// The instance initialiser is not run: it would only call Object's.
Atom DateClass::construct(int32_t argc, Atom* argv) { return newDate(timeOfConstruction(argc, argv))->toAtom(); }

double DateClass::timeOfConstruction(int32_t argc, const Atom* argv)
{
    VmCore* c = core();
    if (argc == 0)
        return DateMath::currentTime();
    if (argc == 1) {
        // argv[0] is the receiver, so the first argument is argv[1].
        const Atom value = argv[1];
        const double time = isStringAtom(value) ? parseText(atomString(value)) : c->convertToNumber(value);
        return DateMath::timeClip(time);
    }
    // Missing fields keep these defaults. The date starts at 1 because days of the month count
    // from 1: new Date(2000, 5) gives 1 June 2000, 00:00 local time. Arguments after the seventh
    // are neither converted nor used.
    double fields[kFieldArguments] = {0, 0, 1, 0, 0, 0, 0};
    for (int32_t i = 0; i < std::min(argc, kFieldArguments); ++i)
        fields[i] = c->convertToNumber(argv[i + 1]);
    return DateMath::composeTime(false, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]);
}

DateObject* DateClass::newDate(double time) { return new (gc(), slotRoom(instanceTable())) DateObject(this, time); }

double DateClass::parse(DateClass* self, Atom text, MethodEnv*) { return parseText(self->core()->convertToString(text)); }

double DateClass::utc(DateClass* self, Atom year, Atom month, Atom date, Atom hours, Atom minutes, Atom seconds,
                      Atom ms, const Atom*, uint32_t, MethodEnv*)
{
    VmCore* c = self->core();
    return DateMath::composeTime(true, c->convertToNumber(year), c->convertToNumber(month), c->convertToNumber(date),
                                 c->convertToNumber(hours), c->convertToNumber(minutes), c->convertToNumber(seconds),
                                 c->convertToNumber(ms));
}

} // namespace razuvez
