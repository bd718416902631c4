/*
 * Runs one HTTP transfer at a time in either of two ways. A streamed request is built, filled with
 * appendBody and sent by sendStreamed, and its response gathers in m_responseBody; postSync
 * instead waits until the request is through, after which read takes the response piece by piece.
 * The transfer's callbacks record progress under m_state and wake waiters through m_changed. Where
 * both locks are needed, m_gate is taken before m_state, and a transfer is destroyed only with
 * m_state free.
 */
#include "player/net/PlatformHttpRequest.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/PlatformTimer.h"
#include "player/net/HttpHeaders.h"

namespace coreplayer {

namespace {

// A reader that falls this far behind holds the transfer until it catches up.
constexpr size_t kHeldBytes = 1 << 20;

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// Accepts CRLF, CR or LF as a break and keeps empty lines, but a final break adds none:
// "a\r\nb\n\nc\n" gives "a", "b", "" and "c". Null counts as empty text.
std::vector<std::string> splitLines(const char* text)
{
    std::vector<std::string> lines;
    const char* at = text ? text : "";
    while (*at) {
        const char* end = at;
        while (*end && !isLineBreak(*end))
            ++end;
        lines.emplace_back(at, end);
        at = end;
        if (*at == '\r' && at[1] == '\n')
            ++at;
        if (*at)
            ++at;
    }
    return lines;
}

// A scheme, "://" and a host, in printable ASCII.
bool isNetworkUrl(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos || scheme == 0)
        return false;
    const size_t host = scheme + 3;
    if (host >= url.size() || std::strchr("/?#:", url[host]))
        return false;
    // Where char is signed, bytes from 0x80 up are negative and fail the comparison with the
    // blank.
    return std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c != 0x7f; });
}

std::string serverUrl(bool secure, const std::string& host, int32_t port, const char* path)
{
    return std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + (path ? path : "");
}

// Header fields set by name: a later one of the same name replaces the
// earlier one's value where it stands.
class HeaderFields {
public:
    void set(const std::string& name, const std::string& value)
    {
        for (auto& field : m_fields) {
            if (equalsNoCase(field.first.c_str(), name.c_str())) {
                field.second = value;
                return;
            }
        }
        m_fields.emplace_back(name, value);
    }

    // libcurl drops a header written "Name:"; "Name;" sends it empty.
    std::vector<std::string> lines() const
    {
        std::vector<std::string> lines;
        for (const auto& field : m_fields)
            lines.push_back(field.second.empty() ? field.first + ";" : field.first + ": " + field.second);
        return lines;
    }

private:
    std::vector<std::pair<std::string, std::string>> m_fields;
};

void setCustomFields(HeaderFields& fields, const char* headerText)
{
    // The first line is a bare value, not a header: "text/plain\r\nX-A: 1" sets Content-Type to
    // "text/plain" and X-A to "1". Text that starts with a line break sets no Content-Type. Later
    // lines without a name before a colon are skipped.
    const std::vector<std::string> lines = splitLines(headerText);
    if (!lines.empty() && !lines[0].empty())
        fields.set("Content-Type", lines[0]);
    for (size_t i = 1; i < lines.size(); ++i) {
        const size_t colon = lines[i].find(':');
        if (colon == std::string::npos || colon == 0)
            continue;
        size_t value = colon + 1;
        if (value < lines[i].size() && lines[i][value] == ' ')
            ++value;
        fields.set(lines[i].substr(0, colon), lines[i].substr(value));
    }
}

} // namespace

PlatformHttpRequest::PlatformHttpRequest(CorePlayer* owner) : m_owner(owner) {}

PlatformHttpRequest::~PlatformHttpRequest()
{
    close();
}

void PlatformHttpRequest::close()
{
    // A close that finds another one running returns at once, without waiting for it to finish.
    if (m_closing.exchange(true))
        return;
    // Wakes a read or post that holds the gate; it sees m_closing and leaves, which frees the gate
    // for the lock below. A wake-up that comes too early is made good by the waiter's next look,
    // kWaitStepMs later.
    m_changed.notify_all();
    {
        std::lock_guard<std::mutex> gate(m_gate);
        dropTransfer();
        std::lock_guard<std::mutex> state(m_state);
        m_body.clear();
        m_bodyLength = 0;
        m_responseBody.clear();
        m_built = false;
    }
    // From here the object can be used again. The status, response headers and location of the
    // last transfer stay readable.
    m_closing = false;
}

bool PlatformHttpRequest::setServer(const char* host, int32_t port, bool secure)
{
    m_host = host ? host : "";
    m_port = port;
    m_secure = secure;
    std::lock_guard<std::mutex> state(m_state);
    m_body.clear();
    m_bodyLength = 0;
    m_responseBody.clear();
    m_status = 0;
    return true;
}

bool PlatformHttpRequest::createRequest(const char* path, const char* headerText, uint64_t bodyLength, const char* method)
{
    // The loader may still read the last body.
    dropTransfer();
    m_body.clear();
    m_bodyLength = 0;
    if (bodyLength)
        m_body.reserve(bodyLength + 1);
    return buildRequest(serverUrl(m_secure, m_host, m_port, path).c_str(), headerText, bodyLength, method);
}

bool PlatformHttpRequest::buildRequest(const char* url, const char* headerText, uint64_t bodyLength, const char* method)
{
    // Cleared first so that after a refused build sendStreamed fails instead of sending the
    // previous request.
    m_built = false;
    if (!url || !isNetworkUrl(url) || !method || !*method)
        return false;
    m_url = url;
    m_method = method;
    m_headerLines = requestHeaderLines(headerText, bodyLength);
    m_built = true;
    return true;
}

std::vector<std::string> PlatformHttpRequest::requestHeaderLines(const char* headerText, uint64_t bodyLength) const
{
    // The order decides who wins: the caller's fields replace the defaults above them, and
    // Content-Length comes last so that the caller's text cannot change it.
    HeaderFields fields;
    fields.set("Connection", "Close");
    fields.set("User-Agent", m_userAgent);
    fields.set("x-zephyl-version", kVersionHeader);
    fields.set("Accept-Types", "text/*");
    setCustomFields(fields, headerText);
    fields.set("Content-Length", std::to_string(bodyLength));
    return fields.lines();
}

void PlatformHttpRequest::appendBody(const void* bytes, uint64_t length)
{
    // The whole body has to be in place before sendStreamed: startTransfer takes m_bodyLength as
    // it stands then, and readBody reads m_body on the loader thread without a lock.
    const char* from = static_cast<const char*>(bytes);
    m_body.insert(m_body.end(), from, from + length);
    m_bodyLength += length;
}

int32_t PlatformHttpRequest::sendStreamed()
{
    std::unique_lock<std::mutex> gate(m_gate);
    if (m_built && startTransfer(m_url, m_headerLines, m_method.c_str(), Mode::kStreamed))
        return 0;
    // close locks the gate itself, and a std::mutex cannot be locked twice by one thread.
    gate.unlock();
    close();
    return 1;
}

uint64_t PlatformHttpRequest::bytesWritten() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_transfer ? m_bodySent : 0;
}

bool PlatformHttpRequest::postSync(const char* host, const char* path, int32_t port, const void* body,
                                   uint64_t bodyLength, bool secure, const char* contentType)
{
    if (m_closing)
        return false;
    {
        // Done before the URL is checked, so a refused post does not leave the headers of an
        // earlier response.
        std::lock_guard<std::mutex> state(m_state);
        m_responseHeaders.clear();
    }
    std::unique_lock<std::mutex> gate(m_gate);
    dropTransfer();
    const std::string url = serverUrl(secure, host ? host : "", port, path);
    // None of the default fields of requestHeaderLines are added on this path.
    std::vector<std::string> headerLines;
    if (contentType && *contentType)
        headerLines.push_back(std::string("Content-Type: ") + contentType);
    // The body is copied, so the caller's buffer is free once this returns. A null body counts as
    // empty whatever its length.
    m_body.assign(static_cast<const char*>(body), static_cast<const char*>(body) + (body ? bodyLength : 0));
    m_bodyLength = m_body.size();
    const bool opened = isNetworkUrl(url) && startTransfer(url, headerLines, "POST", Mode::kSynchronous) && waitUntilOpen();
    gate.unlock();
    if (!opened)
        close();
    return opened;
}

int32_t PlatformHttpRequest::read(void* buffer, int32_t maximum)
{
    std::lock_guard<std::mutex> gate(m_gate);
    const int32_t start = nowMs();
    std::unique_lock<std::mutex> state(m_state);
    for (;;) {
        if (!m_transfer || m_closing)
            return -1;
        // Looked at before m_ended, so bytes that arrived ahead of the end or a failure are still
        // delivered before the -1.
        if (m_receivedTaken < m_received.size())
            return takeReceived(state, buffer, maximum);
        if (m_ended)
            return -1;
        if (nowMs() - start > kReadTimeoutMs) {
            // dropTransfer takes the state lock itself.
            state.unlock();
            dropTransfer();
            return -1;
        }
        m_changed.wait_for(state, std::chrono::milliseconds(kWaitStepMs));
    }
}

int32_t PlatformHttpRequest::takeReceived(std::unique_lock<std::mutex>& state, void* buffer, int32_t maximum)
{
    const size_t count = std::min(m_received.size() - m_receivedTaken, size_t(std::max(maximum, 0)));
    if (count)
        std::memcpy(buffer, m_received.data() + m_receivedTaken, count);
    m_receivedTaken += count;
    // Taken bytes are removed only when nothing is left or a full kHeldBytes has been taken, so
    // small reads do not each move the remaining text forward.
    if (m_receivedTaken == m_received.size() || m_receivedTaken >= kHeldBytes) {
        m_received.erase(0, m_receivedTaken);
        m_receivedTaken = 0;
    }
    // A held transfer goes on only once the buffer is empty. With exactly 1 MiB waiting, reads of
    // 64 KiB resume it on the sixteenth. The state lock is released before resume(), since onData
    // takes it.
    const bool resume = m_held && m_received.empty();
    m_held = m_held && !resume;
    state.unlock();
    // The gate keeps close from taking the transfer meanwhile.
    if (resume)
        m_transfer->resume();
    return int32_t(count);
}

int32_t PlatformHttpRequest::status() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_status;
}

std::string PlatformHttpRequest::responseHeaders() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_responseHeaders;
}

std::string PlatformHttpRequest::location() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_location;
}

std::string PlatformHttpRequest::responseBody() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_responseBody;
}

bool PlatformHttpRequest::streamEnded() const
{
    std::lock_guard<std::mutex> state(m_state);
    return m_ended;
}

// With the gate held.
bool PlatformHttpRequest::startTransfer(const std::string& url, std::vector<std::string> headerLines,
                                        const char* method, Mode mode)
{
    // The old transfer has to be gone before the fields are reset, or its callbacks could still
    // write into them.
    dropTransfer();
    host::HttpTransferRequest request;
    request.url = url;
    request.method = method;
    request.headerLines = std::move(headerLines);
    request.bodyLength = m_bodyLength;
    request.useCookies = m_useCookies;
    request.authorityFile = m_authorityFile;
    host::HttpTransferClient& client = *this;
    auto transfer = std::make_unique<host::HttpTransfer>(client, request);
    {
        std::lock_guard<std::mutex> state(m_state);
        m_mode = mode;
        m_status = 0;
        m_responseHeaders.clear();
        m_location.clear();
        m_responseBody.clear();
        m_received.clear();
        m_receivedTaken = 0;
        m_held = m_connected = m_headSeen = m_ended = false;
        m_bodySent = 0;
        m_bodyRead = 0;
        m_transfer = std::move(transfer);
    }
    // Started only after the reset and with m_transfer in place, because callbacks may come from
    // the loader thread straight away.
    return m_transfer->start();
}

// Never with the state lock held: the loader may be waiting for it.
void PlatformHttpRequest::dropTransfer()
{
    // Declared outside the locked block, so the transfer is destroyed after the lock has been
    // released.
    std::unique_ptr<host::HttpTransfer> transfer;
    {
        std::lock_guard<std::mutex> state(m_state);
        transfer = std::move(m_transfer);
    }
}

// Looks again every step, or when the transfer says something, and gives
// up after the read time-out: a server that never takes the request leaves
// no post waiting for ever.
bool PlatformHttpRequest::waitUntilOpen()
{
    const int32_t start = nowMs();
    std::unique_lock<std::mutex> state(m_state);
    while (!isOpenLocked()) {
        // The limit runs from the start of the wait and covers connecting and sending together;
        // progress does not extend it.
        if (m_closing || m_status == -1 || m_ended || nowMs() - start > kReadTimeoutMs)
            return false;
        m_changed.wait_for(state, std::chrono::milliseconds(kWaitStepMs));
    }
    return true;
}

bool PlatformHttpRequest::isOpenLocked() const
{
    if (m_status == -1)
        return false;
    // A post counts as open without a response once its body is out: with an empty body, being
    // connected is enough. A failure also sets m_ended, which is why the status is tested first.
    return m_headSeen || m_ended || (m_connected && m_bodySent >= m_bodyLength);
}

int32_t PlatformHttpRequest::nowMs() const
{
    return m_owner ? m_owner->getTimer() : platformGetTimerMs();
}

size_t PlatformHttpRequest::readBody(char* into, size_t capacity)
{
    // A body of 100 bytes read with a capacity of 64 gives 64, then 36, then 0 for the end.
    const size_t count = std::min<uint64_t>(capacity, m_body.size() - m_bodyRead);
    if (count)
        std::memcpy(into, m_body.data() + m_bodyRead, count);
    m_bodyRead += count;
    return count;
}

bool PlatformHttpRequest::rewindBody()
{
    // Works because the whole body stays in m_body after it has been sent.
    m_bodyRead = 0;
    return true;
}

void PlatformHttpRequest::onConnected()
{
    std::lock_guard<std::mutex> state(m_state);
    m_connected = true;
    m_changed.notify_all();
}

void PlatformHttpRequest::onBodySent(uint64_t bytes)
{
    std::lock_guard<std::mutex> state(m_state);
    // The argument is a running total, so it replaces the old count.
    m_bodySent = bytes;
    m_changed.notify_all();
}

void PlatformHttpRequest::onResponseHead(int32_t status, const std::string& fieldLines)
{
    std::lock_guard<std::mutex> state(m_state);
    m_status = status;
    m_responseHeaders = fieldLines;
    if (!HttpHeaders(fieldLines.c_str(), HttpHeaders::kHeaderLines).value("Location", m_location))
        m_location.clear();
    m_headSeen = true;
    m_changed.notify_all();
}

bool PlatformHttpRequest::onData(const char* bytes, size_t length)
{
    std::lock_guard<std::mutex> state(m_state);
    if (m_mode == Mode::kStreamed) {
        m_responseBody.append(bytes, length);
        return true;
    }
    // Tested before appending, so the buffer may pass kHeldBytes by one delivery. On false the
    // bytes of this call are not stored; the transfer has to hand them over again after
    // takeReceived resumes it. Streamed responses, handled above, have no such limit.
    if (m_received.size() - m_receivedTaken >= kHeldBytes) {
        m_held = true;
        return false;
    }
    m_received.append(bytes, length);
    m_changed.notify_all();
    return true;
}

void PlatformHttpRequest::onEnd(bool failed)
{
    std::lock_guard<std::mutex> state(m_state);
    m_ended = true;
    // Replaces a status already received: a 200 whose body breaks off ends as -1.
    if (failed)
        m_status = -1;
    m_changed.notify_all();
}

} // namespace coreplayer
