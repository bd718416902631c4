#pragma once

#include <cstddef>

namespace TVgc {

class GC;

// Where a scratch allocation began; popping to it frees everything allocated since.
struct ScratchMark {
    GC* gc = nullptr;
    char* top = nullptr;
};

// A collector's bump allocator for temporary buffers that may hold collector
// pointers: segments of rooted scratch memory, at least 1000 bytes each.
// Memory is zero when its segment is new and may hold old data when reused.
class ScratchStack {
public:
    static constexpr size_t kMinSegmentBytes = 1000;

    explicit ScratchStack(GC* gc) : m_gc(gc) {}
    ~ScratchStack() = default;
    ScratchStack(const ScratchStack&) = delete;
    ScratchStack& operator=(const ScratchStack&) = delete;

    void* push(size_t size, ScratchMark& mark);
    void popTo(const ScratchMark& mark);
    // Where the next push would begin, without allocating.
    ScratchMark mark() const { return {m_gc, m_top}; }

    // A new current segment of the given bytes; the old one keeps its top.
    void pushSegment(size_t bytes);
    void popSegment();
    // The collector releases its segments first thing when it is destroyed.
    void releaseAll();

    size_t segmentCount() const;
    size_t currentSegmentBytes() const;

private:
    struct Segment {
        char* start;
        char* limit;
        char* previousTop;  // the top of the previous segment when this one was pushed
        Segment* previous;
    };

    bool inCurrentSegment(const char* address) const
    {
        return m_current && address >= m_current->start && address <= m_current->limit;
    }

    GC* m_gc;
    Segment* m_current = nullptr;
    char* m_top = nullptr;
};

} // namespace TVgc
