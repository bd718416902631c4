#include "player/net/security/SecurityUrls.h"

#include <cstring>

#include "player/core/util/CStrings.h"
#include "player/net/IPAddress.h"
#include "player/net/UrlResolution.h"

namespace coreplayer {

namespace {

bool hasNetworkPrefix(const char* url)
{
    static const char* const kPrefixes[] = {"http://", "https://", "ftp://", "rtmp://"};
    for (const char* prefix : kPrefixes) {
        if (skipSpacesThenStartsWithNoCase(url, prefix))
            return true;
    }
    return false;
}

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

ZephylString urlSecurityDomain(const char* url, bool exact)
{
    const char* text = url ? url : "";
    if (const char* rest = skipSpacesThenStartsWithNoCase(text, "xmlsocket://")) {
        ZephylString rewritten;
        rewritten.format("http://%s/", rest);
        return urlSecurityDomain(rewritten.text(), exact);
    }
    if (!hasNetworkPrefix(text))
        return ZephylString(text);
    const UrlResolution record = UrlResolution::fromString(text, nullptr);
    const ZephylString& host = record.domain();
    return exact ? host : superdomainOf(host);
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
    const bool addressEndsFolder = addressLength > 0 && settingsManagerUrl[addressLength - 1] == '/';
    return addressEndsFolder || *after == 0 || *after == '/' || *after == '?' || *after == '#';
}

} // namespace coreplayer
