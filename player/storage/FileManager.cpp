/*
 * Checks open flags and paths, and builds helpers for whole files and folders on FileManager's
 * virtual calls, so they work with whichever manager is passed in. The helpers hold their streams
 * in unique_ptrs, which release them on every return.
 */
#include "player/storage/FileManager.h"

namespace coreplayer {

namespace {

constexpr uint32_t kKnownFlags = FileManager::kOpenRead | FileManager::kOpenWrite | FileManager::kOpenCreate |
                                 FileManager::kOpenTruncate | FileManager::kOpenAtEnd |
                                 FileManager::kOpenTemporary;
constexpr uint32_t kFlagsThatWrite =
    FileManager::kOpenCreate | FileManager::kOpenTruncate | FileManager::kOpenAtEnd | FileManager::kOpenTemporary;
constexpr uint64_t kLargestWholeFile = 0xFFFFFFFFu;
constexpr int kCanonicalRounds = 30;

} // namespace

bool FileManager::validOpenFlags(uint32_t flags)
{
    if ((flags & (kOpenRead | kOpenWrite)) == 0 || (flags & ~kKnownFlags) != 0)
        return false;
    // Creating, truncating, starting at the end and temporary files each need kOpenWrite: 0x21 is
    // refused, 0x22 passes.
    return (flags & kFlagsThatWrite) == 0 || (flags & kOpenWrite) != 0;
}

bool writeFileBytes(FileManager& files, const std::string& path, const void* bytes, size_t length, bool truncate)
{
    std::unique_ptr<AppendOnlyFile> file = files.openForAppend(path, truncate);
    if (!file)
        return false;
    const bool written = file->appendIfSpace(bytes, length);
    // close() comes first so that it runs even after a failed append; either failure fails the
    // write.
    return file->close() && written;
}

bool readFileBytes(FileManager& files, const std::string& path, void* buffer, size_t length)
{
    std::unique_ptr<FileStream> stream = files.openForRead(path);
    size_t count = 0;
    // There is a single read, so a short count is a failure even though the buffer may already be
    // partly filled.
    return stream && stream->read(buffer, length, count) && count == length;
}

bool readWholeFile(FileManager& files, const std::string& path, std::string& bytes)
{
    std::unique_ptr<FileStream> stream = files.openForRead(path);
    uint64_t length = 0;
    if (!stream || !stream->getLength(length) || length > kLargestWholeFile)
        return false;
    bytes.assign(static_cast<size_t>(length), '\0');
    size_t done = 0;
    // A read may deliver less than was asked for, so reading goes on until the reported length is
    // reached. A count of 0 before that means the file ended early.
    while (done < bytes.size()) {
        size_t count = 0;
        if (!stream->read(bytes.data() + done, bytes.size() - done, count) || count == 0)
            return false;
        done += count;
    }
    return true;
}

bool ensureParentFolder(FileManager& files, const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return false;
    // For "/name" the slash is at index 0 and the substring would be empty, so the root is named
    // outright.
    return files.createDirectories(slash == 0 ? std::string("/") : path.substr(0, slash));
}

bool canonicalizeFully(FileManager& files, std::string& path)
{
    // One call resolves links by one step only, so it is repeated until the text settles. Links
    // that lead round in a circle never settle and run into the round limit.
    for (int round = 0; round < kCanonicalRounds; ++round) {
        std::string next = path;
        if (!files.canonicalPath(next))
            return false;
        if (next == path)
            return true;
        path = std::move(next);
    }
    return false;
}

int32_t spaceCheckedWriteError(const FileStream& file)
{
    const int32_t error = file.lastError();
    return error != kFileNoError ? error : int32_t(kFileNoSpace);
}

bool isPlainPathComponent(const std::string& name)
{
    return !name.empty() && name.find('/') == std::string::npos && name != "." && name != "..";
}

} // namespace coreplayer
