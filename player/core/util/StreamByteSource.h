#pragma once

// A seekable container of media bytes shared by two threads: the file
// playback worker reads it and a progressive download appends to it. The
// two take turns through lock and unlock; the reader's position survives
// between its turns in the saved cursor, which the appender leaves alone.

#include <cstdint>

#include "vm/gc/TMutex.h"

namespace coreplayer {

class StreamByteSource {
public:
    // Seek origins; any other value leaves the position where it is.
    enum Origin : int32_t { kFromCurrent = 0, kFromStart = 1, kFromEnd = 2 };

    StreamByteSource() = default;
    // Lets go of any hold left before the lock goes.
    virtual ~StreamByteSource();
    StreamByteSource(const StreamByteSource&) = delete;
    StreamByteSource& operator=(const StreamByteSource&) = delete;

    // restoreCursor: go back to the saved cursor, or save the current
    // position when none is saved.
    virtual void lock(bool restoreCursor);
    // saveCursor: keep the current position as the saved cursor.
    virtual void unlock(bool saveCursor);

    virtual bool open() = 0;
    virtual bool seek(int64_t offset, int32_t origin, int64_t& position) = 0;
    virtual bool read(void* destination, int64_t count, int64_t& got) = 0;
    virtual bool write(const void* data, int64_t count) = 0;
    virtual bool tell(int64_t& position) = 0;
    virtual bool size(int64_t& length) = 0;
    virtual bool isOpen() = 0;
    // -1 when none is saved.
    virtual int64_t savedCursor() const { return m_savedCursor; }
    virtual bool isWindow() const { return false; }

private:
    TVgc::TMutex m_lock;
    int64_t m_savedCursor = -1;
    // Holds taken through lock and not yet given back.
    int32_t m_holds = 0;
};

} // namespace coreplayer
