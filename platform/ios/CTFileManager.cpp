#include "platform/ios/CTFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/host/folders/UserFolders.h"
#include "vm/platform/PlatformOutput.h"

namespace vyr {

namespace {

constexpr mode_t kNewFileMode = 0644;
// A folder made here never lets others write into it, whatever its parent
// allows: someone else's file or link in the Logs folder would take our lines.
constexpr mode_t kOthersMayWrite = S_IWGRP | S_IWOTH;

bool isFolder(const std::string& path, int& error)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0) {
        error = errno;
        return false;
    }
    error = S_ISDIR(status.st_mode) ? 0 : ENOTDIR;
    return error == 0;
}

int openRetrying(const std::string& path, int flags)
{
    int descriptor;
    do {
        descriptor = open(path.c_str(), flags | O_CLOEXEC, kNewFileMode);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor;
}

// The parent's permissions, owner and group are given to the new folder, as
// far as the system lets us; the folder works without them.
void copyFolderAttributes(const std::string& path, const std::string& parent)
{
    struct stat status;
    if (stat(parent.c_str(), &status) != 0)
        return;
    if (chmod(path.c_str(), status.st_mode & 07777 & ~kOthersMayWrite) != 0)
        TVgc::logMessage("setting the permissions of %s failed: %s\n", path.c_str(), std::strerror(errno));
    // Only a privileged process may give a folder away; others keep their own.
    if (chown(path.c_str(), status.st_uid, status.st_gid) != 0 && errno != EPERM)
        TVgc::logMessage("setting the owner of %s failed: %s\n", path.c_str(), std::strerror(errno));
}

} // namespace

int32_t fileErrorForErrno(int error)
{
    switch (error) {
    case EPERM:
        return kFileNotAFile;
    case ENOENT:
        return kFileMissing;
    case EACCES:
        return kFileAccessDenied;
    case EBUSY:
        return kFileInUse;
    case EEXIST:
        return kFileExists;
    case ENOTDIR:
        return kFileNotADirectory;
    case EINVAL:
    case ELOOP:
    case ENAMETOOLONG:
        return kFileIllegalPath;
    case ENOSPC:
    case EDQUOT:
        return kFileNoSpace;
    case EROFS:
        return kFileReadOnly;
    case ENOTEMPTY:
        return kFileFolderNotEmpty;
    default:
        return kFileIOError;
    }
}

AppendOnlyFile::AppendOnlyFile(CTFileManager& manager, int descriptor, std::string path)
    : m_manager(manager), m_descriptor(descriptor), m_path(std::move(path))
{
}

AppendOnlyFile::~AppendOnlyFile()
{
    if (m_descriptor >= 0 && !close())
        TVgc::logMessage("closing %s failed: %s\n", m_path.c_str(), std::strerror(errno));
}

bool AppendOnlyFile::appendIfSpace(const void* bytes, size_t length)
{
    double freeBytes = 0;
    double totalBytes = 0;
    if (m_descriptor < 0 || !m_manager.volumeSpace(m_path, freeBytes, totalBytes) ||
        freeBytes <= CTFileManager::kMinimumFreeBytes)
        return false;
    // Opened for appending: every write lands at the end, even when other
    // writers append to the same file.
    const char* at = static_cast<const char*>(bytes);
    size_t left = length;
    while (left > 0) {
        const ssize_t written = write(m_descriptor, at, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            m_manager.setLastError(written < 0 ? fileErrorForErrno(errno) : kFileIOError);
            return false;
        }
        at += written;
        left -= static_cast<size_t>(written);
    }
    return true;
}

bool AppendOnlyFile::close()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    // The descriptor is gone even when close reports a failure: never retried.
    if (descriptor < 0 || ::close(descriptor) == 0)
        return true;
    m_manager.setLastError(fileErrorForErrno(errno));
    return false;
}

bool CTFileManager::documentsFolder(std::string& path)
{
    return host::UserFolders::current().documentsFolder(path);
}

bool CTFileManager::logsFolder(std::string& path)
{
    if (!documentsFolder(path))
        return false;
    path += "/Logs";
    return createDirectories(path);
}

bool CTFileManager::createDirectories(const std::string& path)
{
    if (path.empty())
        return false;
    std::string prefix;
    size_t start = 0;
    if (path[0] == '/') {
        prefix = "/";
        start = 1;
    }
    while (start < path.size()) {
        const size_t slash = std::min(path.find('/', start), path.size());
        if (slash > start) {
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
    if (error != ENOENT) {
        setLastError(fileErrorForErrno(error));
        return false;
    }
    if (mkdir(path.c_str(), 0777) != 0) {
        error = errno;
        // Another thread may have made it meanwhile.
        if (error == EEXIST && isFolder(path, error))
            return true;
        setLastError(fileErrorForErrno(error));
        return false;
    }
    if (!parent.empty())
        copyFolderAttributes(path, parent);
    return true;
}

bool CTFileManager::volumeSpace(const std::string& path, double& freeBytes, double& totalBytes)
{
    struct statvfs volume;
    if (statvfs(path.c_str(), &volume) != 0)
        return false;
    freeBytes = static_cast<double>(volume.f_bavail) * static_cast<double>(volume.f_frsize);
    totalBytes = static_cast<double>(volume.f_blocks) * static_cast<double>(volume.f_frsize);
    return true;
}

std::unique_ptr<AppendOnlyFile> CTFileManager::openForAppend(const std::string& path, bool truncate)
{
    const int descriptor = openRetrying(path, O_WRONLY | O_CREAT | O_APPEND | (truncate ? O_TRUNC : 0));
    if (descriptor < 0) {
        setLastError(errno == EISDIR ? kFileNotAFile : fileErrorForErrno(errno));
        return nullptr;
    }
    return std::make_unique<AppendOnlyFile>(*this, descriptor, path);
}

bool CTFileManager::redirectErrorOutput(const std::string& path, bool truncate)
{
    // Opened apart first: a file that cannot be opened leaves the error
    // output where it was instead of closing it.
    const int descriptor = openRetrying(path, O_WRONLY | O_CREAT | (truncate ? O_TRUNC : O_APPEND));
    if (descriptor < 0) {
        setLastError(fileErrorForErrno(errno));
        return false;
    }
    // What the old output still buffers belongs to the old output.
    if (std::fflush(stderr) != 0)
        TVgc::logMessage("flushing the error output failed: %s\n", std::strerror(errno));
    int moved;
    do {
        moved = dup2(descriptor, STDERR_FILENO);
    } while (moved < 0 && (errno == EINTR || errno == EBUSY));
    if (moved < 0)
        setLastError(fileErrorForErrno(errno));
    // The error output holds its own copy of the file now.
    if (::close(descriptor) != 0)
        TVgc::logMessage("closing %s failed: %s\n", path.c_str(), std::strerror(errno));
    return moved >= 0;
}

} // namespace vyr
