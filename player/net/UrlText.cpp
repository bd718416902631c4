/*
 * Converts between native paths and URL text, joins relative references to a base, and brings
 * hosts, ports, escapes and separators into the forms that requests and comparisons use. The
 * functions share no state: they read C text and build the answer in a string of their own or in
 * the caller's. Many branches are chosen by a prefix or by the first ':', so the order of those
 * tests matters. Address literals go through parseAddressLiteral and formatAddressLiteral, and an
 * application URL reaches a native path only through the runtime host.
 */
#include "player/net/UrlText.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>

#include "host/codepage/CodePage.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/util/AsciiCase.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/TextEncodings.h"
#include "player/net/IPAddress.h"
#include "player/net/UrlResolution.h"

namespace coreplayer {

namespace {

bool isSlash(char c)
{
    return c == '/' || c == '\\';
}

bool isAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int32_t textLength(const char* begin, const char* end)
{
    return static_cast<int32_t>(end - begin);
}

// ---- pathToUrl

bool hasKnownUrlPrefix(const char* text)
{
    // pathToUrl copies a text that matches here unchanged, leading spaces included, because the
    // test skips them without cutting them off.
    static const char* const kPrefixes[] = {
        "app:/", "http://", "https://", "ftp://", "file://", "mk:@MSITStore:", "Ms-its:",
        "mhtml:", "wmhtml:", "vnd.ms.wmhtml:", "etc:", "ms-help:", "hcp:", "msencdata:",
    };
    for (const char* prefix : kPrefixes) {
        if (skipSpacesThenStartsWithNoCase(text, prefix))
            return true;
    }
    return false;
}

// A leading "\\name" that is a bracketed IPv6 literal is kept as written.
const char* skipShareLiteral(const char* text, ZephylString& out)
{
    // The caller has checked that text begins with two backslashes. For "\\[::1]\a" the name is
    // "[::1]", copied whole so that its brackets and colons are not escaped, and the walk goes on
    // at "\a".
    const char* name = text + 2;
    const char* end = name;
    while (*end && !isSlash(*end))
        ++end;
    IPAddress address;
    if (parseAddressLiteral(address, name, textLength(name, end), true) && address.kind() == IPAddress::kIPv6) {
        out.appendBytes(name, textLength(name, end));
        return end;
    }
    return text + 1;
}

void appendEscapedByte(ZephylString& out, uint8_t byte)
{
    static const char kHex[] = "0123456789ABCDEF";
    out.appendChar('%');
    out.appendChar(kHex[byte >> 4]);
    out.appendChar(kHex[byte & 15]);
}

void appendEscapedPath(const char* p, ZephylString& out, bool utf8, bool keepQueryChars)
{
    while (*p) {
        const uint8_t byte = static_cast<uint8_t>(*p);
        int32_t whole = 1;
        // Whole characters are taken out first, because the second byte of a two-byte character
        // may be 0x5C, which the tests below would take for a backslash and escape.
        if (utf8 && byte >= 0xC0)
            whole = utf8SequenceLength(byte);
        else if (!utf8 && host::isDoubleByteLead(byte) && static_cast<uint8_t>(p[1]) >= 0x40)
            whole = 2;
        if (whole > 1) {
            // Stops at the terminator, so a character cut off by the end of the text is copied as
            // far as it goes and p never moves past the end.
            int32_t available = 0;
            while (available < whole && p[available])
                ++available;
            out.appendBytes(p, available);
            p += available;
            continue;
        }
        const char c = *p++;
        // A drive "C:" becomes "C/". Bytes from 0x80 up pass as they are, while other ASCII marks,
        // '/' and '-' among them, are escaped: "C:\a b" gives "C/%5Ca%20b".
        if (c == ':')
            out.appendChar('/');
        else if (isAsciiLetter(c) || isAsciiDigit(c) || c == '.' || byte >= 0x80)
            out.appendChar(c);
        else if (keepQueryChars && (c == '&' || c == '=' || c == '?'))
            out.appendChar(c);
        else
            appendEscapedByte(out, byte);
    }
}

// ---- resolveRelativeUrl

bool isAbsoluteReference(const char* relative)
{
    // A ':' counts only before the first '/' or '?', so "a/b:c" and "page?t=1:2" stay relative.
    for (const char* p = relative; *p && *p != '/' && *p != '?'; ++p) {
        if (*p == ':')
            return true;
    }
    return false;
}

// Where the root ends: after the '/' that follows the first "//", one put
// there when the host ends the base or its query follows the host; 0 for a
// base without "//".
int32_t rootEnd(std::string& base)
{
    const size_t doubleSlash = base.find("//");
    if (doubleSlash == std::string::npos)
        return 0;
    size_t slash = base.find_first_of("/?#", doubleSlash + 2);
    if (slash == std::string::npos || base[slash] != '/') {
        base.resize(std::min(slash, base.size()));
        base += '/';
        slash = base.size() - 1;
    }
    return static_cast<int32_t>(slash + 1);
}

// Back to the '/' before the last segment, kept; never below the root.
void dropLastSegment(std::string& joined, size_t root)
{
    const size_t slash = joined.find_last_of('/');
    // With a root of 0 and no '/' in the text, this cuts it to nothing, so a base "a.swf" gives
    // way entirely to the relative text.
    if (slash == std::string::npos || slash + 1 < root)
        joined.resize(root);
    else
        joined.resize(slash + 1);
}

} // namespace

int32_t urlSchemeLength(const char* text)
{
    if (!text || !isAsciiLetter(text[0]))
        return 0;
    int32_t i = 1;
    while (isAsciiLetter(text[i]) || isAsciiDigit(text[i]) || text[i] == '+' || text[i] == '-' || text[i] == '.')
        ++i;
    // The colon is counted, so "http:" answers 5. A drive letter passes as a scheme as well: "C:"
    // answers 2.
    return text[i] == ':' ? i + 1 : 0;
}

void pathToUrl(const char* text, ZephylString& out, bool utf8, bool keepQueryChars)
{
    // Cleared before text is read, so text must not point into out's own buffer.
    out.assignCString("");
    if (!text)
        return;
    if (hasKnownUrlPrefix(text)) {
        out.assignCString(text);
        return;
    }
    if (!std::strchr(text, ':') && text[0] != '\\') {
        out.assignCString("file://");
        out.appendCString(text);
        return;
    }
    out.assignCString("file:///");
    const char* p = text;
    if (p[0] == '\\' && p[1] == '\\')
        p = skipShareLiteral(p, out);
    appendEscapedPath(p, out, utf8, keepQueryChars);
}

ZephylString resolveRelativeUrl(const char* base, const char* relative, bool baseHasRoot)
{
    ZephylString out;
    out.assignCString("");
    if (!relative)
        return out;
    if (isSlash(relative[0]) && isSlash(relative[1]) && base && !startsWithNoCase(base, "file:")) {
        if (const int32_t scheme = urlSchemeLength(base)) {
            out.assign(base, scheme);
            out.appendCString(relative);
            return out;
        }
    }
    // These stand on their own. The null base has to be caught here, since the std::string below
    // cannot be built from null.
    if ((relative[0] == '\\' && relative[1] == '\\') || isAbsoluteReference(relative) || !base) {
        out.assignCString(relative);
        return out;
    }
    std::string joined = base;
    // Must run before the query is looked for: rootEnd may shorten joined or add a '/', and
    // positions taken earlier would no longer hold.
    const size_t root = static_cast<size_t>(rootEnd(joined));
    if (relative[0] == '/') {
        joined.resize(root);
        // A nonzero root already ends in '/', so the relative text's own is skipped; with a root
        // of 0 nothing of the base is left and it is kept.
        joined += root > 0 ? relative + 1 : relative;
        out.assign(joined.data(), static_cast<int32_t>(joined.size()));
        return out;
    }
    // The query goes before any segment is dropped, because a '/' inside it, as in
    // "a/b.swf?u=x/y", would otherwise be taken for the end of the folder.
    const size_t query = joined.find('?');
    if (query != std::string::npos && query >= root)
        joined.resize(query);
    if (baseHasRoot) {
        dropLastSegment(joined, root);
        while (std::strncmp(relative, "../", 3) == 0) {
            relative += 3;
            if (joined.size() > root) {
                joined.pop_back();
                dropLastSegment(joined, root);
            }
        }
    } else if (!joined.empty() && joined.back() != '/') {
        // A bare base counts as a folder, so "dir" and "x" give "dir/x". An empty base gets no
        // '/', which would turn the reference into a rooted one.
        joined += '/';
    }
    joined += relative;
    out.assign(joined.data(), static_cast<int32_t>(joined.size()));
    return out;
}

bool normalizeUrlHost(ZephylString& url)
{
    static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "xmlsocket://"};
    const char* text = url.text() ? url.text() : "";
    for (const char* prefix : kPrefixes) {
        const char* hostStart = skipSpacesThenStartsWithNoCase(text, prefix);
        if (!hostStart)
            continue;
        ZephylString host;
        int32_t port = -1;
        const char* rest = splitHostPort(hostStart, host, port);
        IPAddress address;
        // A host name is no literal and ends here with false, as does a '[' without its ']', for
        // which splitHostPort answers null.
        if (!rest || !parseAddressLiteral(address, host.text(), host.length(), true))
            return false;
        // The prefix comes from the table, so the scheme ends up in lower case and leading spaces
        // are gone.
        ZephylString rebuilt(prefix);
        rebuilt.appendCString(formatAddressLiteral(address).text());
        // A port of -1 means that none was written, and it must not appear in the result.
        if (port >= 0 && port < 65536) {
            rebuilt.appendChar(':');
            rebuilt.appendInteger(port, 10);
        }
        rebuilt.appendCString(rest);
        // hostStart and rest point into url's own text, so the new URL is built apart and assigned
        // only once both have been used.
        url = rebuilt;
        return true;
    }
    return false;
}

bool hasBareColon(const char* text)
{
    for (const char* p = text ? text : ""; *p; ++p) {
        if (*p == '[')
            return false;
        if (*p == ':')
            return true;
    }
    return false;
}

ZephylString hostToHttpUrl(const char* text)
{
    const char* host = text ? text : "";
    if (hasBareColon(host))
        return ZephylString(host);
    IPAddress address;
    const bool literal = parseAddressLiteral(address, host, true) || parseAddressLiteral(address, host, false);
    ZephylString out("http://");
    out.appendCString(literal ? formatAddressLiteral(address).text() : host);
    return out;
}

void stripDefaultPort(const UrlResolution& url, ZephylString& out)
{
    const char* text = url.url().text() ? url.url().text() : "";
    // The number alone does not show that the text writes the port, so the text is searched too. A
    // URL with ":8080" contains ":80" but fails on the number.
    const bool http = startsWithNoCase(text, "http:") && url.port() == 80 && std::strstr(text, ":80");
    const bool https = startsWithNoCase(text, "https:") && url.port() == 443 && std::strstr(text, ":443");
    if (!http && !https) {
        out.assignCString(text);
        return;
    }
    out.assignCString(http ? "http://" : "https://");
    out.appendCString(url.authority().text());
    out.appendCString(url.path().text());
}

ZephylString escapeSpaces(const char* url)
{
    ZephylString out;
    if (!url)
        return out;
    const char* begin = url;
    const char* end = begin + std::strlen(begin);
    while (begin < end && isTrimmedSpace(*begin))
        ++begin;
    while (end > begin && isTrimmedSpace(end[-1]))
        --end;
    // From here on the answer is an empty text, not the null one, even when the input was nothing
    // but white space.
    out.assignCString("");
    for (const char* p = begin; p < end; ++p) {
        if (*p == ' ')
            out.appendCString("%20");
        else
            out.appendChar(*p);
    }
    return out;
}

void decodeDotAndSlash(const char* text, ZephylString& out)
{
    out.assignCString("");
    for (const char* p = text ? text : ""; *p; ++p) {
        if (startsWithNoCase(p, "%2e") || startsWithNoCase(p, "%2f")) {
            out.appendChar(toLowerAsciiByte(static_cast<uint8_t>(p[2])) == 'e' ? '.' : '/');
            // Two here and one from the loop pass the whole escape. Decoded characters are not
            // read again, and "%252e" stays as it is, since "%25" is not among the decoded
            // escapes.
            p += 2;
        } else {
            out.appendChar(*p);
        }
    }
}

bool hasNonAsciiBeforeQuery(const char* text)
{
    for (const char* p = text ? text : ""; *p && *p != '?'; ++p) {
        // The cast is needed because plain char may be signed, and a byte such as 0xC3 would then
        // compare as negative.
        if (static_cast<uint8_t>(*p) >= 0x80)
            return true;
    }
    return false;
}

namespace {

// The length of the scheme prefix a comparison form keeps, after which the
// rest is read; backslashes are already slashes where that applies.
int32_t comparisonPrefixLength(const std::string& text)
{
    static const char* const kFilePrefixes[] = {"file:////", "file:///", "file://"};
    for (const char* prefix : kFilePrefixes) {
        if (startsWithNoCase(text.c_str(), prefix))
            return static_cast<int32_t>(std::strlen(prefix));
    }
    const size_t scheme = text.find("://");
    return scheme == std::string::npos ? 0 : static_cast<int32_t>(scheme + 3);
}

// '/' or '\' for a separator at p (escaped forms too), with its length.
char separatorAt(const char* p, int32_t& length)
{
    // length is set on each way out, 3 for an escaped separator and 1 otherwise, so the caller can
    // step by it even when the answer is 0.
    length = 1;
    if (isSlash(*p))
        return *p;
    length = 3;
    if (startsWithNoCase(p, "%2f"))
        return '/';
    if (startsWithNoCase(p, "%5c"))
        return '\\';
    length = 1;
    return 0;
}

} // namespace

void urlComparisonForm(const char* url, ZephylString& out)
{
    std::string text = url ? url : "";
    text.resize(std::min(text.find_first_of("?#"), text.size()));
    int32_t prefix = 0;
    // Drive and share paths keep their backslashes. A share's leading pair counts as prefix, so it
    // is not folded into a single one.
    if (text.size() >= 2 && isAsciiLetter(text[0]) && (text[1] == ':' || text[1] == '|')) {
        prefix = 0;
    } else if (text.size() >= 2 && text[0] == '\\' && text[1] == '\\') {
        prefix = 2;
    } else {
        for (char& c : text) {
            if (c == '\\')
                c = '/';
        }
        prefix = comparisonPrefixLength(text);
    }
    out.assignCString("");
    // Only the prefix is lowered; the host and path keep their case and so must match exactly.
    for (int32_t i = 0; i < prefix; ++i)
        out.appendChar(static_cast<char>(toLowerAsciiByte(static_cast<uint8_t>(text[static_cast<size_t>(i)]))));
    bool inRun = false;
    for (const char* p = text.c_str() + prefix; *p;) {
        int32_t length = 1;
        const char separator = separatorAt(p, length);
        if (separator && !inRun)
            out.appendChar(separator);
        else if (!separator)
            out.appendChar(*p);
        inRun = separator != 0;
        p += length;
    }
}

namespace {

void decodeEscapes(std::string& path)
{
    std::string decoded;
    for (size_t i = 0; i < path.size(); ++i) {
        // The bounds test comes first, so a '%' within the last two characters is kept as text.
        // low reads its digit only when high was valid; "%41" gives 4 * 16 + 1 = 65, 'A'.
        const int32_t high = path[i] == '%' && i + 2 < path.size() ? hexDigitValue(path[i + 1]) : -1;
        const int32_t low = high < 0 ? -1 : hexDigitValue(path[i + 2]);
        if (low < 0) {
            decoded += path[i];
            continue;
        }
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    path = decoded;
}

bool leavesByDotDot(const std::string& path)
{
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        // Only a whole segment counts: "a..b" and "..." pass, while "a/../b" is refused although
        // it would stay inside.
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

// The path after "file://" and its host part.
std::string pathOfFileUrl(const std::string& url)
{
    const size_t slash = url.find('/', 7);
    return slash == std::string::npos ? std::string() : url.substr(slash);
}

} // namespace

bool fileUrlToPath(RuntimeHost* host, const char* url, ZephylString* out, bool lowerCase, bool decode)
{
    // Done before the checks, so each false answer leaves out empty. url must not point into out.
    if (out)
        out->assignCString("");
    if (!url || !*url || !out)
        return false;
    std::string text = url;
    if (lowerCase) {
        for (char& c : text)
            c = static_cast<char>(toLowerAsciiByte(static_cast<uint8_t>(c)));
    }
    std::string path;
    if (startsWithNoCase(text.c_str(), "file://")) {
        path = pathOfFileUrl(text);
        // The decode flag matters only for file URLs; a path mapped by the host is decoded
        // regardless.
        if (decode)
            decodeEscapes(path);
    } else {
        // The file system reads the mapped path decoded: an escaped '/' or
        // '.' must not climb out of the application's folders.
        const std::optional<std::string> mapped = host ? host->toFileUrl(text) : std::nullopt;
        if (!mapped)
            return false;
        path = pathOfFileUrl(*mapped);
        decodeEscapes(path);
        // Has to follow the decoding: "%2e%2e" is a ".." segment only by now.
        if (leavesByDotDot(path))
            return false;
        // The host was given lowered text, but the folder it maps to may contain capitals, so the
        // result is lowered again.
        if (lowerCase) {
            for (char& c : path)
                c = static_cast<char>(toLowerAsciiByte(static_cast<uint8_t>(c)));
        }
    }
    if (!path.empty() && path.back() == '/')
        path.pop_back();
    out->assign(path.data(), static_cast<int32_t>(path.size()));
    return true;
}

std::string fileUrlOfPath(const std::string& path)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string url = "file://";
    for (const unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
            url.push_back(static_cast<char>(c));
        } else {
            url.push_back('%');
            url.push_back(kHex[c >> 4]);
            url.push_back(kHex[c & 15]);
        }
    }
    return url;
}

} // namespace coreplayer
