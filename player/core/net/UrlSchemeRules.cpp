/*
 * Answers yes or no about a URL's raw text, a window name or a port number, and keeps no state
 * between calls. The tests do not call one another, and only hasMalformedScheme looks beyond its
 * argument: it may read the volumes folder, so its answer can change with what is mounted.
 */
#include "player/core/net/UrlSchemeRules.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "player/core/util/CStrings.h"
#include "player/net/UrlResolution.h"

namespace coreplayer {

namespace {

bool isAsciiLetterOrDigit(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool endsSchemeScan(char c)
{
    // The terminating null counts as an end, which keeps hasMalformedScheme's loop inside the
    // string.
    return c == 0 || c == ' ' || c == '#' || c == '/' || c == ';' || c == '=' || c == '?';
}

// Where the system mounts volumes by name. A host without the folder, or
// one whose folder cannot be read, has none: the stricter answer.
constexpr const char* kVolumesFolder = "/Volumes/";

bool beginsWithMountedVolumeName(const char* url)
{
    DIR* folder = opendir(kVolumesFolder);
    if (!folder)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        const size_t length = std::strlen(entry->d_name);
        // Dot entries are skipped, since "." would match every URL that begins with a dot. The
        // match is case-sensitive.
        if (entry->d_name[0] != '.' && std::strncmp(url, entry->d_name, length) == 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

} // namespace

bool isScriptLikeUrl(const char* url)
{
    bool sawBlob = false;
    const char* rest = skipUrlWrapperPrefixes(url ? url : "", sawBlob);
    const char* colon = std::strchr(rest, ':');
    if (!colon)
        return false;
    // Other characters are dropped before the match, so "java-script:" becomes "javascript" and
    // matches.
    std::string name;
    for (const char* p = rest; p < colon; ++p) {
        if (isAsciiLetterOrDigit(*p))
            name += *p;
    }
    // The size test keeps size() - 6 from wrapping; a bare "script" matches at offset 0.
    if (name.size() > 5 && equalsNoCase(name.c_str() + name.size() - 6, "script"))
        return true;
    return startsWithNoCase(name.c_str(), "data") || startsWithNoCase(name.c_str(), "vxcommand");
}

bool isSameWindowTarget(const char* window)
{
    return !window || !*window || equalsNoCase(window, "_self") || equalsNoCase(window, "_parent") || equalsNoCase(window, "_top");
}

bool isPrintUrl(const char* url)
{
    const char* text = url ? url : "";
    return skipSpacesThenStartsWithNoCase(text, "Print:") || skipSpacesThenStartsWithNoCase(text, "PrintAsBitmap:");
}

bool hasMalformedScheme(const char* url)
{
    bool foreignCharacter = false;
    for (const char* p = url; !endsSchemeScan(*p); ++p) {
        // The first ':' decides: "my_app:x" is malformed through its '_', "my-app:x" is not, and
        // in "a/b_c:d" the '/' ends the scan first.
        if (*p == ':')
            return foreignCharacter && !beginsWithMountedVolumeName(url);
        if (!isAsciiLetterOrDigit(*p) && *p != '-')
            foreignCharacter = true;
    }
    return false;
}

bool hasBlockedScheme(const char* url)
{
    static const char* const kBlocked[] = {"telnet:", "news:", "gopher:", "imap:", "nntp:", "snews:", "wais:", "pop3:",
        "rtsp:", "rlogin:", "mms:", "view-source:"};
    for (const char* scheme : kBlocked) {
        if (skipSpacesThenStartsWithNoCase(url, scheme))
            return true;
    }
    return false;
}

bool isBlockedPort(int32_t port, bool ftp)
{
    static const int32_t kBlocked[] = {1, 7, 9, 11, 13, 15, 17, 19, 20, 21, 22, 23, 25, 37, 42, 43, 53, 77, 79, 87, 95, 101,
        102, 103, 104, 109, 110, 111, 113, 115, 117, 119, 123, 135, 139, 143, 179, 389, 465, 512, 513, 514, 515, 526, 530,
        531, 532, 540, 556, 563, 587, 601, 636, 993, 995, 2049, 4045, 6000};
    // Has to precede the table, which lists 20 and 21 too; ftp is still refused 22.
    if (ftp && (port == 20 || port == 21))
        return false;
    return std::find(std::begin(kBlocked), std::end(kBlocked), port) != std::end(kBlocked);
}

bool isUrlShortcutPath(const char* url)
{
    // "a.url?x" gives 5 and compares from offset 1; "a?b.url" gives 1 and fails.
    const size_t end = std::strcspn(url, "#?");
    return end >= 4 && compareNoCaseN(url + end - 4, ".url", 4) == 0;
}

} // namespace coreplayer
