#pragma once

// What the globalization natives share: the status they keep for
// lastOperationStatus, the texts they hand the locale layer and take back,
// option strings recognised by identity with the interned constants, the
// locale names of a service, and the listing of a service's locales.

#include <string>
#include <string_view>
#include <vector>

#include "player/globalization/LocaleMatch.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/VmObject.h"
#include "vm/exec/DispatchTable.h"

namespace razuvez {
class MethodEnv;
class String;
class VectorBaseObject;
} // namespace razuvez

namespace coreplayer::api {

// The native part every globalization instance shares: the status of its last operation.
class GlobalizationObject : public razuvez::VmObject {
public:
    GlobalizationObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
        : razuvez::VmObject(dispatchTable, delegate)
    {
    }

    globalization::LocaleStatus& status() { return m_status; }
    razuvez::String* statusText(razuvez::MethodEnv* env) const;

private:
    globalization::LocaleStatus m_status = globalization::kStatusNoError;
};

// The instance factory of a globalization class whose native part is Object.
template <typename Object>
razuvez::VmObject* createInstanceOf(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Object(table, classObject->prototype());
}

std::string utf8Of(razuvez::String* text);
std::u16string utf16Of(razuvez::String* text);
razuvez::String* scriptString(razuvez::MethodEnv* env, std::string_view utf8);
razuvez::String* scriptString(razuvez::MethodEnv* env, std::u16string_view utf16);

// True when the text is the interned constant itself, not a text built at run time.
bool isConstant(razuvez::String* text, const char* constant, razuvez::MethodEnv* env);

// The requested name's record; null only when memory is short.
globalization::LocaleRecordPtr requestedLocale(razuvez::String* name);

// The whole name of the requested or actual locale, or null without one.
razuvez::String* serviceLocaleName(const globalization::ServiceLocales& locales, int32_t which,
                                   razuvez::MethodEnv* env);

// The names of the available locales that resolve to themselves for the
// keyword; IllegalOperationError 1067 naming the listing when the platform
// fails, 1000 when a name does not fit.
razuvez::VectorBaseObject* availableLocaleNames(const char* keyword, const char* listingName,
                                                razuvez::MethodEnv* env);

// A new Vector.<String> of the names.
razuvez::VectorBaseObject* newStringVector(const std::vector<std::string>& names, razuvez::MethodEnv* env);
razuvez::VectorBaseObject* newStringVector(const std::vector<std::u16string>& names, razuvez::MethodEnv* env);

// TypeError 2007 "Constructor Failed" when the layer made nothing.
void requireConstructed(const void* layerObject, razuvez::MethodEnv* env);

} // namespace coreplayer::api
