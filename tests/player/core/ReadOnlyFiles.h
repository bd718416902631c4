/*
 * Serves file contents to tests through the ordinary file manager interface without being able to
 * change anything on disk. A successful open hands the caller a stream that owns its bytes, so it
 * needs neither the manager nor an open file afterwards. The other overrides go through one helper
 * that records the error, and return the failure value their type calls for.
 */
#pragma once

// The player's tests' file manager: it reads the files of the real file
// system whole into memory and refuses everything else with 2038, enough
// for readers of whole files such as the settings files.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "player/storage/FileManager.h"
#include "tests/StreamBytes.h"

namespace coreplayer {

// A pure virtual method added to FileManager needs an override here too, or the class can no
// longer be instantiated.
class ReadOnlyFiles : public FileManager {
public:
    std::unique_ptr<FileStream> openForRead(const std::string& path) override
    {
        // Binary mode keeps the bytes as they are on disk, without line ending translation. The
        // file closes when this method returns, so later changes to it do not reach the stream.
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            // Whatever keeps the file from opening is reported as missing; this is the one error
            // here that differs from the refusal.
            setLastError(kFileMissing);
            return nullptr;
        }
        return std::make_unique<BytesStream>(path, vyr::test::streamBytes<std::string>(in));
    }
    bool logsFolder(std::string&) override { return refused(); }
    std::unique_ptr<FileStream> openTemporaryStream() override
    {
        // Called only for the error it records, since its bool cannot serve as the null pointer
        // this method returns.
        refused();
        return nullptr;
    }
    std::unique_ptr<AppendOnlyFile> openForAppend(const std::string&, bool) override
    {
        refused();
        return nullptr;
    }
    std::unique_ptr<FileStream> openFile(const std::string&, uint32_t) override
    {
        refused();
        return nullptr;
    }
    // False even for a file that openForRead can open, so code under test has to try opening a
    // file instead of asking about it first. The same goes for the other questions about a path.
    bool exists(const std::string&) override { return refused(); }
    bool isDirectory(const std::string&) override { return refused(); }
    bool isHidden(const std::string&) override { return refused(); }
    bool isPackage(const std::string&) override { return refused(); }
    bool isSymbolicLink(const std::string&) override { return refused(); }
    // The size argument is left unset, as are the outputs of the other refused calls, so callers
    // must look at the result first. The length of a file is available from the opened stream.
    bool fileSize(const std::string&, uint64_t&) override { return refused(); }
    bool sizeOfPath(const std::string&, uint64_t&) override { return refused(); }
    bool fileTimes(const std::string&, double&, double&) override { return refused(); }
    int32_t accessRights(const std::string&) override
    {
        // Rights have their own way to say no: the error is recorded as usual, but the value
        // returned is the one for a missing item.
        refused();
        return kAccessMissing;
    }
    std::unique_ptr<FileListing> openListing(const std::string&, FileEntry&) override
    {
        refused();
        return nullptr;
    }
    bool rootFolder(FileEntry&) override { return refused(); }
    bool deleteFile(const std::string&) override { return refused(); }
    bool moveFile(const std::string&, const std::string&) override { return refused(); }
    bool createDirectories(const std::string&) override { return refused(); }
    bool deleteEmptyFolder(const std::string&) override { return refused(); }
    bool deleteTree(const std::string&) override { return refused(); }
    bool deleteAnything(const std::string&) override { return refused(); }
    bool copyItem(const std::string&, const std::string&, bool) override { return refused(); }
    bool moveItem(const std::string&, const std::string&, bool) override { return refused(); }
    bool createSymbolicLink(const std::string&, const std::string&) override { return refused(); }
    bool readSymbolicLink(const std::string&, std::string&) override { return refused(); }
    // The argument serves as input and output; on refusal it keeps the text it came with.
    bool canonicalPath(std::string&) override { return refused(); }
    bool volumeSpace(const std::string&, double&, double&) override { return refused(); }
    bool freeSpace(const std::string&, double&) override { return refused(); }
    bool pathToUrl(const std::string&, std::string&) override { return refused(); }
    bool pathToUrlByPlatform(const std::string&, std::string&) override { return refused(); }
    bool urlToPath(const std::string&, std::string&) override { return refused(); }
    bool urlToPathKeepQuery(const std::string&, std::string&) override { return refused(); }
    bool documentsFolder(std::string&) override { return refused(); }
    bool homeFolder(std::string&) override { return refused(); }
    bool userFolder(std::string&) override { return refused(); }
    bool desktopFolder(std::string&) override { return refused(); }
    bool applicationSupportFolder(std::string&) override { return refused(); }
    bool applicationResourceFolder(std::string&) override { return refused(); }
    bool cachesFolder(std::string&) override { return refused(); }
    bool currentFolder(std::string&) override { return refused(); }
    bool systemTempFolder(std::string&) override { return refused(); }
    bool runtimeTempFolder(std::string&) override { return refused(); }
    // No temporary file or folder is ever created, so a test using this manager has nothing of
    // that kind to remove.
    bool createTempFile(std::string&) override { return refused(); }
    bool createTempFolder(std::string&) override { return refused(); }
    bool createTempFileIn(const std::string&, std::string&) override { return refused(); }
    bool createTempFolderIn(const std::string&, std::string&) override { return refused(); }
    bool tmpFilePath(std::string&) override { return refused(); }
    bool redirectErrorOutput(const std::string&, bool) override { return refused(); }

private:
    // Holds its own copy of the path and bytes plus a read position, so two streams on the same
    // file do not affect each other. The bytes do not change after construction.
    class BytesStream : public FileStream {
    public:
        BytesStream(std::string path, std::string bytes) : m_path(std::move(path)), m_bytes(std::move(bytes)) {}
        bool getPosition(uint64_t& position) override
        {
            position = m_position;
            return true;
        }
        bool getLength(uint64_t& length) override
        {
            length = m_bytes.size();
            return true;
        }
        // Refused without moving the position or filling the output, so a stream can only be read
        // from front to back.
        bool seek(int64_t, int32_t, uint64_t&) override { return false; }
        bool read(void* buffer, size_t size, size_t& count) override
        {
            // Gives what is left, up to the size asked for. With 10 bytes, position 8 and size 4,
            // count is 2 and the position becomes 10; the next read gives 0. The comparison also
            // keeps the unsigned subtraction from wrapping.
            count = m_position < m_bytes.size() ? std::min(size, m_bytes.size() - size_t(m_position)) : 0;
            std::memcpy(buffer, m_bytes.data() + m_position, count);
            m_position += count;
            // The end of the data is not an error: the result stays true and a count of 0 is the
            // only sign of it.
            return true;
        }
        const std::string& path() const override { return m_path; }
        // A constant, returned even after a successful read, so it means something only once a
        // call has failed.
        int32_t lastError() const override { return kFileIOError; }
        bool truncateAtPosition() override { return false; }
        bool writeIfSpace(const void*, size_t) override { return false; }
        bool flush() override { return false; }
        bool appendIfSpace(const void*, size_t) override { return false; }
        bool write(const void*, size_t) override { return false; }
        bool append(const void*, size_t) override { return false; }
        // Ignored, so closing the stream leaves the real file in place.
        void setDeleteOnClose(bool) override {}

    private:
        std::string m_path;
        std::string m_bytes;
        uint64_t m_position = 0;
    };

    // Always returns false, which lets the bool overrides record the error and fail in a single
    // statement.
    bool refused()
    {
        setLastError(kFileIOError);
        return false;
    }
};

} // namespace coreplayer
