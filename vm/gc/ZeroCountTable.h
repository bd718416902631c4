#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {

class CollectorWorkFrame;
class GC;
class RCObject;

// The reference-counted objects of one collector whose count dropped to zero.
// Stacks and scratch memory hold uncounted references, so such an object may
// still be in use: a reap pins what the stack and the scratch segments point
// to, keeps those, and destroys the rest. Entries live in page-sized blocks of
// 512; an entry's index (block number * 512 + slot) is kept in the object's
// count word so that a raised count can empty its slot at once.
class ZeroCountTable {
public:
    static constexpr uint32_t kBlockEntries = 512;
    static constexpr uint32_t kMaxBlocks = 2048;
    static constexpr uint32_t kMaxEntries = kBlockEntries * kMaxBlocks;
    static constexpr size_t kBlockTablePages = kMaxBlocks * sizeof(void*) / 4096;

    ZeroCountTable() = default;
    ZeroCountTable(const ZeroCountTable&) = delete;
    ZeroCountTable& operator=(const ZeroCountTable&) = delete;

    // Takes the block table and the first block; aborts for out of memory when
    // the page heap cannot supply them.
    void init(GC* gc);
    void destroy();
    void releaseSpareBlocks();

    void enterSweepMode();
    void leaveSweepMode();
    // After an out-of-memory abort: sweep mode left, and the survivors of an
    // interrupted reap back in the table with indices that name their slots.
    void resetAfterAbort();

    // The inline part of recording: false when the current block is full
    // (always in sweep mode and without reference counting).
    bool tryPush(RCObject* object, uint32_t& index)
    {
        if (m_top == m_limit)
            return false;
        *m_top++ = object;
        index = m_counter++;
        return true;
    }
    // Records an object the inline part could not take, or refuses it.
    void add(RCObject* object);
    // Empties the slot that the object's index names.
    void remove(const RCObject* object, uint32_t index)
    {
        if (m_reaping) {
            removeWhileReaping(object, index);
            return;
        }
        m_blockTable[index / kBlockEntries][index % kBlockEntries] = nullptr;
    }

    // Destroys every recorded object that is neither pinned by the scan nor
    // raised again meanwhile, and those its destructors drop to zero.
    void reap(bool scanStack);

    bool isReaping() const { return m_reaping; }
    bool isInSweepMode() const { return m_sweepMode; }
    bool isEmpty() const { return blockCount() == 1 && m_top == m_blockStart; }
    uint32_t blockCount() const { return static_cast<uint32_t>(m_blockTableTop - m_blockTable); }
    uint32_t growthAllowance() const { return m_growthAllowance; }

private:
    using Block = RCObject**;

    bool currentAreaHasRoom() const { return m_sweepMode ? m_sweepTop != m_sweepLimit : m_top != m_limit; }
    bool canGrow() const { return blockCount() < kMaxBlocks; }
    bool grow();
    void recordInCurrentArea(RCObject* object);
    Block takeBlock();
    void pushSpare(Block block);

    void removeWhileReaping(const RCObject* object, uint32_t index);
    RCObject** survivorSlot(uint32_t index) const;

    void pin(bool scanStack);
    static void* pinStackFrom(void* stackTop, void* table, void* unused);
    void pinRange(const void* start, const void* end);
    void pinWord(uintptr_t word);
    bool popEntry(RCObject*& object);
    void reapEntries(const CollectorWorkFrame& frame, uint32_t& objects, uint64_t& bytes);
    void destroyObject(RCObject* object);
    void keepSurvivor(RCObject* object);
    bool startSurvivorBlock();
    void installSurvivors();
    void unpinEntries();
    void recordSurvivorsAgain();
    void resetSurvivors();
    void report(uint32_t objects, uint64_t bytes, uint64_t pagesBefore, uint64_t startTicks) const;

    GC* m_gc = nullptr;
    Block* m_blockTable = nullptr;
    Block* m_blockTableTop = nullptr;
    bool m_reaping = false;
    uint32_t m_growthAllowance = 0;

    Block m_blockStart = nullptr;
    Block m_top = nullptr;
    Block m_limit = nullptr;
    uint32_t m_counter = 0;

    bool m_sweepMode = false;
    Block m_sweepStart = nullptr;
    Block m_sweepTop = nullptr;
    Block m_sweepLimit = nullptr;
    uint32_t m_sweepCounter = 0;

    // Survivors of the running reap; each block links to the next through its first slot.
    Block m_survivorTop = nullptr;
    Block m_survivorLimit = nullptr;
    uint32_t m_survivorCount = 0;
    uint32_t m_survivorBlocks = 0;
    Block m_survivorHead = nullptr;
    Block m_survivorTail = nullptr;

    Block m_spareBlocks = nullptr;
};

} // namespace TVgc
