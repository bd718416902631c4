#include "api/globalization/StringToolsObject.h"

#include "api/library/ApiScriptSupport.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {

void StringToolsObject::construct(StringToolsObject* self, razuvez::String* requestedLocaleIDName,
                                  razuvez::MethodEnv* env)
{
    requireArgument(requestedLocaleIDName, "requestedLocaleIDName", env);
    {
        const globalization::LocaleRecordPtr requested = requestedLocale(requestedLocaleIDName);
        self->m_converter = requested ? globalization::CaseConverter::open(requested.get(), self->status()) : nullptr;
    }
    requireConstructed(self->m_converter.get(), env);
}

razuvez::String* StringToolsObject::convert(razuvez::String* s, bool toLowerCase, razuvez::MethodEnv* env)
{
    requireArgument(s, "s", env);
    const std::u16string text = m_converter->convert(utf16Of(s), toLowerCase, status());
    return scriptString(env, std::u16string_view(text));
}

razuvez::String* StringToolsObject::toLowerCase(StringToolsObject* self, razuvez::String* s, razuvez::MethodEnv* env)
{
    return self->convert(s, true, env);
}

razuvez::String* StringToolsObject::toUpperCase(StringToolsObject* self, razuvez::String* s, razuvez::MethodEnv* env)
{
    return self->convert(s, false, env);
}

razuvez::String* StringToolsObject::lastOperationStatus(StringToolsObject* self, razuvez::MethodEnv* env)
{
    return self->statusText(env);
}

razuvez::String* StringToolsObject::requestedLocaleIDName(StringToolsObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_converter->locales(), globalization::ServiceLocales::kRequested, env);
}

razuvez::String* StringToolsObject::actualLocaleIDName(StringToolsObject* self, razuvez::MethodEnv* env)
{
    return serviceLocaleName(self->m_converter->locales(), globalization::ServiceLocales::kActual, env);
}

razuvez::VectorBaseObject* StringToolsObject::getAvailableLocaleIDNames(razuvez::ClassClosure*, razuvez::MethodEnv* env)
{
    return availableLocaleNames(globalization::kCollationKeyword, "StringTools.getAvailableLocaleIDNames", env);
}

} // namespace coreplayer::api
