/*
 * Decides what application content may use and maps its app:/ and app-storage:/ URLs to files. The
 * constructor compiles one pattern that isApplicationUrl matches against, and both URL methods ask
 * it first. They then split the URL, normalise its path so that it can't climb above its root, and
 * join the pieces again. Paths stay in escaped form throughout, apart from escaped slashes.
 */
#include "player/core/runtime/RuntimeHost.h"

// Must come before pcre2.h, which uses it to map unsuffixed names such as pcre2_match to the 8-bit
// functions.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cctype>
#include <vector>

#include "player/core/runtime/ApplicationRuntime.h"
#include "vm/core/String.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmObject.h"
#include "vm/gc/GCHeap.h"

namespace coreplayer {

namespace {

constexpr uint32_t kSecurityErrorClass = 22;
// The slash is required: "app:/a" matches, "app:a" does not.
constexpr const char kApplicationUrlPattern[] = "^(app|app-storage):/";

// What the application sandbox may use without further trust.
constexpr std::string_view kApplicationPermissions[] = {
    "file", "fileRead", "fileWrite", "fileAppstore", "filePathAccess", "fileTemp", "httpAll", "html", "window", "screen",
};

bool grantedToApplication(std::string_view permission)
{
    for (std::string_view granted : kApplicationPermissions)
        if (granted == permission)
            return true;
    return false;
}

// Only the text is lowered, so the prefix must be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
            return false;
    return true;
}

// A segment that names the current or the parent folder, escaped dots
// included: the file system reads them decoded.
bool isDots(std::string_view segment, size_t count)
{
    // Counts dots while the index moves one byte for '.' or three for "%2e"; thus "%2E." holds two
    // dots and names the parent folder. Any other byte makes the segment an ordinary name.
    size_t dots = 0;
    for (size_t i = 0; i < segment.size(); ++dots) {
        if (segment[i] == '.') {
            ++i;
        } else if (segment.size() - i >= 3 && segment[i] == '%' && segment[i + 1] == '2'
                   && (segment[i + 2] == 'e' || segment[i + 2] == 'E')) {
            i += 3;
        } else {
            return false;
        }
    }
    return dots == count;
}

// An escaped '/' is a separator to the file system, which reads the path
// decoded, so it splits segments here as well.
std::string withEscapedSlashesDecoded(std::string_view path)
{
    std::string decoded;
    decoded.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        if (path.size() - i >= 3 && path[i] == '%' && path[i + 1] == '2' && (path[i + 2] == 'f' || path[i + 2] == 'F')) {
            decoded += '/';
            // The loop's own step adds the third byte. Output is not scanned again, so "%252f"
            // stays as it is.
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    return decoded;
}

// The path without "." and ".." segments; none when ".." climbs above the
// folder the path starts in.
std::optional<std::string> normalisedPath(std::string_view escapedPath)
{
    const std::string decoded = withEscapedSlashesDecoded(escapedPath);
    const std::string_view path = decoded;
    // These views point into decoded, which must stay alive and unchanged until the path is
    // joined.
    std::vector<std::string_view> kept;
    size_t start = 0;
    // The bound includes the size so that an empty path, or the empty segment after a final '/',
    // still gets its turn; start then passes the size and the loop ends.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        if (isDots(segment, 2)) {
            // In "/a/../../b" the first ".." removes "a" and the second finds nothing left, so the
            // whole path is refused rather than clamped to the root.
            if (kept.empty())
                return std::nullopt;
            kept.pop_back();
        } else if (!segment.empty() && !isDots(segment, 1)) {
            // Empty and "." segments are dropped: "/a//./b/" becomes "/a/b", without its final
            // slash.
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string joined;
    for (std::string_view segment : kept) {
        joined += '/';
        joined += segment;
    }
    return joined.empty() ? std::string("/") : joined;
}

// A native folder as the path of a file URL. Readers decode the URL's
// path, so every byte that would start an escape, end the path or not
// belong in a URL is escaped; UTF-8 stays as it is, as in the player's
// other file URLs.
std::string folderUrlPath(std::string_view folder)
{
    constexpr std::string_view kKept = "/-._~";
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(folder.size());
    for (const char c : folder) {
        const auto byte = static_cast<unsigned char>(c);
        // The percent sign is not among the kept characters, so a folder name that contains "%20"
        // becomes "%2520" and decodes back to itself.
        if (byte >= 0x80 || std::isalnum(byte) || kKept.find(c) != std::string_view::npos) {
            out += c;
        } else {
            out += '%';
            // High half first: a space, 0x20, becomes "%20".
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        }
    }
    return out;
}

// Splits "scheme:/path?query" at the scheme's ":" and the first "?".
struct UrlParts {
    std::string_view scheme;
    std::string_view path;
    std::string_view query;
};

// The parts are views into the caller's text, which must outlive them. For "app:/a?x=1" the colon
// is at 3 and the question mark at 6, so the path is the 2 characters "/a". The query keeps its
// "?" and can be appended as it stands; without one it is empty.
UrlParts splitUrl(std::string_view url)
{
    const size_t colon = url.find(':');
    const size_t question = url.find('?');
    UrlParts parts;
    parts.scheme = url.substr(0, colon);
    parts.path = url.substr(colon + 1, question == std::string_view::npos ? std::string_view::npos : question - colon - 1);
    if (question != std::string_view::npos)
        parts.query = url.substr(question);
    return parts;
}

} // namespace

RuntimeHost::RuntimeHost(std::string applicationFolder, std::string storageFolder)
    : m_applicationFolder(std::move(applicationFolder)), m_storageFolder(std::move(storageFolder))
{
    int error = 0;
    PCRE2_SIZE offset = 0;
    // Caseless, so "APP:/a" is accepted too; that is why toFileUrl compares the scheme ignoring
    // case.
    m_pattern.code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(kApplicationUrlPattern), PCRE2_ZERO_TERMINATED,
                                   PCRE2_CASELESS, &error, &offset, m_pattern.compileContext());
    if (!m_pattern.code)
        TVgc::GCHeap::failInconsistentState("the application URL pattern does not compile");
    // Sized for this pattern and reused by each match, so two threads must not match through one
    // host at the same time.
    m_pattern.matchData = pcre2_match_data_create_from_pattern(m_pattern.code, m_pattern.general());
}

RuntimeHost::~RuntimeHost() = default;

void RuntimeHost::exitApplication(int32_t exitCode)
{
    // Without a runtime the request has no effect.
    if (m_runtime)
        m_runtime->exitApplication(exitCode);
}

// Null means the permission is granted; otherwise the result is a newly built error object, which
// is returned and not thrown here.
razuvez::Atom RuntimeHost::checkPermission(razuvez::Toplevel* toplevel, razuvez::String* permission,
                                           std::string_view sandboxType, bool applicationDefaultRecord)
{
    if (sandboxType == "runtime")
        return razuvez::nullObjectAtom;
    if (sandboxType == "application" && grantedToApplication(razuvez::StringUtf8View(permission).c_str()))
        return razuvez::nullObjectAtom;
    // Reached by the other sandbox types as well as by application content asking for something
    // outside the list; the host's setting and the caller's flag must both be true.
    if (m_trustApplicationDomain && applicationDefaultRecord)
        return razuvez::nullObjectAtom;
    razuvez::Atom argv[2] = {razuvez::nullObjectAtom, permission->toAtom()};
    return toplevel->builtinClass(kSecurityErrorClass)->construct(1, argv);
}

bool RuntimeHost::isApplicationUrl(std::string_view url)
{
    // The length is passed, so the text needs no terminator. A negative result covers both no
    // match and a matching error, and either one means false.
    const int matched = pcre2_match(m_pattern.code, reinterpret_cast<PCRE2_SPTR>(url.data()), url.size(), 0, 0,
                                    m_pattern.matchData, m_pattern.matchContext());
    return matched >= 0;
}

std::optional<std::string> RuntimeHost::toFileUrl(std::string_view url)
{
    if (!isApplicationUrl(url))
        return std::nullopt;
    const UrlParts parts = splitUrl(url);
    // The pattern has already limited the scheme to two, so whatever isn't app-storage is app.
    const bool storage = startsWithIgnoringCase(parts.scheme, "app-storage");
    const std::string& folder = storage ? m_storageFolder : m_applicationFolder;
    // An empty folder would turn the URL's path into one from the file system's root.
    if (folder.empty())
        return std::nullopt;
    const std::optional<std::string> path = normalisedPath(parts.path);
    if (!path)
        return std::nullopt;
    return "file://" + folderUrlPath(folder) + (*path == "/" ? "" : *path);
}

std::optional<std::string> RuntimeHost::resolveApplicationUrl(std::string_view relative, std::string_view base)
{
    // A colon anywhere in the relative text refuses it, which keeps out text with a scheme of its
    // own.
    if (!isApplicationUrl(base) || relative.find(':') != std::string_view::npos)
        return std::nullopt;
    // A leading '/' keeps only the base's scheme and colon; otherwise the base is kept up to its
    // last slash. From "app:/a/b/c.html", "../x.png" first joins to "app:/a/b/../x.png" and ends
    // as "app:/a/x.png", while "/x.png" gives "app:/x.png".
    const size_t cut = relative.starts_with('/') ? base.find(':') : base.rfind('/');
    // Has to be a named string, because the parts used in the return below are views into it.
    const std::string joined = std::string(base.substr(0, cut + 1)) + std::string(relative);
    const UrlParts parts = splitUrl(joined);
    const std::optional<std::string> path = normalisedPath(parts.path);
    if (!path)
        return std::nullopt;
    return std::string(parts.scheme) + ":" + *path + std::string(parts.query);
}

} // namespace coreplayer
