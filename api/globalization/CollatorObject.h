/*
 * Ties one collator record to one script object and gives the VM static functions that take that
 * object as their first argument. construct fills the record, and the comparison, option and
 * locale natives then work on it. The option natives are templates, so a single body serves each
 * collator option.
 */
#pragma once

// The native part of a script Collator: its collator record and the status
// of its last operation.

#include <memory>

#include "api/globalization/GlobalizationSupport.h"
#include "player/globalization/CollatorRecord.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class CollatorObject final : public GlobalizationObject {
public:
    using GlobalizationObject::GlobalizationObject;

    // ArgumentError 1508 for a mode that is not the constant "sorting" or "matching" itself.
    static void construct(CollatorObject* self, razuvez::String* requestedLocaleIDName, razuvez::String* initialMode,
                          razuvez::MethodEnv* env);

    // ---- Natives ----
    template <uint32_t Option>
    static bool option(CollatorObject* self, razuvez::MethodEnv*)
    {
        // A read reports to a throwaway status, so asking for an option leaves the last operation
        // status as it was; setOption writes to the object's own.
        globalization::LocaleStatus status = globalization::kStatusNoError;
        return self->m_collator->option(Option, status);
    }
    template <uint32_t Option>
    static void setOption(CollatorObject* self, bool on, razuvez::MethodEnv*)
    {
        self->m_collator->setOption(Option, on, self->status());
    }
    static int32_t compare(CollatorObject* self, razuvez::String* string1, razuvez::String* string2,
                           razuvez::MethodEnv* env);
    static bool equals(CollatorObject* self, razuvez::String* string1, razuvez::String* string2,
                       razuvez::MethodEnv* env);
    static razuvez::String* lastOperationStatus(CollatorObject* self, razuvez::MethodEnv* env);
    static razuvez::String* requestedLocaleIDName(CollatorObject* self, razuvez::MethodEnv* env);
    static razuvez::String* actualLocaleIDName(CollatorObject* self, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* getAvailableLocaleIDNames(razuvez::ClassClosure* self, razuvez::MethodEnv* env);

private:
    // Gives the record's raw order; compare narrows it, while equals just tests it for 0.
    int32_t compareTexts(razuvez::String* string1, razuvez::String* string2, razuvez::MethodEnv* env);

    // Owned here and null until construct has stored a record.
    std::unique_ptr<globalization::CollatorRecord> m_collator;
};

} // namespace coreplayer::api
