#pragma once

// The native part of a script StringTools: its case converter's locales
// and the status of its last conversion.

#include <memory>

#include "api/globalization/GlobalizationSupport.h"
#include "player/globalization/LocaleTools.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer::api {

class StringToolsObject final : public GlobalizationObject {
public:
    using GlobalizationObject::GlobalizationObject;

    static void construct(StringToolsObject* self, razuvez::String* requestedLocaleIDName, razuvez::MethodEnv* env);

    // ---- Natives ----
    static razuvez::String* toLowerCase(StringToolsObject* self, razuvez::String* s, razuvez::MethodEnv* env);
    static razuvez::String* toUpperCase(StringToolsObject* self, razuvez::String* s, razuvez::MethodEnv* env);
    static razuvez::String* lastOperationStatus(StringToolsObject* self, razuvez::MethodEnv* env);
    static razuvez::String* requestedLocaleIDName(StringToolsObject* self, razuvez::MethodEnv* env);
    static razuvez::String* actualLocaleIDName(StringToolsObject* self, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* getAvailableLocaleIDNames(razuvez::ClassClosure* self, razuvez::MethodEnv* env);

private:
    razuvez::String* convert(razuvez::String* s, bool toLowerCase, razuvez::MethodEnv* env);

    std::unique_ptr<globalization::CaseConverter> m_converter;
};

} // namespace coreplayer::api
