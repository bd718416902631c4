/*
 * Gives tests a file manager whose temporary streams are real files, and lets them watch and
 * disturb those streams. Each opened stream is owned by the caller, while the manager keeps counts
 * and a plain pointer to the newest one. Operations the stream does not support answer false and
 * leave the file alone.
 */
#pragma once

// Temporary files for the player's tests: real files of the C library's
// tmpfile, removed when they close, handed out by a file manager that reads
// the real file system's files whole and refuses the rest.

#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <string>

#include "tests/player/core/ReadOnlyFiles.h"

namespace vyr::test {

using coreplayer::FileStream;

// A temporary file the C library removes when it closes.
class TmpFileStream final : public FileStream {
public:
    // The stream keeps a reference to the manager's counter and lowers it when destroyed, so the
    // manager must outlive every stream it hands out.
    TmpFileStream(int& open) : m_file(std::tmpfile()), m_open(open) { ++m_open; }
    ~TmpFileStream() override
    {
        std::fclose(m_file);
        --m_open;
    }
    bool getPosition(uint64_t& position) override
    {
        position = uint64_t(std::ftell(m_file));
        return true;
    }
    bool getLength(uint64_t& length) override
    {
        struct stat status;
        // Written bytes may still sit in the C library's buffer, where fstat cannot see them.
        // Without the flush, the length could come out too short.
        if (std::fflush(m_file) != 0 || fstat(fileno(m_file), &status) != 0)
            return false;
        length = uint64_t(status.st_size);
        return true;
    }
    bool seek(int64_t offset, int32_t origin, uint64_t& position) override
    {
        const int whence = origin == kFromStart ? SEEK_SET : origin == kFromCurrent ? SEEK_CUR : SEEK_END;
        // On failure the caller's position is left as it was. Setting failSeeks forces that path
        // without touching the file.
        if (failSeeks || std::fseek(m_file, long(offset), whence) != 0)
            return false;
        position = uint64_t(std::ftell(m_file));
        return true;
    }
    bool read(void* buffer, size_t size, size_t& count) override
    {
        // A short read still succeeds, and only count tells: asking for 100 bytes with 30 left
        // gives 30, then 0. Between a write and a read the caller must seek or flush, as C
        // requires of update streams.
        count = std::fread(buffer, 1, size, m_file);
        return true;
    }
    const std::string& path() const override { return m_path; }
    int32_t lastError() const override { return 0; }
    bool truncateAtPosition() override { return false; }
    bool writeIfSpace(const void* bytes, size_t length) override { return write(bytes, length); }
    bool flush() override { return std::fflush(m_file) == 0; }
    bool appendIfSpace(const void*, size_t) override { return false; }
    bool write(const void* bytes, size_t length) override { return std::fwrite(bytes, 1, length, m_file) == length; }
    bool append(const void*, size_t) override { return false; }
    void setDeleteOnClose(bool) override {}

    bool failSeeks = false;

private:
    std::FILE* m_file;
    int& m_open;
    std::string m_path = "tmp";
};

class TemporaryFiles final : public coreplayer::ReadOnlyFiles {
public:
    std::unique_ptr<FileStream> openTemporaryStream() override
    {
        ++made;
        auto stream = std::make_unique<TmpFileStream>(open);
        // Not an owner: the pointer is valid only until the caller destroys the stream, and the
        // next open replaces it.
        last = stream.get();
        return stream;
    }
    // This count only grows, while open falls as streams close, so a test can tell a closed stream
    // from one never made.
    int made = 0;
    int open = 0;
    TmpFileStream* last = nullptr;
};

} // namespace vyr::test
