#pragma once

// The class object of Date. It makes every instance itself: new Date parses
// one string argument, converts any other single value and composes two or
// more fields as local time; calling Date answers the text of now.

#include <cstdint>

#include "vm/builtins/ClassClosure.h"

namespace razuvez {

class DateObject;
class MethodEnv;
class String;

class DateClass final : public ClassClosure {
public:
    static constexpr uint32_t kClassId = 33;

    explicit DateClass(DispatchTable* classTable);
    // The class factory of its binding.
    static ClassClosure* createClass(DispatchTable* classTable);
    // Made on first use.
    static DateClass* of(Toplevel* toplevel);

    Atom call(int32_t argc, Atom* argv) override;
    Atom construct(int32_t argc, Atom* argv) override;

    // A Date instance with the time value as given.
    DateObject* newDate(double time);

    // ---- Natives -----------------------------------------------------------------

    // Not clipped; undefined is read as the text "undefined".
    static double parse(DateClass* self, Atom text, MethodEnv* env);
    // The fields are UTC; the extra values are ignored. Not clipped.
    static double utc(DateClass* self, Atom year, Atom month, Atom date, Atom hours, Atom minutes, Atom seconds,
                      Atom ms, const Atom* rest, uint32_t restCount, MethodEnv* env);

private:
    // The one place the prototype is made, so that the call stack can
    // attribute the work to "Date" once it records pseudo-entries.
    DateObject* createDatePrototype();
    double timeOfConstruction(int32_t argc, const Atom* argv);
};

} // namespace razuvez
