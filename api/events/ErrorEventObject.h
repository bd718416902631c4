#pragma once

// The native part of a script ErrorEvent and of its subclasses: the id of
// the error the event reports.

#include <cstdint>

#include "api/events/TextEventObject.h"

namespace coreplayer::api {

class ErrorEventObject : public TextEventObject {
public:
    using TextEventObject::TextEventObject;

    // The instance factory of ErrorEvent and its subclasses.
    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    int32_t errorID() const { return m_errorID; }
    void setErrorID(int32_t id) { m_errorID = id; }

    static int32_t getErrorID(ErrorEventObject* self, razuvez::MethodEnv*) { return self->m_errorID; }

private:
    int32_t m_errorID = 0;
};

} // namespace coreplayer::api
