#pragma once

// The native part of a Responder: the result and status functions a
// connection calls back, and the code that made the responder, for whom an
// error of either function is reported.

#include <cstddef>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
}

namespace coreplayer {
class PlayerCodeContext;
class SecurityContext;
}

namespace coreplayer::api {

class ResponderObject final : public razuvez::VmObject {
public:
    ResponderObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, PlayerCodeContext* context);
    ~ResponderObject() override;

    // Records the constructing code; none outside script.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    razuvez::VmObject* resultFunction() const { return m_result; }
    razuvez::VmObject* statusFunction() const { return m_status; }
    void setFunctions(razuvez::VmObject* result, razuvez::VmObject* status);
    // The sandbox of the constructing code; null when it ran in none.
    SecurityContext* securityContext() const;

    // Calls the function with this null and the one argument. True when it
    // ran to its end; false for a null function and for one that raised,
    // whose error is reported as uncaught for the constructing code and
    // goes no further.
    static bool invokeResponderCallback(ResponderObject* responder, razuvez::VmObject* function,
                                        razuvez::Atom argument);

private:
    razuvez::VmObject* m_result = nullptr;
    razuvez::VmObject* m_status = nullptr;
    PlayerCodeContext* m_context = nullptr;
};

} // namespace coreplayer::api
