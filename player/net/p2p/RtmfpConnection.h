#pragma once

// The peer-to-peer transport of one NetConnection and the host loop of its
// library instance. Its network thread alone touches the instance, the
// sockets and the relay client: it waits on the stop pipe, the IPv4, IPv6
// and relay sockets, the task pipe and the command pipe (in that order, so
// a stop wins over a datagram and datagrams over queued work), hands one
// datagram or one task per wake to the instance, then runs its timers and
// serves the interfaces that have packets queued. Other threads reach it
// through the stop pipe, the locked task queue and one synchronous command
// at a time.

#include <sys/socket.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "player/net/p2p/RtmfpNetworkPlatform.h"
#include "player/net/rtmfp/PlatformCallbacks.h"
#include "player/net/rtmfp/TurnClient.h"

namespace coreplayer::rtmfp {
class DefaultCryptoAdapter;
class FlowListener;
class FlowSignatureCodec;
class RandomSource;
class RtmfpInstance;
class Timer;
} // namespace coreplayer::rtmfp

namespace coreplayer::p2p {

class RelaySocketHolder;

// The NetConnection's side, as the transport sees it.
class RtmfpConnectionOwner {
public:
    virtual ~RtmfpConnectionOwner();

    virtual void postStatus(const char* code, const char* level) = 0;
    // The administrator's "RTMFPTURNProxy" host; empty for none.
    virtual std::string turnProxyHost() = 0;
    // Appended to the relay client's software text; empty for none.
    virtual std::string playerDescription() { return {}; }
    // The closing connection's loop has ended.
    virtual void connectionClosed() {}
    // Five seconds after the way to the network changed (a relay came up):
    // the connection's network-change mark.
    virtual void networkChanged() {}
};

class RtmfpConnection : public rtmfp::PlatformCallbacks {
public:
    enum State : int32_t { kNew = 0, kConnected = 1, kClosing = 2, kClosed = 3 };
    enum InterfaceKind : int32_t { kIPv4 = 1, kIPv6 = 2, kRelay = 3 };
    // The wait list, in its fixed order.
    enum Source : int32_t { kStopPipe, kIPv4Socket, kIPv6Socket, kRelaySocket, kTaskPipe, kCommandPipe, kSourceCount };

    static constexpr uint16_t kTurnPort = 3478;
    static constexpr uint32_t kNoAckLimit = 45000;
    static constexpr uint32_t kKeepalivePeriod = 20000;
    // Start-up packets carry certificates and may pass 5000 bytes.
    static constexpr uint32_t kReceiveCapacity = 8192 + 4;
    // How long a caller waits for its command before it gives up.
    static constexpr uint32_t kCommandWait = 10000;
    // How long a close waits for the loop to end: the no-acknowledgement
    // limit of a session still closing, and some.
    static constexpr uint32_t kStopWait = 60000;
    static constexpr const char* kSoftwarePrefix = "Kelvane Zephyl Player; ";
    static constexpr uint32_t kNetworkChangeDelay = 5000;

    // Makes the pipes, the crypto adapter over the platform's secure
    // generator and the signature codec; both must outlive the connection.
    RtmfpConnection(RtmfpNetworkPlatform* platform, RtmfpConnectionOwner* owner);
    ~RtmfpConnection() override;
    RtmfpConnection(const RtmfpConnection&) = delete;
    RtmfpConnection& operator=(const RtmfpConnection&) = delete;

    // On the network thread, which then calls run. True at once while
    // connected; false, the state unchanged, when the instance cannot be
    // made or a server is named (server flows are not carried yet).
    bool connect(const std::string& hostName, int32_t port, const std::string& url);
    // The loop, until the connection is closed: -1 after a failed wait,
    // else 0. Everything is torn down before it returns.
    int32_t run();

    // Any thread: the loop begins closing at its next wake.
    bool requestStop();
    // The NetConnection's close: only while connected, the stop is asked,
    // the near id cleared, and the caller waits for the loop to end. The
    // wait is bounded: a thread that never ends it is logged and the
    // answer is false. True at once when the loop has ended already (after
    // a failed wait too) or never ran.
    bool stopRtmfpThread(uint32_t waitMs = kStopWait);
    // Any thread: the task runs on the network thread, one per wake.
    bool queueTask(std::function<void()> task);
    // Any thread: the command runs on the network thread while the caller
    // waits; false, without running it, when the loop is not running or
    // ends first, or when the network thread did not take it within the
    // wait (which is logged). One caller at a time.
    bool runCommand(const std::function<void()>& command, uint32_t waitMs = kCommandWait);

    int32_t state() const { return m_state.load(); }
    bool isServerless() const { return m_serverless; }
    // The peer id of this end: 64 lower-case hexadecimal digits; empty
    // once stopped.
    std::string nearId() const;
    int32_t interfaceHandle(int32_t kind) const { return kind >= 1 && kind <= 3 ? m_interfaces[kind] : -1; }
    // The port the socket of kind 1 or 2 is bound to; 0 without one.
    uint16_t localPort(int32_t kind) const;
    rtmfp::RtmfpInstance* instance() const { return m_instance; }
    rtmfp::TurnClient* turnClient() const { return m_turn; }
    bool relayAllocated() const { return m_relayAllocated; }

    // PlatformCallbacks.
    uint32_t now() override { return m_clock; }
    void postEvent(int32_t code, rtmfp::RefObject* object, uintptr_t data) override;
    void interfaceWantsToSend(int32_t kind) override;
    void sendPacket(const uint8_t* bytes, uint32_t length, const sockaddr* address, socklen_t addressLength,
                    int32_t kind) override;
    void closed() override;

private:
    friend class RelaySocketHolder;

    struct Task {
        // A posted library event, or a marshalled call.
        int32_t code = 0;
        rtmfp::RefObject* object = nullptr;
        std::function<void()> call;
    };

    void readClock() { m_clock = m_platform->milliseconds(); }
    void setNearId(const char* text);
    void startRelay();
    // Opens the relay socket for the current server entry and starts the
    // client towards it.
    void openRelaySocket();
    void readDatagram(RtmfpDatagramSocket* socket, int32_t kind);
    void runOneTask();
    void runPendingCommand();
    void beginClosing();
    void finishCommands();
    void teardown();
    // Relay events.
    void relayAllocatedNow();
    void relayFailed();
    // Open sessions are pinged at once, over the way they may have lost,
    // and the owner hears of the change 5 s later; nothing while a change
    // is pending.
    void networkChangeStep();
    void networkChangeTimerFired();
    class NetworkChangeTimer;

    RtmfpNetworkPlatform* m_platform;
    RtmfpConnectionOwner* m_owner;
    std::atomic<int32_t> m_state{kNew};
    bool m_serverless = false;
    bool m_relayAllocated = false;

    rtmfp::RandomSource* m_random = nullptr;
    rtmfp::DefaultCryptoAdapter* m_crypto = nullptr;
    rtmfp::FlowSignatureCodec* m_codec = nullptr;
    rtmfp::FlowListener* m_listener = nullptr;
    rtmfp::RtmfpInstance* m_instance = nullptr;
    mutable std::mutex m_nearIdLock;
    std::string m_nearId;

    int32_t m_interfaces[4] = {-1, -1, -1, -1};
    bool m_wantsToSend[4] = {};
    std::unique_ptr<RtmfpDatagramSocket> m_ipv4;
    std::unique_ptr<RtmfpDatagramSocket> m_ipv6;
    RelaySocketHolder* m_relay = nullptr;
    rtmfp::TurnClient* m_turn = nullptr;
    // Borrowed from the instance's timers while pending.
    rtmfp::Timer* m_networkChangeTimer = nullptr;

    uint32_t m_clock = 0;

    std::mutex m_taskLock;
    std::deque<Task> m_tasks;
    std::unique_ptr<RtmfpWakePipe> m_stopPipe;
    std::unique_ptr<RtmfpWakePipe> m_taskPipe;
    std::unique_ptr<RtmfpWakePipe> m_commandPipe;

    // The one command at a time: its caller holds m_commandCaller.
    std::mutex m_commandCaller;
    std::mutex m_commandLock;
    std::condition_variable m_commandDone;
    const std::function<void()>* m_pendingCommand = nullptr;
    bool m_commandTaken = false;
    bool m_loopRunning = false;
    bool m_loopEnded = false;
    // Set once the loop has torn everything down.
    bool m_exited = false;
};

} // namespace coreplayer::p2p
