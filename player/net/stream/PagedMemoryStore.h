#pragma once

// A progressive download's bytes in memory when no temporary file can be
// had: up to 16384 pages of 256 KiB, each made the first time a write
// reaches it and never moved. Its operations take no lock of their own; the
// caller holds the source's.

#include <cstdint>
#include <memory>

#include "player/core/util/StreamByteSource.h"

namespace coreplayer {

class PagedMemoryStore final : public StreamByteSource {
public:
    static constexpr int64_t kPageSize = 262144;
    static constexpr int32_t kPageCount = 16384;

    PagedMemoryStore();
    ~PagedMemoryStore() override;

    bool open() override;
    // Never past the size; a relative seek may go below 0, where reads and
    // writes do nothing.
    bool seek(int64_t offset, int32_t origin, int64_t& position) override;
    // False only when the count reported had to be cut to 32 bits.
    bool read(void* destination, int64_t count, int64_t& got) override;
    // A write defines the new end. One that would pass the last page, or
    // whose page cannot be had, is refused.
    bool write(const void* data, int64_t count) override;
    bool tell(int64_t& position) override;
    bool size(int64_t& length) override;
    bool isOpen() override { return m_open; }

    // Pages made so far.
    int32_t pageCount() const;

private:
    std::unique_ptr<std::unique_ptr<uint8_t[]>[]> m_pages;
    int64_t m_size = 0;
    int64_t m_position = 0;
    bool m_open = true;
};

} // namespace coreplayer
