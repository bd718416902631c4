/*
 * Checks and stores the settings of one request, then works out from them the address, body and
 * header block of a load. Calls that can be refused return a Failure, where id 0 means success,
 * and a refused setter leaves the stored values as they were. The right given at construction,
 * m_httpAll, decides which methods and transfer settings are open to the caller. The method
 * decides where the data goes: effectiveUrl puts it in the query of a GET, bodyBytes in the body
 * of the others. useRedirectedURL needs a source whose response URL was recorded earlier, and
 * stores an override that effectiveUrl then prefers to the url.
 */
#include "api/net/URLRequestState.h"

#include <cstring>
#include <strings.h>

#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"

namespace coreplayer::api {

namespace {

// The range 0x5E to 0x7A takes in '^', '_' and '`' as well as the lower-case letters. Space, '/',
// ':', control characters and every byte from 0x7B up fail.
bool isTokenCharacter(unsigned char c)
{
    return c == 0x21 || (c >= 0x23 && c <= 0x26) || c == 0x2A || c == 0x2B || c == 0x2D || c == 0x2E ||
           (c >= 0x30 && c <= 0x39) || (c >= 0x41 && c <= 0x5A) || (c >= 0x5E && c <= 0x7A);
}

URLRequestState::Failure failure(int32_t id, std::string argument = {})
{
    return URLRequestState::Failure{id, std::move(argument)};
}

// Up to the last '/' before the query or fragment.
std::string cutAtLastSlashOfPath(const std::string& url)
{
    const size_t end = url.find_first_of("?#");
    // Searching backwards from the '?' or '#' keeps a slash inside the query from counting:
    // "/x/y?p=/z" has its '?' at 4, the slash found is at 2, and the result is "/x". The slash
    // itself is dropped, since fromLastSlash brings its own.
    const size_t slash = url.rfind('/', end == std::string::npos ? std::string::npos : end);
    return slash == std::string::npos ? url : url.substr(0, slash);
}

std::string fromLastSlash(const std::string& url)
{
    const size_t slash = url.rfind('/');
    return slash == std::string::npos ? url : url.substr(slash);
}

bool startsWithHttp(const std::string& url) { return strncmp(url.c_str(), "http://", 7) == 0; }

} // namespace

void URLRequestState::startFrom(const URLRequestDefaultsState& defaults)
{
    // The index doubles as the Switch value, so the enumerators must run from 0 without gaps. The
    // members are written directly because setSwitch would refuse a request without "httpAll",
    // which still has to start from the defaults.
    for (size_t which = 0; which < m_switches.size(); ++which)
        m_switches[which] = defaults.switchOn(Switch(which));
    m_idleTimeout = defaults.idleTimeout();
    m_userAgent = defaults.agentForNewRequests();
}

bool URLRequestState::isMethodToken(const char* text)
{
    if (!text || !*text)
        return false;
    for (const char* p = text; *p; ++p) {
        if (!isTokenCharacter(static_cast<unsigned char>(*p)))
            return false;
    }
    return true;
}

// The order of the checks decides the error: an empty method gives kErrInvalidParam, null passes
// the token test as "null" and gives kErrNullParam, and "PUT" without "httpAll" gives
// kErrNotAccepted. The accepted text is stored in the case it came in.
URLRequestState::Failure URLRequestState::assignMethod(const char* method)
{
    // The script setter tests the value's text, which for null is "null".
    if (!isMethodToken(method ? method : "null"))
        return failure(kErrInvalidParam);
    if (!method)
        return failure(kErrNullParam, "method");
    const std::string value = method;
    if (!m_httpAll && !isGetMethod(value) && !isPostMethod(value))
        return failure(kErrNotAccepted, "method");
    m_method = value;
    return {};
}

URLRequestState::Failure URLRequestState::setDigest(const char* hex)
{
    if (!hex) {
        // Only the flag is cleared; the old bytes stay in m_digest, so readers must ask
        // m_hasDigest first.
        m_hasDigest = false;
        return {};
    }
    // Decoding goes into a local array, so a bad digit halfway leaves the previous digest whole.
    // Two digits make one byte: "0A" is 0 * 16 + 10 = 10, "fF" is 15 * 16 + 15 = 255.
    std::array<uint8_t, 32> bytes{};
    if (strlen(hex) != bytes.size() * 2)
        return failure(kErrBadDigest);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const int high = hexDigitValue(hex[2 * i]);
        const int low = hexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return failure(kErrBadDigest);
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    m_digest = bytes;
    m_hasDigest = true;
    return {};
}

std::optional<std::string> URLRequestState::digest() const
{
    if (!m_hasDigest)
        return std::nullopt;
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (uint8_t byte : m_digest) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

URLRequestState::Failure URLRequestState::setRequestHeaders(std::optional<std::vector<Header>> headers)
{
    if (headers) {
        std::vector<Header> kept;
        for (auto& header : *headers) {
            // The name is compared without regard to case. If several such headers come, the last
            // one's value stays; the others in the list keep their order.
            if (strcasecmp(header.first.c_str(), "user-agent") != 0) {
                kept.push_back(std::move(header));
                continue;
            }
            if (Failure refused = checkTransferAccess())
                return refused;
            m_userAgent = header.second;
        }
        headers = std::move(kept);
    }
    m_headers = std::move(headers);
    return {};
}

URLRequestState::Failure URLRequestState::checkTransferAccess() const
{
    return m_httpAll ? Failure{} : failure(kErrApplicationOnly);
}

URLRequestState::Failure URLRequestState::userAgent(std::string& out) const
{
    if (Failure refused = checkTransferAccess())
        return refused;
    out = m_userAgent;
    return {};
}

URLRequestState::Failure URLRequestState::setUserAgent(const char* agent, const std::string& defaultAgent)
{
    if (Failure refused = checkTransferAccess())
        return refused;
    m_userAgent = agent ? agent : defaultAgent;
    return {};
}

URLRequestState::Failure URLRequestState::setIdleTimeout(double milliseconds)
{
    // The range is tested before the right, so a negative time reports kErrOutOfBounds even to a
    // caller without "httpAll".
    if (milliseconds < 0)
        return failure(kErrOutOfBounds);
    if (Failure refused = checkTransferAccess())
        return refused;
    m_idleTimeout = milliseconds;
    return {};
}

URLRequestState::Failure URLRequestState::idleTimeout(double& out) const
{
    if (Failure refused = checkTransferAccess())
        return refused;
    out = m_idleTimeout;
    return {};
}

URLRequestState::Failure URLRequestState::switchOn(Switch which, bool& out) const
{
    if (Failure refused = checkTransferAccess())
        return refused;
    out = m_switches[which];
    return {};
}

URLRequestState::Failure URLRequestState::setSwitch(Switch which, bool on)
{
    if (Failure refused = checkTransferAccess())
        return refused;
    m_switches[which] = on;
    return {};
}

URLRequestState::Failure URLRequestState::effectiveUrl(std::string& out) const
{
    if (!m_url)
        return failure(kErrNullParam, "url");
    out = m_urlOverride.empty() ? *m_url : m_urlOverride;
    if (!m_data || !isGetMethod(m_method))
        return {};
    // Data joins an existing query as one more field, never glued to its last.
    if (out.find('?') == std::string::npos)
        out += '?';
    else if (out.back() != '?' && out.back() != '&')
        out += '&';
    // With data "x=1", "/a" becomes "/a?x=1", "/a?b=2" becomes "/a?b=2&x=1", and "/a?" becomes
    // "/a?x=1".
    out += m_data->text;
    return {};
}

// With "httpAll", data is sent as a body for any method that isGetMethod does not match; without
// it, only for a POST. No data means no body, which differs from an empty one.
std::optional<std::vector<uint8_t>> URLRequestState::bodyBytes() const
{
    // GET data travels in the query only.
    if (!m_data || isGetMethod(m_method) || (!m_httpAll && !isPostMethod(m_method)))
        return std::nullopt;
    if (m_data->isBytes)
        return m_data->bytes;
    return std::vector<uint8_t>(m_data->text.begin(), m_data->text.end());
}

URLRequestState::Failure URLRequestState::headerBlock(std::optional<std::string>& out, bool& contentTypeGiven) const
{
    contentTypeGiven = false;
    // Cleared first, so a caller that reuses its variable never sees an earlier block after a
    // failure.
    out.reset();
    if (!m_headers)
        return {};
    std::vector<Header> pairs;
    // A named header with an empty value is sent with a pair of double quotes as its value; a pair
    // with both parts empty stays as it is.
    for (const auto& [name, value] : *m_headers)
        pairs.emplace_back(name, value.empty() && !name.empty() ? "\"\"" : value);
    // Code with every right may set any header; the request's own hook,
    // which refuses none, stands in for the list.
    const RequestHeaderBlock::HeaderFilter refuseNone = [](const std::string&) { return false; };
    RequestHeaderBlock::Result built = RequestHeaderBlock::build(
        m_contentType ? m_contentType->c_str() : nullptr, pairs, m_httpAll ? &refuseNone : nullptr, &contentTypeGiven);
    if (!built.ok())
        return failure(built.errorId, built.errorArgument);
    // The limit itself is refused, so the longest block accepted has 8191 characters.
    if (built.block.size() >= kMaxHeaderBlockLength)
        return failure(kErrHeadersTooLong);
    out = std::move(built.block);
    return {};
}

URLRequestState::Failure URLRequestState::useRedirectedURL(const URLRequestState* source, bool wholeUrl,
                                                           const UrlRewrite* rewrite)
{
    if (!m_url)
        return failure(kErrNullParam, "url");
    if (!source) {
        m_urlOverride.clear();
        return {};
    }
    if (source->m_responseUrl.empty())
        return failure(kErrCallOrder);
    // The target is what a load would open now, so an override from an earlier call is the
    // starting point of the next.
    std::string target;
    if (Failure failed = effectiveUrl(target))
        return failed;
    std::string text = wholeUrl ? wholeRedirectedUrl(source->m_responseUrl, target)
                                : originRedirectedUrl(source->m_responseUrl, target);
    if (rewrite)
        text = (*rewrite)(text);
    m_urlOverride = text;
    return {};
}

std::string URLRequestState::wholeRedirectedUrl(const std::string& response, const std::string& target)
{
    const UrlResolution r = UrlResolution::fromString(response.c_str(), nullptr);
    const UrlResolution t = UrlResolution::fromString(target.c_str(), nullptr);
    // The folder comes from the response and the last piece from the target: "/x/y" and "/p/q"
    // give "/x" + "/q".
    return cutAtLastSlashOfPath(r.url().text()) + fromLastSlash(t.url().text());
}

std::string URLRequestState::originRedirectedUrl(const std::string& response, const std::string& target)
{
    const UrlResolution r = UrlResolution::fromString(response.c_str(), nullptr);
    const UrlResolution t = UrlResolution::fromString(target.c_str(), nullptr);
    ZephylString origin;
    r.hasAuthority(origin);
    std::string text = origin.text();
    const bool responseHttp = startsWithHttp(r.url().text());
    const bool targetHttp = startsWithHttp(t.url().text());
    if (responseHttp != targetHttp) {
        const size_t afterScheme = text.find("://");
        const std::string hostPart = afterScheme == std::string::npos ? text : text.substr(afterScheme + 3);
        text = (targetHttp ? "http://" : "https://") + hostPart;
    }
    if (!text.empty() && text.back() == '/')
        text.pop_back();
    return text + t.path().text();
}

} // namespace coreplayer::api
