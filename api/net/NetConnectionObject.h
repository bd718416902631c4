#pragma once

// A script NetConnection as the shared objects see it: the encoding its
// objects are written in and the connection it stands for while one is
// linked to it. The streaming layer that links a connection unlinks it
// before the connection goes.

#include <cstdint>

#include "api/events/EventDispatcherObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
} // namespace razuvez

namespace coreplayer {
class SharedObjectConnection;
}

namespace coreplayer::api {

class NetConnectionObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrBadValue = 2008; // ArgumentError
    static constexpr int32_t kErrReadOnly = 1074; // ReferenceError

    NetConnectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The script NetConnection the value is, or null.
    static NetConnectionObject* fromAtom(razuvez::Atom value);

    void linkConnection(SharedObjectConnection* connection) { m_connection = connection; }
    SharedObjectConnection* connection() const { return m_connection; }
    uint32_t encoding() const { return m_objectEncoding; }

    // ---- Natives ----------------------------------------------------------------------

    static uint32_t objectEncodingGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    // Only 0 and 3, and only while no connection is linked.
    static void objectEncodingSet(NetConnectionObject* self, uint32_t version, razuvez::MethodEnv* env);

private:
    uint32_t m_objectEncoding = 3;
    SharedObjectConnection* m_connection = nullptr;
};

} // namespace coreplayer::api
