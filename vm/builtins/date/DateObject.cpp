/*
 * Wraps one time value as a script object and leaves all calendar work to DateMath. Setters turn
 * script values into numbers, have DateMath compute a new clipped time and store it in m_time;
 * getters and text methods only read it. Text is built in a stack buffer and then copied into a
 * string or a debug writer.
 */
#include "vm/builtins/date/DateObject.h"

#include <cmath>

#include "vm/abc/Traits.h"
#include "vm/builtins/date/DateClass.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/core/MathUtils.h"
#include "vm/core/TextWriter.h"
#include "vm/core/VmCore.h"

namespace razuvez {

namespace {

// The fields setComponents fills, in the order of its codes.
enum ComponentField { kYear, kMonth, kDate, kHours, kMinutes, kSeconds, kMs, kFieldCount };

} // namespace

DateObject::DateObject(DispatchTable* instanceTable, VmObject* delegate)
    : VmObject(instanceTable, delegate)
    , m_time(MathUtils::kNaN)
{
}

DateObject::DateObject(DateClass* dateClass, double time)
    : VmObject(dateClass->instanceTable(), dateClass->prototype())
    , m_time(time)
{
}

DateObject* DateObject::fromAtom(Atom value)
{
    if (!isObjectAtom(value))
        return nullptr;
    VmObject* object = atomObject(value);
    // Walks up the base traits so that instances of classes derived from Date are accepted too;
    // the cast relies on this match.
    for (const Traits* traits = object->traits(); traits; traits = traits->base()) {
        if (traits->builtinType() == BuiltinType::Date)
            return static_cast<DateObject*>(object);
    }
    return nullptr;
}

double DateObject::setComponents(int32_t code, const Atom* values, int32_t count)
{
    double fields[kFieldCount];
    // NaN tells DateMath to keep the current field, so fields without a value must start as NaN.
    for (double& field : fields)
        field = MathUtils::kNaN;
    // Code -4 gives index 3, the hours, in UTC. The magnitude must be at least 1, and values
    // running past the milliseconds are ignored.
    const int32_t first = std::abs(code) - 1;
    for (int32_t j = 0; j < count && first + j < kFieldCount; ++j) {
        fields[first + j] = core()->convertToNumber(values[j]);
        // A NaN given by the script has to be caught here, since DateMath would take it as a field
        // to keep.
        if (std::isnan(fields[first + j])) {
            m_time = DateMath::timeClip(MathUtils::kNaN);
            return m_time;
        }
    }
    const bool utc = code < 0;
    // Codes 1 to 3 start at a date field and 4 to 7 at a time field. The two groups are never
    // updated together.
    if (std::abs(code) > kDate + 1)
        m_time = DateMath::setTimeFields(m_time, utc, fields[kHours], fields[kMinutes], fields[kSeconds], fields[kMs]);
    else
        m_time = DateMath::setDateFields(m_time, utc, fields[kYear], fields[kMonth], fields[kDate]);
    return m_time;
}

void DateObject::debugFormat(TextWriter& writer) const
{
    char16_t text[DateMath::kTextCapacity];
    int32_t length = 0;
    DateMath::formatDate(m_time, DateMath::kDateTimeText, text, length);
    writer.writeChar('<').writeUtf16(text, size_t(length)).writeString(">@").writeHex(toAtom());
}

double DateObject::valueOf(DateObject* self, MethodEnv*) { return self->m_time; }

String* DateObject::toStringKind(DateObject* self, int32_t kind, MethodEnv*)
{
    char16_t text[DateMath::kTextCapacity];
    int32_t length = 0;
    // An unknown kind gives the empty string.
    if (!DateMath::formatDate(self->m_time, kind, text, length))
        return self->core()->emptyString();
    return self->core()->newStringFromUtf16(text, length);
}

double DateObject::setTimeNative(DateObject* self, double t, MethodEnv*)
{
    self->m_time = DateMath::timeClip(t);
    return self->m_time;
}

double DateObject::getField(DateObject* self, int32_t index, MethodEnv*) { return DateMath::getField(self->m_time, index); }

} // namespace razuvez
