#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "host/cfnetwork/SocketStreamPair.h"

struct addrinfo;
struct ssl_ctx_st;
struct ssl_st;

namespace host {

// A pair of socket streams over one non-blocking TCP socket, with TLS from
// the given context once asked for. The host's addresses are tried in the
// resolver's order until one connects. The state lock is held for one
// non-blocking step at a time, never while waiting on the socket.
class TcpStreamPair : public SocketStreamPair {
public:
    TcpStreamPair(std::string host, int32_t port, ssl_ctx_st* tls);
    ~TcpStreamPair() override;

    bool open() override;
    bool setNegotiatedTls() override;
    StreamStatus status() override;
    bool hasBytesAvailable() override;
    bool canAcceptBytes() override;
    int64_t read(uint8_t* buffer, int64_t size) override;
    int64_t write(const uint8_t* bytes, int64_t length) override;
    int32_t error() const override { return m_error; }
    bool reachedTls() const override { return m_reachedTls.load(); }
    void interrupt() override;
    void close() override;

private:
    void advanceOpening();
    bool connectFinished();
    // Starts connecting to the next address that does not refuse at once.
    bool connectNextAddress();
    bool startTls();
    void stepHandshake();
    // The direction the last TLS call asks to wait for, 0 once it ended.
    short tlsWaitEvents(int result);
    // Waits in short slices until the socket is ready or the pair is
    // interrupted; false when interrupted.
    bool waitUntilReady(short events);
    void waitWhileOpening();
    void fail(int32_t error);

    std::string m_host;
    addrinfo* m_addresses = nullptr;
    addrinfo* m_nextAddress = nullptr;
    int32_t m_port;
    ssl_ctx_st* m_tls;
    ssl_st* m_session = nullptr;
    std::mutex m_lock;
    std::atomic<bool> m_reachedTls{false};
    std::atomic<bool> m_interrupted{false};
    bool m_secure = false;
    std::atomic<bool> m_connected{false};
    std::atomic<int> m_fd{-1};
    std::atomic<StreamStatus> m_status{StreamStatus::NotOpen};
    std::atomic<int32_t> m_error{0};
};

} // namespace host
