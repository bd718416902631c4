/*
 * Judges a POST body by regular expressions, where true means refuse. A type without "multipart"
 * passes at once; otherwise boundaryOf takes the boundary from the type, delimiterLinesValid
 * checks how it stands in the body, and the body is split at it so that partPasses can check the
 * headers of the parts. In patterns with the x option blanks are only layout and a real blank is
 * escaped; %s stands for the escaped boundary.
 */
#include "player/net/MultipartCheck.h"

#include <cstring>
#include <string>
#include <vector>

#include "player/core/util/ZephylString.h"
#include "player/net/RegexText.h"

namespace coreplayer {

namespace {

int32_t lengthOf(const std::string& text)
{
    return static_cast<int32_t>(text.size());
}

// Whether the pattern matches; an engine error counts as a match, so that
// the caller refuses.
bool searchOrError(const std::string& text, const char* pattern, const char* options, RegexMatch& match,
                   const char* argument = nullptr)
{
    return regexSearch(text.data(), lengthOf(text), pattern, options, match, argument) != 0;
}

// Tries the bare form first, then the quoted one, which also allows blanks and marks such as "(",
// "/" and "?". "; boundary=abc" gives "abc"; a bare value must be followed by ";" or the end of
// the text.
bool boundaryOf(const std::string& contentType, std::string& boundary)
{
    RegexMatch match;
    static const char kPlain[] = " ; \\s* boundary \\s* = \\s*  ( [\\'\\+\\-\\.0-9A-Z\\_a-z]{1,70} )  ( ; | $ ) ";
    if (regexSearch(contentType.data(), lengthOf(contentType), kPlain, "ix", match) > 0)
        return regexCapture(contentType.data(), match, 1, boundary) > 0;
    static const char kQuoted[] = " ; \\s* boundary \\s* = \\s*  \" ( [\\ \\'\\(\\)\\+\\,\\-\\.\\/0-9\\:\\=\\?A-Z\\_a-z]{1,70} ) \"  ( ; | $ ) ";
    if (regexSearch(contentType.data(), lengthOf(contentType), kQuoted, "ix", match) <= 0)
        return false;
    return regexCapture(contentType.data(), match, 1, boundary) > 0 && boundary.back() != ' ';
}

bool onlyDashes(const std::string& boundary)
{
    return boundary.find_first_not_of('-') == std::string::npos;
}

bool delimiterLinesValid(const std::string& body, const std::string& boundary, const char* escaped)
{
    RegexMatch match;
    const int32_t inLine = regexSearch(body.data(), lengthOf(body), " (?<= [^\\x0D\\x0A] ) -- %s ", "sx", match, escaped);
    if (inLine < 0)
        return false;
    if (inLine > 0) {
        // A boundary of dashes matches again inside its own delimiter line.
        const int64_t start = match.offsets[0];
        // With the boundary "--", the closing line "\r\n------" at the start of a body matches at
        // offset 3, one dash late, and the three bytes before it are "\r\n-". Testing start >= 3
        // first keeps the compare position from going negative.
        const bool insideDelimiter = onlyDashes(boundary) && start >= 3 && body.compare(static_cast<size_t>(start - 3), 3, "\r\n-") == 0;
        if (!insideDelimiter)
            return false;
    }
    const int32_t followed = regexSearch(body.data(), lengthOf(body), " -- %s ( [\\ \\t]* [^\\x0D\\x0A\\ \\t]+ ) ", "sx", match, escaped);
    if (followed < 0)
        return false;
    std::string trailer;
    // The capture includes leading blanks, so "--X--" passes but "--X --" and "--Xy" do not.
    if (followed > 0 && (regexCapture(body.data(), match, 1, trailer) < 0 || trailer != "--"))
        return false;
    // "--X-- abc" gets past the check above, whose capture stops at the blank, and is caught here.
    return !searchOrError(body, " -- %s -- [\\ \\t]* [^\\x0D\\x0A\\ \\t]+ ", "sx", match, escaped);
}

bool headerLineRefused(const std::string& line)
{
    RegexMatch match;
    if (searchOrError(line, "multipart", "i", match))
        return true;
    const int32_t disposition = regexSearch(line.data(), lengthOf(line), " ^ \\s* Content-Disposition \\s* : \\s* ( .* ) ", "ix", match);
    if (disposition < 0)
        return true;
    std::string value;
    if (disposition == 0 || regexCapture(line.data(), match, 1, value) < 0)
        return false;
    // The word counts anywhere in the value, so even a field named "filename" is refused.
    return searchOrError(value, "filename", "i", match);
}

bool partPasses(const std::string& part)
{
    RegexMatch match;
    const int32_t noHeaders = regexSearch(part.data(), lengthOf(part), " ^ \\x0D\\x0A ", "sx", match);
    // The split has already taken the line break after the delimiter, so a leading CRLF is the
    // blank line of a part without headers.
    if (noHeaders != 0)
        return noHeaders > 0;
    std::string headers;
    if (regexSearch(part.data(), lengthOf(part), " ^ ( .+? \\x0D\\x0A )  ( \\x0D\\x0A | $ ) ", "sx", match) <= 0
        || regexCapture(part.data(), match, 1, headers) < 0)
        return false;
    // The split into lines below knows only CRLF, so a lone CR or LF would leave two lines looking
    // like one.
    if (searchOrError(headers, " \\x0D (?! \\x0A) ", "sx", match) || searchOrError(headers, " (?<! \\x0D) \\x0A ", "sx", match))
        return false;
    std::string unfolded;
    // Folded headers are joined before they are judged: with "filename=x" on a continuation line,
    // headerLineRefused would otherwise not see it as part of Content-Disposition.
    if (regexReplaceAll(headers.data(), lengthOf(headers), "  \\x0D\\x0A [\\ \\t]+ ", "sx", " ", 1, unfolded) < 0)
        return false;
    if (searchOrError(unfolded, " \\x0D\\x0A [^\\:\\x0D\\x0A]+ \\x0D\\x0A ", "sx", match))
        return false;
    std::vector<std::string> lines;
    if (regexSplit(unfolded.data(), lengthOf(unfolded), "\\x0D\\x0A", "s", lines) < 0)
        return false;
    for (const std::string& line : lines) {
        if (headerLineRefused(line))
            return false;
    }
    return true;
}

} // namespace

bool isSuspiciousMultipart(const char* contentType, const char* body, int32_t length)
{
    // Tested before the pointers, so null is accepted along with a length of 0.
    if (length == 0)
        return false;
    if (!contentType || !body || !*contentType || length < 0)
        return true;
    const std::string type = contentType;
    RegexMatch match;
    const int32_t multipart = regexSearch(type.data(), lengthOf(type), "multipart", "i", match);
    if (multipart <= 0)
        return multipart < 0;
    std::string boundary;
    if (!boundaryOf(type, boundary))
        return true;
    ZephylString escaped;
    regexEscape(boundary.data(), lengthOf(boundary), escaped);
    const std::string text(body, static_cast<size_t>(length));
    if (!delimiterLinesValid(text, boundary, escaped.text()))
        return true;
    std::vector<std::string> pieces;
    const int32_t count = regexSplit(text.data(), lengthOf(text),
                                     " ( \\x0D\\x0A )?  -- %s  ( -- )?  [\\ \\t]*  ( \\x0D\\x0A )? ", "sx", pieces, escaped.text());
    // One part between two delimiters makes three pieces, so fewer means no complete part; a
    // negative count lands here too. The first and last pieces lie outside the delimiters and are
    // not checked below.
    if (count < 3)
        return true;
    for (size_t i = 1; i + 1 < pieces.size(); ++i) {
        if (!partPasses(pieces[i]))
            return true;
    }
    return false;
}

} // namespace coreplayer
