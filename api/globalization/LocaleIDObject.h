#pragma once

// The native part of a script LocaleID: one parsed locale name and the
// status of its last read.

#include "api/globalization/GlobalizationSupport.h"

namespace razuvez {
class ClassClosure;
class ObjectVectorObject;
} // namespace razuvez

namespace coreplayer::api {

class LocaleIDObject final : public GlobalizationObject {
public:
    using GlobalizationObject::GlobalizationObject;

    // The constructor's native half: TypeError 2007 for a null name.
    static void construct(LocaleIDObject* self, razuvez::String* name, razuvez::MethodEnv* env);

    // ---- Natives ----
    static razuvez::String* getLanguage(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getRegion(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getScript(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getVariant(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::String* name(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom getKeysAndValues(LocaleIDObject* self, razuvez::MethodEnv* env);
    static bool isRightToLeft(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::String* lastOperationStatus(LocaleIDObject* self, razuvez::MethodEnv* env);
    static razuvez::VectorBaseObject* determinePreferredLocales(razuvez::ClassClosure* self,
                                                                razuvez::ObjectVectorObject* want,
                                                                razuvez::ObjectVectorObject* have,
                                                                razuvez::String* keyword, razuvez::MethodEnv* env);

private:
    razuvez::String* component(int32_t kind, razuvez::MethodEnv* env);

    globalization::LocaleRecordPtr m_record;
};

} // namespace coreplayer::api
