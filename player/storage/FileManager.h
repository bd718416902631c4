#pragma once

// Every file access of the player goes through a file manager: the paths are
// UTF-8 texts, failures answer false (or null) and leave a file error id in
// lastError(), which a success leaves as it was. Managers are cheap: make one
// where one is needed. The platform shell supplies the real one.

#include <cstdint>
#include <memory>
#include <string>

#include "player/storage/FileError.h"
#include "player/storage/FileStream.h"

namespace coreplayer {

struct FileEntry {
    std::string name;
    bool isFolder = false;
};

// A folder's entries, one level deep; closed when deleted.
class FileListing {
public:
    virtual ~FileListing() = default;
    // False at the end.
    virtual bool next(FileEntry& entry) = 0;
};

class FileManager {
public:
    // Open flags: a set must read or write, use no other bits, and write
    // whenever it creates, truncates, starts at the end or is temporary.
    enum OpenFlags : uint32_t {
        kOpenRead = 0x01,
        kOpenWrite = 0x02,
        kOpenCreate = 0x10,
        kOpenTruncate = 0x20,
        kOpenAtEnd = 0x40,
        kOpenTemporary = 0x80,
    };
    // accessRights
    enum Access : int32_t {
        kAccessMissing = 0,
        kAccessNone = 1,
        kAccessRead = 2,
        kAccessReadWrite = 3,
    };
    // Writes need more free bytes than this on the volume.
    static constexpr double kMinimumFreeBytes = 104857600.0;

    static bool validOpenFlags(uint32_t flags);

    virtual ~FileManager() = default;

    // The documents folder + "/Logs", made with its missing parents.
    virtual bool logsFolder(std::string& path) = 0;
    // A new temporary file, removed when the stream goes.
    virtual std::unique_ptr<FileStream> openTemporaryStream() = 0;
    // Made when missing, emptied when truncating.
    virtual std::unique_ptr<AppendOnlyFile> openForAppend(const std::string& path, bool truncate) = 0;
    virtual std::unique_ptr<FileStream> openForRead(const std::string& path) = 0;
    // Null for an invalid flag set without an error id.
    virtual std::unique_ptr<FileStream> openFile(const std::string& path, uint32_t flags) = 0;

    virtual bool exists(const std::string& path) = 0;
    virtual bool isDirectory(const std::string& path) = 0;
    virtual bool isHidden(const std::string& path) = 0;
    virtual bool isPackage(const std::string& path) = 0;
    virtual bool isSymbolicLink(const std::string& path) = 0;
    // False without an error id when the attributes cannot be read.
    virtual bool fileSize(const std::string& path, uint64_t& size) = 0;
    // A folder's size is 0.
    virtual bool sizeOfPath(const std::string& path, uint64_t& size) = 0;
    // Milliseconds since 1970; the creation time falls back to the modification time.
    virtual bool fileTimes(const std::string& path, double& createdMs, double& modifiedMs) = 0;
    virtual int32_t accessRights(const std::string& path) = 0;
    // Null for a missing or empty folder.
    virtual std::unique_ptr<FileListing> openListing(const std::string& folder, FileEntry& first) = 0;
    // The one root, "/".
    virtual bool rootFolder(FileEntry& root) = 0;

    virtual bool deleteFile(const std::string& path) = 0;
    // A new path without "/" names an item in the old path's folder.
    virtual bool moveFile(const std::string& newPath, const std::string& oldPath) = 0;
    virtual bool createDirectories(const std::string& path) = 0;
    virtual bool deleteEmptyFolder(const std::string& path) = 0;
    virtual bool deleteTree(const std::string& path) = 0;
    // True when nothing remains at the path.
    virtual bool deleteAnything(const std::string& path) = 0;
    virtual bool copyItem(const std::string& source, const std::string& destination, bool overwrite) = 0;
    virtual bool moveItem(const std::string& source, const std::string& destination, bool overwrite) = 0;
    virtual bool createSymbolicLink(const std::string& target, const std::string& link) = 0;
    virtual bool readSymbolicLink(const std::string& link, std::string& target) = 0;
    // The path with links resolved one step and each name in its on-disk spelling.
    virtual bool canonicalPath(std::string& path) = 0;

    // False when the volume's space is unknown.
    virtual bool volumeSpace(const std::string& path, double& freeBytes, double& totalBytes) = 0;
    virtual bool freeSpace(const std::string& path, double& freeBytes) = 0;

    virtual bool pathToUrl(const std::string& path, std::string& url) = 0;
    virtual bool pathToUrlByPlatform(const std::string& path, std::string& url) = 0;
    virtual bool urlToPath(const std::string& url, std::string& path) = 0;
    // A "?" stays part of the path.
    virtual bool urlToPathKeepQuery(const std::string& url, std::string& path) = 0;

    virtual bool documentsFolder(std::string& path) = 0;
    virtual bool homeFolder(std::string& path) = 0;
    virtual bool userFolder(std::string& path) = 0;
    virtual bool desktopFolder(std::string& path) = 0;
    virtual bool applicationSupportFolder(std::string& path) = 0;
    virtual bool applicationResourceFolder(std::string& path) = 0;
    virtual bool cachesFolder(std::string& path) = 0;
    // The process's current folder, the home folder for "/".
    virtual bool currentFolder(std::string& path) = 0;
    virtual bool systemTempFolder(std::string& path) = 0;
    // Not made here.
    virtual bool runtimeTempFolder(std::string& path) = 0;

    virtual bool createTempFile(std::string& path) = 0;
    virtual bool createTempFolder(std::string& path) = 0;
    // Makes the folder with its parents first.
    virtual bool createTempFileIn(const std::string& folder, std::string& path) = 0;
    virtual bool createTempFolderIn(const std::string& folder, std::string& path) = 0;
    // A new empty file of the temporary folder.
    virtual bool tmpFilePath(std::string& path) = 0;

    // The process's error output goes to the file from now on; on failure it
    // stays where it was.
    virtual bool redirectErrorOutput(const std::string& path, bool truncate) = 0;

    int32_t lastError() const { return m_lastError; }
    void setLastError(int32_t error) { m_lastError = error; }

private:
    int32_t m_lastError = kFileNoError;
};

// Appends (or writes anew) the bytes while the volume keeps its free space.
bool writeFileBytes(FileManager& files, const std::string& path, const void* bytes, size_t length, bool truncate);
// True only when exactly length bytes were read.
bool readFileBytes(FileManager& files, const std::string& path, void* buffer, size_t length);
// The whole file; false for a missing, unreadable or short file, or one of
// more than 0xFFFFFFFF bytes, refused before anything is allocated.
bool readWholeFile(FileManager& files, const std::string& path, std::string& bytes);
// Makes the folder part of the path; false when the path has no "/".
bool ensureParentFolder(FileManager& files, const std::string& path);
// canonicalPath until the path no longer changes, at most 30 rounds.
bool canonicalizeFully(FileManager& files, std::string& path);
// A name that stays one level inside the folder it is appended to: not
// empty, no "/", and neither "." nor "..".
bool isPlainPathComponent(const std::string& name);

} // namespace coreplayer
