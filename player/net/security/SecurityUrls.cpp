/*
 * Reduces a URL to the domain text the sandbox compares, and answers the yes-or-no tests on URLs.
 * urlSecurityDomain rewrites socket URLs and network paths into http form, calls itself once more,
 * and returns the parsed host or its superdomain. The sameSecurityDomain functions compare two
 * such results, while the https and settings-manager tests work on the URL text alone.
 */
#include "player/net/security/SecurityUrls.h"

#include <cstring>

#include "player/core/util/CStrings.h"
#include "player/net/IPAddress.h"
#include "player/net/UrlResolution.h"

namespace coreplayer {

namespace {

ZephylString superdomainOf(const ZephylString& host)
{
    // An address has no parent domain: its first number is not a label.
    IPAddress address;
    if (parseAddressLiteral(address, host.text(), host.length(), true))
        return host;
    const char* text = host.text();
    int32_t end = host.length();
    while (end > 0 && text[end - 1] == '.')
        --end;
    int32_t dots = 0;
    int32_t firstDot = -1;
    // Running from the right leaves firstDot at the leftmost dot, so just one label is cut:
    // "a.b.example.com" gives "b.example.com". A '%' met on the way returns the host whole.
    for (int32_t i = end - 1; i >= 0; --i) {
        if (text[i] == '%')
            return host;
        if (text[i] == '.') {
            ++dots;
            firstDot = i;
        }
    }
    if (dots < 2)
        return host;
    return ZephylString(text + firstDot + 1);
}

} // namespace

bool isNetworkUrl(const char* url)
{
    static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "rtmp://"};
    for (const char* prefix : kPrefixes) {
        if (skipSpacesThenStartsWithNoCase(url ? url : "", prefix))
            return true;
    }
    return false;
}

ZephylString urlSecurityDomain(const char* url, bool exact)
{
    const char* text = url ? url : "";
    ZephylString rewritten;
    if (const char* rest = skipSpacesThenStartsWithNoCase(text, "xmlsocket://")) {
        rewritten.format("http://%s/", rest);
        return urlSecurityDomain(rewritten.text(), exact);
    }
    if (!isNetworkUrl(text)) {
        const UrlResolution record = UrlResolution::fromString(text, nullptr);
        // Any other text comes back unchanged, so two such URLs share a domain only when their
        // whole texts match apart from case.
        if (record.kind() != kUrlShare)
            return ZephylString(text);
        rewritten.format("http://%s/", record.authority().text());
        return urlSecurityDomain(rewritten.text(), exact);
    }
    const UrlResolution record = UrlResolution::fromString(text, nullptr);
    const ZephylString& host = record.domain();
    return exact ? host : superdomainOf(host);
}

bool sameSecurityDomain(const char* first, const char* second, bool exact)
{
    return equalsNoCase(urlSecurityDomain(first, exact).text(), urlSecurityDomain(second, exact).text());
}

bool sameSecurityDomainForUrl(const char* text, const UrlResolution& other, bool exact)
{
    if (isNetworkUrl(text))
        return sameSecurityDomain(text, other.url().text(), exact);
    const UrlResolution record = UrlResolution::fromString(text, nullptr);
    return record.kind() == kUrlShare && sameSecurityDomain(text, other.url().text(), exact);
}

bool isHttpsUrl(const char* url)
{
    bool sawBlob = false;
    const char* text = skipUrlWrapperPrefixes(url ? url : "", sawBlob);
    return skipSpacesThenStartsWithNoCase(text, "https:") || (sawBlob && skipSpacesThenStartsWithNoCase(text, "https%3a"));
}

bool isSettingsManagerUrl(const char* url, const char* settingsManagerUrl)
{
    ZephylString normalized;
    if (!url || !removeDotDotSegments(url, normalized))
        return false;
    const char* after = startsWith(normalized.text(), settingsManagerUrl);
    if (!after)
        return false;
    const size_t addressLength = std::strlen(settingsManagerUrl);
    // The match must end at a path boundary: for an address ending in "/manager", "/manager?x"
    // passes and "/manager2" does not. An address ending in '/' has its boundary inside the prefix
    // already. The length test keeps an empty address from being read before its start.
    const bool addressEndsFolder = addressLength > 0 && settingsManagerUrl[addressLength - 1] == '/';
    return addressEndsFolder || *after == 0 || *after == '/' || *after == '?' || *after == '#';
}

} // namespace coreplayer
