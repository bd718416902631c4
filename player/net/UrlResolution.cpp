#include "player/net/UrlResolution.h"

#include <climits>
#include <cstring>

#include "player/core/util/AsciiCase.h"
#include "player/core/util/CStrings.h"

namespace coreplayer {

namespace {

bool isTrimmedSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const char lower = static_cast<char>(toLowerAsciiByte(static_cast<uint8_t>(c)));
    if (lower >= 'a' && lower <= 'f')
        return lower - 'a' + 10;
    return -1;
}

// Ports beyond int32 saturate rather than wrap into another port.
int32_t readPortDigits(const char*& p)
{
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

UrlResolution UrlResolution::fromString(const char* text, const UrlResolution* base)
{
    UrlResolution record;
    record.set(text, base);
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

void UrlResolution::set(const char* text, const UrlResolution* base)
{
    clear();
    if (base)
        m_kind = base->m_kind;
    m_url.assignCString(text ? text : "");
    classify();
}

const ZephylString& UrlResolution::domain() const
{
    return m_kind == kUrlHttp || m_kind == kUrlFtp ? m_host : m_authority;
}

ZephylString UrlResolution::requestUrlString() const
{
    const char* begin = m_url.text();
    const char* end = begin + m_url.length();
    while (begin < end && isTrimmedSpace(*begin))
        ++begin;
    while (end > begin && isTrimmedSpace(end[-1]))
        --end;
    ZephylString out;
    out.assignCString("");
    for (const char* p = begin; p < end; ++p) {
        if (*p == ' ')
            out.appendCString("%20");
        else
            out.appendChar(*p);
    }
    return out;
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
    } else {
        m_path.assignCString(text);
    }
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
    if (hasHost && *p == '/')
        source = p[1] == '/' ? p : p + 1;
    else if (hasHost)
        source = p;

    ZephylString path;
    path.assignCString("");
    bool barSeen = false;
    for (const char* s = source; *s; ++s) {
        if (*s == '%') {
            const int high = hexValue(s[1]);
            const int low = high < 0 ? -1 : hexValue(s[2]);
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
