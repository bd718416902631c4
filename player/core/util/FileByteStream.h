#pragma once

// A byte queue kept in a temporary file instead of memory, for URL streams
// asked to keep their bytes on disk: writes go to the end of the file, reads
// come from the read position, and reset starts a new file.

#include <cstdint>

#include "player/core/util/ByteStream.h"
#include "player/core/util/TemporaryFileSource.h"

namespace coreplayer {

class FileManager;

class FileByteStream : public ByteStream {
public:
    explicit FileByteStream(FileManager& files);

    // False when the file manager gave no temporary file.
    bool isOpen() const { return m_source.file() != nullptr; }

    // False, the end unchanged, when the file cannot be positioned or written.
    bool write(const uint8_t* data, uint32_t count) override;
    // Stops at the end.
    bool skip(uint32_t count) override;
    bool isEmpty() const override { return m_position > m_end; }
    uint64_t available() const override { return m_end - m_position; }
    void setLimit(int32_t limit) override { m_limit = limit > 0 ? limit : -1; }
    uint64_t size() const override { return m_end; }
    uint32_t read(uint8_t* dst, uint32_t count, bool peek) override;
    void reset() override;
    // A position past the end is ignored.
    void seek(uint64_t position) override;
    uint64_t position() const override { return m_position; }

private:
    bool seekFile(uint64_t position);

    uint64_t m_position = 0;
    uint64_t m_end = 0;
    int64_t m_limit = -1;
    TemporaryFileSource m_source;
};

} // namespace coreplayer
