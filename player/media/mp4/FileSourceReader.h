#pragma once

// The byte reader a file source hands the movie reader: a seekable stream of
// the file's bytes. Each call answers false when the source cannot serve it.

#include <cstdint>

namespace coreplayer {

class FileSourceReader {
public:
    enum class Whence { kStart, kCurrent, kEnd };

    virtual ~FileSourceReader() = default;
    // readCount: the bytes read, fewer than count at the end of the file.
    virtual bool read(void* buffer, int64_t count, int64_t& readCount) = 0;
    virtual bool seek(int64_t offset, Whence whence) = 0;
    virtual bool tell(int64_t& position) = 0;
    virtual bool size(int64_t& size) = 0;
};

} // namespace coreplayer
