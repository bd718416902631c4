/*
 * Turns URL text into a record of its class, authority, host, path and ports, and offers scans
 * that find or remove ".." segments. Both setters clear the record, store the text, normalize its
 * host and then call classify(), which picks the class from the scheme and hands the remainder to
 * a helper for that class. The helpers fill the fields, and classifyNetworkPath() runs last
 * because it may turn the result into a network share. An application path that leaves its folder
 * ends in refuse(), which empties the record and gives it the class kUrlAd.
 */
#include "player/net/UrlResolution.h"

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include "host/codepage/CodePage.h"
#include "player/core/util/CStrings.h"
#include "player/core/util/RegexContexts.h"
#include "player/net/IPAddress.h"
#include "player/net/UrlText.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {

namespace {

bool isSlash(char c)
{
    return c == '/' || c == '\\';
}

// Ports beyond int32 saturate rather than wrap into another port.
int32_t readPortDigits(const char*& p)
{
    // The clamp runs after each digit, so the next step is at most ten times INT32_MAX plus 9 and
    // fits in 64 bits. With no digits, as in "host:/x", the result is 0 and p stays put.
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > INT32_MAX)
            value = INT32_MAX;
        ++p;
    }
    return static_cast<int32_t>(value);
}

bool matchesNoCase(const char* p, const char* pattern)
{
    return startsWithNoCase(p, pattern) != nullptr;
}

} // namespace

// Answers the position after the host and port, or null for a '[' that is not closed, with both
// outputs untouched. A port of -1 means that no ':' followed the host. "[::1]:8080/x" gives host
// "[::1]", brackets kept, port 8080 and the rest "/x".
const char* splitHostPort(const char* text, ZephylString& hostOut, int32_t& portOut)
{
    const char* end = text;
    if (*text == '[') {
        end = std::strchr(text, ']');
        if (!end)
            return nullptr;
        ++end;
    } else {
        while (*end && *end != '/' && *end != ':')
            ++end;
    }
    hostOut.assign(text, static_cast<int32_t>(end - text));
    portOut = -1;
    if (*end != ':')
        return end;
    ++end;
    portOut = readPortDigits(end);
    return end;
}

const char* splitAuthority(const char* text, ZephylString& hostOut, int32_t& portOut)
{
    // User information is looked for only ahead of the path, query and fragment: "me@host/x" gives
    // "host", while the '@' in "host/a@b" is left alone.
    for (const char* p = text; *p && *p != '/' && *p != '#' && *p != '?'; ++p) {
        if (*p == '@' && p[1]) {
            text = p + 1;
            break;
        }
    }
    return splitHostPort(text, hostOut, portOut);
}

UrlResolution::UrlResolution()
{
    clear();
}

UrlResolution::UrlResolution(const UrlResolution& other)
{
    assign(other);
}

UrlResolution UrlResolution::fromString(const char* text, const UrlResolution* base, bool resolveRelative)
{
    UrlResolution record;
    record.set(text, base, resolveRelative);
    return record;
}

void UrlResolution::clear()
{
    m_url.assignCString("");
    m_authority.assignCString("");
    m_host.assignCString("");
    m_path.assignCString("");
    m_port = 80;
    m_hostPort = 80;
    m_kind = kUrlLocal;
    m_converted = false;
}

UrlResolution& UrlResolution::assign(const UrlResolution& other)
{
    if (this == &other)
        return *this;
    m_url = other.m_url;
    m_authority = other.m_authority;
    m_host = other.m_host;
    m_path = other.m_path;
    m_port = other.m_port;
    m_hostPort = other.m_hostPort;
    m_kind = other.m_kind;
    m_converted = other.m_converted;
    return *this;
}

namespace {

// Application URLs have no host to root a relative reference: it replaces
// the last segment, or the whole path when it starts with '/', and the
// classification then removes its dot segments.
ZephylString joinToApplicationUrl(const char* relative, const ZephylString& base)
{
    std::string joined(base.text(), static_cast<size_t>(base.length()));
    // The query goes first, so that a '/' inside it is not taken for the end of the last folder.
    // Without a '?' find() gives npos, and the minimum leaves the length as it is.
    joined.resize(std::min(joined.find('?'), joined.size()));
    // With base "app:/dir/page.swf", "img.png" cuts after the last '/' and gives
    // "app:/dir/img.png", while "/img.png" cuts after the ':' and gives "app:/img.png". If the
    // character is not found, npos + 1 wraps to 0 and only the reference remains.
    const size_t cut = relative[0] == '/' ? joined.find(':') : joined.rfind('/');
    joined.resize(cut + 1);
    joined += relative;
    ZephylString out;
    out.assign(joined.data(), static_cast<int32_t>(joined.size()));
    return out;
}

ZephylString resolvedAgainst(const char* text, const UrlResolution& base)
{
    const bool applicationBase = base.kind() == kUrlApp || base.kind() == kUrlAppStorage;
    if (applicationBase && base.url().length() > 0 && !std::strchr(text, ':'))
        return joinToApplicationUrl(text, base.url());
    return resolveRelativeUrl(base.url().text(), text, base.hasRoot());
}

} // namespace

void UrlResolution::set(const char* text, const UrlResolution* base, bool resolveRelative)
{
    const char* source = text ? text : "";
    ZephylString url;
    if (base && resolveRelative)
        url = resolvedAgainst(source, *base);
    else
        url.assignCString(source);
    // Read before clear(), as base may be this very record; the URL was resolved into a local for
    // the same reason. The base's class is put back before classify() because text without a
    // scheme keeps it, even when resolveRelative is false.
    const int32_t baseKind = base ? base->m_kind : kUrlLocal;
    clear();
    m_kind = baseKind;
    m_url = url;
    normalizeUrlHost(m_url);
    classify();
}

void UrlResolution::setFromPath(const char* text, bool utf8, bool keepQueryChars)
{
    // This comes before the text is read, so text must not point into this record. It also sets
    // the local class, which classify() keeps for a result without a scheme.
    clear();
    pathToUrl(text, m_url, utf8, keepQueryChars);
    normalizeUrlHost(m_url);
    classify();
}

void UrlResolution::sandboxDomain(ZephylString& out, const SecurityContext* context, bool exact) const
{
    if (m_kind == kUrlLocal) {
        out.assignCString("local");
        return;
    }
    // An exact domain is used when the caller asks for it, or when a context is given that is not
    // trusted and itself wants exact domains.
    const bool exactDomain = exact || (context && !context->isTrustedDomain() && context->usesExactDomain());
    if (m_kind == kUrlHttp || m_kind == kUrlFtp)
        out = urlSecurityDomain(hostToHttpUrl(m_host.text()).text(), exactDomain);
    else
        out = urlSecurityDomain(m_url.text(), exactDomain);
}

bool UrlResolution::hasRoot() const
{
    if (m_kind != kUrlLocal)
        return m_authority.length() > 0;
    const char* text = m_url.text();
    const bool drive = ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z')) && (text[1] == ':' || text[1] == '|');
    return startsWithNoCase(text, "file://") || drive || (text[0] == '\\' && text[1] == '\\');
}

bool UrlResolution::hasAuthority(ZephylString& out) const
{
    if (m_kind != kUrlHttp)
        return false;
    static const char kOriginPattern[] = " ^ [A-Za-z0-9]+ :// [^/?#]+ ";
    RegexContexts pattern;
    int error = 0;
    PCRE2_SIZE offset = 0;
    pattern.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kOriginPattern), PCRE2_ZERO_TERMINATED, PCRE2_EXTENDED, &error,
                                 &offset, pattern.compileContext());
    if (!pattern.code)
        return false;
    pattern.matchData = pcre2_match_data_create_from_pattern(pattern.code, pattern.general());
    if (!pattern.matchData)
        return false;
    const int matched = pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(m_url.text()), static_cast<PCRE2_SIZE>(m_url.length()),
                                    0, 0, pattern.matchData, pattern.matchContext());
    if (matched < 1)
        return false;
    const PCRE2_SIZE* groups = pcre2_get_ovector_pointer(pattern.matchData);
    out.assign(m_url.text() + groups[0], static_cast<int32_t>(groups[1] - groups[0]));
    out.appendChar('/');
    return true;
}

namespace {

// Answers whether the text changed. A null text is converted as an empty one and counts as
// changed, since it is assigned a value.
bool convertInPlace(ZephylString& text, std::string (*convert)(const char*))
{
    const std::string converted = convert(text.text() ? text.text() : "");
    if (text.text() && converted == text.text())
        return false;
    text.assign(converted.data(), static_cast<int32_t>(converted.size()));
    return true;
}

// Gives the conversion the one-argument shape that convertInPlace() takes.
std::string systemCodePageToUtf8(const char* text)
{
    return host::codePageToUtf8(text, 6, false);
}

} // namespace

void UrlResolution::convertToUtf8(bool mark)
{
    bool changed = convertInPlace(m_url, systemCodePageToUtf8);
    // The call stands left of the "||" so that it runs even when an earlier field has changed; the
    // other way round, the remaining fields would stay unconverted.
    changed = convertInPlace(m_authority, systemCodePageToUtf8) || changed;
    changed = convertInPlace(m_path, systemCodePageToUtf8) || changed;
    if (mark && changed)
        m_converted = true;
}

void UrlResolution::convertToCodePage(bool mark)
{
    bool changed = convertInPlace(m_url, host::utf8ToSystemCodePage);
    changed = convertInPlace(m_authority, host::utf8ToSystemCodePage) || changed;
    changed = convertInPlace(m_path, host::utf8ToSystemCodePage) || changed;
    if (mark && changed)
        m_converted = true;
}

const ZephylString& UrlResolution::domain() const
{
    // m_host is filled only for HTTP and FTP, with user information skipped; the other classes
    // have just m_authority.
    return m_kind == kUrlHttp || m_kind == kUrlFtp ? m_host : m_authority;
}

ZephylString UrlResolution::requestUrlString() const
{
    return escapeSpaces(m_url.text());
}

const char* skipUrlWrapperPrefixes(const char* text, bool& sawBlob)
{
    static const char* const kWrappers[] = {"pcast:", "feed:", "jar:", "mhtml:", "blob:"};
    sawBlob = false;
    for (bool skipped = true; skipped;) {
        skipped = false;
        for (const char* wrapper : kWrappers) {
            if (const char* rest = skipSpacesThenStartsWithNoCase(text, wrapper)) {
                sawBlob = sawBlob || wrapper[0] == 'b';
                text = rest;
                skipped = true;
            }
        }
    }
    return text;
}

void UrlResolution::classify()
{
    bool sawBlob = false;
    const char* text = skipUrlWrapperPrefixes(m_url.text(), sawBlob);
    const char* rest = nullptr;
    m_port = 80;
    m_hostPort = 80;
    // Has to come before the plain "file:" test further down, which would match these URLs too and
    // skip the host handling.
    if ((rest = skipSpacesThenStartsWithNoCase(text, "file://"))) {
        m_kind = kUrlLocal;
        classifyFileUrl(rest);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "https:"))
        || (sawBlob && (rest = skipSpacesThenStartsWithNoCase(text, "https%3a")))) {
        m_kind = kUrlHttp;
        m_port = 443;
        classifyHostUrl(rest, true);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "http:"))
        || (sawBlob && (rest = skipSpacesThenStartsWithNoCase(text, "http%3a")))) {
        m_kind = kUrlHttp;
        classifyHostUrl(rest, true);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "ftp:"))) {
        m_kind = kUrlFtp;
        classifyHostUrl(rest, true);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "rtmp:")) || (rest = skipSpacesThenStartsWithNoCase(text, "rtmpt:"))
        || (rest = skipSpacesThenStartsWithNoCase(text, "rtmps:")) || (rest = skipSpacesThenStartsWithNoCase(text, "rtmfp:"))) {
        m_kind = kUrlRtmp;
        m_port = -1;
        // Set by hand, because classifyHostUrl() writes m_hostPort only when it looks for user
        // information.
        m_hostPort = -1;
        classifyHostUrl(rest, false);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "app:/"))) {
        m_kind = kUrlApp;
        classifyApplicationUrl(rest);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "app-storage:/"))) {
        m_kind = kUrlAppStorage;
        classifyApplicationUrl(rest);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "ad://"))) {
        m_kind = kUrlAd;
        m_port = -1;
        takeAuthority(rest);
    } else if ((rest = skipSpacesThenStartsWithNoCase(text, "file:"))) {
        // "file:" without its "//" still names a local file, never another class.
        m_kind = kUrlLocal;
        takeFilePath(*rest == '/' ? rest + 1 : rest);
    } else {
        classifyUnknownUrl(text);
    }
    classifyNetworkPath();
}

void UrlResolution::classifyUnknownUrl(const char* text)
{
    // A scheme the player does not serve gets a class of its own, so that
    // no rule for the base's class lets it through; a reference without a
    // scheme (a drive letter is none) keeps the base's class.
    if (urlSchemeLength(skipSpaces(text)) > 2) {
        m_kind = kUrlAd;
        m_port = -1;
    }
    m_authority.assignCString("");
    m_path.assignCString(text);
    // Reached by scheme-less text that inherited an application class. Its dot segments are
    // removed too, so "a/../b" ends as path "b" and, under kUrlApp, URL "app:/b".
    if (m_kind == kUrlApp || m_kind == kUrlAppStorage)
        normalizeApplicationPath();
}

// Turns a path that starts with two slashes of either kind and a host-like name into a share:
// "\\files.example\a" gives authority "files.example" and path "\a". The name must hold a dot or
// be all digits, so "\\server\a" keeps its class. In paths from takeFilePath() a plain '/' has
// become ':', so there the slashes come from backslashes or from escapes.
void UrlResolution::classifyNetworkPath()
{
    const char* path = m_path.text();
    if (m_kind == kUrlHttp || !path || !isSlash(path[0]) || !isSlash(path[1]))
        return;
    const char* name = path;
    while (isSlash(*name))
        ++name;
    const char* end = name;
    bool onlyDots = true;
    bool hasDot = false;
    bool onlyDigits = true;
    for (; *end && !isSlash(*end); ++end) {
        onlyDots = onlyDots && *end == '.';
        hasDot = hasDot || *end == '.';
        onlyDigits = onlyDigits && *end >= '0' && *end <= '9';
    }
    if (end == name || onlyDots || !(hasDot || onlyDigits))
        return;
    IPAddress address;
    // A name that reads as a private address keeps the class it had.
    if (parseAddressLiteral(address, name, static_cast<int32_t>(end - name), true) && address.isPrivate())
        return;
    // Copied before m_path is overwritten, as name points into it.
    m_authority.assign(name, static_cast<int32_t>(end - name));
    m_path.assignCString(end);
    m_kind = kUrlShare;
}

void UrlResolution::refuse()
{
    // Must come first, since it resets the class and the port that are set next.
    clear();
    m_kind = kUrlAd;
    m_port = -1;
}

void UrlResolution::classifyHostUrl(const char* afterScheme, bool withUserInfo)
{
    const char* authority = skipLeadingSlashes(afterScheme);
    if (withUserInfo) {
        int32_t hostPort = -1;
        if (!splitAuthority(authority, m_host, hostPort))
            m_host.assignCString("");
        m_hostPort = hostPort;
    }
    takeAuthority(authority);
}

void UrlResolution::takeAuthority(const char* text)
{
    int32_t port = -1;
    const char* after = splitHostPort(text, m_authority, port);
    // An unclosed '[' leaves no authority, and the whole text becomes the path.
    if (!after) {
        m_authority.assignCString("");
        m_path.assignCString(text);
        return;
    }
    if (port >= 0)
        m_port = port;
    m_path.assignCString(after);
}

void UrlResolution::classifyApplicationUrl(const char* afterPrefix)
{
    m_port = -1;
    if (*afterPrefix != '/') {
        m_path.assignCString(afterPrefix);
        normalizeApplicationPath();
        return;
    }
    takeAuthority(afterPrefix + 1);
    if (m_authority.length() > 0 && !m_authority.equalsCString("localhost")) {
        ZephylString path(m_authority);
        path.appendCString(m_path.text());
        m_path = path;
    } else if (m_path.text()[0] == '/') {
        m_path = m_path.substring(1, -1);
        if (!m_path.text())
            m_path.assignCString("");
    }
    m_authority.assignCString("");
    normalizeApplicationPath();
}

namespace {

// A segment of dots, escaped ones included: the file system reads them
// decoded.
int32_t dotSegmentLength(const char* begin, const char* end)
{
    // Any other character makes the answer 0, the same as for an empty segment. ".%2e" gives 2,
    // and "..." gives 3, which the caller keeps as a normal name.
    int32_t dots = 0;
    for (const char* p = begin; p < end; ++dots) {
        if (*p == '.')
            ++p;
        else if (end - p >= 3 && startsWithNoCase(p, "%2e"))
            p += 3;
        else
            return 0;
    }
    return dots;
}

} // namespace

// As the runtime host maps them: "." and ".." segments go, and a path that
// climbs above its folder, or keeps a ".." only a decoder would see, names
// nothing.
void UrlResolution::normalizeApplicationPath()
{
    const char* text = m_path.text();
    const char* query = text + std::strcspn(text, "?");
    std::vector<std::string> kept;
    bool sawDots = false;
    // The "<=" lets the segment that ends at the query or at the end of the text run too; begin
    // then steps one past query and the loop stops. Segments are copied as strings and the query
    // is appended before m_path is written, because text and query point into it.
    for (const char* begin = text; begin <= query;) {
        const char* end = begin;
        while (end < query && *end != '/')
            ++end;
        const int32_t dots = dotSegmentLength(begin, end);
        if (dots == 2 && kept.empty())
            return refuse();
        if (dots == 2)
            kept.pop_back();
        else if (dots != 1 && end > begin)
            kept.emplace_back(begin, end);
        sawDots = sawDots || dots == 1 || dots == 2;
        begin = end + 1;
    }
    // Without dot segments the path stays as written, empty segments included. With them
    // "dir/./a/../b.swf?x=1" becomes "dir/b.swf?x=1", and m_url is rebuilt to agree with it.
    if (sawDots) {
        std::string path;
        for (const std::string& segment : kept)
            path += (path.empty() ? "" : "/") + segment;
        path += query;
        m_path.assign(path.data(), static_cast<int32_t>(path.size()));
        m_url.assignCString(m_kind == kUrlApp ? "app:/" : "app-storage:/");
        m_url.appendCString(m_path.text());
    }
    // The loop above splits at '/' only. This scan also knows backslashes and escaped separators,
    // so "a\..\b", a single plain segment to the loop, is refused here.
    if (urlHasDotDotSegment(m_path.text(), true))
        refuse();
}

void UrlResolution::classifyFileUrl(const char* afterScheme)
{
    // A ':', '\' or '|' before the first '/' is a drive, not a host.
    const char* p = afterScheme;
    const bool bracketed = *p == '[';
    bool hasHost = true;
    while (*p && *p != '/') {
        if ((*p == ':' && !bracketed) || *p == '\\' || *p == '|') {
            hasHost = false;
            break;
        }
        ++p;
    }
    if (hasHost && bracketed && (p == afterScheme || p[-1] != ']'))
        hasHost = false;
    const char* source = afterScheme;
    // "host/dir/a" and "/dir/a" both leave "dir/a", the host being dropped. In "host//dir" both
    // slashes stay, a bare "host" leaves an empty path, and "C|/dir" is passed on whole.
    if (hasHost && *p == '/')
        source = p[1] == '/' ? p : p + 1;
    else if (hasHost)
        source = p;
    takeFilePath(source);
}

// Writes the path with ':' between folders and escapes decoded: "C|/dir/a%20b" becomes "C::dir:a
// b". Only the first '|' counts as a drive mark, and an escaped slash stays a '/'.
void UrlResolution::takeFilePath(const char* source)
{
    ZephylString path;
    path.assignCString("");
    bool barSeen = false;
    for (const char* s = source; *s; ++s) {
        if (*s == '%') {
            const int high = hexDigitValue(s[1]);
            const int low = high < 0 ? -1 : hexDigitValue(s[2]);
            // A malformed escape ends the path there: "a%zz/b" gives "a". The second digit is read
            // only after a valid first one, so the scan does not run past the terminator.
            if (low < 0)
                break;
            path.appendChar(static_cast<char>(high * 16 + low));
            s += 2;
        } else if (*s == '|' && !barSeen) {
            barSeen = true;
            path.appendChar(':');
        } else {
            path.appendChar(*s == '/' ? ':' : *s);
        }
    }
    m_path = path;
}

namespace {

// A dot or separator written as an escape; length 0 when p starts neither.
struct EscapeRead {
    enum Kind { kNone, kDot, kSeparator } kind;
    int32_t length;
};

EscapeRead readDotOrSeparator(const char* p)
{
    if (*p == '.')
        return {EscapeRead::kDot, 1};
    if (*p == '/' || *p == '\\')
        return {EscapeRead::kSeparator, 1};
    if (*p != '%')
        return {EscapeRead::kNone, 0};
    if (matchesNoCase(p, "%2f") || matchesNoCase(p, "%5c"))
        return {EscapeRead::kSeparator, 3};
    if (matchesNoCase(p, "%2e"))
        return {EscapeRead::kDot, 3};
    if (matchesNoCase(p, "%u002e") || matchesNoCase(p, "%c0%ae"))
        return {EscapeRead::kDot, 6};
    return {EscapeRead::kNone, 0};
}

// Tallies one segment: the dots, and whether anything else was in it. ".a" and "..." are ordinary;
// an empty segment and "." are neither ordinary nor "..".
struct SegmentScan {
    int32_t dots = 0;
    bool named = false;
    bool empty() const { return dots == 0 && !named; }
    bool isDotDot() const { return dots == 2 && !named; }
    bool isOrdinary() const { return named || dots > 2; }
};

} // namespace

bool urlHasDotDotSegment(const char* url, bool strict)
{
    if (!url)
        return false;
    SegmentScan segment;
    int32_t depth = 0;
    // Answers whether the finished segment decides the scan (true: "..").
    auto finishSegment = [&]() {
        const SegmentScan done = segment;
        segment = SegmentScan();
        if (strict)
            return done.isDotDot();
        if (done.isOrdinary()) {
            ++depth;
            return false;
        }
        if (!done.isDotDot())
            return false;
        if (depth < 2)
            return true;
        --depth;
        return false;
    };
    for (const char* p = url; *p;) {
        if (strict && *p == '?')
            return false;
        const EscapeRead read = readDotOrSeparator(p);
        if (read.kind == EscapeRead::kSeparator) {
            if (finishSegment())
                return true;
        } else if (read.kind == EscapeRead::kDot) {
            ++segment.dots;
        } else {
            segment.named = true;
        }
        p += read.length > 0 ? read.length : 1;
    }
    // The last segment has no separator after it to finish it, as in "a/..".
    return !segment.empty() && finishSegment();
}

namespace {

constexpr int32_t kMaxDotSegmentSeparators = 98;

bool isDotDotSegment(const char* begin, const char* end)
{
    int32_t dots = 0;
    for (const char* p = begin; p < end;) {
        if (*p == '.') {
            ++p;
        } else if (end - p >= 3 && matchesNoCase(p, "%2e")) {
            p += 3;
        } else {
            return false;
        }
        ++dots;
    }
    return dots == 2;
}

} // namespace

bool removeDotDotSegments(const char* url, ZephylString& out)
{
    const char* scheme = url ? std::strstr(url, "://") : nullptr;
    if (!scheme)
        return false;
    const char* rest = scheme + 3;
    const char* query = std::strchr(rest, '?');
    const char* end = query ? query : rest + std::strlen(rest);

    struct Segment {
        const char* begin;
        const char* end;
    };
    // 98 separators make at most 99 segments. The loop gives up when it meets one more '/', before
    // a hundredth could be stored.
    Segment kept[kMaxDotSegmentSeparators + 1];
    int32_t keptCount = 0;
    int32_t separators = 0;
    for (const char* begin = rest;; ++separators) {
        const char* slash = static_cast<const char*>(std::memchr(begin, '/', static_cast<size_t>(end - begin)));
        const char* segmentEnd = slash ? slash : end;
        if (keptCount > 0 && isDotDotSegment(begin, segmentEnd)) {
            if (keptCount == 1)
                return false;
            --keptCount;
        } else {
            kept[keptCount++] = {begin, segmentEnd};
        }
        if (!slash)
            break;
        if (separators == kMaxDotSegmentSeparators)
            return false;
        begin = slash + 1;
    }

    // Built apart from out, as the kept segments still point into url, which may be out's own
    // text.
    ZephylString result;
    result.assign(url, static_cast<int32_t>(rest - url));
    for (int32_t i = 0; i < keptCount; ++i) {
        if (i > 0)
            result.appendChar('/');
        result.appendBytes(kept[i].begin, static_cast<int32_t>(kept[i].end - kept[i].begin));
    }
    result.appendCString(end);
    out = result;
    return true;
}

} // namespace coreplayer
