/*
 * Implements the runtime's file services on POSIX calls: locating the container's folders, opening
 * streams, listing, copying, moving and deleting items, making temporary items and converting
 * between paths and URLs. Small helpers at the top wrap stat, open and text handling, and the
 * methods build on them; openStream stands behind the other open methods and transferItem behind
 * copy and move. Failures are commonly returned as false or null, with the errno translated by
 * failWith into the manager's last error. Folder paths obtained from the container are mostly
 * normalised to form C before they are handed out, while names used for disk access stay as they
 * were read.
 */
#include "platform/ios/CTFileManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <optional>
#include <vector>

#include "host/bundle/Bundle.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/PlatformFileStream.h"
#include "vm/platform/PlatformOutput.h"

namespace vyr {

namespace {

using coreplayer::FileManager;

constexpr mode_t kNewFileMode = 0644;
// Temporary items hold what the runtime keeps to itself.
constexpr mode_t kTempFileMode = 0600;
constexpr mode_t kTempFolderMode = 0700;
// A folder made here never lets others write into it, whatever its parent
// allows: someone else's file or link in the Logs folder would take our lines.
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;
constexpr size_t kLinkTextBytes = 1024;
constexpr const char* kTempItemTemplate = "/ZephylTmp.XXXXXX";
constexpr const char* kTempFileTemplate = "/temp.XXXXXX";
constexpr const char* kRuntimeTempFolder = "/.kelvane/Zephyl_Player";
// Escaped in a path made a URL: the characters never legal in URLs and those
// that would end or split its path.
constexpr const char* kPathUrlEscapes = " %<>\\^`\"{|}[];?:@&=+$,#";
constexpr const char* kUrlPathAllowed = "-._~!$&'()*+,;=:@/";
constexpr const char* kUrlQueryAllowed = "-._~!$&'()*+,;=:@/?";

bool statOf(const std::string& path, struct stat& status)
{
    return stat(path.c_str(), &status) == 0;
}

bool lstatOf(const std::string& path, struct stat& status)
{
    return lstat(path.c_str(), &status) == 0;
}

// Uses lstat, so a link whose target is gone still counts as something. Code about to create or
// replace an item needs this answer, because the name is taken; exists() follows the link and
// would report it missing.
bool somethingAt(const std::string& path)
{
    struct stat status;
    return lstatOf(path, status);
}

// The error tells three cases apart: 0 for a folder, the errno of stat (ENOENT when nothing is
// there), and ENOTDIR for an item of another kind. Links are followed, so a link to a folder is a
// folder here. Callers pass the error on to failWith or compare it with ENOENT.
bool isFolder(const std::string& path, int& error)
{
    struct stat status;
    if (!statOf(path, status)) {
        error = errno;
        return false;
    }
    error = S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    return error == 0;
}

// A signal may interrupt open before it finishes, which is no failure of the file, so the call is
// repeated. O_CLOEXEC keeps the descriptor from leaking into programs started later. The mode
// matters only when O_CREAT is among the flags, and the process's umask still reduces it.
int openRetrying(const std::string& path, int flags, mode_t mode = kNewFileMode)
{
    int descriptor;
    do {
        descriptor = open(path.c_str(), flags | O_CLOEXEC, mode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The parent's permissions, owner and group are given to the new folder, as
// far as the system lets us; the folder works without them.
void copyFolderAttributes(const std::string& path, const std::string& parent)
{
    struct stat status;
    if (!statOf(parent, status))
        return;
    // Keeps the permission and special bits and drops the write bits of group and others: a parent
    // of 0777 gives 0755, and one of 0750 stays 0750.
    if (chmod(path.c_str(), status.st_mode & 07777 & ~kOthersMayWrite) != 0)
        TVgc::logMessage("setting the permissions of %s failed: %s\n", path.c_str(), std::strerror(errno));
    // Only a privileged process may give a folder away; others keep their own.
    if (chown(path.c_str(), status.st_uid, status.st_gid) != 0 && errno != EPERM)
        TVgc::logMessage("setting the owner of %s failed: %s\n", path.c_str(), std::strerror(errno));
}

bool isAscii(const std::string& text)
{
    for (unsigned char c : text) {
        if (c >= 0x80)
            return false;
    }
    return true;
}

std::string lastComponent(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "/a/b" gives "/a", "/b" gives "/" rather than an empty text, and a bare "b" gives ".", so the
// result can be joined with a name again.
std::string folderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// An empty folder leaves the name as it is, which keeps a relative path relative; adding a "/"
// there would turn it into a path from the root.
std::string joined(const std::string& folder, const std::string& name)
{
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A folder that cannot be opened is reported as having no entries; the caller then tries the
// removal and gets the real error from the system.
bool folderHasEntries(const std::string& path)
{
    DIR* folder = opendir(path.c_str());
    if (!folder)
        return false;
    bool found = false;
    while (const dirent* entry = readdir(folder)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            found = true;
            break;
        }
    }
    closedir(folder);
    return found;
}

// Each byte that keep refuses becomes "%" and two upper-case digits, its high half first: a space,
// 0x20, becomes "%20". Characters of several bytes are escaped byte by byte.
std::string percentEscaped(const std::string& text, bool (*keep)(unsigned char))
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Bytes of non-ASCII characters stay unescaped here, unlike in the two filters below. A zero byte
// is escaped, because strchr also finds the terminator of the list.
bool keptInPathUrl(unsigned char c)
{
    return c >= 0x80 || std::strchr(kPathUrlEscapes, c) == nullptr;
}

bool keptInUrlPath(unsigned char c)
{
    // The test for zero is needed because strchr would match the list's terminator and let a zero
    // byte through. Limiting isalnum to ASCII makes bytes from 0x80 up get escaped whatever the
    // locale.
    return (c < 0x80 && std::isalnum(c)) || (c != 0 && std::strchr(kUrlPathAllowed, c) != nullptr);
}

bool keptInUrlQuery(unsigned char c)
{
    return (c < 0x80 && std::isalnum(c)) || (c != 0 && std::strchr(kUrlQueryAllowed, c) != nullptr);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// False when an escape is malformed.
bool percentDecoded(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two more characters after the "%", so "%4" at the end of the text is
        // refused, as is "%zz". For "%41" the value is 4 * 16 + 1 = 65, the letter A.
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0)
            return false;
        out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
        i += 2;
    }
    return true;
}

// The high bits of the lead byte give the length: 0xC3 >> 5 is 6, so one byte follows; 0xE2 >> 4
// is 14, so two follow; 0xF0 >> 3 is 30, so three follow. A continuation byte such as 0x80 cannot
// lead and yields npos.
size_t utf8TrailingBytes(unsigned char lead)
{
    if (lead < 0x80)
        return 0;
    if ((lead >> 5) == 6)
        return 1;
    if ((lead >> 4) == 14)
        return 2;
    return (lead >> 3) == 30 ? 3 : std::string::npos;
}

bool validUtf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        const size_t trailing = utf8TrailingBytes(static_cast<unsigned char>(text[i]));
        // The comparison with the bytes left, counting the lead byte, stops the loop below from
        // reading past the end when a sequence is cut short: a lone 0xC3 at the end has trailing 1
        // and one byte left, and is refused.
        if (trailing == std::string::npos || trailing >= text.size() - i)
            return false;
        for (size_t k = 1; k <= trailing; ++k) {
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        }
        i += trailing + 1;
    }
    return true;
}

// The path of a URL: after the scheme and the authority, before a query or
// fragment, unescaped, without a trailing "/".
bool pathOfUrl(const std::string& url, std::string& path)
{
    size_t at = 0;
    const size_t colon = url.find(':');
    // A colon marks a scheme only when the text before it starts with a letter and holds nothing
    // but letters, digits, "+", "-" and ".". In "a/b:c" the slash rules that out, and the whole
    // text is taken as the path.
    if (colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(url[0]))) {
        bool scheme = true;
        for (size_t i = 0; i < colon; ++i) {
            const unsigned char c = static_cast<unsigned char>(url[i]);
            scheme = scheme && (std::isalnum(c) || c == '+' || c == '-' || c == '.');
        }
        if (scheme)
            at = colon + 1;
    }
    if (url.compare(at, 2, "//") == 0)
        at = std::min(url.find('/', at + 2), url.size());
    // The cut is made before unescaping, so a "?" or "#" written as "%3F" or "%23" survives as
    // part of the name. A path of just "/" keeps its slash below.
    const size_t end = std::min(url.find_first_of("?#", at), url.size());
    if (!percentDecoded(url.substr(at, end - at), path) || !validUtf8(path))
        return false;
    if (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return true;
}

// Only "~" alone or "~/..." is expanded; "~name" is left untouched. When the home folder cannot be
// found the path also comes back unchanged.
std::string withHomeExpanded(const std::string& path, FileManager& files)
{
    if (path.empty() || path[0] != '~' || (path.size() > 1 && path[1] != '/'))
        return path;
    std::string home;
    if (!files.homeFolder(home))
        return path;
    return home + path.substr(1);
}

// The search resumes behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty.
void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The platform's standardisation: "." and ".." components go, repeated "/" too.
std::string standardized(const std::string& path)
{
    // Parts are kept on a stack from which ".." removes the last one: "/a/./b//c/.." ends as
    // "/a/b". At the root there is nothing to remove, so "/../a" becomes "/a". An empty result of
    // a relative path turns into ".".
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string out = path.empty() || path[0] != '/' ? "" : "/";
    for (size_t i = 0; i < parts.size(); ++i)
        out += (i ? "/" : "") + parts[i];
    return out.empty() ? "." : out;
}

// Takes the first entry in directory order that matches, so with several spellings on disk the
// choice depends on the file system. canonicalPath comes here only after the exact name was not
// found.
bool nameInFolderIgnoringCase(const std::string& folder, const std::string& name, std::string& found)
{
    DIR* listing = opendir(folder.empty() ? "." : folder.c_str());
    if (!listing)
        return false;
    bool matched = false;
    while (const dirent* entry = readdir(listing)) {
        if (strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            matched = true;
            break;
        }
    }
    closedir(listing);
    return matched;
}

class PosixListing final : public FileListing {
public:
    // The listing owns the directory handle from here on and closes it in its destructor; copying
    // is ruled out because two owners would close it twice.
    PosixListing(DIR* folder, std::string path) : m_folder(folder), m_path(std::move(path)) {}
    ~PosixListing() override { closedir(m_folder); }
    PosixListing(const PosixListing&) = delete;
    PosixListing& operator=(const PosixListing&) = delete;

    bool next(FileEntry& entry) override
    {
        while (const dirent* item = readdir(m_folder)) {
            if (std::strcmp(item->d_name, ".") == 0 || std::strcmp(item->d_name, "..") == 0)
                continue;
            entry.name = host::normalizedFormC(item->d_name);
            int error = 0;
            // The folder test uses the name exactly as the directory stores it. The normalised
            // entry.name may differ in its bytes and not be found on disk.
            entry.isFolder = isFolder(joined(m_path, item->d_name), error);
            return true;
        }
        return false;
    }

private:
    DIR* m_folder;
    std::string m_path;
};

} // namespace

// Returning false lets callers write the success test and the error in one expression, such as
// rmdir(...) == 0 || failWith(errno). The errno must be passed before another call can overwrite
// it.
bool CTFileManager::failWith(int error)
{
    setLastError(fileErrorForErrno(error));
    return false;
}

bool CTFileManager::documentsFolder(std::string& path)
{
    if (!host::ApplicationContainer::current().documentsFolder(path))
        return false;
    path = host::normalizedFormC(path);
    return true;
}

bool CTFileManager::homeFolder(std::string& path)
{
    if (!host::ApplicationContainer::current().rootFolder(path))
        return false;
    path = host::normalizedFormC(path);
    return true;
}

bool CTFileManager::desktopFolder(std::string& path)
{
    if (!homeFolder(path))
        return false;
    path += "/Desktop";
    return true;
}

bool CTFileManager::applicationSupportFolder(std::string& path)
{
    if (!host::ApplicationContainer::current().applicationSupportFolder(path))
        return false;
    path = host::normalizedFormC(path);
    return true;
}

bool CTFileManager::cachesFolder(std::string& path)
{
    if (!host::ApplicationContainer::current().cachesFolder(path))
        return false;
    path = host::normalizedFormC(path);
    return true;
}

bool CTFileManager::currentFolder(std::string& path)
{
    // Given a null buffer, getcwd allocates one of the needed size, which has to be released with
    // free, hence the deleter.
    const std::unique_ptr<char, decltype(&std::free)> current(getcwd(nullptr, 0), &std::free);
    if (!current)
        return failWith(errno);
    path = current.get();
    // A working folder of "/" says nothing useful about the application, so the home folder is
    // given in its place.
    if (path == "/")
        return homeFolder(path);
    path = host::normalizedFormC(path);
    return true;
}

// The container's tmp, made private to the user when it is first needed.
bool CTFileManager::systemTempFolder(std::string& path)
{
    if (!host::ApplicationContainer::current().temporaryFolder(path) || !createDirectories(path))
        return false;
    if (chmod(path.c_str(), kTempFolderMode) != 0)
        return failWith(errno);
    return true;
}

// Only puts the name together; whoever uses the folder must create it, for instance through
// createTempFileIn.
bool CTFileManager::runtimeTempFolder(std::string& path)
{
    if (!host::ApplicationContainer::current().temporaryFolder(path))
        return false;
    path += kRuntimeTempFolder;
    return true;
}

bool CTFileManager::logsFolder(std::string& path)
{
    if (!documentsFolder(path))
        return false;
    path += "/Logs";
    return createDirectories(path);
}

bool CTFileManager::bundleFolder(std::string& path)
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return false;
    path = bundle->folder();
    return true;
}

bool CTFileManager::createDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    int error = 0;
    // A dangling link counts as something here but not as a folder, so the call fails instead of
    // trying to create folders through it.
    if (somethingAt(path))
        return isFolder(path, error) || failWith(error);
    std::string prefix;
    size_t start = 0;
    if (path[0] == '/') {
        prefix = "/";
        start = 1;
    }
    while (start < path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
            // The parent is remembered before the next name is appended. For "/a/b" the steps are
            // "/a" with parent "/" and "/a/b" with parent "/a"; for the relative "a/b" the first
            // parent is empty, so no attributes are copied. Doubled slashes give empty parts,
            // which are skipped.
            const std::string parent = prefix;
            if (!prefix.empty() && prefix.back() != '/')
                prefix += '/';
            prefix.append(path, start, slash - start);
            if (!createMissingFolder(prefix, parent))
                return false;
        }
        start = slash + 1;
    }
    return true;
}

bool CTFileManager::createMissingFolder(const std::string& path, const std::string& parent)
{
    int error = 0;
    if (isFolder(path, error))
        return true;
    if (error != ENOENT)
        return failWith(error);
    // When the name has appeared since the test above, isFolder overwrites the error, so a file in
    // the way is reported as ENOTDIR rather than EEXIST.
    if (mkdir(path.c_str(), 0777) != 0) {
        error = errno;
        // Another thread may have made it meanwhile.
        if (error == EEXIST && isFolder(path, error))
            return true;
        return failWith(error);
    }
    if (!parent.empty())
        copyFolderAttributes(path, parent);
    return true;
}

std::unique_ptr<FileStream> CTFileManager::openFile(const std::string& path, uint32_t flags)
{
    return openStream(path, flags, false);
}

std::unique_ptr<FileStream> CTFileManager::openForRead(const std::string& path)
{
    return openFile(path, kOpenRead);
}

std::unique_ptr<AppendOnlyFile> CTFileManager::openForAppend(const std::string& path, bool truncate)
{
    std::unique_ptr<FileStream> stream =
        openStream(path, kOpenWrite | kOpenCreate | kOpenAtEnd | (truncate ? uint32_t(kOpenTruncate) : 0u), true);
    // The downcast holds because openStream creates nothing but PlatformFileStream objects. A null
    // stream passes through as a null result, with the last error already set by a failed open.
    return std::unique_ptr<AppendOnlyFile>(static_cast<PlatformFileStream*>(stream.release()));
}

std::unique_ptr<FileStream> CTFileManager::openTemporaryStream()
{
    // The empty path skips the folder test in openStream and is then replaced by the name of a
    // freshly made temporary file.
    std::unique_ptr<FileStream> stream = openFile("", kOpenRead | kOpenWrite | kOpenCreate | kOpenTemporary);
    if (stream)
        stream->setDeleteOnClose(true);
    return stream;
}

// A path is taken as it is written: a colon is part of a name here, never a
// folder separator, so no text reaches outside the folder it names.
std::unique_ptr<FileStream> CTFileManager::openStream(const std::string& requested, uint32_t flags, bool appendOnly)
{
    int error = 0;
    if (!requested.empty() && isFolder(requested, error)) {
        setLastError(kFileNotAFile);
        return nullptr;
    }
    if (!validOpenFlags(flags))
        return nullptr;
    std::string path = requested;
    // tmpFilePath has already created the file when it returns, so the open below works on an
    // existing empty file and any requested path is dropped.
    if ((flags & kOpenTemporary) && !tmpFilePath(path))
        return nullptr;
    const bool reads = flags & kOpenRead;
    const bool writes = flags & kOpenWrite;
    // Without the create flag a missing item is reported before open is tried. A dangling link
    // passes this test and gets its error from open.
    if (!(flags & kOpenCreate) && !somethingAt(path)) {
        setLastError(kFileMissing);
        return nullptr;
    }
    int mode = reads && writes ? O_RDWR : reads ? O_RDONLY : O_WRONLY;
    if (flags & kOpenCreate)
        mode |= O_CREAT;
    if (flags & kOpenTruncate)
        mode |= O_TRUNC;
    // With O_APPEND the system puts each write at the current end of the file, even when another
    // descriptor has written in between.
    if (appendOnly)
        mode |= O_APPEND;
    const int descriptor = openRetrying(path, mode);
    if (descriptor < 0) {
        setLastError(errno == EISDIR ? kFileNotAFile : fileErrorForErrno(errno));
        return nullptr;
    }
    return std::make_unique<PlatformFileStream>(*this, descriptor, path, appendOnly);
}

// Follows links, so a link to a missing target does not exist here although its name is taken.
bool CTFileManager::exists(const std::string& path)
{
    struct stat status;
    return statOf(path, status);
}

bool CTFileManager::isDirectory(const std::string& path)
{
    int error = 0;
    return isFolder(path, error);
}

bool CTFileManager::isHidden(const std::string& path)
{
    if (!exists(path)) {
        setLastError(kFileMissing);
        return false;
    }
    const std::string name = lastComponent(path);
    return !name.empty() && name[0] == '.';
}

bool CTFileManager::isSymbolicLink(const std::string& path)
{
    struct stat status;
    return lstatOf(path, status) && S_ISLNK(status.st_mode);
}

bool CTFileManager::fileSize(const std::string& path, uint64_t& size)
{
    struct stat status;
    if (!statOf(path, status))
        return false;
    size = static_cast<uint64_t>(status.st_size);
    return true;
}

// A folder counts as 0 bytes. Other items are opened for reading to get their length, so an
// unreadable file fails here while fileSize could still answer from its status.
bool CTFileManager::sizeOfPath(const std::string& path, uint64_t& size)
{
    if (isDirectory(path)) {
        size = 0;
        return true;
    }
    std::unique_ptr<FileStream> stream = openForRead(path);
    return stream && stream->getLength(size);
}

bool CTFileManager::fileTimes(const std::string& path, double& createdMs, double& modifiedMs)
{
    struct statx status;
    if (statx(AT_FDCWD, path.c_str(), 0, STATX_MTIME | STATX_BTIME, &status) != 0 ||
        !(status.stx_mask & STATX_MTIME)) {
        setLastError(kFileMissing);
        return false;
    }
    const auto ms = [](const statx_timestamp& time) {
        // Whole milliseconds only: 12 s and 345678901 ns give 12000 + 345 = 12345.
        return static_cast<double>(time.tv_sec) * 1000.0 + static_cast<double>(time.tv_nsec / 1000000);
    };
    modifiedMs = ms(status.stx_mtime);
    // Not every file system records a creation time; the mask tells whether one was delivered, and
    // the modification time stands in otherwise.
    createdMs = (status.stx_mask & STATX_BTIME) ? ms(status.stx_btime) : modifiedMs;
    return true;
}

// Reading is tested first, so a file that may be written but not read counts as having no access.
int32_t CTFileManager::accessRights(const std::string& path)
{
    if (!exists(path))
        return kAccessMissing;
    if (access(path.c_str(), R_OK) != 0)
        return kAccessNone;
    return access(path.c_str(), W_OK) == 0 ? kAccessReadWrite : kAccessRead;
}

std::unique_ptr<FileListing> CTFileManager::openListing(const std::string& folder, FileEntry& first)
{
    DIR* handle = opendir(folder.c_str());
    if (!handle)
        return nullptr;
    auto listing = std::make_unique<PosixListing>(handle, folder);
    // The first entry is fetched at once, so an empty folder gives null just like one that cannot
    // be opened. Dropping the listing closes the handle.
    if (!listing->next(first))
        return nullptr;
    return listing;
}

bool CTFileManager::rootFolder(FileEntry& root)
{
    root.name.assign(1, '/');
    root.isFolder = true;
    return true;
}

bool CTFileManager::deleteFile(const std::string& path)
{
    return unlink(path.c_str()) == 0 || failWith(errno);
}

// A move within the volume renames; across volumes the item is copied, then removed.
bool CTFileManager::removeItem(const std::string& path)
{
    // remove_all treats a missing path as success and removes a link itself rather than its
    // target. Callers that must report a missing item test for it beforehand.
    std::error_code error;
    std::filesystem::remove_all(path, error);
    return !error || failWith(error.value());
}

bool CTFileManager::moveFile(const std::string& newPath, const std::string& oldPath)
{
    if (newPath.empty() || oldPath.empty())
        return false;
    // A new name without a slash renames in place: "/a/b.txt" moved to "c.txt" ends as "/a/c.txt".
    const std::string destination =
        newPath.find('/') == std::string::npos ? joined(folderOf(oldPath), newPath) : newPath;
    // rename would silently replace an existing file, so a taken destination is refused first.
    if (somethingAt(destination)) {
        setLastError(kFileIOError);
        return false;
    }
    if (rename(oldPath.c_str(), destination.c_str()) == 0)
        return true;
    // EXDEV means that the two paths lie on different file systems, the one failure that copying
    // can get round. The source is removed only after the copy succeeded; if that removal fails,
    // both items remain.
    if (errno != EXDEV)
        return failWith(errno);
    std::error_code error;
    std::filesystem::copy(oldPath, destination,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    if (error)
        return failWith(error.value());
    return removeItem(oldPath);
}

// A link is unlinked, because rmdir refuses links even when they point to a folder.
bool CTFileManager::deleteEmptyFolder(const std::string& path)
{
    if (isSymbolicLink(path))
        return deleteFile(path);
    if (isAscii(path))
        return rmdir(path.c_str()) == 0 || failWith(errno);
    if (folderHasEntries(path)) {
        setLastError(kFileFolderNotEmpty);
        return false;
    }
    return std::remove(path.c_str()) == 0 || failWith(errno);
}

bool CTFileManager::deleteTree(const std::string& path)
{
    if (!somethingAt(path)) {
        setLastError(kFileMissing);
        return false;
    }
    return removeItem(path);
}

bool CTFileManager::deleteAnything(const std::string& path)
{
    if (!somethingAt(path)) {
        setLastError(kFileMissing);
        return false;
    }
    // The result of the removal is ignored on purpose of the test below: success means that
    // nothing is left under the name.
    removeItem(path);
    return !somethingAt(path);
}

bool CTFileManager::transferItem(const std::string& source, const std::string& destination, bool overwrite,
                                 bool move)
{
    if (!somethingAt(source)) {
        setLastError(kFileMissing);
        return false;
    }
    // Results of the deletions are not looked at here; whatever still occupies the destination is
    // caught by the next test. A link to a folder is deleted as a link, so the folder behind it
    // keeps its contents.
    if (overwrite && somethingAt(destination)) {
        if (isDirectory(destination) && !isSymbolicLink(destination))
            deleteTree(destination);
        else
            deleteFile(destination);
    }
    if (somethingAt(destination)) {
        setLastError(kFileCannotDelete);
        return false;
    }
    ensureParentFolder(*this, destination);
    if (move)
        return moveFile(destination, source);
    std::error_code error;
    std::filesystem::copy(source, destination,
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
                          error);
    return !error || failWith(error.value());
}

bool CTFileManager::copyItem(const std::string& source, const std::string& destination, bool overwrite)
{
    return transferItem(source, destination, overwrite, false);
}

bool CTFileManager::moveItem(const std::string& source, const std::string& destination, bool overwrite)
{
    return transferItem(source, destination, overwrite, true);
}

bool CTFileManager::createSymbolicLink(const std::string& target, const std::string& link)
{
    return symlink(target.c_str(), link.c_str()) == 0 || failWith(errno);
}

// A link text that fills the buffer may be cut: refused, never handed on.
bool CTFileManager::readSymbolicLink(const std::string& link, std::string& target)
{
    char text[kLinkTextBytes];
    const ssize_t length = readlink(link.c_str(), text, sizeof text);
    if (length < 0)
        return failWith(errno);
    if (static_cast<size_t>(length) == sizeof text)
        return failWith(ENAMETOOLONG);
    // readlink writes no terminator, so the length it returned decides where the text ends; the
    // longest accepted text has 1023 bytes.
    target.assign(text, static_cast<size_t>(length));
    return true;
}

bool CTFileManager::canonicalPath(std::string& path)
{
    if (isSymbolicLink(path)) {
        std::string target;
        if (!readSymbolicLink(path, target))
            return false;
        // A relative target is meant from the folder of the link: "/a/link" pointing to "b" gives
        // "/a/b". One link is followed, not a chain of them.
        path = host::normalizedFormC(target[0] == '/' ? target : joined(folderOf(path), target));
        return true;
    }
    const std::string clean = standardized(path);
    std::string current = clean[0] == '/' ? "/" : "";
    size_t start = clean[0] == '/' ? 1 : 0;
    while (start < clean.size()) {
        const size_t slash = std::min(clean.find('/', start), clean.size());
        const std::string part = clean.substr(start, slash - start);
        std::string name = part;
        // Each part is looked up as written and, failing that, without regard to case, and the
        // spelling found on disk is carried on. With "/Docs/ReadMe" stored, "/docs/readme" comes
        // back as "/Docs/ReadMe"; a part found neither way fails the call and leaves the path
        // unchanged.
        if (!somethingAt(joined(current, part)) && !nameInFolderIgnoringCase(current, part, name))
            return false;
        current = joined(current, name);
        start = slash + 1;
    }
    path = host::normalizedFormC(current);
    return true;
}

bool CTFileManager::volumeSpace(const std::string& path, double& freeBytes, double& totalBytes)
{
    struct statvfs volume;
    if (statvfs(path.c_str(), &volume) != 0)
        return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
    // bytes are 4096000. Multiplying as doubles avoids integer overflow on large volumes.
    freeBytes = static_cast<double>(volume.f_bavail) * static_cast<double>(volume.f_frsize);
    totalBytes = static_cast<double>(volume.f_blocks) * static_cast<double>(volume.f_frsize);
    return true;
}

bool CTFileManager::freeSpace(const std::string& path, double& freeBytes)
{
    double totalBytes = 0;
    return volumeSpace(path, freeBytes, totalBytes);
}

bool CTFileManager::pathToUrl(const std::string& path, std::string& url)
{
    url = "file://" + percentEscaped(withHomeExpanded(path, *this), keptInPathUrl);
    return true;
}

bool CTFileManager::pathToUrlByPlatform(const std::string& path, std::string& url)
{
    url = "file://" + percentEscaped(withHomeExpanded(path, *this), keptInUrlPath);
    if (url != "file://localhost/" && url != "file://" && url != "file:///" && url.back() == '/')
        url.pop_back();
    return true;
}

bool CTFileManager::urlToPath(const std::string& url, std::string& path)
{
    std::string text = url;
    // Existing escapes are undone first so that the escaping below does not double them; "%20"
    // would otherwise turn into "%2520".
    if (url.find('%') != std::string::npos && (!percentDecoded(url, text) || !validUtf8(text)))
        return false;
    text = percentEscaped(text, keptInPathUrl);
    replaceAll(text, "%3A//", "://");
    return pathOfUrl(text, path);
}

bool CTFileManager::urlToPathKeepQuery(const std::string& url, std::string& path)
{
    std::string text = url;
    if (url.find('%') != std::string::npos && (!percentDecoded(url, text) || !validUtf8(text)))
        return false;
    text = percentEscaped(text, keptInUrlQuery);
    // The filter let "?" through, and pathOfUrl would cut the text there. Escaped, it ends up as a
    // part of the path.
    replaceAll(text, "?", "%3F");
    return pathOfUrl(text, path);
}

bool CTFileManager::createTempItem(const std::string& folder, bool folderKind, std::string& path)
{
    std::vector<char> name(folder.begin(), folder.end());
    // The extra character copied is the terminator: mkstemp and mkdtemp need a writable C string,
    // in which they replace the six X in place.
    name.insert(name.end(), kTempItemTemplate, kTempItemTemplate + std::strlen(kTempItemTemplate) + 1);
    if (folderKind) {
        if (!mkdtemp(name.data()))
            return failWith(EIO);
    } else {
        const int descriptor = mkstemp(name.data());
        if (descriptor < 0)
            return failWith(EIO);
        if (close(descriptor) != 0)
            TVgc::logMessage("closing %s failed: %s\n", name.data(), std::strerror(errno));
    }
    path = name.data();
    // mkstemp and mkdtemp already make them private; the modes say so for any libc.
    if (chmod(path.c_str(), folderKind ? kTempFolderMode : kTempFileMode) != 0)
        TVgc::logMessage("setting the permissions of %s failed: %s\n", path.c_str(), std::strerror(errno));
    return true;
}

bool CTFileManager::createTempFile(std::string& path)
{
    std::string folder;
    return systemTempFolder(folder) && createTempItem(folder, false, path);
}

bool CTFileManager::createTempFolder(std::string& path)
{
    std::string folder;
    return systemTempFolder(folder) && createTempItem(folder, true, path);
}

bool CTFileManager::createTempFileIn(const std::string& folder, std::string& path)
{
    return createDirectories(folder) && createTempItem(folder, false, path);
}

// The folder must exist already; unlike createTempFileIn, this does not create it.
bool CTFileManager::createTempFolderIn(const std::string& folder, std::string& path)
{
    return createTempItem(folder, true, path);
}

bool CTFileManager::tmpFilePath(std::string& path)
{
    std::string folder;
    if (!systemTempFolder(folder))
        return false;
    std::vector<char> name(folder.begin(), folder.end());
    name.insert(name.end(), kTempFileTemplate, kTempFileTemplate + std::strlen(kTempFileTemplate) + 1);
    const int descriptor = mkstemp(name.data());
    if (descriptor < 0)
        return false;
    if (close(descriptor) != 0)
        TVgc::logMessage("closing %s failed: %s\n", name.data(), std::strerror(errno));
    path = name.data();
    return true;
}

bool CTFileManager::linkRenamedContentFolder(const std::string& path)
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle || path.empty() || somethingAt(path))
        return false;
    // If the bundle names its content, the link is made only when the requested path has that same
    // last component. Without the entry this check is skipped.
    if (const std::optional<host::InfoValue> content = bundle->infoValue("CTInitialWindowContent")) {
        if (!content->isString() || lastComponent(content->text()) != lastComponent(path))
            return false;
    }
    // For an executable named App and the path "/b/Old.swf", the folder "/b/App.swf" is looked for
    // and "/b/Old.swf" becomes a link to it.
    const std::string sibling = joined(folderOf(path), bundle->executableName() + ".swf");
    if (!isDirectory(sibling))
        return false;
    return createSymbolicLink(sibling, path);
}

bool CTFileManager::redirectErrorOutput(const std::string& path, bool truncate)
{
    // Opened apart first: a file that cannot be opened leaves the error
    // output where it was instead of closing it.
    const int descriptor = openRetrying(path, O_WRONLY | O_CREAT | (truncate ? O_TRUNC : O_APPEND));
    if (descriptor < 0)
        return failWith(errno);
    // What the old output still buffers belongs to the old output.
    if (std::fflush(stderr) != 0)
        TVgc::logMessage("flushing the error output failed: %s\n", std::strerror(errno));
    int moved;
    // dup2 closes the old error output and puts the new file in its place in one step. On Linux,
    // EBUSY can arise from a race with an open in another thread, so it is retried like an
    // interruption.
    do {
        moved = dup2(descriptor, STDERR_FILENO);
    } while (moved < 0 && (errno == EINTR || errno == EBUSY));
    // The error is recorded before the close below, which may change errno.
    if (moved < 0)
        setLastError(fileErrorForErrno(errno));
    // The error output holds its own copy of the file now.
    if (::close(descriptor) != 0)
        TVgc::logMessage("closing %s failed: %s\n", path.c_str(), std::strerror(errno));
    return moved >= 0;
}

} // namespace vyr
