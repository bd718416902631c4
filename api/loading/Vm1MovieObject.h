#pragma once

// The native part of a script VM1Movie: the display object standing for the
// root of a movie of the older script engine. The root's node holds it only
// weakly; the core's list lets an unreachable one drop its node before the
// sweep that frees it. Calls between the engines are not offered here, so
// the natives of that exchange answer "unavailable" and do nothing.

#include "api/display/DisplayObjectObject.h"
#include "player/core/vm/Vm1MovieList.h"

namespace razuvez {
class ByteArrayObject;
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class Vm1MovieObject final : public DisplayObjectObject, public Vm1MovieEntry {
public:
    Vm1MovieObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~Vm1MovieObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;
    // The object of an existing root node of an older-engine movie, made in
    // the calling code's toplevel; the node keeps it weakly. An error of the
    // constructor reaches the caller's try frame.
    static Vm1MovieObject* createForNode(razuvez::Toplevel* toplevel, SObject* node);

    // The callbacks the other engine may call, by name; the constructor
    // makes it a plain object.
    razuvez::VmObject* callbackTable() const { return m_callbackTable; }
    void setCallbackTable(razuvez::VmObject* table);

    // ---- Vm1MovieEntry ------------------------------------------------------------

    void detachNode() override;
    const void* collectedObject() const override { return this; }

    // ---- Natives ------------------------------------------------------------------

    static bool interopAvailable(Vm1MovieObject* self, razuvez::MethodEnv* env);
    static void callAS2(Vm1MovieObject* self, razuvez::String* functionName, razuvez::ByteArrayObject* args,
                        razuvez::MethodEnv* env);
    static void setCallAS3(Vm1MovieObject* self, razuvez::VmObject* closure, razuvez::MethodEnv* env);

private:
    // Counted.
    razuvez::VmObject* m_callbackTable = nullptr;
};

} // namespace coreplayer::api
