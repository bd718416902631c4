#pragma once

// The script call stacks a memory telemetry has met, each stored once
// under its id: entries (the depth, then that many method ids) kept in
// blocks of kBlockWords words that never move, found again through an
// open-addressing table over the stored words, so that a known stack
// costs a hash and a compare and a new one no allocation of its own.
// The words stored since the last batch are what the peer has yet to get.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace coreplayer {

class StackIdTable {
public:
    static constexpr uint32_t kBlockWords = 300000;

    // The id of the stored entry equal to this one, or 0.
    uint32_t find(const uint32_t* entry) const;
    // Whether the entry would open a new block, dropping the words of the
    // current one not yet taken: the caller takes them first.
    bool needsNewBlock(const uint32_t* entry) const;
    // Stores an entry not stored yet, under the next id (ids from 1).
    uint32_t store(const uint32_t* entry);

    // The words stored in the current block since the last markSent.
    const uint32_t* unsent() const;
    uint32_t unsentWords() const { return m_used - m_sent; }
    void markSent() { m_sent = m_used; }

    size_t count() const { return m_count; }
    size_t memorySize() const;
    // Forgets every entry; ids go on from where they were.
    void clear();

private:
    struct Slot {
        const uint32_t* entry = nullptr;
        uint32_t id = 0;
    };

    static uint32_t hashOf(const uint32_t* entry);
    void insert(const uint32_t* entry, uint32_t id);
    void grow();

    std::vector<std::unique_ptr<uint32_t[]>> m_blocks;
    uint32_t m_used = 0;
    uint32_t m_sent = 0;
    // A power of two long, at most three quarters full.
    std::vector<Slot> m_slots;
    size_t m_count = 0;
    uint32_t m_nextId = 1;
};

} // namespace coreplayer
