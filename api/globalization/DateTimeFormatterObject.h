/*
 * Couples a script formatter object to the date format record that does its work. construct
 * creates the record from a locale and two styles; later natives read it, restyle it or format
 * with it. Most report through the status inherited from GlobalizationObject, so a caller has to
 * read that status before the next operation replaces it.
 */
#pragma once

// The native part of a script DateTimeFormatter: its date format record and
// the status of its last operation. Style, name-style and context strings
// are recognised by identity with the interned constants.

#include <memory>

#include "api/globalization/GlobalizationSupport.h"
#include "player/globalization/DateFormatRecord.h"

namespace razuvez {
// Pointers to these two are enough for the declarations, so their headers stay out of this one.
class ClassClosure;
class DateObject;
} // namespace razuvez

namespace coreplayer::api {

class DateTimeFormatterObject final : public GlobalizationObject {
public:
    using GlobalizationObject::GlobalizationObject;

    static void construct(DateTimeFormatterObject* self, razuvez::String* requestedLocaleIDName,
                          razuvez::String* dateStyle, razuvez::String* timeStyle, razuvez::MethodEnv* env);

    // ---- Natives ----
    static void setDateTimeStyles(DateTimeFormatterObject* self, razuvez::String* dateStyle,
                                  razuvez::String* timeStyle, razuvez::MethodEnv* env);
    static razuvez::String* getDateStyle(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getTimeStyle(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    // Serves both local and UTC formatting; utc chooses which set of Date fields is read.
    static razuvez::String* formatImplementation(DateTimeFormatterObject* self, razuvez::DateObject* dateTime, bool utc,
                                                 razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* getMonthNames(DateTimeFormatterObject* self, razuvez::String* nameStyle,
                                                    razuvez::String* context, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* getWeekdayNames(DateTimeFormatterObject* self, razuvez::String* nameStyle,
                                                      razuvez::String* context, razuvez::MethodEnv* env);
    // Takes env to fit the native signature, but does not use it.
    static int32_t getFirstWeekday(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getDateTimePattern(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    static void setDateTimePattern(DateTimeFormatterObject* self, razuvez::String* pattern, razuvez::MethodEnv* env);
    static razuvez::String* lastOperationStatus(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::String* requestedLocaleIDName(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::String* actualLocaleIDName(DateTimeFormatterObject* self, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* getAvailableLocaleIDNames(razuvez::ClassClosure* self, razuvez::MethodEnv* env);

private:
    // Common end of getMonthNames and getWeekdayNames; kind must already be a valid record kind,
    // as it is passed on unchecked.
    razuvez::VectorBaseObject* names(int32_t kind, razuvez::MethodEnv* env);

    // Owned by this object and replaced as a whole by construct; setDateTimeStyles and
    // setDateTimePattern change it in place.
    std::unique_ptr<globalization::DateFormatRecord> m_record;
};

} // namespace coreplayer::api
