#pragma once

// The native part of a script FileFilter: the description a dialog shows,
// the extensions it offers ("*.jpg;*.png") and the older systems' file
// types, each a counted text or null.

#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class FileFilterObject final : public razuvez::VmObject {
public:
    FileFilterObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~FileFilterObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::String* descriptionText() const { return m_description; }
    razuvez::String* extensionText() const { return m_extension; }
    razuvez::String* macTypeText() const { return m_macType; }

    // ---- Natives ----
    static razuvez::String* description(FileFilterObject* self, razuvez::MethodEnv* env);
    static void setDescription(FileFilterObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* extension(FileFilterObject* self, razuvez::MethodEnv* env);
    static void setExtension(FileFilterObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::String* macType(FileFilterObject* self, razuvez::MethodEnv* env);
    static void setMacType(FileFilterObject* self, razuvez::String* value, razuvez::MethodEnv* env);

private:
    void store(razuvez::String** slot, razuvez::String* value);

    razuvez::String* m_description = nullptr;
    razuvez::String* m_extension = nullptr;
    razuvez::String* m_macType = nullptr;
};

} // namespace coreplayer::api
