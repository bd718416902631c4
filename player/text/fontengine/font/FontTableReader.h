#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "player/text/fontengine/font/FontEngineClientCallbacks.h"
#include "player/text/fontengine/font/TableRange.h"

namespace fontengine {

class FontSource;

// Big-endian reads out of one table of one face, each checked against the
// table's length. A source-backed reader fetches the bytes from its source on
// first use and may give them back between uses; a memory reader works over
// bytes that are already in memory and never fetches. Threads sharing a font
// may fetch at once: the first fetch's bytes are published once, by
// compare-and-swap, and the others read those. Over a source that frees the
// copies it hands out, reads and locks run under the source's table bytes
// lock, shared, so that no thread reads bytes another thread's release frees.
class FontTableReader {
public:
    FontTableReader(FontEngineClientCallbacks* client, FontSource* source, int32_t faceIndex, uint32_t tag);
    FontTableReader(FontEngineClientCallbacks* client, const uint8_t* data, int64_t length);

    void destroy();

    uint32_t readU8(int32_t* error, int64_t offset) { return readUnsigned(error, offset, 1); }
    int32_t readS8(int32_t* error, int64_t offset) { return int8_t(readUnsigned(error, offset, 1)); }
    uint32_t readU16(int32_t* error, int64_t offset) { return readUnsigned(error, offset, 2); }
    int32_t readS16(int32_t* error, int64_t offset) { return int16_t(readUnsigned(error, offset, 2)); }
    uint32_t readU24(int32_t* error, int64_t offset) { return readUnsigned(error, offset, 3); }
    uint32_t readU32(int32_t* error, int64_t offset) { return readUnsigned(error, offset, 4); }
    int32_t readS32(int32_t* error, int64_t offset) { return int32_t(readUnsigned(error, offset, 4)); }

    void lockRange(int32_t* error, TableRange& range);
    void unlockRange(TableRange& range);
    // Locks a range through `held`, a range of this table already locked,
    // taking no lock of its own: the held lock keeps the whole table's bytes,
    // so the range is good for as long as `held` stays locked, and unlocking
    // it does nothing. Charstring subroutines read this way under their
    // glyph's lock, with no atomic count per call. A range that needs more
    // than pointing into the table locks as lockRange does.
    void lockRangeUnder(int32_t* error, const TableRange& held, TableRange& range)
    {
        if (held.lockToken == this && !range.lockToken && range.offset >= 0 && range.length > 0 &&
            range.length <= m_length.load(std::memory_order_relaxed) - range.offset) {
            range.pointer = held.pointer - held.offset + range.offset;
            return;
        }
        lockRange(error, range);
    }

    // Forgets fetched bytes so that the next read fetches again. Bytes under a
    // lock stay: whoever locked them holds a pointer into them. With other
    // threads reading, the caller holds the source's table bytes lock whole
    // (releaseFontTableData does).
    void releaseData();

    // The table's length; 0 with the source's error latched when the source
    // cannot tell it.
    int64_t length(int32_t* error);

    FontSource* source() const { return m_source; }
    int32_t faceIndex() const { return m_faceIndex; }
    uint32_t tag() const { return m_tag; }
    int32_t lockCount() const { return m_lockCount.load(std::memory_order_relaxed); }
    bool hasData() const { return m_data.load(std::memory_order_acquire) != nullptr; }

private:
    uint32_t readUnsigned(int32_t* error, int64_t offset, int size)
    {
        const uint8_t* data = m_data.load(std::memory_order_acquire);
        if (data && !m_guarded && offset >= 0 && offset + size <= m_length.load(std::memory_order_relaxed))
            return decode(data + offset, size);
        return readUnsignedSlowly(error, offset, size);
    }
    static uint32_t decode(const uint8_t* p, int size)
    {
        switch (size) {
        case 1: return p[0];
        case 2: return uint32_t(p[0]) << 8 | p[1];
        case 3: return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        default: {
            uint32_t value;
            std::memcpy(&value, p, 4);
            return __builtin_bswap32(value);
        }
        }
    }
    uint32_t readUnsignedSlowly(int32_t* error, int64_t offset, int size);
    uint32_t readFetched(int32_t* error, int64_t offset, int size);
    void dropLock();
    void dropLockGuarded();
    int64_t lengthFromSource(int32_t* error);
    void lockFetched(int32_t* error, TableRange& range);
    // The table's bytes, fetched when needed; null on failure.
    const uint8_t* fetch(int32_t* error);

    FontSource* m_source;
    int32_t m_faceIndex;
    uint32_t m_tag;
    FontEngineClientCallbacks* m_client;
    // The length is stored before the bytes are published, and every fetch
    // of the table finds the same length.
    std::atomic<const uint8_t*> m_data;
    std::atomic<int64_t> m_length;
    // Threads lock and unlock ranges of a shared reader at once.
    std::atomic<int32_t> m_lockCount{0};
    // Reads go through the source's table bytes lock.
    const bool m_guarded;
};

// A reader over bytes already in memory (cmap subtables). A negative length
// refuses (kind 3).
FontTableReader* createMemoryTableReader(FontEngineClientCallbacks* client, int32_t* error, const uint8_t* data,
                                         int64_t length);

constexpr uint32_t makeTag(char a, char b, char c, char d)
{
    return uint32_t(uint8_t(a)) << 24 | uint32_t(uint8_t(b)) << 16 | uint32_t(uint8_t(c)) << 8 | uint8_t(d);
}

} // namespace fontengine
