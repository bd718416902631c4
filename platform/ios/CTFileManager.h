/*
 * Declares the file access that the shell hands to the player core through the core's FileManager
 * interface. Yes-or-no operations answer with a bool and put what they found into reference
 * parameters, while opened files and listings come back as unique_ptr, so the caller owns them and
 * ends their life. The using lines sit at namespace scope in a header: whatever includes it sees
 * the core's file types and the bare FileError enumerators inside vyr, where a new name can clash
 * with them.
 */
#pragma once

// The shell's file manager: POSIX calls over the application's container.
// Folders are made never writable by others; temporary items are private to
// the user (0600 files, 0700 folders) and live in the container's tmp.

#include <cstdint>
#include <memory>
#include <string>

#include "player/storage/FileManager.h"

namespace vyr {

using coreplayer::AppendOnlyFile;
using coreplayer::FileEntry;
using coreplayer::FileListing;
using coreplayer::FileStream;
using coreplayer::fileErrorForErrno;
using enum coreplayer::FileError;

// The class declares no data members of its own, so instances are cheap to make where needed.
// CTGlobals builds short-lived ones on the stack to start logs, and shares another by shared_ptr
// so that a log writer can finish with it after the globals let go.
class CTFileManager : public coreplayer::FileManager {
public:
    bool logsFolder(std::string& path) override;
    std::unique_ptr<FileStream> openTemporaryStream() override;
    std::unique_ptr<AppendOnlyFile> openForAppend(const std::string& path, bool truncate) override;
    std::unique_ptr<FileStream> openForRead(const std::string& path) override;
    std::unique_ptr<FileStream> openFile(const std::string& path, uint32_t flags) override;

    bool exists(const std::string& path) override;
    bool isDirectory(const std::string& path) override;
    bool isHidden(const std::string& path) override;
    // No path counts as a package here, so a caller meets such a folder as an ordinary one.
    bool isPackage(const std::string&) override { return false; }
    bool isSymbolicLink(const std::string& path) override;
    bool fileSize(const std::string& path, uint64_t& size) override;
    bool sizeOfPath(const std::string& path, uint64_t& size) override;
    bool fileTimes(const std::string& path, double& createdMs, double& modifiedMs) override;
    int32_t accessRights(const std::string& path) override;
    std::unique_ptr<FileListing> openListing(const std::string& folder, FileEntry& first) override;
    bool rootFolder(FileEntry& root) override;

    bool deleteFile(const std::string& path) override;
    // The new path comes first, the reverse of moveItem and copyItem below. Both parameters are
    // strings, so swapped arguments still compile.
    bool moveFile(const std::string& newPath, const std::string& oldPath) override;
    bool createDirectories(const std::string& path) override;
    bool deleteEmptyFolder(const std::string& path) override;
    bool deleteTree(const std::string& path) override;
    bool deleteAnything(const std::string& path) override;
    bool copyItem(const std::string& source, const std::string& destination, bool overwrite) override;
    bool moveItem(const std::string& source, const std::string& destination, bool overwrite) override;
    bool createSymbolicLink(const std::string& target, const std::string& link) override;
    bool readSymbolicLink(const std::string& link, std::string& target) override;
    // The same string is input and output, so a caller that still needs the original spelling must
    // copy it first.
    bool canonicalPath(std::string& path) override;

    // Space is counted in double, which is exact for whole bytes up to 2^53, whereas fileSize uses
    // a 64-bit integer.
    bool volumeSpace(const std::string& path, double& freeBytes, double& totalBytes) override;
    bool freeSpace(const std::string& path, double& freeBytes) override;

    bool pathToUrl(const std::string& path, std::string& url) override;
    bool pathToUrlByPlatform(const std::string& path, std::string& url) override;
    bool urlToPath(const std::string& url, std::string& path) override;
    bool urlToPathKeepQuery(const std::string& url, std::string& path) override;

    bool documentsFolder(std::string& path) override;
    bool homeFolder(std::string& path) override;
    // Goes through the virtual homeFolder, so its failures and any override of it show here too.
    bool userFolder(std::string& path) override { return homeFolder(path); }
    bool desktopFolder(std::string& path) override;
    bool applicationSupportFolder(std::string& path) override;
    // Fails without touching the string, so a caller must test the result before using the path.
    bool applicationResourceFolder(std::string&) override { return false; }
    bool cachesFolder(std::string& path) override;
    bool currentFolder(std::string& path) override;
    bool systemTempFolder(std::string& path) override;
    bool runtimeTempFolder(std::string& path) override;

    bool createTempFile(std::string& path) override;
    bool createTempFolder(std::string& path) override;
    bool createTempFileIn(const std::string& folder, std::string& path) override;
    bool createTempFolderIn(const std::string& folder, std::string& path) override;
    bool tmpFilePath(std::string& path) override;

    bool redirectErrorOutput(const std::string& path, bool truncate) override;

    // The application bundle's folder.
    static bool bundleFolder(std::string& path);
    // For the shared-object store: a missing content folder whose name is
    // the initial content's (or any, without one) becomes a link to the
    // sibling folder "<executable>.swf" when that exists.
    bool linkRenamedContentFolder(const std::string& path);

private:
    std::unique_ptr<FileStream> openStream(const std::string& path, uint32_t flags, bool appendOnly);
    bool createMissingFolder(const std::string& path, const std::string& parent);
    bool createTempItem(const std::string& folder, bool isFolder, std::string& path);
    bool removeItem(const std::string& path);
    // The two flags stand side by side and both are bool: swapping overwrite and move compiles
    // without a warning.
    bool transferItem(const std::string& source, const std::string& destination, bool overwrite, bool move);
    // The error number is an argument, so a caller can save errno before cleanup calls that might
    // change it.
    bool failWith(int error);
};

} // namespace vyr
