#pragma once

// The native part of a script XMLSocket: the Socket it talks through, whose
// events it sends on as its own, and the framing that cuts what arrives into
// zero-ended messages, each a DataEvent "data". A message past the framing's
// limit (16 MiB unless set) is not kept: the socket closes with "close" and
// an "ioError".

#include <cstdint>

#include "api/events/EventDispatcherObject.h"
#include "player/net/socket/XmlMessageFraming.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
}

namespace coreplayer::api {

class SocketObject;

class XMLSocketObject final : public EventDispatcherObject {
public:
    static constexpr int32_t kErrNullObject = 1009;

    XMLSocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~XMLSocketObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    SocketObject* internalSocket() const { return m_socket; }
    void setInternalSocket(SocketObject* socket);
    void setMessageLimit(size_t bytes) { m_framing = XmlMessageFraming(bytes); }

    // What the internal socket received, cut into "data" events.
    void scanAndSendEvents();

private:
    void closeForLongMessage();

    SocketObject* m_socket = nullptr;
    XmlMessageFraming m_framing;
};

} // namespace coreplayer::api
