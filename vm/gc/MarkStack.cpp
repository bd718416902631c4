/*
 * Keeps pending marking work in a linked chain of one-page segments that grows and shrinks at the
 * top. Multi-word items have their tag on top, so a caller peeks at the top word and then chooses
 * the matching pop. A segment that a pop empties is dropped at once if older ones exist, so
 * between calls an empty top segment means an empty stack. Work moves between stacks mostly by
 * relinking whole segments.
 */
#include "vm/gc/MarkStack.h"

#include "vm/gc/GCHeap.h"

namespace TVgc {

namespace {

constexpr uintptr_t kLowBits = 3;

template <typename T>
T* untagged(uintptr_t word)
{
    return reinterpret_cast<T*>(word & ~kLowBits);
}

} // namespace

MarkStack::MarkStack(GCHeap* heap) : m_heap(heap)
{
    if (!pushSegment(true))
        GCHeap::failInconsistentState("Failed to abort");
}

MarkStack::~MarkStack()
{
    while (m_topSegment)
        popSegment();
    // The loop's first popSegment may have stored its page here, so this comes last.
    if (m_spare)
        m_heap->free(m_spare);
}

size_t MarkStack::itemWords(uintptr_t topWord)
{
    switch (topWord) {
    case kContinuation:
        return 3;
    case kStackRange:
    case kLargeObjectRest:
    case kRootRest:
        return 4;
    case kRootEnd:
    case kLargeObjectEnd:
        return 2;
    default:
        return 1;
    }
}

bool MarkStack::ensureSpare(bool mustSucceed)
{
    if (m_spare)
        return true;
    const int flags = mustSucceed ? GCHeap::kExpand | GCHeap::kZero | GCHeap::kProfile
                                  : GCHeap::kExpand | GCHeap::kZero | GCHeap::kProfile | GCHeap::kCanFail | GCHeap::kNoOOMHandling;
    m_spare = m_heap->alloc(1, flags);
    return m_spare != nullptr;
}

bool MarkStack::pushSegment(bool mustSucceed)
{
    // m_olderSegments leaves out the top segment, hence the + 1: with a limit of 2 and one older
    // segment, 2 >= 2 refuses a third. Both failure exits come before the stack changes, so a
    // refused push loses nothing.
    if (m_topSegment && static_cast<uint32_t>(m_olderSegments) + 1 >= m_segmentLimit)
        return false;
    if (!ensureSpare(mustSucceed))
        return false;
    Segment* segment = static_cast<Segment*>(m_spare);
    m_spare = nullptr;
    if (m_topSegment) {
        m_olderWords += static_cast<uint32_t>(m_top - m_base);
        ++m_olderSegments;
        m_topSegment->savedTop = m_top;
    }
    segment->older = m_topSegment;
    segment->savedTop = nullptr;
    m_topSegment = segment;
    m_base = m_top = segment->items;
    m_limit = segment->items + kSegmentWords;
    return true;
}

void MarkStack::popSegment()
{
    Segment* popped = m_topSegment;
    Segment* older = popped->older;
    if (older) {
        m_topSegment = older;
        m_base = older->items;
        m_limit = older->items + kSegmentWords;
        // m_top has to be restored before the subtraction, which uses it to work out how many
        // words leave the older total.
        m_top = older->savedTop;
        older->savedTop = nullptr;
        m_olderWords -= static_cast<uint32_t>(m_top - m_base);
        --m_olderSegments;
    } else {
        m_topSegment = nullptr;
        m_base = m_top = m_limit = nullptr;
    }
    releasePage(popped);
}

void MarkStack::releasePage(void* page)
{
    // One page is held back so that pushes and pops around a segment boundary need not go to the
    // heap each time.
    if (!m_spare)
        m_spare = page;
    else
        m_heap->free(page);
}

bool MarkStack::ensureRoom(size_t words)
{
    // An item is never split: with 508 words used, a three-word item would need 511 of 510, so it
    // starts a new segment and two words stay unused.
    return m_top + words <= m_limit || pushSegment(false);
}

bool MarkStack::pushContinuation(const void* object, size_t cursor)
{
    if (!ensureRoom(3))
        return false;
    // The shift costs the cursor its two highest bits. A cursor of 5 is stored as 21, and 21 >> 2
    // gives 5 back.
    m_top[0] = (cursor << 2) | 1;
    m_top[1] = tagged(object, 3);
    m_top[2] = kContinuation;
    m_top += 3;
    return true;
}

namespace {

void writeRange(uintptr_t* at, const void* start, size_t size, const void* origin, uintptr_t tag)
{
    // All three values need their two low bits clear, because popRange masks them off: size 4096
    // is stored as 4099 and comes back as 4096.
    at[0] = reinterpret_cast<uintptr_t>(origin) | 1;
    at[1] = size | 3;
    at[2] = reinterpret_cast<uintptr_t>(start) | 3;
    at[3] = tag;
}

} // namespace

bool MarkStack::pushStackRange(const void* start, size_t size, const void* origin)
{
    if (!ensureRoom(4))
        return false;
    writeRange(m_top, start, size, origin, kStackRange);
    m_top += 4;
    return true;
}

bool MarkStack::pushLargeObjectRest(const void* start, size_t size, const void* origin)
{
    if (!ensureRoom(4))
        return false;
    writeRange(m_top, start, size, origin, kLargeObjectRest);
    m_top += 4;
    return true;
}

bool MarkStack::pushRootRest(const void* start, size_t size, const void* root)
{
    if (!ensureRoom(4))
        return false;
    writeRange(m_top, start, size, root, kRootRest);
    m_top += 4;
    return true;
}

bool MarkStack::pushLargeObjectEnd(const void* object)
{
    if (!ensureRoom(2))
        return false;
    m_top[0] = tagged(object, 1);
    m_top[1] = kLargeObjectEnd;
    m_top += 2;
    return true;
}

bool MarkStack::pushRootEnd(const void* root)
{
    if (!ensureRoom(2))
        return false;
    m_top[0] = tagged(root, 1);
    m_top[1] = kRootEnd;
    m_top += 2;
    return true;
}

void MarkStack::popContinuation(void*& object, size_t& cursor)
{
    m_top -= 3;
    cursor = m_top[0] >> 2;
    object = untagged<void>(m_top[1]);
    // Comes after the reads, since popSegment may free the page they read from.
    if (m_top == m_base && m_olderSegments != 0)
        popSegment();
}

void MarkStack::popRange(void*& start, size_t& size, void*& origin)
{
    m_top -= 4;
    origin = untagged<void>(m_top[0]);
    size = m_top[1] & ~kLowBits;
    start = untagged<void>(m_top[2]);
    if (m_top == m_base && m_olderSegments != 0)
        popSegment();
}

void* MarkStack::popMarker()
{
    m_top -= 2;
    void* pointer = untagged<void>(m_top[0]);
    if (m_top == m_base && m_olderSegments != 0)
        popSegment();
    return pointer;
}

void MarkStack::cancelItem(uintptr_t* position)
{
    // position is the item's top word, and the overwrite runs downwards from it. A four-word item
    // becomes four one-word items and m_top stays put, which needs a sentinel whose two low bits
    // are 0.
    const size_t words = isTag(*position) ? itemWords(*position) : 1;
    for (size_t i = 0; i < words; ++i)
        position[-static_cast<ptrdiff_t>(i)] = m_sentinel;
}

void MarkStack::cancelRootItems(uintptr_t* position, const void* root)
{
    cancelItem(position);
    for (uintptr_t* item = nextItemAbove(position); item; item = nextItemAbove(item)) {
        // item[-3] is the item's lowest word, where writeRange put the root. The search ends at
        // the first match.
        if (*item == kRootRest && untagged<const void>(item[-3]) == root) {
            cancelItem(item);
            return;
        }
    }
}

uintptr_t* MarkStack::nextItemAbove(uintptr_t* position)
{
    if (position == m_top - 1)
        return nullptr;
    m_topSegment->savedTop = m_top;
    Segment* newer = nullptr;
    Segment* segment = m_topSegment;
    while (segment && !(position >= segment->items && position < segment->items + kSegmentWords)) {
        newer = segment;
        segment = segment->older;
    }
    if (!segment)
        return nullptr;
    uintptr_t* word = position + 1;
    for (;;) {
        if (word == segment->savedTop) {
            if (!newer)
                return nullptr;
            segment = newer;
            word = segment->items;
            newer = nullptr;
            // Segments link only to older ones, so the next newer one is found by walking down
            // from the top again.
            for (Segment* s = m_topSegment; s != segment; s = s->older)
                newer = s;
            continue;
        }
        if ((*word & 1) == 0)
            return word;
        ++word;
    }
}

void MarkStack::clear()
{
    while (m_olderSegments != 0)
        popSegment();
    m_top = m_base;
    if (m_spare) {
        m_heap->free(m_spare);
        m_spare = nullptr;
    }
}

// The caller must have emptied the top segment, as words left in it would be dropped.
void MarkStack::popEmptySegment()
{
    if (m_olderSegments != 0)
        popSegment();
}

MarkStack::Segment* MarkStack::bottomSegment() const
{
    Segment* segment = m_topSegment;
    while (segment->older)
        segment = segment->older;
    return segment;
}

void MarkStack::appendAtBottom(Segment* chain, size_t words, int32_t segments)
{
    bottomSegment()->older = chain;
    m_olderWords += static_cast<uint32_t>(words);
    m_olderSegments += segments;
    // An empty receiver gives up its own segment so that the chain's first one becomes the top,
    // with m_top taken from its savedTop. Otherwise pop would read below the base of an empty
    // segment.
    if (m_top == m_base)
        popSegment();
}

void MarkStack::becomeSingleSegment(Segment* segment)
{
    segment->older = nullptr;
    segment->savedTop = nullptr;
    m_topSegment = segment;
    m_base = m_top = segment->items;
    m_limit = segment->items + kSegmentWords;
    m_olderWords = 0;
    m_olderSegments = 0;
}

void MarkStack::transferOlderSegment(MarkStack& source)
{
    // Taking the segment just below the top leaves the source's m_top alone and needs no new page.
    Segment* moved = source.m_topSegment->older;
    if (!moved)
        return;
    const size_t words = wordsOf(moved);
    source.m_topSegment->older = moved->older;
    source.m_olderWords -= static_cast<uint32_t>(words);
    --source.m_olderSegments;
    moved->older = nullptr;
    appendAtBottom(moved, words, 1);
}

bool MarkStack::transferAll(MarkStack& source)
{
    if (source.isEmpty())
        return true;
    // The replacement page is secured first, so a failure leaves the contents of both stacks
    // unchanged.
    if (!source.ensureSpare(false))
        return false;
    Segment* chain = source.m_topSegment;
    chain->savedTop = source.m_top;
    // Read before becomeSingleSegment resets the counters.
    const size_t words = source.count();
    const int32_t segments = source.m_olderSegments + 1;
    Segment* fresh = static_cast<Segment*>(source.m_spare);
    source.m_spare = nullptr;
    source.becomeSingleSegment(fresh);
    appendAtBottom(chain, words, segments);
    return true;
}

bool MarkStack::transferOneWord(MarkStack& source)
{
    if (source.isEmpty())
        return true;
    const uintptr_t word = source.peek();
    const bool typed = (word & kLowBits) != 0;
    // Pushing before popping keeps the word in the source if the push fails.
    if (!push(typed ? nullptr : reinterpret_cast<const void*>(word)))
        return false;
    if (!typed)
        source.pop();
    return true;
}

} // namespace TVgc
