/*
 * Opens a collator record for a requested locale, puts it in sorting or matching mode and answers
 * script comparisons from it. Both comparison natives go through compareTexts, which turns the
 * script strings into UTF-16 and hands them to the record. The outcome of an operation is kept in
 * the object's status, which lastOperationStatus reads back as text. Natives that use m_collator
 * do so unchecked, so construct has to run to its end first.
 */
#include "api/globalization/CollatorObject.h"

#include "api/library/ApiScriptSupport.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/Toplevel.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

namespace {

constexpr int32_t kErrInvalidArgument = 1508;

} // namespace

void CollatorObject::construct(CollatorObject* self, razuvez::String* requestedLocaleIDName,
                               razuvez::String* initialMode, razuvez::MethodEnv* env)
{
    requireArgument(requestedLocaleIDName, "requestedLocaleIDName", env);
    requireArgument(initialMode, "initialMode", env);
    {
        const globalization::LocaleRecordPtr requested = requestedLocale(requestedLocaleIDName);
        // A null locale skips open and leaves the collator null; requireConstructed then meets
        // that null before setMode can dereference it.
        self->m_collator = requested ? globalization::CollatorRecord::open(requested.get(), self->status()) : nullptr;
    }
    requireConstructed(self->m_collator.get(), env);
    int32_t mode = globalization::CollatorRecord::kSorting;
    if (isConstant(initialMode, "matching", env))
        mode = globalization::CollatorRecord::kMatching;
    else if (!isConstant(initialMode, "sorting", env))
        env->toplevel()->throwArgumentErrorCString(kErrInvalidArgument, "initialMode");
    // setMode writes to a status of its own, so what open left in the object's status is still
    // there when raiseStatus gets both.
    globalization::LocaleStatus modeStatus = globalization::kStatusNoError;
    self->m_collator->setMode(mode, modeStatus);
    globalization::raiseStatus(self->status(), modeStatus);
}

int32_t CollatorObject::compareTexts(razuvez::String* string1, razuvez::String* string2, razuvez::MethodEnv* env)
{
    requireArgument(string1, "string1", env);
    requireArgument(string2, "string2", env);
    // The named copies keep both buffers alive until compare returns.
    const std::u16string a = utf16Of(string1);
    const std::u16string b = utf16Of(string2);
    return m_collator->compare(a.data(), a.size(), b.data(), b.size(), status());
}

int32_t CollatorObject::compare(CollatorObject* self, razuvez::String* string1, razuvez::String* string2,
                                razuvez::MethodEnv* env)
{
    const int32_t order = self->compareTexts(string1, string2, env);
    // 0 and 1 pass unchanged and all other values become -1, so script sees just -1, 0 or 1.
    return order == 0 || order == 1 ? order : -1;
}

bool CollatorObject::equals(CollatorObject* self, razuvez::String* string1, razuvez::String* string2,
                            razuvez::MethodEnv* env)
{
    return self->compareTexts(string1, string2, env) == 0;
}

razuvez::String* CollatorObject::lastOperationStatus(CollatorObject* self, razuvez::MethodEnv* env)
{
    return self->statusText(env);
}

razuvez::String* CollatorObject::requestedLocaleIDName(CollatorObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_collator->locales(), globalization::ServiceLocales::kRequested, env);
}

razuvez::String* CollatorObject::actualLocaleIDName(CollatorObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_collator->locales(), globalization::ServiceLocales::kActual, env);
}

razuvez::VectorBaseObject* CollatorObject::getAvailableLocaleIDNames(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return availableLocaleNames(globalization::kCollationKeyword, "Collator.getAvailableLocaleIDNames", env);
}

} // namespace coreplayer::api
