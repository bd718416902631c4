#pragma once

// The streaming protocol carried in HTTP posts, for networks that let only
// HTTP through. The tunnel opens a session on the server, sends every flush
// of the write pump as a "/send" post, reads the server's bytes from the
// bodies of the replies, polls with "/idle" when the server has nothing to
// say, and ends the session with "/close". Every reply to a send, idle or
// close begins with an odd byte that sets how soon the next poll is due.
//
// The write side (the connect thread) posts; the read side (the read
// thread) reads the replies in the order they were posted. Close may come
// from any thread: it ends whatever request is in progress at once and
// leaves the "/close" post to the write side's end, so that no player
// thread waits on the network.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "player/net/rtmp/RtmpTransport.h"

namespace coreplayer {

class PlatformHttpRequest;

class RtmptTunnel final : public RtmpTransport {
public:
    static constexpr const char* kContentType = "application/x-zqs";
    static constexpr int32_t kIdentBytes = 40;
    static constexpr int32_t kIdBytes = 32;
    static constexpr uint32_t kStepMs = 20;

    // stopped: the connection's close, asked while the tunnel opens.
    explicit RtmptTunnel(std::string contentType, std::function<bool()> stopped = {});
    ~RtmptTunnel() override;
    RtmptTunnel(const RtmptTunnel&) = delete;
    RtmptTunnel& operator=(const RtmptTunnel&) = delete;

    // Asks the server for its address (not over HTTPS), then for a session.
    bool open(const std::string& host, int32_t port, bool secure);
    // command + "/" + id + "/" + sequence; the length, or -1.
    int32_t request(const char* command, const uint8_t* body, int32_t length);

    int32_t read(uint8_t* destination, int32_t count) override;
    int32_t write(const uint8_t* bytes, int32_t count) override { return request("/send", bytes, count); }
    void close() override;
    void finish() override;
    int32_t idle() override;
    void setPollNotice(std::function<void()> notice) override;
    bool localAddress(IPAddress&) override { return false; }

    std::string host() const;
    std::string tunnelId() const;
    int32_t maxPipelined() const { return m_maxPipelined; }
    uint32_t pollIntervalMs() const { return m_pollInterval; }
    int32_t pendingCount() const;

    // (byte >> 1) x 32 ms.
    static uint32_t pollIntervalOf(uint8_t byte) { return uint32_t(byte & 0xFE) << 4; }
    // The "X-RTMPT-Max-Pipelined-Requests" value of the header lines when it
    // is a terminated number above 0, else 1.
    static int32_t maxPipelinedOf(const std::string& headerLines);
    // The address the server names for itself, when it is one the tunnel
    // may follow: a loopback, link-local or private address only when the
    // URL's host is of the same kind, never the any-address. Otherwise,
    // and for a text that is no address, the URL's host.
    static std::string followedHost(const std::string& urlHost, const std::string& identText);

private:
    struct Pending {
        std::shared_ptr<PlatformHttpRequest> request;
        bool firstBytePending = true;
    };

    bool aborted() const;
    std::string openSession(const std::string& host, int32_t& maxPipelined);
    std::shared_ptr<PlatformHttpRequest> startOpenPhase();
    void endOpenPhase();
    int32_t post(const char* command, const uint8_t* body, int32_t length, bool finishing);
    void dropPending();
    void notePollDue();

    const std::string m_contentType;
    const std::function<bool()> m_stopped;

    // Serialises the posts and guards the session's address, id and
    // sequence. Close never takes it.
    mutable std::mutex m_requestLock;
    std::string m_host;
    int32_t m_port = 0;
    bool m_secure = false;
    std::string m_id;
    uint64_t m_sequence = 0;

    // Guards the requests close may end: the open phase's, the post in
    // progress, the pending replies and the one being read.
    mutable std::mutex m_queueLock;
    std::shared_ptr<PlatformHttpRequest> m_openRequest;
    std::shared_ptr<PlatformHttpRequest> m_sending;
    std::deque<Pending> m_pending;
    std::shared_ptr<PlatformHttpRequest> m_reading;
    std::function<void()> m_pollNotice;

    // The read thread's own.
    Pending m_current;
    bool m_hasCurrent = false;

    std::atomic<bool> m_closing{false};
    // The id is set; read without the request lock a post holds.
    std::atomic<bool> m_sessionOpen{false};
    std::atomic<int32_t> m_maxPipelined{1};
    std::atomic<uint32_t> m_pollInterval{0};
    std::atomic<uint32_t> m_lastReplyStart{0};
};

} // namespace coreplayer
