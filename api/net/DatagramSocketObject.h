#pragma once

// The native part of the script DatagramSocket: its core, and the events
// the core's transport brings back ("data" while script listens for it,
// "ioError" for a datagram the system found too long, "close" when the
// socket ends by itself). An object that goes dispatches nothing.

#include <cstdint>
#include <memory>

#include "api/events/EventDispatcherObject.h"
#include "api/net/DatagramSocketCore.h"

namespace razuvez {
class ByteArrayObject;
}

namespace coreplayer::api {

class DatagramSocketObject final : public EventDispatcherObject, private DatagramSocketEvents {
public:
    // Datagram sockets came with this API version's successor.
    static constexpr int32_t kLastApiVersionWithoutDatagrams = 30;

    DatagramSocketObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~DatagramSocketObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);

    DatagramSocketCore& core() { return *m_core; }

    // SecurityError 3205 outside the application and local-trusted
    // sandboxes; the constructor's check.
    static void checkSandbox(razuvez::MethodEnv* env);

    // ---- Natives ---------------------------------------------------------------------

    static bool isSupported(razuvez::ClassClosure* classObject, razuvez::MethodEnv* env);
    static void bind(DatagramSocketObject* self, int32_t port, razuvez::String* address, razuvez::MethodEnv* env);
    static void connect(DatagramSocketObject* self, razuvez::String* address, int32_t port, razuvez::MethodEnv* env);
    static void receive(DatagramSocketObject* self, razuvez::MethodEnv* env);
    static void close(DatagramSocketObject* self, razuvez::MethodEnv* env);
    // TypeError 2007 for null bytes.
    static void send(DatagramSocketObject* self, razuvez::ByteArrayObject* bytes, uint32_t offset, uint32_t length,
                     razuvez::String* address, int32_t port, razuvez::MethodEnv* env);
    static bool connected(DatagramSocketObject* self, razuvez::MethodEnv* env);
    static bool bound(DatagramSocketObject* self, razuvez::MethodEnv* env);
    static razuvez::String* localAddress(DatagramSocketObject* self, razuvez::MethodEnv* env);
    static int32_t localPort(DatagramSocketObject* self, razuvez::MethodEnv* env);
    static razuvez::String* remoteAddress(DatagramSocketObject* self, razuvez::MethodEnv* env);
    static int32_t remotePort(DatagramSocketObject* self, razuvez::MethodEnv* env);

private:
    void datagramArrived(const uint8_t* data, int32_t length, const DatagramEnds& ends) override;
    void errorArrived(int32_t errorId) override;
    void socketClosed() override;
    // Raises the fault; returns only when there is none.
    static void raise(const DatagramFault& fault, razuvez::MethodEnv* env);

    std::unique_ptr<DatagramSocketCore> m_core;
    bool m_going = false;
};

} // namespace coreplayer::api
