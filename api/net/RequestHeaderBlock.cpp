#include "api/net/RequestHeaderBlock.h"

#include <strings.h>

namespace coreplayer::api {

namespace {

constexpr const char* kReservedNames[] = {
    "Accept-Ranges", "Age", "Allow", "Allowed", "Connection", "Content-Length", "Content-Location",
    "Content-Range", "ETag", "Host", "Last-Modified", "Location", "Max-Forwards", "Proxy-Authenticate",
    "Proxy-Authorization", "Public", "Range", "Retry-After", "Server", "TE", "Trailer", "Transfer-Encoding",
    "Upgrade", "URI", "Vary", "Via", "Warning", "WWW-Authenticate", "Referer", "GET", "POST", "PUT", "DELETE",
    "OPTIONS", "TRACE", "x-zephyl-version", "Accept-Charset", "Accept-Encoding", "Date", "Expect", "Keep-Alive",
    "User-Agent", "CONNECT", "Cookie", "HEAD", "Request-Range", "Proxy-Connection", "Origin", "If-Modified-Since",
};

bool hasControlCharacter(const std::string& value)
{
    for (unsigned char c : value) {
        if (c < 32 || c == 127)
            return true;
    }
    return false;
}

bool isBadNameCharacter(unsigned char c) { return c <= 32 || c == ':' || c >= 127; }

bool hasBadNameCharacter(const std::string& name)
{
    for (unsigned char c : name) {
        if (isBadNameCharacter(c))
            return true;
    }
    return false;
}

bool isPrintableAscii(const char* text)
{
    for (const char* p = text; *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c < 32 || c > 126)
            return false;
    }
    return true;
}

std::string dashedName(std::string name)
{
    for (char& c : name) {
        if (c == '_')
            c = '-';
    }
    return name;
}

bool sameName(const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) == 0; }

RequestHeaderBlock::Result refusal(const std::string& argument)
{
    RequestHeaderBlock::Result result;
    result.errorId = RequestHeaderBlock::kErrHeaderRefused;
    result.errorArgument = argument;
    return result;
}

// Kept headers, the most recently first seen name first; a repeated name
// keeps its place and takes the new value.
void keepHeader(std::vector<RequestHeaderBlock::NamePair>& kept, const std::string& name, const std::string& value)
{
    for (auto& header : kept) {
        if (sameName(header.first, name)) {
            header.second = value;
            return;
        }
    }
    kept.insert(kept.begin(), {name, value});
}

} // namespace

bool RequestHeaderBlock::isReservedName(const std::string& name)
{
    if (strncasecmp(name.c_str(), "Sec-", 4) == 0)
        return true;
    for (const char* reserved : kReservedNames) {
        if (strcasecmp(name.c_str(), reserved) == 0)
            return true;
    }
    return false;
}

RequestHeaderBlock::Result RequestHeaderBlock::build(const char* contentType, const std::vector<NamePair>& headers,
                                                     const HeaderFilter* filter, bool* contentTypeGiven)
{
    std::string type = kDefaultContentType;
    bool given = false;
    if (contentType) {
        if (!isPrintableAscii(contentType))
            return refusal(contentType);
        type = contentType;
        given = true;
    }
    std::vector<NamePair> kept;
    for (const auto& [rawName, value] : headers) {
        if (hasControlCharacter(value))
            return refusal(value);
        if (value.empty())
            continue;
        if (hasBadNameCharacter(rawName))
            return refusal(rawName);
        const std::string name = dashedName(rawName);
        const bool refused = filter ? (*filter)(name) : isReservedName(name);
        if (refused)
            return refusal(name);
        if (sameName(name, "Content-Type")) {
            type = value;
            given = true;
            continue;
        }
        keepHeader(kept, name, value);
    }
    if (contentTypeGiven)
        *contentTypeGiven = given;
    Result result;
    result.block = type;
    for (const auto& [name, value] : kept)
        result.block += "\r\n" + name + ": " + value;
    return result;
}

} // namespace coreplayer::api
