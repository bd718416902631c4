/*
 * Formats script dates through a date format record and translates between the style strings of
 * script and the numeric codes of the record. Strings are checked and turned into codes first,
 * then the record is called, and its outcome goes into the object's status. Unknown style or name
 * arguments raise an ArgumentError instead, before the record is touched. The methods that use
 * m_record do not test it, so construct has to have succeeded before them.
 */
#include "api/globalization/DateTimeFormatterObject.h"

#include <cmath>

#include "api/library/ApiScriptSupport.h"
#include "vm/builtins/date/DateMath.h"
#include "vm/builtins/date/DateObject.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"

namespace coreplayer::api {

namespace {

using Record = globalization::DateFormatRecord;
using razuvez::DateMath;

constexpr int32_t kErrNotAcceptedValue = 2008;
// Not a style: refused.
constexpr uint32_t kNoStyle = 0xFFFFFFFFu;

// One style in both its forms: the script constant's text and the code the record works with.
struct StyleName {
    const char* text;
    uint32_t code;
};

// Searched by text on the way in and by code on the way out, so texts and codes both have to be
// unique; with a repeated code, styleText would return the first match.
constexpr StyleName kStyles[] = {
    {"custom", Record::kCustom}, {"long", Record::kLong}, {"short", Record::kShort},
    {"none", Record::kNone},     {"medium", Record::kMedium},
};

// Matches by identity with the constants and gives kNoStyle if none fits, so no record code may
// equal that value.
uint32_t styleCode(razuvez::String* style, razuvez::MethodEnv* env)
{
    for (const StyleName& name : kStyles) {
        if (isConstant(style, name.text, env))
            return name.code;
    }
    return kNoStyle;
}

uint32_t requireStyle(razuvez::String* style, razuvez::MethodEnv* env)
{
    const uint32_t code = styleCode(style, env);
    if (code == kNoStyle)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "DateTimeFormatterStyle");
    return code;
}

// Returns the interned string, so script can pass a style it read straight back to
// setDateTimeStyles and have it recognised. There is no return after the throw: the throw must not
// come back.
razuvez::String* styleText(uint32_t code, const char* getter, razuvez::MethodEnv* env)
{
    for (const StyleName& name : kStyles) {
        if (name.code == code)
            return env->core()->internCString(name.text);
    }
    env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, getter);
}

// A Date field as an integer; an invalid date reads as year 0, which no calendar formats.
int32_t field(double time, int32_t index)
{
    // NaN has to be caught before the cast, since converting it to int32_t is undefined in C++.
    const double value = DateMath::getField(time, index);
    return std::isnan(value) ? 0 : int32_t(value);
}

} // namespace

void DateTimeFormatterObject::construct(DateTimeFormatterObject* self, razuvez::String* requestedLocaleIDName,
                                        razuvez::String* dateStyle, razuvez::String* timeStyle,
                                        razuvez::MethodEnv* env)
{
    requireArgument(requestedLocaleIDName, "requestedLocaleIDName", env);
    requireArgument(dateStyle, "dateStyle", env);
    requireArgument(timeStyle, "timeStyle", env);
    // Both styles are checked before the record is opened, so a bad one costs no open.
    const uint32_t date = requireStyle(dateStyle, env);
    const uint32_t time = requireStyle(timeStyle, env);
    {
        const globalization::LocaleRecordPtr requested = requestedLocale(requestedLocaleIDName);
        // With no locale record, open is skipped and m_record becomes null, which
        // requireConstructed tests next.
        self->m_record = requested ? Record::open(date, time, requested.get(), self->status()) : nullptr;
    }
    requireConstructed(self->m_record.get(), env);
}

void DateTimeFormatterObject::setDateTimeStyles(DateTimeFormatterObject* self, razuvez::String* dateStyle,
                                                razuvez::String* timeStyle, razuvez::MethodEnv* env)
{
    requireArgument(dateStyle, "dateStyle", env);
    requireArgument(timeStyle, "timeStyle", env);
    // Both codes are settled before setStyles runs, so a bad timeStyle leaves the date style
    // unchanged too.
    const uint32_t date = requireStyle(dateStyle, env);
    const uint32_t time = requireStyle(timeStyle, env);
    self->m_record->setStyles(date, time, self->status());
}

razuvez::String* DateTimeFormatterObject::getDateStyle(DateTimeFormatterObject* self, razuvez::MethodEnv* env)
{
    // Reading a style counts as an operation that succeeded: it wipes an earlier error or warning,
    // so script must read lastOperationStatus before this.
    self->status() = globalization::kStatusNoError;
    return styleText(self->m_record->dateStyle(), "getDateStyle", env);
}

razuvez::String* DateTimeFormatterObject::getTimeStyle(DateTimeFormatterObject* self, razuvez::MethodEnv* env)
{
    self->status() = globalization::kStatusNoError;
    return styleText(self->m_record->timeStyle(), "getTimeStyle", env);
}

razuvez::String* DateTimeFormatterObject::formatImplementation(DateTimeFormatterObject* self,
                                                               razuvez::DateObject* dateTime, bool utc,
                                                               razuvez::MethodEnv* env)
{
    requireArgument(dateTime, "dateTime", env);
    const double time = dateTime->time();
    // The local fields follow the UTC ones in the field list.
    const int32_t base = utc ? DateMath::kUtcFullYear : DateMath::kFullYear;
    // The field at base + 3 is left out. The one at base + 1 is the month, which Date counts from
    // 0, so 1 is added: 5 March 2024, 14:07:09 gives 2024, 2 + 1 = 3, 5, 14, 7, 9. An invalid date
    // gives 0, 1, 0, 0, 0, 0.
    const Record::Fields fields{field(time, base),     field(time, base + 1) + 1, field(time, base + 2),
                                field(time, base + 4), field(time, base + 5),     field(time, base + 6)};
    const std::u16string text = self->m_record->format(fields, utc, self->status());
    return scriptString(env, std::u16string_view(text));
}

razuvez::VectorBaseObject* DateTimeFormatterObject::names(int32_t kind, razuvez::MethodEnv* env)
{
    return newStringVector(m_record->names(kind, status()), env);
}

razuvez::VectorBaseObject* DateTimeFormatterObject::getMonthNames(DateTimeFormatterObject* self,
                                                                  razuvez::String* nameStyle, razuvez::String* context,
                                                                  razuvez::MethodEnv* env)
{
    requireArgument(nameStyle, "nameStyle", env);
    requireArgument(context, "context", env);
    const bool standalone = isConstant(context, "standalone", env);
    const bool format = isConstant(context, "format", env);
    // 0 stands for no match, so an unknown context and an unknown name style end in the same throw
    // below. This needs the record's own kinds to be nonzero.
    int32_t kind = 0;
    if (standalone || format) {
        // Context matters for full names alone: "standalone" with "full" gives
        // kStandaloneMonthNames, while both abbreviations give kShortMonthNames in either context.
        if (isConstant(nameStyle, "full", env))
            kind = standalone ? Record::kStandaloneMonthNames : Record::kMonthNames;
        else if (isConstant(nameStyle, "longAbbreviation", env) || isConstant(nameStyle, "shortAbbreviation", env))
            kind = Record::kShortMonthNames;
    }
    if (!kind)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "invalid style or context");
    return self->names(kind, env);
}

razuvez::VectorBaseObject* DateTimeFormatterObject::getWeekdayNames(DateTimeFormatterObject* self,
                                                                    razuvez::String* nameStyle,
                                                                    razuvez::String* context, razuvez::MethodEnv* env)
{
    requireArgument(nameStyle, "nameStyle", env);
    requireArgument(context, "context", env);
    int32_t kind = 0;
    // Here the context is checked but does not alter the result; the two abbreviations, unlike
    // those for months, select different lists.
    if (isConstant(context, "standalone", env) || isConstant(context, "format", env)) {
        if (isConstant(nameStyle, "full", env))
            kind = Record::kWeekdayNames;
        else if (isConstant(nameStyle, "longAbbreviation", env))
            kind = Record::kShortWeekdayNames;
        else if (isConstant(nameStyle, "shortAbbreviation", env))
            kind = Record::kVeryShortStandaloneWeekdayNames;
    }
    if (!kind)
        env->toplevel()->throwArgumentErrorCString(kErrNotAcceptedValue, "invalid style or context");
    return self->names(kind, env);
}

int32_t DateTimeFormatterObject::getFirstWeekday(DateTimeFormatterObject* self, razuvez::MethodEnv*)
{
    return self->m_record->firstWeekday(self->status());
}

razuvez::String* DateTimeFormatterObject::getDateTimePattern(DateTimeFormatterObject* self, razuvez::MethodEnv* env)
{
    const std::u16string pattern = self->m_record->pattern(self->status());
    return scriptString(env, std::u16string_view(pattern));
}

void DateTimeFormatterObject::setDateTimePattern(DateTimeFormatterObject* self, razuvez::String* pattern,
                                                 razuvez::MethodEnv* env)
{
    requireArgument(pattern, "pattern", env);
    // A pattern the record refuses raises nothing here; script learns of it through
    // lastOperationStatus.
    const std::u16string text = utf16Of(pattern);
    self->m_record->setPattern(text, self->status());
}

razuvez::String* DateTimeFormatterObject::lastOperationStatus(DateTimeFormatterObject* self, razuvez::MethodEnv* env)
{
    return self->statusText(env);
}

razuvez::String* DateTimeFormatterObject::requestedLocaleIDName(DateTimeFormatterObject* self,
                                                                razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_record->locales(), globalization::ServiceLocales::kRequested, env);
}

razuvez::String* DateTimeFormatterObject::actualLocaleIDName(DateTimeFormatterObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_record->locales(), globalization::ServiceLocales::kActual, env);
}

// Works without a formatter, so it is open to script before one is constructed.
razuvez::VectorBaseObject* DateTimeFormatterObject::getAvailableLocaleIDNames(razuvez::ClassClosure*,
                                                                              razuvez::MethodEnv* env)
{
    return availableLocaleNames(globalization::kCalendarKeyword, "DateTimeFormatter.getAvailableLocaleIDNames", env);
}

} // namespace coreplayer::api
