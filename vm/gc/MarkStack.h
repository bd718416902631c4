#pragma once

#include <cstddef>
#include <cstdint>

namespace TVgc {

class GCHeap;

// The marker's gray work: 8-byte words in page-sized segments. A word whose
// two low bits are 0 is an object pointer; typed items are several words whose
// top word is a tag (low bits 10) and whose other words have their lowest bit
// set, so the stack can be walked upwards item by item.
class MarkStack {
public:
    enum Tag : uintptr_t {
        kContinuation = 6,
        kStackRange = 10,
        kLargeObjectRest = 14,
        kRootRest = 18,
        kRootEnd = 22,
        kLargeObjectEnd = 26,
    };

    static constexpr size_t kSegmentWords = 510;

    explicit MarkStack(GCHeap* heap);
    ~MarkStack();
    MarkStack(const MarkStack&) = delete;
    MarkStack& operator=(const MarkStack&) = delete;

    bool isEmpty() const { return m_top == m_base && m_olderSegments == 0; }
    size_t count() const { return m_olderWords + static_cast<size_t>(m_top - m_base); }
    int32_t olderSegments() const { return m_olderSegments; }

    static bool isTag(uintptr_t word) { return (word & 3) == 2; }

    // False when a new segment was needed and no page could be had.
    bool push(const void* object)
    {
        if (m_top == m_limit && !pushSegment(false))
            return false;
        *m_top++ = reinterpret_cast<uintptr_t>(object);
        return true;
    }

    uintptr_t peek() const { return m_top[-1]; }
    // Position of the top word, as kept by a root for its pending end marker.
    uintptr_t* topPosition() const { return m_top - 1; }

    uintptr_t pop()
    {
        uintptr_t word = *--m_top;
        if (m_top == m_base && m_olderSegments != 0)
            popSegment();
        return word;
    }

    bool pushContinuation(const void* object, size_t cursor);
    bool pushStackRange(const void* start, size_t size, const void* origin);
    bool pushLargeObjectRest(const void* start, size_t size, const void* origin);
    bool pushRootRest(const void* start, size_t size, const void* root);
    bool pushLargeObjectEnd(const void* object);
    bool pushRootEnd(const void* root);

    void popContinuation(void*& object, size_t& cursor);
    // Stack ranges, rest of a large object and rest of a root share one layout.
    void popRange(void*& start, size_t& size, void*& origin);
    void* popMarker();

    // The word that overwrites cancelled items; a harmless object of the collector.
    void setSentinel(const void* sentinel) { m_sentinel = reinterpret_cast<uintptr_t>(sentinel); }
    void cancelItem(uintptr_t* position);
    void cancelRootItems(uintptr_t* position, const void* root);
    // The top word of the next item above the position, or null.
    uintptr_t* nextItemAbove(uintptr_t* position);

    void clear();
    void popEmptySegment();

    void transferOlderSegment(MarkStack& source);
    bool transferAll(MarkStack& source);
    bool transferOneWord(MarkStack& source);

    // Bounds the stack's depth; a push past it fails as when the page heap has
    // no page, so marking falls back to its overflow rescan.
    void setSegmentLimit(uint32_t segments) { m_segmentLimit = segments; }

private:
    struct Segment {
        uintptr_t* savedTop;
        Segment* older;
        uintptr_t items[kSegmentWords];
    };
    static_assert(sizeof(Segment) == 4096);

    static uintptr_t tagged(const void* pointer, uintptr_t bits) { return reinterpret_cast<uintptr_t>(pointer) | bits; }
    static size_t itemWords(uintptr_t topWord);

    bool ensureRoom(size_t words);
    bool ensureSpare(bool mustSucceed);
    bool pushSegment(bool mustSucceed);
    void popSegment();
    void releasePage(void* page);
    void becomeSingleSegment(Segment* segment);
    void appendAtBottom(Segment* chain, size_t words, int32_t segments);
    Segment* bottomSegment() const;
    static size_t wordsOf(const Segment* segment) { return static_cast<size_t>(segment->savedTop - segment->items); }

    uintptr_t* m_base = nullptr;
    uintptr_t* m_top = nullptr;
    uintptr_t* m_limit = nullptr;
    Segment* m_topSegment = nullptr;
    uint32_t m_olderWords = 0;
    int32_t m_olderSegments = 0;
    void* m_spare = nullptr;
    uintptr_t m_sentinel = 0;
    GCHeap* m_heap;
    uint32_t m_segmentLimit = UINT32_MAX;
};

} // namespace TVgc
