#pragma once

// What a script URL request records natively, with the checks its setters
// apply and what a load makes of it: the URL it opens, the body it sends,
// its header block and the URL a redirect left for later loads. Content
// without the "httpAll" permission may only GET and POST and reads none of
// the transfer's own settings.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "player/net/RequestHeaderBlock.h"
#include "api/net/URLRequestDefaultsState.h"

namespace coreplayer::api {

class URLRequestState {
public:
    static constexpr int32_t kErrInvalidParam = 2004;       // ArgumentError
    static constexpr int32_t kErrOutOfBounds = 2006;        // RangeError
    static constexpr int32_t kErrNullParam = 2007;          // TypeError
    static constexpr int32_t kErrNotAccepted = 2008;        // ArgumentError
    static constexpr int32_t kErrBadDigest = 2034;          // ArgumentError
    static constexpr int32_t kErrCallOrder = 2037;          // Error
    static constexpr int32_t kErrHeadersTooLong = 2145;     // ArgumentError
    static constexpr int32_t kErrApplicationOnly = 3205;    // SecurityError
    static constexpr int32_t kMaxHeaderBlockLength = 8192;

    // A refused call: the error id and the text it names (empty for none).
    struct Failure {
        int32_t id = 0;
        std::string argument;
        explicit operator bool() const { return id != 0; }
    };

    // The request's data: none, a text, or the bytes of a ByteArray.
    struct Data {
        std::string text;
        std::vector<uint8_t> bytes;
        bool isBytes = false;
    };

    using Header = RequestHeaderBlock::NamePair;
    using Switch = URLRequestDefaultsState::Switch;

    explicit URLRequestState(bool httpAll) : m_httpAll(httpAll) {}

    bool httpAll() const { return m_httpAll; }
    // A new request's transfer settings are the defaults' as they stand.
    void startFrom(const URLRequestDefaultsState& defaults);

    const std::optional<std::string>& url() const { return m_url; }
    void setUrl(std::optional<std::string> url) { m_url = std::move(url); }
    void setData(std::optional<Data> data) { m_data = std::move(data); }
    const std::optional<Data>& data() const { return m_data; }
    const std::optional<std::string>& contentType() const { return m_contentType; }
    void setContentType(std::optional<std::string> type) { m_contentType = std::move(type); }

    const std::string& method() const { return m_method; }
    // The script setter: an HTTP token first, then the native's rules.
    Failure assignMethod(const char* method);
    static bool isMethodToken(const char* text);

    // Null clears; else 64 hexadecimal digits of either case.
    Failure setDigest(const char* hex);
    // 64 upper-case digits, or none.
    std::optional<std::string> digest() const;
    bool hasDigest() const { return m_hasDigest; }

    // The "User-Agent" header leaves the list and becomes userAgent, which
    // only "httpAll" code may set; null keeps no list.
    Failure setRequestHeaders(std::optional<std::vector<Header>> headers);
    const std::optional<std::vector<Header>>& requestHeaders() const { return m_headers; }

    // Properties of the transfer itself.
    Failure checkTransferAccess() const;
    Failure userAgent(std::string& out) const;
    // Null stores the player's default.
    Failure setUserAgent(const char* agent, const std::string& defaultAgent);
    Failure setIdleTimeout(double milliseconds);
    Failure idleTimeout(double& out) const;
    Failure switchOn(Switch which, bool& out) const;
    // What a load sends, whatever the caller's rights: content without
    // "httpAll" keeps the defaults it started from.
    bool loadSwitch(Switch which) const { return m_switches[which]; }
    Failure setSwitch(Switch which, bool on);

    // The URL a load opens: the redirected URL or the url, with the data
    // as query of a GET.
    Failure effectiveUrl(std::string& out) const;
    // The body a load sends, if any.
    std::optional<std::vector<uint8_t>> bodyBytes() const;
    // No block without a header list.
    Failure headerBlock(std::optional<std::string>& out, bool& contentTypeGiven) const;
    static bool isGetMethod(const std::string& method) { return method == "GET" || method == "get"; }
    static bool isPostMethod(const std::string& method) { return method == "POST" || method == "post"; }

    // What a completed stream load with this request left: its final URL.
    void recordResponseUrl(const std::string& url) { m_responseUrl = url; }
    const std::string& responseUrl() const { return m_responseUrl; }
    const std::string& urlOverride() const { return m_urlOverride; }

    // Rewrites a built URL as the pattern and replacement ask.
    using UrlRewrite = std::function<std::string(const std::string&)>;
    // Null source: later loads use url again.
    Failure useRedirectedURL(const URLRequestState* source, bool wholeUrl, const UrlRewrite* rewrite);

private:
    static std::string wholeRedirectedUrl(const std::string& response, const std::string& target);
    static std::string originRedirectedUrl(const std::string& response, const std::string& target);

    std::optional<std::string> m_url;
    std::optional<Data> m_data;
    std::optional<std::string> m_contentType;
    std::optional<std::vector<Header>> m_headers;
    std::string m_method = "GET";
    std::array<uint8_t, 32> m_digest{};
    bool m_hasDigest = false;
    std::string m_responseUrl;
    std::string m_urlOverride;
    std::string m_userAgent;
    double m_idleTimeout = 0;
    std::array<bool, URLRequestDefaultsState::kSwitchCount> m_switches = {true, true, true, true, true};
    bool m_httpAll;
};

} // namespace coreplayer::api
