/*
 * Builds the text of a request's content type and script headers, and refuses what script may not
 * set. build() checks the pairs in order, gathers the survivors in a list without repeated names,
 * then settles the content type and joins the lines. Under kStop the first refusal returns at once
 * with an error and no block, while under kSkip the offending item is dropped and the work goes
 * on. pairsOfArray() turns a script array into the pairs that build() takes.
 */
#include "player/net/RequestHeaderBlock.h"

#include <strings.h>

#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/ScriptVariable.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr const char* kReservedNames[] = {
    "Accept-Ranges", "Age", "Allow", "Allowed", "Connection", "Content-Length", "Content-Location",
    "Content-Range", "ETag", "Host", "Last-Modified", "Location", "Max-Forwards", "Proxy-Authenticate",
    "Proxy-Authorization", "Public", "Range", "Retry-After", "Server", "TE", "Trailer", "Transfer-Encoding",
    "Upgrade", "URI", "Vary", "Via", "Warning", "WWW-Authenticate", "Referer", "GET", "POST", "PUT", "DELETE",
    "OPTIONS", "TRACE", "x-zephyl-version", "Accept-Charset", "Accept-Encoding", "Date", "Expect", "Keep-Alive",
    "User-Agent", "CONNECT", "Cookie", "HEAD", "Request-Range", "Proxy-Connection", "Origin", "If-Modified-Since",
};

// A CR or LF inside a value would start a new header line. Bytes of 128 and up pass, so UTF-8
// values are kept.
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
    // The spelling seen first stays as well: "X-A: 1", "X-B: 2", "x-a: 3" leave "X-B: 2", then
    // "X-A: 3".
    for (auto& header : kept) {
        if (sameName(header.first, name)) {
            header.second = value;
            return;
        }
    }
    kept.insert(kept.begin(), {name, value});
}

} // namespace

// Expects '_' already turned into '-': "User_Agent" matches nothing here, "user-agent" does.
// "Sec-" is refused as a prefix, the listed names only as a whole.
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
                                                     const HeaderFilter* filter, bool* contentTypeGiven, Rules rules)
{
    const bool stop = rules.refusals == Refusals::kStop;
    std::vector<NamePair> kept;
    for (const auto& [givenName, value] : headers) {
        // A line without a name or a value would not be a header.
        if (givenName.empty() || value.empty())
            continue;
        if (hasControlCharacter(value)) {
            if (stop)
                return refusal(value);
            continue;
        }
        const std::string name = dashedName(givenName);
        // A caller's filter replaces the whole reserved list, the "Sec-" prefix included, but not
        // the character check. The lookup uses the dashed name even when the name goes out as
        // given.
        const bool refused = hasBadNameCharacter(givenName) || (filter ? (*filter)(name) : isReservedName(name));
        if (refused) {
            if (stop)
                return refusal(hasBadNameCharacter(givenName) || !rules.dashedNames ? givenName : name);
            continue;
        }
        keepHeader(kept, rules.dashedNames ? name : givenName, value);
    }
    std::string type = kDefaultContentType;
    bool given = false;
    // Looked at after the headers, so under kStop a refused header is reported ahead of a refused
    // content type.
    if (contentType && *contentType) {
        if (isPrintableAscii(contentType)) {
            type = contentType;
            given = true;
        } else if (stop) {
            return refusal(contentType);
        }
    }
    std::string extra;
    for (const auto& [name, value] : kept) {
        // A Content-Type header overrides the argument and supplies the first line instead of
        // getting a line of its own.
        if (sameName(name, "Content-Type")) {
            type = value;
            given = true;
            continue;
        }
        // The line break leads each header, so the block does not end in one: type "text/xml" with
        // X-A set to 1 gives "text/xml\r\nX-A: 1".
        extra += "\r\n" + name + ": " + value;
    }
    // A refusal returns before this point and leaves the caller's flag as it was.
    if (contentTypeGiven)
        *contentTypeGiven = given;
    Result result;
    result.block = type + extra;
    return result;
}

std::vector<RequestHeaderBlock::NamePair> RequestHeaderBlock::pairsOfArray(ScriptObject& array)
{
    std::vector<NamePair> pairs;
    const int32_t length = array.getLength();
    for (int32_t i = 0; i + 1 < length; i += 2) {
        ScriptVariable* name = array.getElement(i);
        ScriptVariable* value = array.getElement(i + 1);
        if (!name || !value || !name->value.seen().isText() || !value->value.seen().isText())
            continue;
        char* nameText = name->value.seen().toUtf8CopyWide();
        char* valueText = value->value.seen().toUtf8CopyWide();
        if (nameText && valueText)
            pairs.emplace_back(nameText, valueText);
        // Both copies are owned here and can go, because the pair holds its own strings.
        TVgc::systemFree(nameText);
        TVgc::systemFree(valueText);
    }
    return pairs;
}

} // namespace coreplayer
