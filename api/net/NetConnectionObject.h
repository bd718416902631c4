#pragma once

// A script NetConnection: the encoding its objects are written in, the
// connection core it connects (its status events become "netStatus"
// events, a server's calls go to its client, the answers to its calls go to
// their Responders) and, while one is linked, the remote shared objects'
// connection. The core is the object's own and goes with it, closing its
// transport; the player polls it once a frame while it lives.

#include <cstdint>
#include <memory>
#include <string>

#include "api/events/EventDispatcherObject.h"
#include "player/core/net/NetworkHandlerList.h"
#include "player/net/connection/NetConnectionClient.h"

namespace razuvez {
class ArrayObject;
class ClassClosure;
class MethodEnv;
} // namespace razuvez

namespace coreplayer {
class NetConnection;
class RemotingPoster;
class SecurityContext;
class SharedObjectConnection;
}

namespace coreplayer::api {

class NetConnectionSharedObjects;

class NetConnectionObject final : public EventDispatcherObject, public NetConnectionClient {
public:
    static constexpr int32_t kErrBadValue = 2008;          // ArgumentError
    static constexpr int32_t kErrReadOnly = 1074;          // ReferenceError
    static constexpr int32_t kErrInvalidParameter = 2004;  // ArgumentError, TypeError
    static constexpr int32_t kErrNullParameter = 2007;     // TypeError
    static constexpr int32_t kErrNotConnected = 2126;      // ArgumentError
    static constexpr int32_t kErrConnectFailed = 2129;     // IOError
    static constexpr int32_t kErrConnectInHandler = 2132;  // IOError
    static constexpr int32_t kErrAsFunction = 2157;        // SecurityError
    static constexpr int32_t kErrOutOfBounds = 2006;       // RangeError
    static constexpr uint32_t kDefaultMaxPeerConnections = 8;

    // The command numbers of invoke and invokeWithArgsArray.
    enum Command : uint32_t {
        kConnect = 0,
        kClose = 1,
        kCall = 2,
        kAddHeader = 3,
        kGetConnectedProxyType = 4,
        kGetUsingTLS = 5,
        kGetProtocol = 6,
        kGetNearID = 7,
        kGetFarID = 8,
        kGetNearNonce = 9,
        kGetFarNonce = 10,
    };

    NetConnectionObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~NetConnectionObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    // The script NetConnection the value is, or null.
    static NetConnectionObject* fromAtom(razuvez::Atom value);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    void linkConnection(SharedObjectConnection* connection) { m_connection = connection; }
    SharedObjectConnection* connection() const { return m_connection; }
    uint32_t encoding() const { return m_objectEncoding; }
    // Null until connect.
    NetConnection* core() const { return m_core.get(); }
    // The context of the code that called connect last; its shared objects'
    // files are named under it.
    SecurityContext* connectContext() const { return m_connectContext; }

    // ---- Natives ----------------------------------------------------------------------

    static uint32_t objectEncodingGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    // Only 0 and 3, and only while not connected.
    static void objectEncodingSet(NetConnectionObject* self, uint32_t version, razuvez::MethodEnv* env);
    static void connect(NetConnectionObject* self, razuvez::String* command, const razuvez::Atom* arguments,
                        int32_t count, razuvez::MethodEnv* env);
    static bool connectedGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::String* uriGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom clientGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static void clientSet(NetConnectionObject* self, razuvez::Atom client, razuvez::MethodEnv* env);
    static razuvez::String* proxyTypeGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static void proxyTypeSet(NetConnectionObject* self, razuvez::String* type, razuvez::MethodEnv* env);
    static razuvez::Atom connectedProxyTypeGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static bool usingTLSGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom protocolGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom nearIDGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom farIDGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom nearNonceGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static razuvez::Atom farNonceGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static uint32_t maxPeerConnectionsGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static void maxPeerConnectionsSet(NetConnectionObject* self, uint32_t count, razuvez::MethodEnv* env);
    static razuvez::Atom unconnectedPeerStreamsGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static double httpIdleTimeoutGet(NetConnectionObject* self, razuvez::MethodEnv* env);
    static void setHttpIdleTimeout(NetConnectionObject* self, double value, razuvez::MethodEnv* env);
    static razuvez::Atom invoke(NetConnectionObject* self, uint32_t index, const razuvez::Atom* arguments,
                                int32_t count, razuvez::MethodEnv* env);
    static razuvez::Atom invokeWithArgsArray(NetConnectionObject* self, uint32_t index, razuvez::ArrayObject* arguments,
                                             razuvez::MethodEnv* env);

    // ---- NetConnectionClient ---------------------------------------------------------

    PlayerToplevel* clientToplevel() override;
    uint32_t clientObjectEncoding() override { return m_objectEncoding; }
    int32_t clientContentVersion() override;
    std::string clientMovieUrl() override;
    std::string clientPageUrl() override { return ""; }
    std::string clientPlayerVersion() override;
    RtmpSetting clientSetting(const char* name) override;
    SecurityContext* clientSecurityContext() override { return m_connectContext; }
    bool clientHasProperty(razuvez::String* name) override;
    bool dispatchNetStatus(const NetConnectionStatus& status) override;
    bool callClientMethod(razuvez::String* name, const razuvez::Atom* arguments, int32_t count,
                          razuvez::Atom& result) override;
    bool callResponder(razuvez::Atom responder, bool isResult, razuvez::Atom value) override;
    void receiveSharedObjectMessage(uint8_t type, const uint8_t* body, uint32_t length) override;
    void connectionRetired() override;

    // The status's own information object, else a new one of its code,
    // level and description.
    static razuvez::Atom statusInfo(razuvez::Toplevel* toplevel, const NetConnectionStatus& status);
    // The target's method of the name, its error reported as an
    // "asyncError" of the reporter; false when it has none or it raised.
    static bool callMethod(EventDispatcherObject* reporter, razuvez::Atom target, razuvez::String* name,
                           const razuvez::Atom* arguments, int32_t count, razuvez::Atom& result);

private:
    // The player's frame poll of the core, with the object held on the
    // stack so that a collection during the poll keeps it.
    class FramePoll final : public NetworkHandler {
    public:
        explicit FramePoll(NetConnectionObject& owner) : m_owner(owner) {}
        bool poll() override;
        void notifyFirst() override {}
        void notifySecond() override {}

    private:
        NetConnectionObject& m_owner;
    };

    struct Refusal {
        uint32_t errorClass = 0;
        int32_t id = 0;
        razuvez::String* texts[3] = {};
    };
    Refusal checkConnectUrl(PlayerToplevel* toplevel, SecurityContext* context, razuvez::String* command);
    razuvez::Atom connectWith(razuvez::String* command, const razuvez::Atom* arguments, int32_t count);
    razuvez::Atom dispatch(uint32_t index, const razuvez::Atom* arguments, int32_t count);
    // true, false, or undefined during a status event of the connection.
    razuvez::Atom connectCore(const std::string* url, const razuvez::Atom* arguments, int32_t count);
    razuvez::Atom clientOrSelf() const;
    bool isConnected() const;
    void requireConnected(razuvez::MethodEnv* env) const;
    void linkSharedObjects();
    void startPolling();
    void stopPolling();

    uint32_t m_objectEncoding = 3;
    SharedObjectConnection* m_connection = nullptr;
    SecurityContext* m_connectContext = nullptr;
    // Made at the first connect over RTMP; m_connection while connected.
    std::unique_ptr<NetConnectionSharedObjects> m_sharedObjects;
    std::unique_ptr<NetConnection> m_core;
    // Posts the remoting packets of the cores; made with the first.
    std::unique_ptr<RemotingPoster> m_remotingPoster;
    std::unique_ptr<FramePoll> m_poll;
    CorePlayer* m_polledBy = nullptr;
    // Counted; null stands for the object itself.
    razuvez::VmObject* m_client = nullptr;
    razuvez::VmObject* m_unconnectedPeerStreams = nullptr;
    std::string m_proxyType = "none";
    uint32_t m_maxPeerConnections = kDefaultMaxPeerConnections;
    double m_httpIdleTimeout = 0;
};

} // namespace coreplayer::api
