#pragma once

// One emulated shared segment: a block of ordinary memory (not zeroed) with
// its id, its key and a count of attachments. The local-connection
// transport exchanges its messages through one; on this device the players
// that share it all live in the process.

#include <cstdint>

namespace vyr {

class SharedMemory {
public:
    // A negative size, or one that cannot be had, leaves the block null.
    SharedMemory(int32_t id, int32_t key, int32_t size);
    ~SharedMemory();
    SharedMemory(const SharedMemory&) = delete;
    SharedMemory& operator=(const SharedMemory&) = delete;

    void attach() { ++m_attachedCount; }
    void detach() { --m_attachedCount; }

    int32_t id() const { return m_id; }
    int32_t key() const { return m_key; }
    int32_t size() const { return m_size; }
    void* memory() const { return m_memory; }
    int32_t attachedCount() const { return m_attachedCount; }

private:
    int32_t m_id;
    int32_t m_key;
    int32_t m_size;
    void* m_memory = nullptr;
    int32_t m_attachedCount = 0;
};

} // namespace vyr
