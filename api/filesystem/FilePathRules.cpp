/*
 * Does purely textual path work on slash-separated 16-bit strings; nothing here touches a file
 * system. splitParts and join are opposite ends of the same model: a path becomes a vector of
 * parts, the work is done on that vector, and the parts are joined again. normalizePath folds the
 * parts on a stack, while relativePath compares two part lists from the front. splitUri and
 * isUrlText look at URL text instead and do no folding. The functions keep no state between calls.
 */
#include "api/filesystem/FilePathRules.h"

namespace coreplayer::api {

namespace {

using Text = FilePathRules::Text;

constexpr char16_t kSeparator = u'/';

char16_t lowerAscii(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Only the text is lowered, so the prefix has to be written in lower case already. A text shorter
// than the prefix fails at the bounds check.
bool startsWithIgnoringCase(const Text& text, const char16_t* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size() || lowerAscii(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// "" and "." add nothing; ".." climbs while the stack stays deeper than the floor.
void walkPart(std::vector<Text>& stack, const Text& part, size_t floor)
{
    if (part.empty() || part == u".")
        return;
    if (part == u"..") {
        if (stack.size() > floor)
            stack.pop_back();
        return;
    }
    stack.push_back(part);
}

// Gives the text's size when no stop is found, so callers can subtract positions without handling
// npos.
size_t findFirstOf(const Text& text, const char16_t* stops, size_t from)
{
    const size_t at = text.find_first_of(stops, from);
    return at == Text::npos ? text.size() : at;
}

} // namespace

bool FilePathRules::isUrlText(const Text& text)
{
    return startsWithIgnoringCase(text, u"file:") || startsWithIgnoringCase(text, u"app:") ||
           startsWithIgnoringCase(text, u"app-storage:");
}

bool FilePathRules::pathIsRelative(const Text& path)
{
    return path.empty() || path[0] != kSeparator;
}

// "/a/b" covers "/a/b/c" but not "/a/bc", because the unit after the prefix must be a separator. A
// prefix that ends in "/" has already supplied it.
bool FilePathRules::pathHasPrefix(const Text& path, const Text& prefix)
{
    if (path == prefix)
        return true;
    if (path.size() <= prefix.size() || path.compare(0, prefix.size(), prefix) != 0)
        return false;
    return (!prefix.empty() && prefix.back() == kSeparator) || path[prefix.size()] == kSeparator;
}

FilePathRules::Text FilePathRules::normalizePath(const Text& path, const std::vector<Text>* components, bool bounded)
{
    std::vector<Text> stack;
    for (const Text& part : splitParts(path))
        walkPart(stack, part, 0);
    // With path "/a/b" and components "..", "..", "c", the bounded floor is 2 and the result is
    // "/a/b/c"; unbounded, both parts are popped and it is "/c".
    const size_t floor = bounded ? stack.size() : 0;
    if (components) {
        for (const Text& part : *components)
            walkPart(stack, part, floor);
    }
    // The result is absolute even for a relative input, and an empty stack gives "/".
    Text normalized(1, kSeparator);
    normalized += join(stack, 0);
    return normalized;
}

// A leading separator yields an empty first part: "/a/b" gives "", "a" and "b". relativePath
// relies on that part to recognise absolute paths.
std::vector<FilePathRules::Text> FilePathRules::splitParts(const Text& path)
{
    std::vector<Text> parts;
    if (path.empty())
        return parts;
    size_t start = 0;
    for (;;) {
        const size_t at = path.find(kSeparator, start);
        parts.push_back(path.substr(start, at == Text::npos ? Text::npos : at - start));
        if (at == Text::npos)
            return parts;
        start = at + 1;
    }
}

std::optional<FilePathRules::Text> FilePathRules::relativePath(const Text& from, const Text& to, bool dotDot)
{
    const std::vector<Text> origin = splitParts(from);
    const std::vector<Text> target = splitParts(to);
    if (!dotDot && target.size() < origin.size())
        return std::nullopt;
    size_t common = 0;
    while (common < origin.size() && common < target.size() && origin[common] == target[common])
        ++common;
    // From "/a" to "/a/b/c" two parts are common and the answer is "b/c". Equal paths give an
    // empty text, which differs from no answer.
    if (!dotDot) {
        if (common != origin.size())
            return std::nullopt;
        return join(target, common);
    }
    if (common == 0)
        return std::nullopt;
    // Two places that share only a mount point lie on different volumes.
    if (common <= 2 && origin.size() > 1 && origin[0].empty() && (origin[1] == u"mnt" || origin[1] == u"Volumes"))
        return std::nullopt;
    // One ".." for each origin part past the common ones: "/a/b" to "/a/c/d" gives "../c/d".
    std::vector<Text> way(origin.size() - common, u"..");
    way.insert(way.end(), target.begin() + std::ptrdiff_t(common), target.end());
    return join(way, 0);
}

FilePathRules::UriParts FilePathRules::splitUri(const Text& text)
{
    UriParts parts;
    size_t at = 0;
    const size_t schemeEnd = findFirstOf(text, u":/?#", 0);
    if (schemeEnd > 0 && schemeEnd < text.size() && text[schemeEnd] == u':') {
        parts.scheme = text.substr(0, schemeEnd);
        at = schemeEnd + 1;
    }
    if (text.compare(at, 2, u"//") == 0) {
        const size_t authorityEnd = findFirstOf(text, u"/?#", at + 2);
        parts.authority = text.substr(at + 2, authorityEnd - at - 2);
        at = authorityEnd;
    }
    parts.path = text.substr(at, findFirstOf(text, u"?#", at) - at);
    return parts;
}

FilePathRules::Text FilePathRules::join(const std::vector<Text>& parts, size_t first)
{
    Text joined;
    for (size_t i = first; i < parts.size(); ++i) {
        if (i > first)
            joined += kSeparator;
        joined += parts[i];
    }
    return joined;
}

} // namespace coreplayer::api
