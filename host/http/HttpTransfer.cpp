/*
 * Turns one request into a configured libcurl easy handle and passes libcurl's callbacks on to the
 * client. The constructor sets every option on the caller's thread, and start() hands the handle
 * to the loader, whose thread then runs the callbacks. Header lines are gathered into one head,
 * body bytes go straight through, and the progress callback doubles as the idle clock, sharing
 * m_lastActivity and m_held with the other two. The end comes through finish(). An owner leaves
 * either by the destructor, which waits for the loader, or by release(), answered later by
 * released().
 */
#include "host/http/HttpTransfer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "host/http/HttpLoader.h"

namespace host {

namespace {

// Loopback hosts are never sent to a proxy.
constexpr const char* kLoopbackHosts = "localhost,127.0.0.0/8,::1";
// Where the system's authorities are found one file per certificate, so a
// caller's file adds to them instead of replacing them.
constexpr const char* kSystemAuthorityFolder = "/etc/ssl/certs";
constexpr long kReceiveBufferBytes = 256 * 1024;

// The name must be followed directly by its colon, and case is ignored: "accept: text/html" counts
// as "Accept", but "Accept-Language: en" does not, having '-' at index 6. The size test comes
// first so that the index is in range.
bool hasHeader(const std::vector<std::string>& lines, const char* name)
{
    const size_t length = std::strlen(name);
    for (const std::string& line : lines) {
        if (line.size() > length && line[length] == ':' && strncasecmp(line.c_str(), name, length) == 0)
            return true;
    }
    return false;
}

// Cuts blanks at both ends and the line break at the end: " text/html\r\n" gives "text/html", and
// a bare "\r\n" gives an empty string.
std::string trimmed(const char* begin, const char* end)
{
    while (begin < end && std::strchr(" \t", *begin))
        ++begin;
    while (end > begin && std::strchr(" \t\r\n", end[-1]))
        --end;
    return std::string(begin, end);
}

// "HTTP/1.1 200 OK" gives 200.
int32_t statusOfLine(const char* line, size_t length)
{
    // Parsing stops at the first character that is no digit, so the reason phrase is ignored. A
    // line without a space gives 0.
    const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
    return space ? int32_t(std::strtol(space + 1, nullptr, 10)) : 0;
}

} // namespace

HttpTransfer::HttpTransfer(HttpTransferClient& client, const HttpTransferRequest& request)
    : m_client(client), m_handle(curl_easy_init())
{
    // True for https as well. For ftp it stays false, and the server's reply lines are not parsed
    // as an HTTP head.
    m_http = strncasecmp(request.url.c_str(), "http", 4) == 0;
    // A missing handle or a refused option is not reported here; start() returns false for it.
    m_configured = m_handle && configure(request);
}

// The order matters: the loader must let go before the handle is freed, and the handle must go
// before the header list, which libcurl uses in place without copying. For a transfer never
// started, remove finds nothing and returns at once.
HttpTransfer::~HttpTransfer()
{
    HttpLoader::shared().remove(this);
    curl_easy_cleanup(m_handle);
    curl_slist_free_all(m_headers);
}

bool HttpTransfer::start()
{
    if (!m_configured)
        return false;
    // The idle clock starts at the handover, not at construction. It is set before add, because
    // from then on the loader thread writes it.
    m_lastActivity = std::chrono::steady_clock::now();
    HttpLoader::shared().add(this);
    return true;
}

void HttpTransfer::resume()
{
    HttpLoader::shared().resume(this);
}

void HttpTransfer::release()
{
    HttpLoader::shared().release(this);
}

void HttpTransfer::released()
{
    m_client.onReleased();
}

void HttpTransfer::finish(CURLcode result)
{
    // Stored before the call, so that the client can read result() inside onEnd.
    m_result = result;
    m_client.onEnd(result != CURLE_OK);
}

long HttpTransfer::certificateVerifyResult() const
{
    long verdict = 0;
    return curl_easy_getinfo(m_handle, CURLINFO_SSL_VERIFYRESULT, &verdict) == CURLE_OK ? verdict : 0;
}

// Every option up to the header list is tried even after one fails, and one failure makes the
// whole false. libcurl copies the strings, so the request need not outlive the constructor.
bool HttpTransfer::configure(const HttpTransferRequest& request)
{
    bool ok = curl_easy_setopt(m_handle, CURLOPT_URL, request.url.c_str()) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_PROTOCOLS_STR, "http,https,ftp") == CURLE_OK;
    // A redirect answer therefore reaches the client like any other response.
    ok &= curl_easy_setopt(m_handle, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1)) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK;
    // Keeps libcurl from using signals, which do not suit a process with several threads.
    ok &= curl_easy_setopt(m_handle, CURLOPT_NOSIGNAL, 1L) == CURLE_OK;
    // Fewer, larger deliveries: each one crosses to the client under its lock.
    ok &= curl_easy_setopt(m_handle, CURLOPT_BUFFERSIZE, kReceiveBufferBytes) == CURLE_OK;
    // libcurl writes into this buffer for as long as the handle lives, hence a member.
    ok &= curl_easy_setopt(m_handle, CURLOPT_ERRORBUFFER, m_errorText) == CURLE_OK;
    // HttpLoader::finishDone reads this back to get from the easy handle to its transfer.
    ok &= curl_easy_setopt(m_handle, CURLOPT_PRIVATE, this) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_HEADERFUNCTION, &HttpTransfer::onHeaderLine) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_HEADERDATA, this) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_WRITEFUNCTION, &HttpTransfer::onWrite) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_WRITEDATA, this) == CURLE_OK;
    // Without this the progress function is not called, and neither the idle time-out nor
    // onBodySent would work.
    ok &= curl_easy_setopt(m_handle, CURLOPT_NOPROGRESS, 0L) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::onProgress) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_XFERINFODATA, this) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_PREREQFUNCTION, &HttpTransfer::onConnected) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_PREREQDATA, this) == CURLE_OK;
    // Only the final head reaches the client, never a proxy's answer to CONNECT.
    ok &= curl_easy_setopt(m_handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK;
    if (request.useCookies) {
        ok &= curl_easy_setopt(m_handle, CURLOPT_SHARE, HttpLoader::shared().cookieShare()) == CURLE_OK;
        ok &= curl_easy_setopt(m_handle, CURLOPT_COOKIEFILE, "") == CURLE_OK;
    }
    if (!request.authorityFile.empty()) {
        ok &= curl_easy_setopt(m_handle, CURLOPT_CAINFO, request.authorityFile.c_str()) == CURLE_OK;
        ok &= curl_easy_setopt(m_handle, CURLOPT_CAPATH, kSystemAuthorityFolder) == CURLE_OK;
    }
    for (const std::string& line : request.headerLines)
        m_headers = curl_slist_append(m_headers, line.c_str());
    // libcurl adds these of its own unless told; only the caller's go.
    for (const char* name : {"Accept", "Expect", "Content-Type"}) {
        // A name with nothing after its colon tells libcurl to leave that header out: without an
        // Accept line from the caller, "Accept:" is appended and none is sent.
        if (!hasHeader(request.headerLines, name))
            m_headers = curl_slist_append(m_headers, (std::string(name) + ":").c_str());
    }
    // By now the list has a line for each of the three names, so null means that an append failed.
    ok &= m_headers && curl_easy_setopt(m_handle, CURLOPT_HTTPHEADER, m_headers) == CURLE_OK;
    m_idleTimeout = std::chrono::milliseconds(request.idleTimeoutMs);
    return ok && configureBody(request) && configureProxy();
}

// Any method but a plain GET or a HEAD is sent as a POST, with its own word put in the request
// line. A GET with 10 body bytes takes that path with the word "GET", and a PUT without a body
// sends a length of 0.
bool HttpTransfer::configureBody(const HttpTransferRequest& request)
{
    if (request.method == "GET" && request.bodyLength == 0)
        return curl_easy_setopt(m_handle, CURLOPT_HTTPGET, 1L) == CURLE_OK;
    // Besides sending HEAD, this keeps libcurl from waiting for a body that the length header may
    // announce. A body length in the request is ignored.
    if (request.method == "HEAD")
        return curl_easy_setopt(m_handle, CURLOPT_NOBODY, 1L) == CURLE_OK;
    bool ok = curl_easy_setopt(m_handle, CURLOPT_POST, 1L) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.bodyLength)) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_READFUNCTION, &HttpTransfer::onRead) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_READDATA, this) == CURLE_OK;
    // Needed when libcurl has to send the body again over a new connection.
    ok &= curl_easy_setopt(m_handle, CURLOPT_SEEKFUNCTION, &HttpTransfer::onSeek) == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_SEEKDATA, this) == CURLE_OK;
    if (request.method != "POST")
        ok &= curl_easy_setopt(m_handle, CURLOPT_CUSTOMREQUEST, request.method.c_str()) == CURLE_OK;
    return ok;
}

// The system's proxy settings are http_proxy and no_proxy, for every scheme.
bool HttpTransfer::configureProxy()
{
    const char* proxy = std::getenv("http_proxy");
    const char* exempt = std::getenv("no_proxy");
    std::string noProxy = kLoopbackHosts;
    if (exempt && *exempt)
        noProxy += std::string(",") + exempt;
    // Setting the proxy here overrides variables such as https_proxy that libcurl would consult
    // itself.
    bool ok = curl_easy_setopt(m_handle, CURLOPT_PROXY, proxy ? proxy : "") == CURLE_OK;
    ok &= curl_easy_setopt(m_handle, CURLOPT_NOPROXY, noProxy.c_str()) == CURLE_OK;
    return ok;
}

// Called once per line. A status line starts a new head, so the fields of an interim answer are
// dropped: after "100 Continue" and its blank line, "200 OK" clears them and only the 200 head is
// delivered, at its own blank line.
void HttpTransfer::takeHeaderLine(const char* line, size_t length)
{
    if (length >= 5 && std::memcmp(line, "HTTP/", 5) == 0) {
        m_headStatus = statusOfLine(line, length);
        m_headLines.clear();
        return;
    }
    // Split at the first colon, so later colons stay in the value.
    const char* colon = static_cast<const char*>(std::memchr(line, ':', length));
    if (colon) {
        m_headLines += trimmed(line, colon) + ": " + trimmed(colon + 1, line + length) + "\r\n";
        return;
    }
    // A line with neither colon nor blank content is passed over. Status 0, from an unreadable
    // status line, still reaches the client.
    const bool endOfHead = trimmed(line, line + length).empty();
    if (endOfHead && (m_headStatus < 100 || m_headStatus >= 200))
        m_client.onResponseHead(m_headStatus, m_headLines);
}

size_t HttpTransfer::onHeaderLine(char* line, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<HttpTransfer*>(self);
    transfer->m_lastActivity = std::chrono::steady_clock::now();
    if (transfer->m_http)
        transfer->takeHeaderLine(line, size * count);
    // Any other count would make libcurl fail the transfer.
    return size * count;
}

size_t HttpTransfer::onWrite(char* bytes, size_t size, size_t count, void* self)
{
    auto* transfer = static_cast<HttpTransfer*>(self);
    // A held transfer gets these bytes again as soon as it goes on.
    transfer->m_held = !transfer->m_client.onData(bytes, size * count);
    // Taken after the client returns, so time spent in onData does not count as the peer's
    // silence. When a held transfer goes on, the wait starts afresh here.
    transfer->m_lastActivity = std::chrono::steady_clock::now();
    return transfer->m_held ? CURL_WRITEFUNC_PAUSE : size * count;
}

// libcurl calls the progress function about once a second at least, also
// while nothing moves; the wait for the peer is measured from the last byte
// either way, and not at all while the client holds the transfer.
bool HttpTransfer::waitedTooLong(curl_off_t received, curl_off_t sent)
{
    const auto now = std::chrono::steady_clock::now();
    if (received != m_lastReceived || sent != m_lastSent) {
        m_lastReceived = received;
        m_lastSent = sent;
        m_lastActivity = now;
    }
    // With a time-out of 5000 ms and no byte moved, 5000 ms since the last activity is still in
    // time and 5001 ms is too long.
    return m_idleTimeout.count() > 0 && !m_held && now - m_lastActivity > m_idleTimeout;
}

size_t HttpTransfer::onRead(char* into, size_t size, size_t count, void* self)
{
    return static_cast<HttpTransfer*>(self)->m_client.readBody(into, size * count);
}

// libcurl only ever seeks to the start, to send the body again.
int HttpTransfer::onSeek(void* self, curl_off_t offset, int origin)
{
    if (origin != SEEK_SET || offset != 0)
        return CURL_SEEKFUNC_CANTSEEK;
    return static_cast<HttpTransfer*>(self)->m_client.rewindBody() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
}

int HttpTransfer::onProgress(void* self, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded)
{
    auto* transfer = static_cast<HttpTransfer*>(self);
    // Progress calls also come while nothing moves; the client hears only of a changed count.
    if (uint64_t(uploaded) != transfer->m_bodySent) {
        transfer->m_bodySent = uint64_t(uploaded);
        transfer->m_client.onBodySent(transfer->m_bodySent);
    }
    // A nonzero return makes libcurl abort the transfer, which the client then hears of as
    // onEnd(true) through the loader's finishDone.
    return transfer->waitedTooLong(downloaded, uploaded) ? 1 : 0;
}

int HttpTransfer::onConnected(void* self, char*, char*, int, int)
{
    static_cast<HttpTransfer*>(self)->m_client.onConnected();
    return CURL_PREREQFUNC_OK;
}

} // namespace host
