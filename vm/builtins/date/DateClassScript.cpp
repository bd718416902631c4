// The script half of Date: its constructor and class initialiser, the AS3
// methods and accessors over the natives, and the functions on
// Date.prototype, which coerce their receiver to Date; and the registration
// of the class and its natives. Date is final and its members cannot be
// overridden, so the script's calls of its own methods go straight to them.

#include "vm/builtins/BuiltinBindings.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/PrototypeFunctions.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/VmCore.h"
#include "vm/exec/CompiledFrame.h"

namespace razuvez {

namespace {

namespace methods = builtin::methods;

// Pairs the name a function gets on Date.prototype with the index of its compiled method. An index
// used here also needs an entry among the compiled bindings at the end of the file, where the
// prototype functions are tied to their bodies.
struct PrototypeEntry {
    const char* name;
    int32_t methodIndex;
};

// In the order the class initialiser stores them.
constexpr PrototypeEntry kPrototypeFunctions[] = {
    {"setTime", methods::Date_closure_setTime},
    {"valueOf", methods::Date_closure_valueOf},
    {"toString", methods::Date_closure_toString},
    {"toDateString", methods::Date_closure_toDateString},
    {"toTimeString", methods::Date_closure_toTimeString},
    {"toLocaleString", methods::Date_closure_toLocaleString},
    {"toLocaleDateString", methods::Date_closure_toLocaleDateString},
    {"toLocaleTimeString", methods::Date_closure_toLocaleTimeString},
    {"toUTCString", methods::Date_closure_toUTCString},
    {"toJSON", methods::Date_closure_toJSON},
    {"getUTCFullYear", methods::Date_closure_getUTCFullYear},
    {"getUTCMonth", methods::Date_closure_getUTCMonth},
    {"getUTCDate", methods::Date_closure_getUTCDate},
    {"getUTCDay", methods::Date_closure_getUTCDay},
    {"getUTCHours", methods::Date_closure_getUTCHours},
    {"getUTCMinutes", methods::Date_closure_getUTCMinutes},
    {"getUTCSeconds", methods::Date_closure_getUTCSeconds},
    {"getUTCMilliseconds", methods::Date_closure_getUTCMilliseconds},
    {"getFullYear", methods::Date_closure_getFullYear},
    {"getMonth", methods::Date_closure_getMonth},
    {"getDate", methods::Date_closure_getDate},
    {"getDay", methods::Date_closure_getDay},
    {"getHours", methods::Date_closure_getHours},
    {"getMinutes", methods::Date_closure_getMinutes},
    {"getSeconds", methods::Date_closure_getSeconds},
    {"getMilliseconds", methods::Date_closure_getMilliseconds},
    {"getTimezoneOffset", methods::Date_closure_getTimezoneOffset},
    {"getTime", methods::Date_closure_getTime},
    {"setFullYear", methods::Date_closure_setFullYear},
    {"setMonth", methods::Date_closure_setMonth},
    {"setDate", methods::Date_closure_setDate},
    {"setHours", methods::Date_closure_setHours},
    {"setMinutes", methods::Date_closure_setMinutes},
    {"setSeconds", methods::Date_closure_setSeconds},
    {"setMilliseconds", methods::Date_closure_setMilliseconds},
    {"setUTCFullYear", methods::Date_closure_setUTCFullYear},
    {"setUTCMonth", methods::Date_closure_setUTCMonth},
    {"setUTCDate", methods::Date_closure_setUTCDate},
    {"setUTCHours", methods::Date_closure_setUTCHours},
    {"setUTCMinutes", methods::Date_closure_setUTCMinutes},
    {"setUTCSeconds", methods::Date_closure_setUTCSeconds},
    {"setUTCMilliseconds", methods::Date_closure_setUTCMilliseconds},
};

// Turns the receiver of a prototype function into a DateObject. Those functions take self as a
// plain Atom, because script can call them on any value, while the AS3 methods get a typed
// DateObject and need no such step.
DateObject* asDate(CompiledFrame& frame, Atom value)
{
    // The target type is Date's instance traits, which describe a Date object, and not the traits
    // of the class object. Asking through DateClass::of also creates the class if nothing has used
    // it yet.
    Traits* type = DateClass::of(frame.toplevel())->instanceTraits();
    // The static_cast checks nothing by itself. It relies on the coercion to Date's traits inside
    // the same expression, so the two must stay together.
    return static_cast<DateObject*>(atomObject(ClassClosure::coerceTo(frame.toplevel(), value, type)));
}

// The seven arguments stay unread, because DateClass::construct turns them into the time value
// itself and does not run this initialiser. The parameters only give the function the shape of the
// script constructor; the work left is the base class's initialiser.
Atom dateConstructor(DateObject* self, Atom, Atom, Atom, Atom, Atom, Atom, Atom, MethodEnv* env)
{
    ClassClosure::runBaseInitialiser(env, self->toAtom());
    return undefinedAtom;
}

// Sets up the class object at script level: the length property first, then the functions on the
// prototype that the DateClass constructor has already made. The properties are stored one by one
// in table order, so reordering kPrototypeFunctions changes the order in which they are added.
Atom dateClassInit(ClassClosure* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The 7 is the number of parameters the constructor declares, from year to milliseconds, the
    // same seven that dateConstructor lists.
    frame.initProperty(builtinName(frame, "length"), self->toAtom(), intAtom(7));
    PrototypeFunctions prototype(frame, self);
    for (const PrototypeEntry& entry : kPrototypeFunctions)
        prototype.store(entry.name, entry.methodIndex);
    // Called once, after the last store, so that the functions from the table are all in place by
    // then. A new function belongs in the table, not behind this call.
    prototype.hideAll();
    return undefinedAtom;
}

// ---- Natives -----------------------------------------------------------------------

template <int32_t Index>
double fieldGetter(DateObject* self, MethodEnv* env)
{
    // Index is a template argument, so each getter has its own function address to bind. The
    // bindings below use 0 to 7 for the UTC fields from year to milliseconds, 8 to 15 for the same
    // fields in local time, 16 for the zone offset and 17 for the time value. For example,
    // getUTCMonth is 1 and getMonth is 1 + 8 = 9.
    return DateObject::getField(self, Index, env);
}

// The sign of Code selects the clock and its size the field: 5 sets local minutes, -5 sets UTC
// minutes. The codes run from 1 for the year to 7 for the milliseconds and are not the getter
// indices, since the day of the week can be read but not set.
template <int32_t Code>
double privateSetter(DateObject* self, const Atom* values, uint32_t count, MethodEnv*)
{
    // The values are passed on from their first element. This differs from setter and
    // prototypeSetter, whose arrays begin with the receiver and must be shifted by one.
    return self->setComponents(Code, values, int32_t(count));
}

// ---- AS3 methods and accessors ---------------------------------------------------

double setTime(DateObject* self, Atom t, MethodEnv* env)
{
    // The frame is opened before the argument is converted and lives until the function returns,
    // so both the conversion, which may call a script valueOf, and the native call happen inside
    // it.
    CompiledFrame frame(env);
    return DateObject::setTimeNative(self, frame.toNumber(t), env);
}

// Kind chooses the text form and is fixed by the binding: 0 is toString, 1 the date alone, 2 the
// time alone, 3 to 5 the three locale forms in the same order, and 6 the UTC form. prototypeText
// uses the same numbers, so a method and its prototype twin must be bound with the same Kind.
template <int32_t Kind>
String* text(DateObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return DateObject::toStringKind(self, Kind, env);
}

// The private setter gets exactly the values the caller passed (the
// receiver leads them): setMinutes(5) keeps the seconds, setMinutes(5,
// undefined) makes the date invalid.
template <int32_t Code, typename... Declared>
double setter(DateObject* self, Declared..., const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // For setMinutes(5) the array holds the date and then 5, and count is 1: values + 1 points at
    // the 5, and one value is read. The Declared parameters are not looked at, because an omitted
    // argument could not be told from a passed undefined there; count keeps that difference.
    return self->setComponents(Code, values + 1, count);
}

// Body of the property getters such as date.month. It ends in the same DateObject::getField call
// as getMonth(), so both spellings give the same answer; the difference is that this one opens a
// frame of its own.
template <int32_t Index>
double accessorGet(DateObject* self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return DateObject::getField(self, Index, env);
}

// Body of the property setters such as date.hours = 5. An assignment carries a single value, so it
// acts like setHours(5) and never supplies the fields that follow.
template <int32_t Code>
Atom accessorSet(DateObject* self, double value, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The value arrives already converted to a double, but setComponents reads atoms, so it is
    // wrapped again. The atom is a local variable and its address is good only for the duration of
    // the call below.
    const Atom argument = frame.toAtom(value);
    // The number that setComponents returns is dropped: a property setter has no result of its
    // own, and the function answers undefined.
    self->setComponents(Code, &argument, 1);
    return undefinedAtom;
}

// The time property replaces the entire time value and not one calendar field, so no setter code
// fits it, and it goes to setTimeNative directly. The value is already a double, which is why the
// conversion seen in setTime is absent.
Atom accessorSetTime(DateObject* self, double value, MethodEnv* env)
{
    CompiledFrame frame(env);
    DateObject::setTimeNative(self, value, env);
    return undefinedAtom;
}

// ---- Date.prototype ----------------------------------------------------------------

double prototypeSetTime(Atom self, Atom t, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The receiver is coerced before t is converted. Swapping the two steps would let a script
    // valueOf on the argument run ahead of the receiver's type check.
    DateObject* date = asDate(frame, self);
    return DateObject::setTimeNative(date, frame.toNumber(t), env);
}

// Behaves like the AS3 valueOf once the receiver is a Date. The AS3 method is bound straight to
// the native, whereas this one needs a frame for the coercion.
double prototypeValueOf(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return DateObject::valueOf(asDate(frame, self), env);
}

// Prototype counterpart of text. The receiver may be any value, so it goes through asDate first;
// from there the two share the native and the meaning of Kind.
template <int32_t Kind>
String* prototypeText(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return DateObject::toStringKind(asDate(frame, self), Kind, env);
}

// The key is ignored.
Atom prototypeToJSON(Atom self, String*, MethodEnv* env)
{
    CompiledFrame frame(env);
    // Gives the same kind of text as calling Date as a function, which also asks for
    // kDateTimeText. The String is wrapped into an atom because this function is declared to
    // return an untyped value, unlike prototypeText.
    return frame.toAtom(DateObject::toStringKind(asDate(frame, self), DateMath::kDateTimeText, env));
}

// Uses the same Index numbering as fieldGetter, so getMonth on the prototype is bound with 9 just
// like the AS3 method.
template <int32_t Index>
double prototypeGetter(Atom self, MethodEnv* env)
{
    CompiledFrame frame(env);
    return DateObject::getField(asDate(frame, self), Index, env);
}

// Declared holds one Atom for each parameter of the script function: the field itself and the
// smaller ones that may follow it. setHours has four, for hours, minutes, seconds and
// milliseconds, while setDate has one, since the date codes 1 to 3 stop at the day.
template <int32_t Code, typename... Declared>
double prototypeSetter(Atom self, Declared..., const Atom* values, int32_t count, MethodEnv* env)
{
    CompiledFrame frame(env);
    // The receiver is the first element here too, so it is skipped in the same way as in setter.
    // The coerced object, not the raw element, is what gets changed.
    return asDate(frame, self)->setComponents(Code, values + 1, count);
}

// Ties method indices to C++ functions in three lists: the natives, the compiled script functions
// and the class itself. A wrong template number still compiles and silently reads or sets another
// field, so check it against the method name. Getter and setter numbers do not run in step: local
// month is read with 9 and set with 2, local hours are read with 12 and set with 4. For UTC, the
// month is 1 and -2, the hours 4 and -4. Weekday and zone offset have getters only.
const builtin::BuiltinBindings kDateBindings{
    {
        builtin::native<&DateClass::parse>(methods::Date_static_parse),
        builtin::native<&DateClass::utc>(methods::Date_static_UTC),
        builtin::native<&DateObject::valueOf>(methods::Date_AS3_valueOf),
        builtin::native<&DateObject::toStringKind>(methods::Date_private__toString),
        builtin::native<&DateObject::setTimeNative>(methods::Date_private__setTime),
        builtin::native<&DateObject::getField>(methods::Date_private__get),
        builtin::native<&fieldGetter<0>>(methods::Date_AS3_getUTCFullYear),
        builtin::native<&fieldGetter<1>>(methods::Date_AS3_getUTCMonth),
        builtin::native<&fieldGetter<2>>(methods::Date_AS3_getUTCDate),
        builtin::native<&fieldGetter<3>>(methods::Date_AS3_getUTCDay),
        builtin::native<&fieldGetter<4>>(methods::Date_AS3_getUTCHours),
        builtin::native<&fieldGetter<5>>(methods::Date_AS3_getUTCMinutes),
        builtin::native<&fieldGetter<6>>(methods::Date_AS3_getUTCSeconds),
        builtin::native<&fieldGetter<7>>(methods::Date_AS3_getUTCMilliseconds),
        builtin::native<&fieldGetter<8>>(methods::Date_AS3_getFullYear),
        builtin::native<&fieldGetter<9>>(methods::Date_AS3_getMonth),
        builtin::native<&fieldGetter<10>>(methods::Date_AS3_getDate),
        builtin::native<&fieldGetter<11>>(methods::Date_AS3_getDay),
        builtin::native<&fieldGetter<12>>(methods::Date_AS3_getHours),
        builtin::native<&fieldGetter<13>>(methods::Date_AS3_getMinutes),
        builtin::native<&fieldGetter<14>>(methods::Date_AS3_getSeconds),
        builtin::native<&fieldGetter<15>>(methods::Date_AS3_getMilliseconds),
        builtin::native<&fieldGetter<16>>(methods::Date_AS3_getTimezoneOffset),
        builtin::native<&fieldGetter<17>>(methods::Date_AS3_getTime),
        builtin::native<&privateSetter<1>>(methods::Date_private__setFullYear),
        builtin::native<&privateSetter<2>>(methods::Date_private__setMonth),
        builtin::native<&privateSetter<3>>(methods::Date_private__setDate),
        builtin::native<&privateSetter<4>>(methods::Date_private__setHours),
        builtin::native<&privateSetter<5>>(methods::Date_private__setMinutes),
        builtin::native<&privateSetter<6>>(methods::Date_private__setSeconds),
        builtin::native<&privateSetter<7>>(methods::Date_private__setMilliseconds),
        builtin::native<&privateSetter<-1>>(methods::Date_private__setUTCFullYear),
        builtin::native<&privateSetter<-2>>(methods::Date_private__setUTCMonth),
        builtin::native<&privateSetter<-3>>(methods::Date_private__setUTCDate),
        builtin::native<&privateSetter<-4>>(methods::Date_private__setUTCHours),
        builtin::native<&privateSetter<-5>>(methods::Date_private__setUTCMinutes),
        builtin::native<&privateSetter<-6>>(methods::Date_private__setUTCSeconds),
        builtin::native<&privateSetter<-7>>(methods::Date_private__setUTCMilliseconds),
    },
    {
        builtin::compiled<&dateConstructor>(methods::Date_iinit),
        builtin::compiled<&dateClassInit>(methods::Date_cinit),
        builtin::compiled<&setTime>(methods::Date_AS3_setTime),
        builtin::compiled<&text<0>>(methods::Date_AS3_toString),
        builtin::compiled<&text<1>>(methods::Date_AS3_toDateString),
        builtin::compiled<&text<2>>(methods::Date_AS3_toTimeString),
        builtin::compiled<&text<3>>(methods::Date_AS3_toLocaleString),
        builtin::compiled<&text<4>>(methods::Date_AS3_toLocaleDateString),
        builtin::compiled<&text<5>>(methods::Date_AS3_toLocaleTimeString),
        builtin::compiled<&text<6>>(methods::Date_AS3_toUTCString),
        builtin::compiled<&setter<1, Atom, Atom, Atom>>(methods::Date_AS3_setFullYear),
        builtin::compiled<&setter<2, Atom, Atom>>(methods::Date_AS3_setMonth),
        builtin::compiled<&setter<3, Atom>>(methods::Date_AS3_setDate),
        builtin::compiled<&setter<4, Atom, Atom, Atom, Atom>>(methods::Date_AS3_setHours),
        builtin::compiled<&setter<5, Atom, Atom, Atom>>(methods::Date_AS3_setMinutes),
        builtin::compiled<&setter<6, Atom, Atom>>(methods::Date_AS3_setSeconds),
        builtin::compiled<&setter<7, Atom>>(methods::Date_AS3_setMilliseconds),
        builtin::compiled<&setter<-1, Atom, Atom, Atom>>(methods::Date_AS3_setUTCFullYear),
        builtin::compiled<&setter<-2, Atom, Atom>>(methods::Date_AS3_setUTCMonth),
        builtin::compiled<&setter<-3, Atom>>(methods::Date_AS3_setUTCDate),
        builtin::compiled<&setter<-4, Atom, Atom, Atom, Atom>>(methods::Date_AS3_setUTCHours),
        builtin::compiled<&setter<-5, Atom, Atom, Atom>>(methods::Date_AS3_setUTCMinutes),
        builtin::compiled<&setter<-6, Atom, Atom>>(methods::Date_AS3_setUTCSeconds),
        builtin::compiled<&setter<-7, Atom>>(methods::Date_AS3_setUTCMilliseconds),
        builtin::compiled<&accessorGet<8>>(methods::Date_fullYear_get),
        builtin::compiled<&accessorSet<1>>(methods::Date_fullYear_set),
        builtin::compiled<&accessorGet<0>>(methods::Date_fullYearUTC_get),
        builtin::compiled<&accessorSet<-1>>(methods::Date_fullYearUTC_set),
        builtin::compiled<&accessorGet<9>>(methods::Date_month_get),
        builtin::compiled<&accessorSet<2>>(methods::Date_month_set),
        builtin::compiled<&accessorGet<1>>(methods::Date_monthUTC_get),
        builtin::compiled<&accessorSet<-2>>(methods::Date_monthUTC_set),
        builtin::compiled<&accessorGet<10>>(methods::Date_date_get),
        builtin::compiled<&accessorSet<3>>(methods::Date_date_set),
        builtin::compiled<&accessorGet<2>>(methods::Date_dateUTC_get),
        builtin::compiled<&accessorSet<-3>>(methods::Date_dateUTC_set),
        builtin::compiled<&accessorGet<12>>(methods::Date_hours_get),
        builtin::compiled<&accessorSet<4>>(methods::Date_hours_set),
        builtin::compiled<&accessorGet<4>>(methods::Date_hoursUTC_get),
        builtin::compiled<&accessorSet<-4>>(methods::Date_hoursUTC_set),
        builtin::compiled<&accessorGet<13>>(methods::Date_minutes_get),
        builtin::compiled<&accessorSet<5>>(methods::Date_minutes_set),
        builtin::compiled<&accessorGet<5>>(methods::Date_minutesUTC_get),
        builtin::compiled<&accessorSet<-5>>(methods::Date_minutesUTC_set),
        builtin::compiled<&accessorGet<14>>(methods::Date_seconds_get),
        builtin::compiled<&accessorSet<6>>(methods::Date_seconds_set),
        builtin::compiled<&accessorGet<6>>(methods::Date_secondsUTC_get),
        builtin::compiled<&accessorSet<-6>>(methods::Date_secondsUTC_set),
        builtin::compiled<&accessorGet<15>>(methods::Date_milliseconds_get),
        builtin::compiled<&accessorSet<7>>(methods::Date_milliseconds_set),
        builtin::compiled<&accessorGet<7>>(methods::Date_millisecondsUTC_get),
        builtin::compiled<&accessorSet<-7>>(methods::Date_millisecondsUTC_set),
        builtin::compiled<&accessorGet<DateMath::kTime>>(methods::Date_time_get),
        builtin::compiled<&accessorSetTime>(methods::Date_time_set),
        builtin::compiled<&accessorGet<DateMath::kTimezoneOffset>>(methods::Date_timezoneOffset_get),
        builtin::compiled<&accessorGet<DateMath::kDay>>(methods::Date_day_get),
        builtin::compiled<&accessorGet<DateMath::kUtcDay>>(methods::Date_dayUTC_get),
        builtin::compiled<&prototypeSetTime>(methods::Date_closure_setTime),
        builtin::compiled<&prototypeValueOf>(methods::Date_closure_valueOf),
        builtin::compiled<&prototypeText<0>>(methods::Date_closure_toString),
        builtin::compiled<&prototypeText<1>>(methods::Date_closure_toDateString),
        builtin::compiled<&prototypeText<2>>(methods::Date_closure_toTimeString),
        builtin::compiled<&prototypeText<3>>(methods::Date_closure_toLocaleString),
        builtin::compiled<&prototypeText<4>>(methods::Date_closure_toLocaleDateString),
        builtin::compiled<&prototypeText<5>>(methods::Date_closure_toLocaleTimeString),
        builtin::compiled<&prototypeText<6>>(methods::Date_closure_toUTCString),
        builtin::compiled<&prototypeToJSON>(methods::Date_closure_toJSON),
        builtin::compiled<&prototypeGetter<0>>(methods::Date_closure_getUTCFullYear),
        builtin::compiled<&prototypeGetter<1>>(methods::Date_closure_getUTCMonth),
        builtin::compiled<&prototypeGetter<2>>(methods::Date_closure_getUTCDate),
        builtin::compiled<&prototypeGetter<3>>(methods::Date_closure_getUTCDay),
        builtin::compiled<&prototypeGetter<4>>(methods::Date_closure_getUTCHours),
        builtin::compiled<&prototypeGetter<5>>(methods::Date_closure_getUTCMinutes),
        builtin::compiled<&prototypeGetter<6>>(methods::Date_closure_getUTCSeconds),
        builtin::compiled<&prototypeGetter<7>>(methods::Date_closure_getUTCMilliseconds),
        builtin::compiled<&prototypeGetter<8>>(methods::Date_closure_getFullYear),
        builtin::compiled<&prototypeGetter<9>>(methods::Date_closure_getMonth),
        builtin::compiled<&prototypeGetter<10>>(methods::Date_closure_getDate),
        builtin::compiled<&prototypeGetter<11>>(methods::Date_closure_getDay),
        builtin::compiled<&prototypeGetter<12>>(methods::Date_closure_getHours),
        builtin::compiled<&prototypeGetter<13>>(methods::Date_closure_getMinutes),
        builtin::compiled<&prototypeGetter<14>>(methods::Date_closure_getSeconds),
        builtin::compiled<&prototypeGetter<15>>(methods::Date_closure_getMilliseconds),
        builtin::compiled<&prototypeGetter<16>>(methods::Date_closure_getTimezoneOffset),
        builtin::compiled<&prototypeGetter<17>>(methods::Date_closure_getTime),
        builtin::compiled<&prototypeSetter<1, Atom, Atom, Atom>>(methods::Date_closure_setFullYear),
        builtin::compiled<&prototypeSetter<2, Atom, Atom>>(methods::Date_closure_setMonth),
        builtin::compiled<&prototypeSetter<3, Atom>>(methods::Date_closure_setDate),
        builtin::compiled<&prototypeSetter<4, Atom, Atom, Atom, Atom>>(methods::Date_closure_setHours),
        builtin::compiled<&prototypeSetter<5, Atom, Atom, Atom>>(methods::Date_closure_setMinutes),
        builtin::compiled<&prototypeSetter<6, Atom, Atom>>(methods::Date_closure_setSeconds),
        builtin::compiled<&prototypeSetter<7, Atom>>(methods::Date_closure_setMilliseconds),
        builtin::compiled<&prototypeSetter<-1, Atom, Atom, Atom>>(methods::Date_closure_setUTCFullYear),
        builtin::compiled<&prototypeSetter<-2, Atom, Atom>>(methods::Date_closure_setUTCMonth),
        builtin::compiled<&prototypeSetter<-3, Atom>>(methods::Date_closure_setUTCDate),
        builtin::compiled<&prototypeSetter<-4, Atom, Atom, Atom, Atom>>(methods::Date_closure_setUTCHours),
        builtin::compiled<&prototypeSetter<-5, Atom, Atom, Atom>>(methods::Date_closure_setUTCMinutes),
        builtin::compiled<&prototypeSetter<-6, Atom, Atom>>(methods::Date_closure_setUTCSeconds),
        builtin::compiled<&prototypeSetter<-7, Atom>>(methods::Date_closure_setUTCMilliseconds),
    },
    {builtin::classBinding<&DateClass::createClass, DateClass, DateObject>(builtin::classes::Date)},
};

} // namespace

} // namespace razuvez
