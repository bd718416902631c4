/*
 * Sorts URL texts by scheme and rewrites them into a form the engine can take. loadURL classifies
 * a text first. A file text then goes through fileUrlForLoading, while an ordinary one is tested
 * by isWellFormedUrl and, if it fails, escaped by escapeURLForLoading and tested again. The
 * functions keep no state between calls, and trouble shows in the returned value, such as
 * kUnknownScheme or a host left unchanged.
 */
#include "platform/ios/webview/WebViewUrls.h"

#include <cctype>
#include <cstring>
#include <iterator>
#include <strings.h>
#include <vector>

#include "player/core/util/TextEncodings.h"
#include "player/net/IdnaEncodeHost.h"

namespace vyr {

namespace {

// An entry's index is its value in WebViewScheme, so a new scheme or a change of order has to be
// made in both places.
constexpr const char* kSchemes[] = {"http", "https", "file", "data", "javascript",
                                    "about", "tel", "sms", "app", "app-storage"};
constexpr size_t kLongestPrefix = 31;

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// The argument must have passed isHex. Setting bit 0x20 turns a capital into its small letter, so
// F and f both give 15.
int32_t hexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

bool isUnreserved(unsigned char c) { return std::isalnum(c) || std::strchr("-._~", c); }

// RFC 3986's characters of a query: the path's, "/" and "?".
bool isQueryCharacter(unsigned char c) { return c && (isUnreserved(c) || std::strchr("!$&'()*+,;=:@/?", c)); }

void appendEscape(std::string& out, unsigned char c)
{
    static const char kDigits[] = "0123456789ABCDEF";
    out += '%';
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
}

// The first decodeUtf8 call has no buffer and only counts the units; the second fills them and
// must arrive at the same count. When decoding or encoding fails, the host comes back unchanged,
// so callers need no error path.
std::string asciiHost(const std::string& host)
{
    if (host.empty())
        return host;
    const auto* bytes = reinterpret_cast<const uint8_t*>(host.data());
    const int32_t count = coreplayer::decodeUtf8(bytes, int32_t(host.size()), nullptr, 0);
    std::vector<char16_t> units(size_t(count) + 1);
    if (count <= 0 || coreplayer::decodeUtf8(bytes, int32_t(host.size()), units.data(), count) != count)
        return host;
    std::vector<char> out(coreplayer::kIdnaMaximumHost);
    int32_t length = int32_t(out.size());
    int32_t detail = 0;
    if (coreplayer::idnaEncodeHost(units.data(), count, out.data(), &length, &detail) != coreplayer::kIdnaOk)
        return host;
    return std::string(out.data(), size_t(length));
}

std::string decodeEscapes(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Text is decoded in one pass: %2541 becomes %41 and not A. A % without two hex digits
        // after it is copied as it is.
        if (text[i] == '%' && i + 2 < text.size() && isHex(text[i + 1])
            && isHex(text[i + 2])) {
            out += char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// "." and empty segments dropped, ".." taking the one before it away.
std::string standardisedPath(const std::string& path)
{
    std::vector<std::string> segments;
    size_t start = 0;
    // For /a/./b/../c/ the list ends up as a and c, which gives /a/c, so a trailing slash is lost.
    // A .. with no segment before it is dropped.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string segment = path.substr(start, end - start);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const std::string& segment : segments)
        out += "/" + segment;
    return out.empty() ? "/" : out;
}

} // namespace

int32_t classifyWebViewURL(const char* text)
{
    if (!text)
        return kUnknownScheme;
    if (text[0] == '/')
        return kFileScheme;
    const char* colon = std::strchr(text, ':');
    if (!colon || size_t(colon - text) > kLongestPrefix)
        return kUnknownScheme;
    const size_t length = size_t(colon - text);
    for (int32_t index = 0; index < int32_t(std::size(kSchemes)); ++index) {
        // The lengths must agree as well, since strncasecmp over the prefix alone would let java
        // match javascript.
        if (std::strlen(kSchemes[index]) == length && strncasecmp(text, kSchemes[index], length) == 0)
            return index;
    }
    return kUnknownScheme;
}

bool isWellFormedUrl(const std::string& url)
{
    if (url.empty() || url.find(':') == std::string::npos)
        return false;
    int32_t hashes = 0;
    for (size_t i = 0; i < url.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(url[i]);
        if (c <= 0x20 || c >= 0x7f || std::strchr("\"<>\\^`{|}", c))
            return false;
        if (c == '%' && (i + 2 >= url.size() || !isHex(url[i + 1]) || !isHex(url[i + 2])))
            return false;
        if (c == '#' && ++hashes > 1)
            return false;
    }
    return true;
}

std::string escapeURLForLoading(const std::string& text, const char* extra)
{
    // Only the host and the path part are rewritten; the other pieces are joined again as they
    // were. Without "://" the same split still applies: in data:text/html,<b> the word data stands
    // in the host's place and :text in the port's, and /html,<b> becomes /html,%3Cb%3E.
    size_t at = text.find("://");
    const std::string scheme = at == std::string::npos ? "" : text.substr(0, at + 3);
    const std::string rest = at == std::string::npos ? text : text.substr(at + 3);
    const size_t pathStart = rest.find_first_of("/?#");
    const std::string authority = rest.substr(0, pathStart);
    const std::string path = pathStart == std::string::npos ? "" : rest.substr(pathStart);
    const size_t userEnd = authority.find('@');
    const std::string user = userEnd == std::string::npos ? "" : authority.substr(0, userEnd + 1);
    const std::string hostAndPort = userEnd == std::string::npos ? authority : authority.substr(userEnd + 1);
    const size_t portStart = hostAndPort.find(':');
    const std::string host = hostAndPort.substr(0, portStart);
    const std::string port = portStart == std::string::npos ? "" : hostAndPort.substr(portStart);
    std::string encoded;
    for (const char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (isQueryCharacter(c) || (c && std::strchr(extra, c)))
            encoded += ch;
        else
            appendEscape(encoded, c);
    }
    return scheme + user + asciiHost(host) + port + encoded;
}

std::string fileUrlForLoading(const std::string& text)
{
    std::string path = text;
    if (text.rfind("file", 0) == 0 && strncasecmp(text.c_str(), "file:", 5) == 0)
        path = text.substr(5);
    // A URL's "//" before its path names no host here.
    while (path.rfind("//", 0) == 0)
        path.erase(0, 1);
    path = decodeEscapes(standardisedPath(path));
    std::string url = "file://";
    for (const char ch : path) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (isUnreserved(c) || c == '/')
            url += ch;
        else
            appendEscape(url, c);
    }
    return url;
}

} // namespace vyr
