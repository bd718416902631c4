#include "platform/ios/net/CocoaURLStreamProvider.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/ios/net/LocalFileReader.h"
#include "platform/ios/net/SynchronousChannel.h"
#include "platform/ios/net/URLStreamProviderMessage.h"
#include "platform/ios/net/VYR_PlayerURLAdapter.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/util/CStrings.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/net/HttpHeaders.h"
#include "player/net/UrlText.h"
#include "player/net/loader/URLStreamClient.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/storage/FileManager.h"
#include "player/storage/FileStream.h"

namespace vyr {

using coreplayer::HttpHeaders;
using coreplayer::URLStreamLogin;
using coreplayer::URLStreamRequest;
using coreplayer::UrlResolution;

namespace {

constexpr const char* kAmfContentType = "application/x-amf";
constexpr const char* kFormContentType = "application/x-www-form-urlencoded";
// Script headers that ask the server about a copy the client holds: the
// request then bypasses any local copy.
constexpr const char* kConditionalHeaders[] = {"If-None-Match",  "If-Modified-Since",   "If-Match",
                                               "If-Range",       "If-Unmodified-Since", "Range"};

bool isRedirectStatus(int32_t status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool isSuccess(int32_t status)
{
    return status == 0 || (status >= 200 && status <= 299);
}

int64_t contentLengthOf(const HttpHeaders& headers)
{
    std::string value;
    if (!headers.value("Content-Length", value) || value.empty())
        return -1;
    char* end = nullptr;
    const long long length = std::strtoll(value.c_str(), &end, 10);
    return *end == 0 && length >= 0 ? int64_t(length) : -1;
}

bool isConditionalHeader(const std::string& name)
{
    for (const char* conditional : kConditionalHeaders) {
        if (strcasecmp(name.c_str(), conditional) == 0)
            return true;
    }
    return false;
}

std::string base64(const std::string& text)
{
    static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 2 < text.size(); i += 3) {
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8 | uint8_t(text[i + 2]);
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
    }
    if (i + 1 == text.size()) {
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16;
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == text.size()) {
        const uint32_t v = uint32_t(uint8_t(text[i])) << 16 | uint32_t(uint8_t(text[i + 1])) << 8;
        out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

// "https" of "https://host/".
std::string schemeOf(const UrlResolution& url)
{
    const char* text = url.url().text() ? url.url().text() : "";
    const char* colon = std::strchr(text, ':');
    std::string scheme(text, colon ? size_t(colon - text) : 0);
    for (char& c : scheme)
        c = char(std::tolower(uint8_t(c)));
    return scheme;
}

// A login answers a challenge of the scheme, host and port it was found for.
bool loginServes(const coreplayer::URLStreamLogin& login, const UrlResolution& url)
{
    if (login.empty() || schemeOf(login.scope).empty() || schemeOf(login.scope) != schemeOf(url))
        return false;
    const char* loginHost = login.scope.host().text();
    const char* host = url.host().text();
    return loginHost && host && *host && strcasecmp(loginHost, host) == 0 && login.scope.hostPort() == url.hostPort();
}

bool challengesBasic(const HttpHeaders& headers)
{
    std::string challenge;
    return headers.value("WWW-Authenticate", challenge) && strncasecmp(challenge.c_str(), "Basic", 5) == 0;
}

// The header block's lines after the first, split at CR or LF.
std::vector<std::string> blockLines(const std::string& block)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start <= block.size()) {
        size_t end = block.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = block.size();
        lines.push_back(block.substr(start, end - start));
        start = end + 1;
        if (start < block.size() && block[start - 1] == '\r' && block[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace

coreplayer::URLStream* CocoaURLStreamProvider::create(coreplayer::CorePlayer* player,
                                                      coreplayer::URLStreamClient* client)
{
    return new CocoaURLStreamProvider(player, client);
}

CocoaURLStreamProvider::CocoaURLStreamProvider(coreplayer::CorePlayer* player, coreplayer::URLStreamClient* client)
    : URLStream(player, client)
{
}

CocoaURLStreamProvider::~CocoaURLStreamProvider()
{
    stopTransfer();
}

bool CocoaURLStreamProvider::start()
{
    return isLocal() ? startLocal() : startRemote();
}

void CocoaURLStreamProvider::stopTransfer()
{
    dropConnection();
    if (m_fileReader)
        m_fileReader->cancel();
    m_fileReader.reset();
    setFinished(true);
}

void CocoaURLStreamProvider::dropConnection()
{
    if (m_adapter)
        m_adapter->release();
    m_adapter = nullptr;
}

// ---- Local files ---------------------------------------------------------------------

bool CocoaURLStreamProvider::isLocal() const
{
    const int32_t kind = requestUrl().kind();
    return kind == coreplayer::kUrlLocal || kind == coreplayer::kUrlApp || kind == coreplayer::kUrlAppStorage;
}

bool CocoaURLStreamProvider::localPath(std::string& path) const
{
    coreplayer::PlayerVmCore* core = player()->vmCore();
    coreplayer::ZephylString native;
    if (!coreplayer::fileUrlToPath(core ? core->appHost() : nullptr, requestUrl().url().text(), &native, false, true))
        return false;
    path = native.text();
    return true;
}

// A file the manager cannot find or open, or a client that does not take
// the opening, fails the load.
bool CocoaURLStreamProvider::startLocal()
{
    m_localFile = true;
    const uint32_t number = ++m_transferNumber;
    coreplayer::FileManager* files = player()->fileManager();
    std::string path;
    std::unique_ptr<coreplayer::FileStream> file;
    if (files && localPath(path) && files->exists(path) && !files->isDirectory(path))
        file = files->openForRead(path);
    uint64_t size = 0;
    if (!file || !file->getLength(size)) {
        onFailure(kMissingObject);
        return true;
    }
    if (size > 0)
        announceLength(int64_t(size));
    deliverHeadWithoutLength(0, HttpHeaders());
    if (closed())
        return true;
    if (size > kFileChunkBytes && !option(URLStreamRequest::kSynchronous)) {
        setFinished(false);
        m_fileReader = std::make_shared<LocalFileReader>(player(), id(), number, std::move(file));
        m_fileReader->start();
        return true;
    }
    if (readOnTheSpot(*file))
        onFinish();
    else
        onFailure(kFileReadError);
    return true;
}

bool CocoaURLStreamProvider::readOnTheSpot(coreplayer::FileStream& file)
{
    std::vector<uint8_t> block(kFileChunkBytes);
    for (;;) {
        size_t count = 0;
        if (!file.read(block.data(), block.size(), count))
            return false;
        if (count == 0 || closed())
            return true;
        if (streamClient())
            streamClient()->receive(block.data(), int32_t(count));
    }
}

void CocoaURLStreamProvider::announceLength(int64_t length)
{
    m_expectedLength = length;
    if (streamClient() && !closed())
        streamClient()->setExpectedLength(length <= INT32_MAX ? int32_t(length) : -1);
}

// ---- Web requests ---------------------------------------------------------------------

bool CocoaURLStreamProvider::startRemote()
{
    host::HttpTransferRequest request;
    if (buildPlatformRequest(request) != 0)
        return false;
    applyHeaders(request);
    return startConnection(request) == 0;
}

bool CocoaURLStreamProvider::sendsBody() const
{
    return hasBody() && !coreplayer::equalsNoCase(method().c_str(), "GET") &&
           !coreplayer::equalsNoCase(method().c_str(), "HEAD");
}

int32_t CocoaURLStreamProvider::buildPlatformRequest(host::HttpTransferRequest& request)
{
    const coreplayer::ZephylString url = requestUrl().requestUrlString();
    if (!url.text() || !*url.text())
        return kNotAUrl;
    request.url = url.text();
    request.method = method().empty() ? "GET" : method();
    request.useCookies = option(URLStreamRequest::kManageCookies);
    request.authorityFile = m_authorityFile;
    m_timeoutSeconds = 0;
    if (apiLevel() == 6 || apiLevel() == 7)
        m_timeoutSeconds = kLegacyTimeoutSeconds;
    else if (apiLevel() >= 8 && hasTimeout() && timeout() > 0)
        m_timeoutSeconds = uint32_t(std::min(timeout() / 1000, double(UINT32_MAX / 1000)));
    request.idleTimeoutMs = m_timeoutSeconds * 1000;
    return 0;
}

void CocoaURLStreamProvider::applyHeaders(host::HttpTransferRequest& request)
{
    bool useCache = option(URLStreamRequest::kUseCache);
    std::vector<std::string>& lines = request.headerLines;
    std::string scriptReferer;
    bool hasScriptReferer = false;
    if (!requestHeaders().empty()) {
        const std::vector<std::string> block = blockLines(requestHeaders());
        if (!block[0].empty() && (hasBody() || contentTypeGiven()))
            lines.push_back("Content-Type: " + block[0]);
        for (size_t i = 1; i < block.size(); ++i) {
            const size_t colon = block[i].find(':');
            if (colon == std::string::npos || colon == 0)
                continue;
            const std::string name = block[i].substr(0, colon);
            const size_t valueStart = block[i].find_first_not_of(' ', colon + 1);
            const std::string value = valueStart == std::string::npos ? "" : block[i].substr(valueStart);
            if (strcasecmp(name.c_str(), "Referer") == 0) {
                scriptReferer = value;
                hasScriptReferer = true;
                continue;
            }
            if (useCache && isConditionalHeader(name))
                useCache = false;
            lines.push_back(name + ": " + value);
        }
    } else if (hasBody()) {
        lines.push_back(std::string("Content-Type: ") +
                        ((kindFlags() & URLStreamRequest::kAmfBody) ? kAmfContentType : kFormContentType));
    }
    lines.push_back("User-Agent: " + (userAgent().empty() ? std::string(kDefaultUserAgent) : userAgent()));
    addReferer(lines, scriptReferer, hasScriptReferer);
    lines.push_back(std::string(kVersionHeader) + ": " + kVersion);
    if (!m_authorization.empty())
        lines.push_back(m_authorization);
    m_cachePolicy = useCache ? kProtocolCachePolicy : kReloadIgnoringLocalData;
    m_sentHeaderLines = lines;
}

// Only application content may name its own Referer; other content's page
// goes as the Referer where the rule lets it.
void CocoaURLStreamProvider::addReferer(std::vector<std::string>& lines, const std::string& scriptReferer,
                                        bool hasScriptReferer) const
{
    const coreplayer::SecurityContext* context = security() ? security()->context() : nullptr;
    if (!context)
        return;
    const coreplayer::SecurityDomainRecord* record = context->exactRecord();
    if (hasScriptReferer && record && record->isApplicationSandbox()) {
        lines.push_back("Referer: " + scriptReferer);
        return;
    }
    const char* page = context->url().url().text();
    if (page && *page && coreplayer::mayAddReferer(requestUrl().url().text(), page))
        lines.push_back(std::string("Referer: ") + page);
}

int32_t CocoaURLStreamProvider::startConnection(const host::HttpTransferRequest& request)
{
    dropConnection();
    setFinished(false);
    m_headDelivered = false;
    const bool synchronous = option(URLStreamRequest::kSynchronous);
    m_channel = synchronous ? std::make_shared<SynchronousChannel>() : nullptr;
    std::vector<uint8_t> body;
    if (sendsBody())
        body = this->body();
    host::HttpTransferRequest sent = request;
    sent.bodyLength = body.size();
    m_adapter = new VYR_PlayerURLAdapter(player(), id(), ++m_transferNumber, sent, std::move(body), m_channel);
    if (!m_adapter->start()) {
        dropConnection();
        return kMissingObject;
    }
    if (synchronous)
        runSynchronously();
    return 0;
}

// The caller waits in slices of 0.1 second, running each message itself,
// until the transfer stops; a redirect or a retry starts the next transfer
// from inside a message, and the wait goes on with its channel.
void CocoaURLStreamProvider::runSynchronously()
{
    std::shared_ptr<SynchronousChannel> channel = m_channel;
    while (channel->running()) {
        coreplayer::NetworkASyncMessageImpl* message = channel->take();
        if (!message)
            continue;
        message->deliver(*this);
        message->discard();
        if (m_channel != channel) {
            if (!m_channel)
                return;
            channel = m_channel;
        }
    }
}

void CocoaURLStreamProvider::followRedirect()
{
    m_challengeAnswered = false;
    m_authorization.clear();
    URLStreamLogin login;
    if (!loginServes(this->login(), requestUrl()) && findLogin(requestUrl(), login))
        setLogin(login);
    if (!startRemote()) {
        m_channel.reset();
        if (streamClient() && !closed())
            streamClient()->fail();
    }
}

// ---- Messages --------------------------------------------------------------------------

void CocoaURLStreamProvider::take(const URLStreamProviderMessage& message)
{
    if (message.transfer() != m_transferNumber || closed())
        return;
    switch (message.kind()) {
    case URLStreamProviderMessage::kResponse:
        onResponse(message.code, message.bytes);
        break;
    case URLStreamProviderMessage::kData:
        onDataMessage(message.bytes);
        break;
    case URLStreamProviderMessage::kFinish:
        onFinish();
        break;
    case URLStreamProviderMessage::kFailure:
        onFailure(message.code);
        break;
    }
}

void CocoaURLStreamProvider::onResponse(int32_t status, const std::string& headerLines)
{
    const HttpHeaders headers(headerLines.c_str(), HttpHeaders::kHeaderLines);
    if (isRedirectStatus(status) && handleRedirect(status, headers))
        return;
    if (answersChallenge(status, headers))
        return;
    m_headDelivered = true;
    m_responseHeaderText = headerLines;
    m_expectedLength = contentLengthOf(headers);
    if (status < 400 || statusListener() || swfVersion() > 9) {
        const int32_t length = m_expectedLength <= INT32_MAX ? int32_t(m_expectedLength) : -1;
        deliverHead(status, headers, length);
    } else {
        deliverHeadWithoutLength(status, headers);
    }
}

bool CocoaURLStreamProvider::deliversBody() const
{
    return isSuccess(status()) || statusListener() || swfVersion() > 9;
}

void CocoaURLStreamProvider::onDataMessage(const std::string& bytes)
{
    if (m_adapter)
        m_adapter->taken(bytes.size());
    if (m_fileReader)
        m_fileReader->taken(bytes.size());
    if (!m_localFile && !m_headDelivered)
        return;
    if (!deliversBody() || !streamClient())
        return;
    streamClient()->receive(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()));
}

void CocoaURLStreamProvider::onFinish()
{
    coreplayer::URLStreamClient* client = streamClient();
    dropConnection();
    m_fileReader.reset();
    m_channel.reset();
    setFinished(true);
    if (!client || closed())
        return;
    if (isSuccess(status()) || statusListener())
        client->close();
    else
        client->fail();
}

// A challenge the provider did not answer ends as a 401 answer.
void CocoaURLStreamProvider::onFailure(int32_t code)
{
    if (code == kAuthenticationCancelled || code == kAuthenticationRequired) {
        setStatus(401);
        onFinish();
        return;
    }
    dropConnection();
    m_fileReader.reset();
    m_channel.reset();
    m_errorCode = code;
    setFinished(true);
    if (streamClient() && !closed())
        streamClient()->fail();
}

// One Basic challenge per URL is answered, with a login of that URL's
// scheme, host and port; a second one, or one nobody may answer, is the
// answer itself. Proxies are never answered: their challenges are 407.
bool CocoaURLStreamProvider::answersChallenge(int32_t status, const HttpHeaders& headers)
{
    if (status != 401 || m_challengeAnswered || !option(URLStreamRequest::kAuthenticate) || !challengesBasic(headers))
        return false;
    if (!loginServes(login(), requestUrl()))
        return false;
    m_challengeAnswered = true;
    m_authorization = "Authorization: Basic " + base64(login().user + ":" + login().password);
    if (!startRemote()) {
        m_channel.reset();
        if (streamClient() && !closed())
            streamClient()->fail();
    }
    return true;
}

// Without followRedirects the redirect answer is the final one. Otherwise
// the method is adjusted, the client decides, and requests with headers of
// their own go through the policy check of another domain.
bool CocoaURLStreamProvider::handleRedirect(int32_t status, const HttpHeaders& headers)
{
    std::string location;
    if (!option(URLStreamRequest::kFollowRedirects) || !headers.value("Location", location) || location.empty())
        return false;
    setStatus(status);
    if (!adjustMethodForRedirect(status)) {
        setStatus(0);
        return false;
    }
    setStatus(0);
    dropConnection();
    ++m_transferNumber;
    const UrlResolution next = UrlResolution::fromString(location.c_str(), &requestUrl(), true);
    coreplayer::URLStreamClient* client = streamClient();
    if (++m_redirects > kMaxRedirects || !setRedirectLocation(next.url().text())) {
        m_channel.reset();
        if (client && !closed())
            client->fail();
        return true;
    }
    if (closed())
        return true;
    if (HttpHeaders(requestHeaders().c_str(), HttpHeaders::kAfterFirstLine).hasHeaders()) {
        checkRedirect(next.url().text());
        return true;
    }
    setRequestUrl(next);
    followRedirect();
    return true;
}

} // namespace vyr
