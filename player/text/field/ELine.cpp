/*
 * Keeps a line's characters in one system-allocated array of cells with spare room, which
 * insertions grow and large removals shrink. Every change of the count goes to the owner as a
 * difference, so its text length stays in step, and each edit drops the cached metrics and run.
 * Growing copies into a new array before freeing the old one, so a failed allocation leaves the
 * text as it was.
 */
#include "player/text/field/ELine.h"

#include <algorithm>
#include <cstring>

#include "player/text/field/RichEditField.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer {

namespace {

constexpr int32_t kCellSlack = 64;

bool isHighSurrogate(uint16_t code) { return code >= 0xd800 && code <= 0xdbff; }
bool isLowSurrogate(uint16_t code) { return code >= 0xdc00 && code <= 0xdfff; }

// A surrogate pair is one point, a lone surrogate one by itself: d83d de00 0041 is three cells but
// two points.
int32_t codePointsIn(const EChar* cells, int32_t n)
{
    int32_t points = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (i + 1 < n && isHighSurrogate(cells[i].code) && isLowSurrogate(cells[i + 1].code))
            ++i;
        ++points;
    }
    return points;
}

} // namespace

size_t checkedArrayBytes(int64_t count, size_t elementSize)
{
    const int64_t bytes = count * int64_t(elementSize);
    if (count < 0 || bytes > int64_t(UINT32_MAX))
        TVgc::GCHeap::failTooLarge();
    return size_t(bytes);
}

ELine::~ELine() { TVgc::systemFree(m_chars); }

bool ELine::reserve(int64_t count)
{
    if (count <= m_charCapacity)
        return true;
    const int64_t capacity = count + kCellSlack;
    auto* cells = static_cast<EChar*>(TVgc::systemAlloc(checkedArrayBytes(capacity, sizeof(EChar)), TVgc::kSystemAllocCanFail));
    if (!cells)
        return false;
    if (m_charCount)
        std::memcpy(cells, m_chars, size_t(m_charCount) * sizeof(EChar));
    TVgc::systemFree(m_chars);
    m_chars = cells;
    m_charCapacity = int32_t(capacity);
    return true;
}

// The cells that the code points from offset take, up to a CR or LF.
int32_t ELine::cellsOfCodePoints(int32_t offset, int32_t codePoints) const
{
    int32_t at = offset;
    for (int32_t point = 0; point < codePoints && at < m_charCount && !isParagraphEnd(m_chars[at].code); ++point) {
        if (at + 1 < m_charCount && isHighSurrogate(m_chars[at].code) && isLowSurrogate(m_chars[at + 1].code))
            ++at;
        ++at;
    }
    return at - offset;
}

bool ELine::insertChars(int32_t offset, const EChar* cells, int32_t n, bool overwrite)
{
    if (n <= 0)
        return true;
    offset = std::clamp(offset, 0, m_charCount);
    // Overwriting goes by code points, not cells: one letter typed over a surrogate pair removes
    // two cells and adds one, so the length falls by 1. It stops at a paragraph end, and what is
    // left over is inserted.
    const int32_t replaced = overwrite ? cellsOfCodePoints(offset, codePointsIn(cells, n)) : 0;
    const int64_t count = int64_t(m_charCount) - replaced + n;
    if (!reserve(count))
        return false;
    // Tail first, then the new cells, or the copy would overwrite text still to be moved. The
    // source must not lie in this line's own array, which reserve may have freed.
    std::memmove(m_chars + offset + n, m_chars + offset + replaced, size_t(m_charCount - offset - replaced) * sizeof(EChar));
    std::memcpy(m_chars + offset, cells, size_t(n) * sizeof(EChar));
    m_charCount = int32_t(count);
    m_owner->adjustTextLength(int64_t(n) - replaced);
    invalidate();
    return true;
}

void ELine::removeChars(int32_t offset, int32_t n)
{
    if (offset < 0 || n < 1 || offset >= m_charCount)
        return;
    n = std::min(n, m_charCount - offset);
    const int32_t oldCount = m_charCount;
    std::memmove(m_chars + offset, m_chars + offset + n, size_t(m_charCount - offset - n) * sizeof(EChar));
    m_charCount -= n;
    m_owner->adjustTextLength(-int64_t(n));
    shrinkAfterRemoval(oldCount);
    invalidate();
}

// A failed reallocation keeps the larger array, the cells already in place.
void ELine::shrinkAfterRemoval(int32_t oldCount)
{
    // Reallocates only when the count plus slack is under half the old count: from 400 cells down
    // to 100 gives 164 < 200 and shrinks, down to 140 gives 204 and keeps the array.
    const int32_t capacity = m_charCount + kCellSlack;
    if (capacity >= oldCount / 2 || capacity >= m_charCapacity)
        return;
    auto* cells = static_cast<EChar*>(TVgc::systemAlloc(size_t(capacity) * sizeof(EChar), TVgc::kSystemAllocCanFail));
    if (!cells)
        return;
    std::memcpy(cells, m_chars, size_t(m_charCount) * sizeof(EChar));
    TVgc::systemFree(m_chars);
    m_chars = cells;
    m_charCapacity = capacity;
}

void ELine::invalidate()
{
    metricsValid = false;
    runCache.reset();
}

void ELine::release()
{
    // The destructor frees the array without telling the owner, so taking these characters off its
    // total happens here. Zeroed count and capacity leave an empty line that can be filled again.
    m_owner->adjustTextLength(-int64_t(m_charCount));
    TVgc::systemFree(m_chars);
    m_chars = nullptr;
    m_charCount = m_charCapacity = 0;
    runCache.reset();
}

} // namespace coreplayer
