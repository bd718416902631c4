#pragma once

// A reader limited to one box's bytes over the file's reader. Readers of
// nested boxes share the outermost one's error flag and its idea of where
// the file's reader stands, so that only a jump costs a seek. A read past
// the box's end, or one the file cannot serve, sets the flag and gives 0.

#include <cstdint>
#include <string>

namespace coreplayer {

class FileSourceReader;

class BoundedSourceReader {
public:
    // What the readers of one file share.
    struct Shared {
        explicit Shared(FileSourceReader& source) : source(source) {}
        FileSourceReader& source;
        int64_t sourcePosition = -1;
        bool error = false;
    };

    BoundedSourceReader(Shared& shared, int64_t start, int64_t end)
        : m_shared(&shared), m_position(start), m_end(end)
    {
    }

    // The reader of the next length bytes (cut at this reader's end).
    BoundedSourceReader child(int64_t length) const;

    int64_t position() const { return m_position; }
    int64_t end() const { return m_end; }
    int64_t remaining() const { return m_end - m_position; }
    bool error() const { return m_shared->error; }
    void fail() { m_shared->error = true; }

    // n up to 8 bytes, most significant first.
    uint64_t readBigEndian(int n);
    bool readBytes(void* out, int64_t count);
    // Up to limit bytes, or the rest of the box when fewer.
    std::string readText(int64_t limit);
    bool skip(int64_t count);
    void skipToEnd() { m_position = m_end; }
    void moveTo(int64_t position) { m_position = position; }

private:
    Shared* m_shared;
    int64_t m_position;
    int64_t m_end;
};

} // namespace coreplayer
