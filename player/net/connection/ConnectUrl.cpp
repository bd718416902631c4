/*
 * Sorts connection URLs by scheme and completes a partly written target from the movie's URL.
 * complete rewrites the target in place and answers whether it can be used; split then takes the
 * finished text apart into host, port and path, and relies on the "//" that complete provides. The
 * scheme tests skip leading blanks, but complete and isServerless do not. Nothing is kept between
 * calls.
 */
#include "player/net/connection/ConnectUrl.h"

#include <cctype>
#include <strings.h>

#include "player/net/rtmp/NetConnectionIO.h"

namespace coreplayer {

namespace {

constexpr const char* kLocalHost = "localhost";
constexpr const char* kFileScheme = "file:";

size_t firstNonBlank(const std::string& text)
{
    size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

bool beginsWith(const std::string& text, const char* prefix, bool skipBlanks = true)
{
    const size_t at = skipBlanks ? firstNonBlank(text) : 0;
    const size_t length = std::char_traits<char>::length(prefix);
    // The length is compared first, and at never exceeds the size, so the subtraction cannot wrap.
    // The prefixes carry their ':', which keeps "rtmp:" from matching "rtmpt:".
    return text.size() - at >= length && strncasecmp(text.c_str() + at, prefix, length) == 0;
}

struct Scheme {
    const char* text;
    // Such a target needs a path beginning with '/'; complete does not resolve it against the
    // movie's folder.
    bool rtmpFamily;
};
// "http:" must stay first, as complete falls back on entry 0.
constexpr Scheme kSchemes[] = {
    {"http:", false}, {"https:", false}, {"rtmp:", true}, {"rtmpt:", true}, {"rtmps:", true}, {"rtmfp:", true},
};

// The movie's host: after "//", up to the port, path or end.
std::string hostOf(const std::string& url)
{
    const size_t slashes = url.find("//");
    if (slashes == std::string::npos)
        return "";
    const size_t start = slashes + 2;
    size_t end = start;
    // Stopping at ':' leaves the movie's port behind, so a completed target has only the port it
    // wrote itself.
    while (end < url.size() && url[end] != '/' && url[end] != ':' && url[end] != '?' && url[end] != '#')
        ++end;
    return url.substr(start, end - start);
}

} // namespace

int32_t ConnectUrl::protocolKind(const std::string& url)
{
    if (beginsWith(url, "rtmp:"))
        return kTransportRtmp;
    if (beginsWith(url, "rtmfp:"))
        return kTransportRtmfp;
    if (beginsWith(url, "rtmpt:"))
        return kTransportRtmpt;
    if (beginsWith(url, "rtmps:"))
        return kTransportRtmps;
    return kTransportHttp;
}

bool ConnectUrl::isEncryptedRtmp(const std::string& url)
{
    return beginsWith(url, "rtmpe:") || beginsWith(url, "rtmpte:");
}

bool ConnectUrl::isAsFunction(const std::string& url) { return beginsWith(url, "asfunction:"); }

// The whole text must match. complete answers false for this same text, so this has to be asked
// separately.
bool ConnectUrl::isServerless(const std::string& url) { return strcasecmp(url.c_str(), "rtmfp:") == 0; }

bool ConnectUrl::complete(std::string& target, const std::string& movieUrl)
{
    const Scheme* scheme = nullptr;
    for (const Scheme& candidate : kSchemes) {
        // Blanks are not skipped, because the prefix is cut from position 0 below.
        if (beginsWith(target, candidate.text, false)) {
            scheme = &candidate;
            break;
        }
    }
    if (!scheme) {
        // target stays changed even when the answer is false later on.
        target = "http:" + target;
        scheme = &kSchemes[0];
    }
    const std::string prefix = target.substr(0, std::char_traits<char>::length(scheme->text));
    const std::string rest = target.substr(prefix.size());
    if (rest.empty())
        return false;
    if (rest.compare(0, 2, "//") == 0)
        return true;
    size_t at = 0;
    std::string port;
    if (rest[0] == ':') {
        at = 1;
        while (at < rest.size() && std::isdigit(static_cast<unsigned char>(rest[at])))
            ++at;
        port = rest.substr(0, at);
    }
    const bool localMovie = beginsWith(movieUrl, kFileScheme, false);
    if (at < rest.size() && rest[at] == '/') {
        const std::string host = localMovie ? std::string(kLocalHost) : hostOf(movieUrl);
        target = prefix + "//" + host + port + rest.substr(at);
        return true;
    }
    if (scheme->rtmpFamily || localMovie)
        return false;
    const size_t lastSlash = movieUrl.rfind('/');
    target = (lastSlash == std::string::npos ? movieUrl : movieUrl.substr(0, lastSlash)) + port + "/" + rest.substr(at);
    return true;
}

ConnectUrl::Parts ConnectUrl::split(const std::string& completed)
{
    Parts parts;
    const size_t slashes = completed.find("//");
    if (slashes == std::string::npos)
        return parts;
    size_t at = slashes + 2;
    if (at < completed.size() && completed[at] == '[') {
        const size_t close = completed.find(']', at);
        const size_t end = close == std::string::npos ? completed.size() : close + 1;
        parts.host = completed.substr(at + 1, end - at - 2);
        at = end;
    } else {
        const size_t start = at;
        while (at < completed.size() && completed[at] != '/' && completed[at] != ':')
            ++at;
        parts.host = completed.substr(start, at - start);
    }
    if (at < completed.size() && completed[at] == ':') {
        const size_t start = ++at;
        while (at < completed.size() && std::isdigit(static_cast<unsigned char>(completed[at])))
            ++at;
        // stoi would throw on no digits or on a number too large for int; in either case the port
        // keeps its initial value.
        if (at > start && at - start <= 5)
            parts.port = std::stoi(completed.substr(start, at - start));
    }
    parts.path = at < completed.size() ? completed.substr(at) : "";
    return parts;
}

} // namespace coreplayer
