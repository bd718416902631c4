/*
 * Stores header lines as one string and parses them again on each query. The constructor
 * normalizes its input by form, and headerNames, value and isSimpleRequest then scan the held text
 * without changing it. The static body check builds a temporary block from a stream's request
 * headers, to look up the content type with the same code.
 */
#include "player/net/HttpHeaders.h"

#include <cstring>

#include "player/core/util/CStrings.h"
#include "player/net/MultipartCheck.h"
#include "player/net/loader/URLStream.h"

namespace coreplayer {

namespace {

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

// RFC 7230 tchar; bytes from 0x80 are not token characters.
bool isTokenChar(unsigned char c)
{
    if (c >= 0x80 || c <= ' ' || c == 0x7f)
        return false;
    return !std::strchr("\"(),/:;<=>?@[\\]{}", c);
}

size_t skipLineBreaks(const std::string& text, size_t at)
{
    while (at < text.size() && isLineBreak(text[at]))
        ++at;
    return at;
}

size_t findLineBreak(const std::string& text, size_t at)
{
    while (at < text.size() && !isLineBreak(text[at]))
        ++at;
    return at;
}

// Skips the whole run of line breaks after the first line, so "HTTP/1.1 200 OK", CR LF, "Server:
// a" leaves "Server: a". A text of one line leaves nothing.
std::string textAfterFirstLine(const char* text)
{
    const std::string all(text);
    return all.substr(skipLineBreaks(all, findLineBreak(all, 0)));
}

// The header name at the start of the line, then ':' (ASCII case folded).
const char* valueAfterName(const std::string& line, const char* name)
{
    const char* rest = startsWithNoCase(line.c_str(), name);
    return rest && *rest == ':' ? rest + 1 : nullptr;
}

bool isSimpleContentType(const char* value, bool& isMultipart)
{
    static const char* const kSimpleTypes[] = {"application/x-www-form-urlencoded", "multipart/form-data", "text/plain"};
    value += std::strspn(value, "\t \r\n");
    for (const char* type : kSimpleTypes) {
        const char* rest = startsWithNoCase(value, type);
        // The type must end where the match ends: "text/plain; charset=utf-8" passes, but
        // "text/plainer" doesn't.
        if (!rest || isTokenChar(static_cast<unsigned char>(*rest)))
            continue;
        // Comparing pointers is enough, as type is a copy of the table's own entry.
        if (type == kSimpleTypes[1])
            isMultipart = true;
        return true;
    }
    return false;
}

bool isSimpleLine(const std::string& line, bool& isMultipart)
{
    // valueAfterName wants the ':' right after the name, so "Accept" doesn't match an
    // "Accept-Charset" line.
    for (const char* name : {"Accept", "Accept-Language", "Content-Language"}) {
        if (valueAfterName(line, name))
            return true;
    }
    const char* contentType = valueAfterName(line, "Content-Type");
    return contentType && isSimpleContentType(contentType, isMultipart);
}

} // namespace

HttpHeaders::HttpHeaders(const char* text, int form)
{
    // Null or empty text leaves the block without headers, as does an unknown form below.
    if (!text || !*text)
        return;
    switch (form) {
    case kHeaderLines:
        m_text = text;
        break;
    case kContentType:
        m_text = std::string("Content-Type: ") + text;
        break;
    case kAfterFirstLine:
        m_text = textAfterFirstLine(text);
        break;
    default:
        return;
    }
    if (!m_text.empty() && !isLineBreak(m_text.back()))
        m_text += "\r\n";
}

bool HttpHeaders::headerNames(std::vector<std::string>& names) const
{
    names.clear();
    size_t at = 0;
    while (at < m_text.size()) {
        const size_t colon = m_text.find(':', at);
        if (colon == std::string::npos) {
            names.clear();
            return false;
        }
        names.push_back(m_text.substr(at, colon - at));
        // The search for the line's end starts at the colon, so further colons in a value are
        // passed over: "Host: a:80" yields just "Host".
        at = skipLineBreaks(m_text, findLineBreak(m_text, colon));
    }
    return !names.empty();
}

bool HttpHeaders::value(const char* name, std::string& out) const
{
    bool found = false;
    out.clear();
    const size_t nameLength = std::strlen(name);
    for (size_t at = 0; at < m_text.size(); at = m_text.find('\n', at)) {
        if (m_text[at] == '\n')
            ++at;
        // The ':' test rejects longer names that begin with the one sought.
        if (compareNoCaseN(m_text.c_str() + at, name, int32_t(nameLength)) != 0 || m_text[at + nameLength] != ':')
            continue;
        size_t start = at + nameLength + 1;
        while (start < m_text.size() && std::strchr("\t \r\n", m_text[start]))
            ++start;
        // Repeated headers are joined in text order: two Accept lines with a and b give "a, b".
        if (found)
            out += ", ";
        out += m_text.substr(start, findLineBreak(m_text, start) - start);
        found = true;
    }
    return found;
}

// An empty block counts as simple. isMultipart may already be true when a later line makes the
// result false.
bool HttpHeaders::isSimpleRequest(bool& isMultipart) const
{
    isMultipart = false;
    for (size_t at = skipLineBreaks(m_text, 0); at < m_text.size();) {
        const size_t end = findLineBreak(m_text, at);
        if (!isSimpleLine(m_text.substr(at, end - at), isMultipart))
            return false;
        at = skipLineBreaks(m_text, end);
    }
    return true;
}

bool HttpHeaders::bodyMatchesContentType(const URLStream& stream)
{
    if (!stream.hasBody())
        return false;
    std::string contentType;
    // The stream's request headers are read as text that starts with the content type value, so
    // the constructor puts the header name in front and value() can find it.
    if (!HttpHeaders(stream.requestHeaders().c_str(), kContentType).value("Content-Type", contentType))
        return false;
    const std::vector<uint8_t>& body = stream.body();
    const std::string text(body.begin(), body.end());
    return !isSuspiciousMultipart(contentType.c_str(), text.c_str(), int32_t(text.size()));
}

} // namespace coreplayer
