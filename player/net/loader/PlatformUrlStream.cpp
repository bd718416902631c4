/*
 * Carries a request out, over the network or from a local file, and turns what comes back into
 * calls on the client. Messages carry the number of their transfer; take() drops those of an older
 * one or of a closed stream and sorts the rest into head, data and end. The client gets a head
 * before the first data or an ordinary end, an empty one if none came. A redirect answer drops its
 * transfer and raises the number before the client is asked, and followRedirect starts the next
 * transfer.
 */
#include "player/net/loader/PlatformUrlStream.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/net/UrlText.h"
#include "player/net/loader/URLStreamClient.h"
#include "player/net/loader/UrlStreamMessage.h"
#include "player/net/loader/UrlTransfer.h"
#include "player/net/security/SecurityContext.h"

namespace coreplayer {

namespace {

bool isRedirectStatus(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int32_t contentLengthOf(const HttpHeaders& headers)
{
    // -1 stands for an unknown length. "1024" gives 1024; "12a", a negative number and
    // "3000000000", which does not fit the signed 32-bit result, give -1.
    std::string value;
    if (!headers.value("Content-Length", value) || value.empty())
        return -1;
    char* end = nullptr;
    const long long length = std::strtoll(value.c_str(), &end, 10);
    return *end == 0 && length >= 0 && length <= INT32_MAX ? int32_t(length) : -1;
}

// The request's header text: its content type, then header lines.
void appendHeaderText(const std::string& text, std::vector<std::string>& lines)
{
    // "text/xml\r\nX-A: 1" becomes "Content-Type: text/xml" and "X-A: 1". Text that begins with a
    // line break has an empty first line and so adds no content type. A run of line breaks counts
    // as one, and later lines without a colon are dropped.
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        if (first && !line.empty())
            lines.push_back("Content-Type: " + line);
        else if (!first && line.find(':') != std::string::npos)
            lines.push_back(line);
        first = false;
        start = end + 1;
        while (start < text.size() && (text[start] == '\r' || text[start] == '\n'))
            ++start;
    }
}

} // namespace

PlatformUrlStream::PlatformUrlStream(CorePlayer* player, URLStreamClient* client) : URLStream(player, client) {}

PlatformUrlStream::~PlatformUrlStream()
{
    dropTransfer();
}

bool PlatformUrlStream::start()
{
    if (requestUrl().kind() == kUrlLocal)
        return startFileRead();
    return startTransfer();
}

bool PlatformUrlStream::sendsBody() const
{
    // A body can be held although the method is GET: URLStream keeps one of unstated length that
    // came without a method. It is not sent.
    return hasBody() && !equalsNoCase(method().c_str(), "GET") && !equalsNoCase(method().c_str(), "HEAD");
}

uint32_t PlatformUrlStream::idleTimeoutMs() const
{
    // Zero means no limit. The test is written as a negated comparison so that NaN also ends up
    // here.
    if (!hasTimeout() || !(timeout() > 0))
        return 0;
    // Rounding up keeps a tiny time-out from turning into 0, which would mean none: 0.0004 seconds
    // become 1 ms. Values too large for the result are capped, since converting them directly
    // would be undefined.
    const double milliseconds = std::ceil(timeout() * 1000);
    constexpr uint32_t kLongest = std::numeric_limits<uint32_t>::max();
    return milliseconds < double(kLongest) ? uint32_t(milliseconds) : kLongest;
}

std::vector<std::string> PlatformUrlStream::requestHeaderLines() const
{
    std::vector<std::string> lines;
    if (!userAgent().empty())
        lines.push_back("User-Agent: " + userAgent());
    // The Referer is judged against the present request URL, and the lines are built anew for each
    // transfer, so a redirect to another scheme can add or remove it.
    const SecurityContext* requester = security() ? security()->context() : nullptr;
    const char* referer = requester ? requester->url().url().text() : nullptr;
    if (referer && *referer && mayAddReferer(requestUrl().url().text(), referer))
        lines.push_back(std::string("Referer: ") + referer);
    appendHeaderText(requestHeaders(), lines);
    return lines;
}

bool PlatformUrlStream::startTransfer()
{
    dropTransfer();
    host::HttpTransferRequest request;
    const ZephylString url = requestUrl().requestUrlString();
    request.url = url.text() ? url.text() : "";
    request.method = method().empty() ? "GET" : method();
    request.headerLines = requestHeaderLines();
    std::vector<uint8_t> body;
    if (sendsBody())
        body = this->body();
    // Measured before the body is moved into the transfer, which leaves the local vector in an
    // unspecified state.
    request.bodyLength = body.size();
    request.idleTimeoutMs = idleTimeoutMs();
    m_headDelivered = false;
    // The raised number makes take() ignore whatever an earlier transfer still has queued.
    m_transfer = new UrlTransfer(player(), id(), ++m_transferNumber, request, std::move(body));
    return m_transfer->start();
}

bool PlatformUrlStream::transferHeld() const
{
    return m_transfer && m_transfer->held();
}

void PlatformUrlStream::dropTransfer()
{
    // May be called repeatedly: cancelling, redirecting, restarting and destruction all come
    // through here.
    if (m_transfer)
        m_transfer->release();
    m_transfer = nullptr;
}

void PlatformUrlStream::postToSelf(UrlStreamMessage* message)
{
    post(message, player());
}

// A local file is read whole on the player's thread; its blocks still reach
// the client later, as a transfer's would.
bool PlatformUrlStream::startFileRead()
{
    ZephylString path;
    if (!fileUrlToPath(nullptr, requestUrl().url().text(), &path, false, true))
        return false;
    std::FILE* file = std::fopen(path.text(), "rb");
    if (!file)
        return false;
    const uint32_t number = ++m_transferNumber;
    // No head message is posted for a file, so its first block, or its end if it is empty, brings
    // the client an empty head with status 0 and length -1.
    m_headDelivered = false;
    std::string block(kFileBlockBytes, '\0');
    bool failed = false;
    for (;;) {
        // A file of 150000 bytes comes as blocks of 65536, 65536 and 18928. One of exactly 131072
        // bytes needs a third read, which returns 0 and posts nothing.
        const size_t count = std::fread(block.data(), 1, block.size(), file);
        if (count > 0) {
            auto* data = new UrlStreamMessage(UrlStreamMessage::kData, number);
            data->bytes.assign(block.data(), count);
            postToSelf(data);
        }
        // A short read means either the end or an error, and ferror tells which. Blocks read
        // before an error are still delivered, followed by a failed end.
        if (count < block.size()) {
            failed = std::ferror(file) != 0;
            break;
        }
    }
    std::fclose(file);
    auto* end = new UrlStreamMessage(UrlStreamMessage::kEnd, number);
    end->failed = failed;
    postToSelf(end);
    return true;
}

void PlatformUrlStream::followRedirect()
{
    // A redirect is followed from a message or a policy answer, with no caller left to report to,
    // so a transfer that cannot start fails the client directly.
    if (!startTransfer() && streamClient())
        streamClient()->fail();
}

void PlatformUrlStream::take(const UrlStreamMessage& message)
{
    if (message.transfer() != m_transferNumber || closed())
        return;
    switch (message.kind()) {
    case UrlStreamMessage::kHead:
        takeHead(message.status, message.bytes);
        break;
    case UrlStreamMessage::kData:
        // Counted before the client may close the stream and drop the transfer.
        if (m_transfer)
            m_transfer->taken(message.bytes.size());
        takeData(message.bytes);
        break;
    case UrlStreamMessage::kEnd:
        takeEnd(message.failed);
        break;
    }
}

void PlatformUrlStream::takeHead(int32_t status, const std::string& fieldLines)
{
    const HttpHeaders headers(fieldLines.c_str(), HttpHeaders::kHeaderLines);
    // A redirect status without a usable Location, or with a method that may not be redirected,
    // falls through and reaches the client as an ordinary answer.
    if (isRedirectStatus(status) && handleRedirect(status, headers))
        return;
    m_headDelivered = true;
    deliverHead(status, headers, contentLengthOf(headers));
}

void PlatformUrlStream::deliverEmptyHead()
{
    m_headDelivered = true;
    deliverHead(0, HttpHeaders(), -1);
}

void PlatformUrlStream::takeData(const std::string& bytes)
{
    if (!m_headDelivered)
        deliverEmptyHead();
    // Tested after the empty head, because the client may close the stream while it handles that.
    if (!closed() && streamClient())
        streamClient()->receive(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
}

void PlatformUrlStream::takeEnd(bool failed)
{
    URLStreamClient* client = streamClient();
    if (!client || closed())
        return;
    if (failed) {
        // A failure before any HTTP status is marked -1; a status already received, such as 404,
        // is kept.
        setStatus(status() == 0 ? -1 : status());
        client->fail();
        return;
    }
    if (!m_headDelivered)
        deliverEmptyHead();
    if (!closed())
        client->close();
}

// The transfer of the redirect answer is left; the client and the redirect
// rules decide whether a next one starts. Requests with headers of their
// own go through the policy check of the new domain; simple ones follow.
bool PlatformUrlStream::handleRedirect(int32_t status, const HttpHeaders& headers)
{
    std::string location;
    if (!headers.value("Location", location) || location.empty())
        return false;
    // Comes after the Location test because it may change the method and drop the body, which an
    // answer that is not followed must not do.
    if (!adjustMethodForRedirect(status))
        return false;
    dropTransfer();
    // Raised here and not just in startTransfer: a policy check may delay the next transfer, and
    // messages left from the old one must not count meanwhile.
    ++m_transferNumber;
    const UrlResolution next = UrlResolution::fromString(location.c_str(), &requestUrl(), true);
    URLStreamClient* client = streamClient();
    // The twentieth redirect is still followed; the twenty-first fails without the client being
    // asked.
    if (++m_redirects > kMaxRedirects || !setRedirectLocation(next.url().text())) {
        if (client && !closed())
            client->fail();
        return true;
    }
    if (closed())
        return true;
    // checkRedirect sets the URL and follows, asks for the policy file or fails the client by
    // itself, so its result is not needed.
    if (HttpHeaders(requestHeaders().c_str(), HttpHeaders::kAfterFirstLine).hasHeaders()) {
        checkRedirect(next.url().text());
        return true;
    }
    // startTransfer reads the request URL, so it has to be replaced first.
    setRequestUrl(next);
    followRedirect();
    return true;
}

} // namespace coreplayer
