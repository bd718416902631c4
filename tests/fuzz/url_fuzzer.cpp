// Feeds arbitrary text to the URL record, the URL text functions, the
// address-literal parser, header blocks and the multipart body check, which
// all read what content and the network send. The first byte chooses the area. Beyond
// memory safety they keep their promises: a record set from its own URL is
// the same record, a canonical address reads back as itself, an application
// path never keeps a ".." and an empty body is never suspicious.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "player/net/HttpHeaders.h"
#include "player/net/IPAddress.h"
#include "player/net/MultipartCheck.h"
#include "player/net/UrlResolution.h"
#include "player/net/UrlText.h"

namespace {

using namespace coreplayer;

// Traps instead of using assert, so a broken promise stops the process even in builds that define
// NDEBUG.
void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

// Null text counts as equal to empty text, since strcmp must not be handed a null pointer.
bool same(const ZephylString& a, const ZephylString& b)
{
    return std::strcmp(a.text() ? a.text() : "", b.text() ? b.text() : "") == 0;
}

void checkRecord(const std::string& text, uint8_t selector)
{
    static const char* const kBases[] = {"http://a.example/d/m.swf", "app:/d/m.swf", "file:///d/m.swf", "rtmp://r/app", "dir/m.swf"};
    // The selector arrives already shifted right by two, so it lies in 0 to 63. An input byte of
    // 0x24 gives 9: base 4, "dir/m.swf", with bit 8 set for the third argument below.
    const UrlResolution base = UrlResolution::fromString(kBases[selector % 5], nullptr);
    const UrlResolution record = UrlResolution::fromString(text.c_str(), &base, selector & 8);
    require(record.kind() >= kUrlHttp && record.kind() <= kUrlAd);
    if (record.kind() == kUrlApp || record.kind() == kUrlAppStorage)
        require(!urlHasDotDotSegment(record.path().text(), true));
    const UrlResolution alone = UrlResolution::fromString(text.c_str(), nullptr);
    // Text that yields an empty URL has nothing to read back, so only a non-empty one must
    // reproduce its URL and kind.
    if (alone.url().length() > 0) {
        const UrlResolution again = UrlResolution::fromString(alone.url().text(), nullptr);
        require(same(again.url(), alone.url()) && again.kind() == alone.kind());
    }
    // From here on the results are dropped; the calls run only to expose crashes and bad memory
    // access.
    ZephylString out;
    record.hasAuthority(out);
    stripDefaultPort(record, out);
    record.requestUrlString();
    UrlResolution fromPath;
    fromPath.setFromPath(text.c_str(), selector & 16, selector & 32);
}

void checkLiteral(const std::string& text, bool bracketed)
{
    IPAddress address;
    // Refusing the text is a valid outcome; the promises below bind only accepted literals.
    if (!parseAddressLiteral(address, text.c_str(), bracketed))
        return;
    const ZephylString printed = formatAddressLiteral(address);
    IPAddress again;
    // The printed form is read with the flag true whatever mode the input used, so it must parse
    // in that mode.
    require(parseAddressLiteral(again, printed.text(), true));
    require(again.kind() == address.kind() && std::memcmp(again.bytes(), address.bytes(), 16) == 0);
    // Nothing is added around the literal, so its printed form must serve as a URL host as it
    // stands.
    ZephylString url(("http://" + std::string(printed.text()) + "/x").c_str());
    require(normalizeUrlHost(url));
}

void checkHeaders(const std::string& text, int form)
{
    const HttpHeaders headers(text.c_str(), form);
    std::vector<std::string> names;
    std::string value;
    if (headers.headerNames(names)) {
        for (const std::string& name : names)
            headers.value(name.c_str(), value);
    }
    bool multipart = false;
    headers.isSimpleRequest(multipart);
}

void checkTextFunctions(const std::string& text, uint8_t selector)
{
    checkHeaders(text, selector % 3);
    const size_t cut = text.find('\n');
    const std::string base = text.substr(0, cut);
    const std::string relative = cut == std::string::npos ? "" : text.substr(cut + 1);
    resolveRelativeUrl(base.c_str(), relative.c_str(), !base.empty() && base[0] != 'r');
    ZephylString out;
    urlComparisonForm(text.c_str(), out);
    pathToUrl(text.c_str(), out, true, false);
    decodeDotAndSlash(text.c_str(), out);
    fileUrlToPath(nullptr, text.c_str(), &out, true, true);
    hostToHttpUrl(text.c_str());
    escapeSpaces(text.c_str());
    removeDotDotSegments(text.c_str(), out);
}

void checkMultipart(const uint8_t* data, size_t size)
{
    const auto* bytes = reinterpret_cast<const char*>(data);
    const void* newline = std::memchr(bytes, '\n', size);
    const size_t typeLength = newline ? static_cast<size_t>(static_cast<const char*>(newline) - bytes) : size;
    const std::string contentType(bytes, typeLength);
    // For "a/b\nxyz" the type length is 3, the body starts at offset 4 and its length is 3.
    // Without a newline, body points one past the input and the length is 0.
    const char* body = bytes + typeLength + (newline ? 1 : 0);
    const int32_t bodyLength = static_cast<int32_t>(size - typeLength - (newline ? 1 : 0));
    isSuspiciousMultipart(contentType.c_str(), body, bodyLength);
    // The pointer may still have bytes behind it, so the answer must follow the length alone.
    require(!isSuspiciousMultipart(contentType.c_str(), body, 0));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t selector = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    // Cut at the first NUL, so the string's own end is the terminator that C-string readers see,
    // and an overrun leaves the text instead of landing in leftover input. The multipart check
    // takes the raw bytes, as a body may hold NULs.
    const std::string cText = text.substr(0, text.find('\0'));
    switch (selector & 3) {
    case 0: checkRecord(cText, selector >> 2); break;
    case 1: checkLiteral(cText, selector & 4); break;
    case 2: checkTextFunctions(cText, selector >> 2); break;
    default: checkMultipart(data + 1, size - 1); break;
    }
    return 0;
}
