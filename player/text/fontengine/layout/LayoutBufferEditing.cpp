/*
 * Splits, merges, removes, reorders, replaces and groups the elements of a layout buffer in place,
 * keeping the boundary words in step: count elements go with count + 1 words. Elements move as raw
 * bytes, so the pointers in them change hands and a step has to leave one owner for what they
 * point to. Merging records the boundaries it swallows in the surviving element's placement.
 * Replacing hangs the old elements, as a buffer of their own, on the element at the start of the
 * range, and restoring puts them back from there, guided by the buffer's last replaced index.
 */
#include "player/text/fontengine/layout/LayoutBufferEditing.h"

#include <cstring>

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {

namespace {

constexpr int32_t kInnerBoundariesFailed = makeErrorCode(0x0512, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);
constexpr int32_t kPlacementFailed = makeErrorCode(0x02D9, ErrorModule::kLayoutBuffer, ErrorKind::kAllocation);

// A boundary swallowed by a merge is recorded only if it starts a cluster or a word.
constexpr uint64_t kStopBits = boundary_bits::kClusterStart | boundary_bits::kWordStart;
// Inside a split element: breaks prohibited, every ligature, kerning on.
constexpr uint64_t kSplitWord = (0xFull | uint64_t(kBreakProhibited) << 4 | uint64_t(kKerningOn) << 7) << 32;

// Ownership is ignored here: a vacated slot still holds the pointers of the element that left it,
// so callers overwrite it or leave it beyond the new count.
void moveElementsRaw(LayoutBuffer* buffer, int32_t from, int32_t to, int32_t count)
{
    if (count > 0)
        std::memmove(&buffer->element(to), &buffer->element(from), sizeof(LayoutElement) * size_t(count));
}

// A move reaching the end of the buffer has to carry one word more than it carries elements, for
// the word after the last one.
void moveWords(LayoutBuffer* buffer, int32_t from, int32_t to, int32_t count)
{
    if (count > 0)
        std::memmove(&buffer->boundary(to), &buffer->boundary(from), sizeof(uint64_t) * size_t(count));
}

bool allZeroAdvance(LayoutBuffer* buffer, const int32_t* indices, int32_t n)
{
    for (int32_t k = 0; k < n; ++k) {
        if (!(buffer->element(indices[k]).flags & element_flags::kZeroAdvance))
            return false;
    }
    return true;
}

void setZeroAdvance(LayoutElement& element, bool on)
{
    element.flags = on ? element.flags | element_flags::kZeroAdvance : element.flags & ~element_flags::kZeroAdvance;
}

// Drops the elements first+1 to end-1 and the words before them.
void closeGap(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    // With count 10, first 2 and end 5, elements 5 to 9 and words 5 to 10 slide down to 3 and the
    // count becomes 8. Nothing is released here, so callers release the dropped elements or hand
    // them over beforehand.
    int32_t count = buffer->count();
    moveElementsRaw(buffer, end, first + 1, count - end);
    moveWords(buffer, end, first + 1, count - end + 1);
    buffer->setCount(count - (end - first - 1));
}

// Gathers into first's placement the boundaries that merging would lose, including those already
// held inside the elements. The list is their number d, the flag of the first piece, then d pairs
// of a boundary's low 32 bits and the flag of the piece after it: 2 * d + 2 integers. Three plain
// elements that each start a cluster give {2, 1, word, 1, word, 1}. Each placement in the range is
// read, so none may be null.
bool buildInnerBoundaries(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    int32_t d = 0;
    for (int32_t k = first; k < end; ++k) {
        // The word before first stays in the buffer and is not counted. This test must match the
        // one in the filling loop, or the list would be overrun.
        if (k != first && (buffer->boundary(k) & kStopBits))
            ++d;
        d += buffer->innerBoundaryCount(k);
    }
    // With no boundary to record the merge may go on without a list.
    if (d == 0 || buffer->error() != 0)
        return buffer->error() == 0;
    FontEngineClientCallbacks* client = buffer->client();
    auto* list = static_cast<int32_t*>(client->allocate(client, sizeof(int32_t) * (2 * uint64_t(d) + 2)));
    if (!list) {
        buffer->recordError(kInnerBoundariesFailed);
        return false;
    }
    list[0] = d;
    int32_t at = 1;
    int32_t flag = 0;
    for (int32_t k = first; k < end; ++k) {
        if (k != first && (buffer->boundary(k) & kStopBits)) {
            list[at++] = flag;
            list[at++] = static_cast<int32_t>(uint32_t(buffer->boundary(k)));
            flag = 0;
        }
        const int32_t* inner = buffer->placement(k).innerBoundaries;
        int32_t m = inner ? inner[0] : 0;
        if (m > 0) {
            // The element's opening flag joins the piece in progress, and its last flag carries
            // over into whatever follows up to the next boundary.
            flag |= inner[1];
            for (int32_t j = 0; j < m; ++j) {
                list[at++] = flag;
                list[at++] = inner[2 + 2 * j];
                flag = inner[3 + 2 * j];
            }
        } else if (!(buffer->element(k).flags & element_flags::kInvisibleControl)) {
            // A piece made up only of invisible controls keeps the flag 0.
            flag |= 1;
        }
    }
    list[at] = flag;
    // The old list can go only now, because the loop above has just read it into the new one.
    if (buffer->hasPrivatePlacement(first)) {
        client->free(client, buffer->element(first).placement->innerBoundaries);
        buffer->element(first).placement->innerBoundaries = nullptr;
    }
    ElementPlacement* own = buffer->makePlacementPrivate(first);
    if (!own) {
        client->free(client, list);
        return false;
    }
    own->innerBoundaries = list;
    return true;
}

// A new private copy of a placement without what only one element may own.
ElementPlacement* copyPlacement(LayoutBuffer* buffer, const ElementPlacement& from)
{
    FontEngineClientCallbacks* client = buffer->client();
    auto* copy = static_cast<ElementPlacement*>(client->allocate(client, sizeof(ElementPlacement)));
    if (!copy)
        return nullptr;
    *copy = from;
    // Two placements pointing at one list or one saved buffer would both count as its owner.
    copy->innerBoundaries = nullptr;
    copy->savedReplacement = nullptr;
    copy->replacementLength = 0;
    return copy;
}

int32_t lastWithSavedReplacement(const LayoutBuffer* buffer, int32_t below)
{
    for (int32_t k = below - 1; k >= 0; --k) {
        const ElementPlacement* placement = buffer->element(k).placement;
        if (placement && placement->savedReplacement)
            return k;
    }
    return -1;
}

// Puts source's elements in place of start to end - 1. With keep, the
// elements taken out come back in a new buffer; otherwise they are released.
LayoutBuffer* exchangeRange(LayoutBuffer* buffer, int32_t start, int32_t end, LayoutBuffer* source,
                            int32_t sourceStart, int32_t sourceEnd, bool keep)
{
    int32_t removed = end - start;
    int32_t inserted = sourceEnd - sourceStart;
    int32_t count = buffer->count();
    // Room is secured before anything changes, so a failure here leaves both buffers as they were.
    // Without keep, null is also the result of success.
    if (buffer->error() != 0 || !buffer->reserve(count + inserted - removed))
        return nullptr;
    LayoutBuffer* kept = nullptr;
    if (keep) {
        kept = createLayoutBuffer(buffer->client(), buffer->errorWord(), 0, buffer->errorWord());
        if (!kept || !kept->reserve(removed)) {
            destroyLayoutBuffer(kept);
            return nullptr;
        }
        // The byte copy hands the elements and what they own to kept, which is why this branch
        // does not release them.
        std::memcpy(kept->elements(), &buffer->element(start), sizeof(LayoutElement) * size_t(removed));
        std::memcpy(kept->boundaries(), &buffer->boundary(start), sizeof(uint64_t) * size_t(removed + 1));
        kept->setCount(removed);
        kept->setLastReplacedIndex(lastWithSavedReplacement(kept, removed));
    } else {
        for (int32_t k = start; k < end; ++k)
            buffer->releaseElement(k, false);
    }
    // The word before the element after the range is set aside, since the moved tail or the new
    // words may be written over it.
    uint64_t wordAtEnd = buffer->boundary(end);
    moveElementsRaw(buffer, end, start + inserted, count - end);
    moveWords(buffer, end + 1, start + inserted + 1, count - end);
    std::memcpy(&buffer->element(start), &source->element(sourceStart), sizeof(LayoutElement) * size_t(inserted));
    for (int32_t k = 0; k < inserted; ++k) {
        LayoutElement& given = source->element(sourceStart + k);
        // The elements belong to buffer now. Source gives up its pointers, or destroying it would
        // free what buffer uses.
        given.placement = nullptr;
        given.languageOrContent = given.kind() >= kElementGroup ? nullptr : given.languageOrContent;
        if (given.kind() == kElementGroup)
            given.fontOrGroupBox = nullptr;
        if (k > 0)
            buffer->boundary(start + k) = source->boundary(sourceStart + k);
    }
    buffer->boundary(start + inserted) = wordAtEnd;
    buffer->setCount(count + inserted - removed);
    return kept;
}

} // namespace

// Element i becomes n elements that share its font, language and flags. The new words carry no
// text offset and no cluster start, so the parts stay in i's cluster.
void splitElement(LayoutBuffer* buffer, int32_t i, const uint32_t* codes, int32_t n)
{
    if (n <= 1) {
        if (n == 1)
            buffer->element(i).code = codes[0];
        return;
    }
    int32_t count = buffer->count();
    if (buffer->error() != 0 || !buffer->reserve(count + n - 1))
        return;
    moveElementsRaw(buffer, i + 1, i + n, count - i - 1);
    moveWords(buffer, i + 1, i + n, count - i);
    for (int32_t k = 1; k < n; ++k) {
        LayoutElement copy = buffer->element(i);
        copy.code = codes[k];
        // Starting from the shared default leaves each part with a valid placement even if a
        // private copy cannot be allocated below.
        copy.placement = LayoutBuffer::sharedDefaultPlacement();
        buffer->element(i + k) = copy;
        buffer->boundary(i + k) = kSplitWord;
    }
    buffer->element(i).code = codes[0];
    buffer->setCount(count + n - 1);
    if (!buffer->hasPrivatePlacement(i))
        return;
    for (int32_t k = 1; k < n; ++k) {
        ElementPlacement* copy = copyPlacement(buffer, buffer->placement(i));
        if (!copy) {
            buffer->recordError(kPlacementFailed);
            return;
        }
        buffer->element(i + k).placement = copy;
    }
}

// The surviving element counts as zero advance only if all the merged ones did. If the inner
// boundaries cannot be recorded, first has its new code already but the others stay in place.
void mergeElementRange(LayoutBuffer* buffer, int32_t first, int32_t end, uint32_t code)
{
    buffer->element(first).code = code;
    if (end - first <= 1)
        return;
    bool zero = true;
    for (int32_t k = first; k < end; ++k)
        zero = zero && (buffer->element(k).flags & element_flags::kZeroAdvance);
    setZeroAdvance(buffer->element(first), zero);
    if (!buildInnerBoundaries(buffer, first, end))
        return;
    for (int32_t k = first + 1; k < end; ++k)
        buffer->releasePlacement(k, true);
    closeGap(buffer, first, end);
}

// The indices must ascend. If the merge failed, nothing was released and the removal finds nothing
// to do.
void mergeElementList(LayoutBuffer* buffer, const int32_t* indices, int32_t n, uint32_t code)
{
    mergeElementsLeavingGaps(buffer, indices, n, code);
    if (n > 1)
        removeReleasedElements(buffer, indices[1], indices[n - 1] + 1);
}

// The merged elements keep their slots with a null placement, so other indices stay valid until
// removeReleasedElements runs. The recorded boundaries cover the whole span, including elements
// between the indices that are not merged.
void mergeElementsLeavingGaps(LayoutBuffer* buffer, const int32_t* indices, int32_t n, uint32_t code)
{
    int32_t first = indices[0];
    buffer->element(first).code = code;
    if (n <= 1)
        return;
    setZeroAdvance(buffer->element(first), allZeroAdvance(buffer, indices, n));
    if (!buildInnerBoundaries(buffer, first, indices[n - 1] + 1))
        return;
    for (int32_t k = 1; k < n; ++k)
        buffer->releasePlacement(indices[k], true);
}

// Closes all gaps in one pass and returns how many elements went. With count 8, range 2 to 6 and
// elements 3 and 5 released, element 4 moves to 3, then 6 and 7 move to 4 and 5, and the result is
// 2.
int32_t removeReleasedElements(LayoutBuffer* buffer, int32_t first, int32_t end)
{
    auto released = [buffer](int32_t k) { return buffer->element(k).placement == nullptr; };
    int32_t to = first;
    while (to < end && !released(to))
        ++to;
    if (to == end)
        return 0;
    int32_t count = buffer->count();
    for (int32_t k = to; k < count;) {
        while (k < end && released(k))
            ++k;
        int32_t kept = k;
        while (kept < end && !released(kept))
            ++kept;
        // The last run takes everything after the range along, so the tail moves only once.
        if (kept == end)
            kept = count;
        moveElementsRaw(buffer, k, to, kept - k);
        moveWords(buffer, k, to, kept - k);
        to += kept - k;
        k = kept;
    }
    buffer->boundary(to) = buffer->boundary(count);
    buffer->setCount(to);
    return count - to;
}

void removeElement(LayoutBuffer* buffer, int32_t i)
{
    buffer->releasePlacement(i, true);
    int32_t count = buffer->count();
    moveElementsRaw(buffer, i + 1, i, count - i - 1);
    // The word before the removed element goes with it, except at the start: word 0 opens the
    // buffer and stays, and word 1 is dropped instead.
    if (i > 0)
        moveWords(buffer, i + 1, i, count - i);
    else
        moveWords(buffer, 2, 1, count - 1);
    buffer->setCount(count - 1);
}

// Moves one element, or the first two of a longer range, to the insertion point to, counted before
// the move. Moving 5 and 6 to 2 shifts 2, 3 and 4 up to 4, 5 and 6; moving 2 and 3 to 7 puts them
// at 5 and 6. The words at both outer edges of the affected stretch stay, and the word between a
// pair travels with it.
void moveElements(LayoutBuffer* buffer, int32_t first, int32_t end, int32_t to)
{
    int32_t b = end - first >= 2 ? 2 : 1;
    int32_t last = first + b;
    if (to >= first && to <= last)
        return;
    LayoutElement moved[2] = {buffer->element(first), b == 2 ? buffer->element(first + 1) : LayoutElement{}};
    uint64_t between = b == 2 ? buffer->boundary(first + 1) : 0;
    if (to < first) {
        moveElementsRaw(buffer, to, to + b, first - to);
        for (int32_t k = 0; k < b; ++k)
            buffer->element(to + k) = moved[k];
        moveWords(buffer, to + 1, to + b + 1, last - 1 - b - to);
        if (b == 2)
            buffer->boundary(to + 1) = between;
    } else {
        moveElementsRaw(buffer, last, first, to - last);
        for (int32_t k = 0; k < b; ++k)
            buffer->element(to - b + k) = moved[k];
        moveWords(buffer, first + 1 + b, first + 1, to - b - 1 - first);
        if (b == 2)
            buffer->boundary(to - b + 1) = between;
    }
}

int32_t replaceRange(LayoutBuffer* buffer, int32_t start, int32_t end, LayoutBuffer* source, int32_t sourceStart,
                     int32_t sourceEnd)
{
    LayoutBuffer* kept = exchangeRange(buffer, start, end, source, sourceStart, sourceEnd, true);
    if (!kept)
        return 0;
    // If the source range is empty, the element that followed the old range becomes the holder,
    // with a replacement length of 0. At the end of the buffer there may be no such element.
    ElementPlacement* own = start < buffer->count() ? buffer->makePlacementPrivate(start) : nullptr;
    if (!own) {
        // Nothing would own the elements taken out.
        destroyLayoutBuffer(kept);
        return 0;
    }
    int32_t change = (sourceEnd - sourceStart) - (end - start);
    own->savedReplacement = kept;
    own->replacementLength = sourceEnd - sourceStart;
    int32_t last = buffer->lastReplacedIndex();
    // Replacing 4 to 5 with three elements moves a later holder from 9 to 10; a holder before the
    // end of the range gives way to start.
    buffer->setLastReplacedIndex(last < end ? start : last + change);
    return change;
}

// Returns the change in element count. With all set, it repeats at i, because the elements brought
// back may themselves begin with a replacement.
int32_t restoreReplacement(LayoutBuffer* buffer, int32_t i, bool all)
{
    int32_t total = 0;
    while (buffer->error() == 0 && i < buffer->count()) {
        ElementPlacement* placement = buffer->element(i).placement;
        LayoutBuffer* saved = placement ? placement->savedReplacement : nullptr;
        if (!saved)
            break;
        int32_t inserted = placement->replacementLength;
        int32_t original = saved->count();
        // The length and the saved buffer are read first because the exchange may release this
        // placement. With a length of 0 the holder survives the exchange, and would otherwise keep
        // pointing at the buffer destroyed below.
        placement->savedReplacement = nullptr;
        exchangeRange(buffer, i, i + inserted, saved, 0, original, false);
        int32_t savedLast = saved->lastReplacedIndex();
        // The saved buffer's index counts from its own start, hence the added i.
        buffer->setLastReplacedIndex(savedLast != -1 ? i + savedLast : lastWithSavedReplacement(buffer, i));
        destroyLayoutBuffer(saved);
        total += original - inserted;
        if (!all)
            break;
    }
    return total;
}

// Works backwards from the last holder, so changes in length do not disturb the indices still to
// be visited.
int32_t restoreReplacementsFrom(LayoutBuffer* buffer, int32_t i)
{
    auto lastIndex = [buffer] {
        return buffer->lastReplacedIndex() < buffer->count() - 1 ? buffer->lastReplacedIndex() : buffer->count() - 1;
    };
    int32_t total = 0;
    for (int32_t j = lastIndex(); j >= i && buffer->error() == 0;) {
        total += restoreReplacement(buffer, j, true);
        // Restoring may bring back an older replacement after j: it is
        // restored too, or its elements would stay replaced.
        j = buffer->lastReplacedIndex() > j ? lastIndex() : j - 1;
    }
    return total;
}

void groupRange(LayoutBuffer* buffer, int32_t start, int32_t end)
{
    int32_t moved = end - start;
    if (moved <= 0 || buffer->error() != 0)
        return;
    LayoutBuffer* group =
        createLayoutBuffer(buffer->client(), buffer->errorWord(), buffer->paragraphLevel(), buffer->errorWord());
    if (!group || !group->reserve(moved)) {
        destroyLayoutBuffer(group);
        return;
    }
    // The group takes over the elements with all they own, so closing the gap must not release
    // them.
    std::memcpy(group->elements(), &buffer->element(start), sizeof(LayoutElement) * size_t(moved));
    std::memcpy(group->boundaries(), &buffer->boundary(start), sizeof(uint64_t) * size_t(moved + 1));
    group->setCount(moved);
    group->setLastReplacedIndex(lastWithSavedReplacement(group, moved));
    group->setTrackingFlag(buffer->tracking());
    closeGap(buffer, start, end);
    // This slot still holds a byte copy of the group's first element, so its content, box and
    // placement pointers have to be replaced.
    LayoutElement& element = buffer->element(start);
    element.flags = (element.flags & ~element_flags::kKindMask) | kElementGroup;
    element.languageOrContent = group;
    element.fontOrGroupBox = nullptr;
    element.placement = LayoutBuffer::sharedDefaultPlacement();
    // The group element sits where its first element sat, but the inner boundaries and saved
    // elements stay with the one inside.
    if (group->hasPrivatePlacement(0)) {
        ElementPlacement* copy = copyPlacement(buffer, group->placement(0));
        if (copy)
            element.placement = copy;
        else
            buffer->recordError(kPlacementFailed);
    }
}

} // namespace fontengine
