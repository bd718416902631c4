#pragma once

// An instance of Date: one time value (milliseconds since 1970 UTC, NaN for
// an invalid date). It changes only through setTime and the field setters.

#include <cstdint>

#include "vm/core/VmObject.h"

namespace razuvez {

class ArrayObject;
class DateClass;
class MethodEnv;
class String;

class DateObject : public VmObject {
public:
    // An invalid date; the prototype is one.
    DateObject(DispatchTable* instanceTable, VmObject* delegate);
    // A Date with the time value as given: the caller clips.
    DateObject(DateClass* dateClass, double time);

    // The value as a Date, or null.
    static DateObject* fromAtom(Atom value);

    double time() const { return m_time; }
    void setTime(double time) { m_time = time; }
    // The body of the field setters: the values fill fields from the one
    // the code names (its magnitude, 1 = full year to 7 = milliseconds; its
    // sign selects UTC) onwards. A value that converts to NaN makes the date
    // invalid at once. Answers the stored time value.
    double setComponents(int32_t code, const Atom* values, int32_t count);

    // "<" the text of the date ">@" and the atom word.
    void debugFormat(TextWriter& writer) const override;

    // ---- Natives -----------------------------------------------------------------

    static double valueOf(DateObject* self, MethodEnv* env);
    static String* toStringKind(DateObject* self, int32_t kind, MethodEnv* env);
    static double setTimeNative(DateObject* self, double t, MethodEnv* env);
    static double getField(DateObject* self, int32_t index, MethodEnv* env);

private:
    double m_time;
};

} // namespace razuvez
