/*
 * Checks and rewrites the text from which storage paths are made. The functions keep no state, and
 * a caller chains them: a raw name is validated and then normalized, parts are joined with
 * appendPathComponent, and the joined path is tested with pathEscapesRoot before it is escaped and
 * split. The helpers at the top compare ASCII letters without regard to case and measure dots and
 * separators in their plain and percent-written forms.
 */
#include "player/storage/shared/SharedObjectNames.h"

#include <cstring>
#include <vector>

#include "player/net/IPAddress.h"

namespace coreplayer {

namespace {

char lowerAscii(char c)
{
    // Changes ASCII letters only, so results do not depend on the locale.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCaseAt(const std::string& text, size_t at, const char* prefix)
{
    const size_t length = std::strlen(prefix);
    if (at + length > text.size())
        return false;
    for (size_t i = 0; i < length; ++i) {
        if (lowerAscii(text[at + i]) != lowerAscii(prefix[i]))
            return false;
    }
    return true;
}

// The length of a leading bracketed IPv6 literal, 0 without one.
size_t leadingAddressLiteral(const std::string& name)
{
    if (name.empty() || name[0] != '[')
        return 0;
    const size_t close = name.find(']');
    if (close == std::string::npos)
        return 0;
    IPAddress address;
    const std::string literal = name.substr(0, close + 1);
    if (!parseAddressLiteral(address, literal.c_str(), true) || address.kind() != IPAddress::kIPv6)
        return 0;
    // The count includes both brackets: "[::1]/a" gives 5.
    return close + 1;
}

bool isRefusedNameByte(unsigned char c)
{
    // The first test also settles the zero byte, which strchr would find as the end of its list.
    // Bytes of 0x80 and above are accepted here; escapeNonAsciiBytes deals with them later.
    return c < 0x20 || std::strchr("~&\\;:\"',<>? #", c) != nullptr;
}

const char kHexDigits[] = "0123456789ABCDEF";

void appendHex32(std::string& out, uint32_t value)
{
    for (int shift = 28; shift >= 0; shift -= 4)
        out += kHexDigits[(value >> shift) & 0xf];
}

uint32_t rotateLeft(uint32_t value, int count)
{
    // count has to be 1 to 31, because a shift by 32 is undefined; hashLongName uses 5 and 6.
    return (value << count) | (value >> (32 - count));
}

// The dot forms a climbing segment may be written in.
size_t dotLengthAt(const std::string& text, size_t at)
{
    if (at < text.size() && text[at] == '.')
        return 1;
    for (const char* form : {"%c0%ae", "%u002e", "%2e"}) {
        if (startsWithNoCaseAt(text, at, form))
            return std::strlen(form);
    }
    return 0;
}

size_t separatorLengthAt(const std::string& text, size_t at)
{
    if (at < text.size() && (text[at] == '/' || text[at] == '\\'))
        return 1;
    for (const char* form : {"%2f", "%5c"}) {
        if (startsWithNoCaseAt(text, at, form))
            return 3;
    }
    return 0;
}

bool isDotDotSegment(const std::string& segment)
{
    const size_t first = dotLengthAt(segment, 0);
    if (first == 0)
        return false;
    const size_t second = dotLengthAt(segment, first);
    // The two dots may be written differently: ".%2e" is 1 + 3 = 4 bytes and fills its segment.
    // "..a" does not match, since 2 is not 3.
    return second != 0 && first + second == segment.size();
}

std::vector<std::string> pathSegments(const std::string& path)
{
    // Starts with one empty segment, so a leading or doubled separator gives empty segments, which
    // pathEscapesRoot passes over.
    std::vector<std::string> segments(1);
    for (size_t i = 0; i < path.size();) {
        if (const size_t separator = separatorLengthAt(path, i)) {
            segments.emplace_back();
            i += separator;
        } else {
            segments.back() += path[i++];
        }
    }
    return segments;
}

} // namespace

bool isValidSharedObjectName(const std::string& name)
{
    if (name.empty())
        return false;
    const size_t start = leadingAddressLiteral(name);
    // Starts after the literal, whose colons would be refused otherwise.
    for (size_t i = start; i < name.size(); ++i) {
        if (isRefusedNameByte(static_cast<unsigned char>(name[i])))
            return false;
        if (name[i] == '/' && i + 1 < name.size() && name[i + 1] == '/')
            return false;
        // i == start is tested first, so name[i - 1] is not read when i is 0.
        const bool segmentStart = i == start || name[i - 1] == '/';
        if (segmentStart && name.compare(i, 3, "../") == 0)
            return false;
    }
    return true;
}

std::string normalizeSharedObjectName(const std::string& name)
{
    std::string text = name;
    const size_t literal = leadingAddressLiteral(text);
    // "[::1]" becomes "[__1]".
    for (size_t i = 0; i < literal; ++i) {
        if (text[i] == ':')
            text[i] = '_';
    }
    size_t start = 0;
    // Strips any mix of the two forms: "/.//a/b" loses "/", "./" and "/" in turn, and the "a/b"
    // left over is returned as "#a/b". start never passes the end of the text, which compare
    // requires.
    for (;;) {
        if (text.compare(start, 1, "/") == 0)
            start += 1;
        else if (text.compare(start, 2, "./") == 0)
            start += 2;
        else
            break;
    }
    text.erase(0, start);
    // isValidSharedObjectName refuses "#", so a valid name cannot carry this mark before it comes
    // here.
    if (text.find('/') != std::string::npos)
        return '#' + text;
    return text;
}

std::string escapeNonAsciiBytes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
            continue;
        }
        // 0xE9 becomes "E#9", three bytes for one.
        out += kHexDigits[byte >> 4];
        out += '#';
        out += kHexDigits[byte & 0xf];
    }
    return out;
}

std::string splitLongComponents(const std::string& path)
{
    constexpr size_t kLastPiece = 31;
    constexpr size_t kEarlierPiece = 30;
    std::string out;
    size_t start = 0;
    for (;;) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string component = path.substr(start, end - start);
        if (component.size() <= kLastPiece) {
            out += component;
        } else {
            // With 100 bytes, earlier is 69 and the pieces are 9, 30, 30 and a last one of 31.
            const size_t earlier = component.size() - kLastPiece;
            // The first piece takes what the 30-byte pieces leave over.
            size_t first = earlier % kEarlierPiece;
            // With 91 bytes, earlier is 60 and nothing is left over; a first piece of 0 would put
            // out a bare "#/".
            if (first == 0)
                first = kEarlierPiece;
            size_t at = 0;
            for (size_t piece = first; at < earlier; at += piece, piece = kEarlierPiece)
                out += component.substr(at, piece) + "#/";
            out += component.substr(at);
        }
        if (end == path.size())
            return out;
        out += '/';
        start = end + 1;
    }
}

// Runs two sums that differ in their rotation. "ab" gives 0x61 * 32 + 0x62 = 0xC82 and 0x61 * 64 +
// 0x62 = 0x18A2, so the result is "##00000C82000018A2". Paths that differ only in ASCII case get
// the same hash, and different paths may share one too, so a match has to be confirmed by the full
// name.
std::string hashLongName(const std::string& text)
{
    uint32_t first = 0;
    uint32_t second = 0;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(lowerAscii(c));
        first = rotateLeft(first, 5) + byte;
        second = rotateLeft(second, 6) + byte;
    }
    std::string out = "##";
    appendHex32(out, first);
    appendHex32(out, second);
    return out;
}

void appendPathComponent(std::string& path, const std::string& component)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    // "/a" and "//b" join as "/a/b". An empty component still adds the "/" when it is absent.
    size_t skip = 0;
    while (skip < 2 && skip < component.size() && component[skip] == '/')
        ++skip;
    path.append(component, skip, std::string::npos);
}

bool isFolderPrefixNoCase(const std::string& path, const std::string& prefix)
{
    if (path.empty() || prefix.empty())
        return false;
    // A slash at both ends makes the comparison stop at whole folders: "/ab/" does not begin with
    // "/a/", though "/ab" begins with "/a".
    auto asFolder = [](const std::string& text) {
        std::string folder = text.front() == '/' ? text : '/' + text;
        if (folder.back() != '/')
            folder += '/';
        return folder;
    };
    const std::string folderPath = asFolder(path);
    return startsWithNoCaseAt(folderPath, 0, asFolder(prefix).c_str());
}

std::string stripStreamingPrefix(const std::string& uri)
{
    size_t last = std::string::npos;
    for (size_t at = 0; at < uri.size(); ++at) {
        for (const char* scheme : {"rtmp://", "rtmps://", "rtmpt://"}) {
            if (startsWithNoCaseAt(uri, at, scheme))
                last = at;
        }
    }
    if (last == std::string::npos)
        return uri;
    const std::string tail = uri.substr(last);
    return tail.substr(0, tail.find('?'));
}

bool pathEscapesRoot(const std::string& path)
{
    int32_t depth = 0;
    for (const std::string& segment : pathSegments(path)) {
        if (isDotDotSegment(segment)) {
            // A ".." needs two levels before it. "a/b/../c" goes 2, 1, 2 and passes; "a/../b" is
            // refused at depth 1, and so is the second ".." of "a/b/../..".
            if (depth < 2)
                return true;
            --depth;
        } else if (!segment.empty() && segment != ".") {
            ++depth;
        }
    }
    return false;
}

std::string randomFolderName(const uint8_t bytes[8])
{
    static const char kAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    std::string name;
    // The mask gives 0 to 31, which fits the 32 characters. Each is reached by 8 byte values, so
    // evenly spread bytes give evenly spread letters.
    for (int i = 0; i < 8; ++i)
        name += kAlphabet[bytes[i] & 0x1f];
    return name;
}

} // namespace coreplayer
