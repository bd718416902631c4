#include "player/net/rtmp/RtmptTunnel.h"

#include <sched.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "player/core/util/PlatformTimer.h"
#include "player/net/IPAddress.h"
#include "player/net/PlatformHttpRequest.h"

namespace coreplayer {

namespace {

const uint8_t kZeroByte[1] = {0};

void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(RtmptTunnel::kStepMs));
}

uint32_t nowMs()
{
    return uint32_t(platformGetTimerMs());
}

enum class AddressKind { kPublic, kLoopback, kLinkLocal, kPrivate, kAnyAddress };

AddressKind kindOf(const IPAddress& address)
{
    if (address.isUnspecified())
        return AddressKind::kAnyAddress;
    if (address.isLoopback())
        return AddressKind::kLoopback;
    if (address.isLinkLocal())
        return AddressKind::kLinkLocal;
    if (address.isPrivate())
        return AddressKind::kPrivate;
    return AddressKind::kPublic;
}

// A host name stands for the wide network: only a public address may
// replace it.
AddressKind kindOfHost(const std::string& host)
{
    IPAddress address;
    if (parseAddressLiteral(address, host.c_str(), false) || parseAddressLiteral(address, host.c_str(), true))
        return kindOf(address);
    return AddressKind::kPublic;
}

} // namespace

RtmptTunnel::RtmptTunnel(std::string contentType, std::function<bool()> stopped)
    : m_contentType(std::move(contentType)), m_stopped(std::move(stopped))
{
}

RtmptTunnel::~RtmptTunnel()
{
    close();
}

int32_t RtmptTunnel::maxPipelinedOf(const std::string& headerLines)
{
    std::string lower = headerLines;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const size_t name = lower.find("x-rtmpt-max-pipelined-requests");
    if (name == std::string::npos)
        return 1;
    size_t at = lower.find(':', name);
    if (at == std::string::npos)
        return 1;
    at = lower.find_first_not_of(' ', at + 1);
    if (at == std::string::npos)
        return 1;
    const size_t end = lower.find_first_of("\r\n", at);
    if (end == std::string::npos)
        return 1;
    const long value = std::strtol(lower.substr(at, end - at).c_str(), nullptr, 10);
    return value > 0 && value <= INT32_MAX ? int32_t(value) : 1;
}

std::string RtmptTunnel::followedHost(const std::string& urlHost, const std::string& identText)
{
    IPAddress address;
    if (!parseAddressLiteral(address, identText.c_str(), false))
        return urlHost;
    const AddressKind kind = kindOf(address);
    if (kind == AddressKind::kAnyAddress || (kind != AddressKind::kPublic && kind != kindOfHost(urlHost)))
        return urlHost;
    return formatAddressLiteral(address).text();
}

bool RtmptTunnel::aborted() const
{
    return m_closing || (m_stopped && m_stopped());
}

std::shared_ptr<PlatformHttpRequest> RtmptTunnel::startOpenPhase()
{
    auto request = std::make_shared<PlatformHttpRequest>(nullptr);
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_openRequest = request;
    return request;
}

void RtmptTunnel::endOpenPhase()
{
    std::shared_ptr<PlatformHttpRequest> request;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        request = std::move(m_openRequest);
    }
    if (request)
        request->close();
}

bool RtmptTunnel::open(const std::string& host, int32_t port, bool secure)
{
    std::string target = host;
    const char* contentType = m_contentType.empty() ? nullptr : m_contentType.c_str();
    if (aborted())
        return false;
    if (!secure) {
        auto ident = startOpenPhase();
        if (ident->postSync(host.c_str(), "/zqs/ident2", port, kZeroByte, 1, false, contentType)) {
            std::string text;
            bool ended = false;
            while (int32_t(text.size()) < kIdentBytes && !aborted()) {
                uint8_t byte = 0;
                if (ident->read(&byte, 1) != 1 || byte == '\n') {
                    ended = true;
                    break;
                }
                text.push_back(char(byte));
            }
            if (ended)
                target = followedHost(host, text.c_str());
        }
        endOpenPhase();
    }
    if (aborted())
        return false;
    {
        std::lock_guard<std::mutex> hold(m_requestLock);
        m_port = port;
        m_secure = secure;
    }
    int32_t maxPipelined = 1;
    std::string id = openSession(target, maxPipelined);
    if (id.empty() && target != host && !aborted()) {
        target = host;
        id = openSession(target, maxPipelined);
    }
    if (id.empty() || aborted())
        return false;
    std::lock_guard<std::mutex> hold(m_requestLock);
    m_host = target;
    m_id = id;
    m_sequence = 0;
    m_maxPipelined = maxPipelined;
    m_sessionOpen = true;
    return true;
}

std::string RtmptTunnel::openSession(const std::string& host, int32_t& maxPipelined)
{
    auto request = startOpenPhase();
    const char* contentType = m_contentType.empty() ? nullptr : m_contentType.c_str();
    std::string id;
    bool ended = false;
    if (request->postSync(host.c_str(), "/open/1", m_port, kZeroByte, 1, m_secure, contentType)) {
        while (!aborted()) {
            uint8_t byte = 0;
            if (request->read(&byte, 1) != 1)
                break;
            if (byte == '\n') {
                ended = true;
                break;
            }
            if (int32_t(id.size()) == kIdBytes - 1)
                break;
            id.push_back(char(byte));
        }
        if (ended && !id.empty())
            maxPipelined = maxPipelinedOf(request->responseHeaders());
    }
    endOpenPhase();
    // The id ends at a NUL as the server's text would.
    id.resize(std::strlen(id.c_str()));
    return ended ? id : std::string();
}

int32_t RtmptTunnel::request(const char* command, const uint8_t* body, int32_t length)
{
    while (pendingCount() > m_maxPipelined) {
        if (m_closing)
            return -1;
        pause();
    }
    return post(command, body, length, false);
}

int32_t RtmptTunnel::post(const char* command, const uint8_t* body, int32_t length, bool finishing)
{
    std::lock_guard<std::mutex> hold(m_requestLock);
    if (m_id.empty())
        return -1;
    auto request = std::make_shared<PlatformHttpRequest>(nullptr);
    {
        // A close ends the post in progress, and none starts after it but
        // the session's last.
        std::lock_guard<std::mutex> queue(m_queueLock);
        if (m_closing && !finishing)
            return -1;
        m_sending = request;
    }
    const std::string path = std::string(command) + "/" + m_id + "/" + std::to_string(m_sequence++);
    const bool sent = request->postSync(m_host.c_str(), path.c_str(), m_port, body, uint64_t(std::max(length, 0)),
                                        m_secure, m_contentType.empty() ? nullptr : m_contentType.c_str());
    {
        std::lock_guard<std::mutex> queue(m_queueLock);
        m_sending.reset();
        if (sent)
            m_pending.push_back(Pending{request, true});
    }
    if (std::strcmp(command, "/close") == 0) {
        m_id.clear();
        m_sessionOpen = false;
    }
    return sent ? length : -1;
}

int32_t RtmptTunnel::pendingCount() const
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    return int32_t(m_pending.size());
}

int32_t RtmptTunnel::idle()
{
    if (pendingCount() != 0)
        return 0;
    return request("/idle", kZeroByte, 1);
}

void RtmptTunnel::setPollNotice(std::function<void()> notice)
{
    std::lock_guard<std::mutex> hold(m_queueLock);
    m_pollNotice = std::move(notice);
}

void RtmptTunnel::notePollDue()
{
    std::function<void()> notice;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        notice = m_pollNotice;
    }
    if (notice)
        notice();
}

int32_t RtmptTunnel::read(uint8_t* destination, int32_t count)
{
    for (;;) {
        if (m_closing || !m_sessionOpen)
            return -1;
        if (!m_hasCurrent) {
            std::lock_guard<std::mutex> hold(m_queueLock);
            if (!m_pending.empty()) {
                m_current = std::move(m_pending.front());
                m_pending.pop_front();
                m_reading = m_current.request;
                m_hasCurrent = true;
            }
        }
        if (!m_hasCurrent) {
            if (nowMs() - m_lastReplyStart >= m_pollInterval)
                notePollDue();
            // Nothing to read yet: the read thread looks at its close
            // reason before it asks again.
            pause();
            return 0;
        }
        if (m_current.firstBytePending) {
            m_current.firstBytePending = false;
            uint8_t interval = 0;
            if (m_current.request->read(&interval, 1) != 1 || !(interval & 1)) {
                sched_yield();
                return -1;
            }
            m_pollInterval = pollIntervalOf(interval);
            m_lastReplyStart = nowMs();
            continue;
        }
        const int32_t n = m_current.request->read(destination, count);
        if (n > 0) {
            sched_yield();
            return n;
        }
        if (n < 0) {
            // The reply is over, or the server fell silent for the HTTP
            // layer's time-out: on to the next one.
            std::lock_guard<std::mutex> hold(m_queueLock);
            m_reading.reset();
            m_current = Pending();
            m_hasCurrent = false;
        }
        pause();
    }
}

void RtmptTunnel::dropPending()
{
    std::deque<Pending> pending;
    std::shared_ptr<PlatformHttpRequest> sending;
    std::shared_ptr<PlatformHttpRequest> reading;
    std::shared_ptr<PlatformHttpRequest> opening;
    {
        std::lock_guard<std::mutex> hold(m_queueLock);
        pending.swap(m_pending);
        sending = m_sending;
        reading = m_reading;
        opening = m_openRequest;
    }
    for (Pending& response : pending)
        response.request->close();
    for (const auto& request : {sending, reading, opening}) {
        if (request)
            request->close();
    }
}

void RtmptTunnel::close()
{
    m_closing = true;
    dropPending();
}

void RtmptTunnel::finish()
{
    m_closing = true;
    dropPending();
    // Replies still outstanding are dropped unread; the server hears the
    // session end once.
    if (!tunnelId().empty())
        post("/close", kZeroByte, 1, true);
    dropPending();
    std::lock_guard<std::mutex> hold(m_requestLock);
    m_id.clear();
    m_sessionOpen = false;
    m_maxPipelined = 1;
}

std::string RtmptTunnel::host() const
{
    std::lock_guard<std::mutex> hold(m_requestLock);
    return m_host;
}

std::string RtmptTunnel::tunnelId() const
{
    std::lock_guard<std::mutex> hold(m_requestLock);
    return m_id;
}

} // namespace coreplayer
