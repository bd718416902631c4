#pragma once

// Inflates a zlib stream a row at a time: rows after the stream's end read
// as zeros, as do the missing bytes of the row where it ends.

#include <zlib.h>

#include <cstdint>

namespace coreplayer {

class RowInflater {
public:
    RowInflater(const uint8_t* data, int32_t length);
    ~RowInflater();
    RowInflater(const RowInflater&) = delete;
    RowInflater& operator=(const RowInflater&) = delete;

    bool isOpen() const { return m_open; }
    // Exactly count bytes; false on a zlib error (a cut stream included),
    // with produced telling how many came before it.
    bool read(uint8_t* out, uint32_t count, uint32_t& produced);
    bool readRow(uint8_t* row, int32_t count)
    {
        uint32_t produced;
        return read(row, uint32_t(count), produced);
    }

private:
    z_stream m_stream{};
    bool m_open = false;
    bool m_ended = false;
};

} // namespace coreplayer
