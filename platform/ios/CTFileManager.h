#pragma once

// The shell's file manager, as far as the diagnostic files use it: the
// documents folder and its "Logs" folder, folders made with their parents,
// files appended to only while their volume keeps more than 100 MiB free,
// and the process's error output sent to a file. Failures answer false and
// leave a file error id in lastError(); nothing is thrown.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace vyr {

// The runtime's file error ids.
enum FileError : int32_t {
    kFileNoError = 0,
    kFileIOError = 2038,
    kFileIllegalPath = 3000,
    kFileAccessDenied = 3001,
    kFileMissing = 3003,
    kFileNoSpace = 3004,
    kFileNotAFile = 3006,
    kFileNotADirectory = 3007,
    kFileReadOnly = 3008,
    kFileFolderNotEmpty = 3010,
    kFileExists = 3011,
    kFileCannotDelete = 3012,
    kFileInUse = 3013,
};

// The file error id of a failed system call's errno.
int32_t fileErrorForErrno(int error);

class CTFileManager;

// A file opened for appending; closed when deleted.
class AppendOnlyFile {
public:
    AppendOnlyFile(CTFileManager& manager, int descriptor, std::string path);
    ~AppendOnlyFile();
    AppendOnlyFile(const AppendOnlyFile&) = delete;
    AppendOnlyFile& operator=(const AppendOnlyFile&) = delete;

    // Appends the bytes at the end of the file when its volume has more than
    // 100 MiB free, else writes nothing; true when every byte was written.
    bool appendIfSpace(const void* bytes, size_t length);
    // False when the system reported a failure on closing.
    bool close();

private:
    CTFileManager& m_manager;
    int m_descriptor;
    std::string m_path;
};

class CTFileManager {
public:
    static constexpr double kMinimumFreeBytes = 104857600.0;

    virtual ~CTFileManager() = default;

    // The documents folder + "/Logs", made with its missing parents; false
    // when there is no documents folder or the folder cannot be made.
    bool logsFolder(std::string& path);
    // The user's documents folder (it may not exist yet).
    bool documentsFolder(std::string& path);
    // Makes the folder and its missing parents; true when it is a folder.
    bool createDirectories(const std::string& path);
    // The free and total bytes of the volume holding the path; false when unknown.
    virtual bool volumeSpace(const std::string& path, double& freeBytes, double& totalBytes);
    // Opens the file for appending, made when missing and emptied when
    // truncating; null on failure.
    std::unique_ptr<AppendOnlyFile> openForAppend(const std::string& path, bool truncate);
    // The process's error output goes to the file from now on, emptied when
    // truncating; on failure it stays where it was.
    bool redirectErrorOutput(const std::string& path, bool truncate);

    int32_t lastError() const { return m_lastError; }
    void setLastError(int32_t error) { m_lastError = error; }

private:
    bool createMissingFolder(const std::string& path, const std::string& parent);

    int32_t m_lastError = kFileNoError;
};

} // namespace vyr
