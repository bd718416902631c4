/*
 * Looks up kerning for glyph pairs in a 'kern' table, in either its 16-bit version or its extended
 * form. Creation walks the subtable headers once and notes where the usable data starts; each
 * lookup then reads pairs or classes straight from the table through the reader and adds up the
 * subtables' values. The reader therefore has to live as long as the object, which owns it once
 * create succeeds.
 */
#include "player/text/fontengine/font/KernPairs.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kKern, 0};
constexpr uint32_t kExtendedVersion = 0x00010000;
constexpr int64_t kPairSize = 6;
}

KernPairs* KernPairs::create(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* reader)
{
    if (hasError(error))
        return nullptr;
    KernPairs* pairs = constructInClientMemory<KernPairs>(client, client, reader);
    if (!pairs) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    // Null with a clear error means the table holds nothing usable, such as a count of 0 or only
    // skipped subtables.
    if (!pairs->readSubtables(error)) {
        // On failure the reader stays the caller's; without this the destructor would destroy it
        // too.
        pairs->m_reader = nullptr;
        pairs->destroy();
        return nullptr;
    }
    return pairs;
}

KernPairs::~KernPairs()
{
    if (m_subtables)
        m_client->free(m_client, m_subtables);
    if (m_reader)
        m_reader->destroy();
}

void KernPairs::destroy()
{
    destroyInClientMemory(m_client, this);
}

bool KernPairs::readSubtables(int32_t* error)
{
    const uint32_t version = m_reader->readU32(error, 0);
    if (hasError(error))
        return false;
    const bool extended = version == kExtendedVersion;
    // In the older form these four bytes are a 16-bit version and a 16-bit count, so version 0
    // with 2 subtables reads as 2. Anything above 0xFFFF has a non-zero version and is refused.
    if (!extended && version > 0xFFFF) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    m_count = extended ? m_reader->readU32(error, 4) : m_reader->readU16(error, 2);
    // Every subtable needs at least its header: a count beyond that is a lie.
    const int64_t limit = m_reader->length(error) / 6;
    if (m_count == 0 || hasError(error) || m_count > limit)
        return false;
    // The count has been checked against the table's length, which bounds this allocation.
    m_subtables = static_cast<Subtable*>(m_client->allocate(m_client, sizeof(Subtable) * m_count));
    if (!m_subtables) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return false;
    }
    bool usable = false;
    int64_t at = extended ? 8 : 4;
    for (uint32_t i = 0; i < m_count && !hasError(error); ++i) {
        int64_t length = 0;
        readSubtable(error, extended, at, m_subtables[i], length);
        usable = usable || m_subtables[i].data != 0;
        at += length;
    }
    return usable && !hasError(error);
}

void KernPairs::readSubtable(int32_t* error, bool extended, int64_t at, Subtable& subtable, int64_t& length)
{
    // A data offset of 0 marks a subtable that lookups skip; real data never starts there, since
    // the headers come first.
    subtable = {0, at, 0, -1};
    uint32_t coverage = 0;
    int64_t data = 0;
    if (extended) {
        length = m_reader->readU32(error, at);
        coverage = m_reader->readU16(error, at + 4);
        subtable.format = int32_t(coverage & 0xFF);
        // Vertical and cross-stream subtables are left out, as are those with a non-zero tuple
        // index.
        const bool usable = (coverage & 0xC000) == 0 && m_reader->readU16(error, at + 6) == 0;
        data = usable ? at + 8 : 0;
    } else {
        length = m_reader->readU16(error, at + 2);
        coverage = m_reader->readU16(error, at + 4);
        subtable.format = int32_t(coverage >> 8);
        // Of the low three bits only the horizontal one may be set: minimum values and
        // cross-stream kerning are skipped.
        data = (coverage & 7) == 1 ? at + 6 : 0;
    }
    if (data == 0 || hasError(error))
        return;
    if (subtable.format == 0) {
        // No pairs gives -1, which ends the search before it reads. The pairs start after the
        // count and three 16-bit search hints, hence the 8.
        subtable.lastPairIndex = int32_t(m_reader->readU16(error, data)) - 1;
        subtable.data = data + 8;
    } else if (subtable.format == 2) {
        subtable.data = data;
    }
}

int32_t KernPairs::pairValue(int32_t* error, uint32_t left, uint32_t right) const
{
    int32_t sum = 0;
    // Matches a stored pair read as one big-endian 32-bit number: left 5 and right 9 give
    // 0x00050009. Both glyphs must fit in 16 bits.
    const uint32_t key = left << 16 | right;
    for (uint32_t i = 0; i < m_count && !hasError(error); ++i) {
        const Subtable& subtable = m_subtables[i];
        if (subtable.data == 0)
            continue;
        // Values for the same pair add up across subtables: -40 and 10 give -30.
        sum += subtable.format == 0 ? format0Value(error, subtable, key) : format2Value(error, subtable, left, right);
    }
    // A failure part way through drops the partial sum.
    return hasError(error) ? 0 : sum;
}

int32_t KernPairs::format0Value(int32_t* error, const Subtable& subtable, uint32_t key) const
{
    int32_t low = 0;
    int32_t high = subtable.lastPairIndex;
    // Relies on the pairs being sorted by left glyph, then right, which is the order of the
    // combined key.
    while (low <= high && !hasError(error)) {
        const int32_t mid = (low + high) / 2;
        const int64_t pair = subtable.data + kPairSize * mid;
        const uint32_t found = m_reader->readU32(error, pair);
        if (key < found)
            high = mid - 1;
        else if (key > found)
            low = mid + 1;
        else
            return m_reader->readS16(error, pair + 4);
    }
    return 0;
}

uint32_t KernPairs::classValue(int32_t* error, int64_t classTable, uint32_t glyph, bool& inRange) const
{
    const uint32_t firstGlyph = m_reader->readU16(error, classTable);
    const uint32_t glyphCount = m_reader->readU16(error, classTable + 2);
    // The caller needs inRange because 0 can also be a stored class value.
    inRange = glyph >= firstGlyph && glyph - firstGlyph < glyphCount;
    return inRange ? m_reader->readU16(error, classTable + 4 + 2 * int64_t(glyph - firstGlyph)) : 0;
}

int32_t KernPairs::format2Value(int32_t* error, const Subtable& subtable, uint32_t left, uint32_t right) const
{
    bool leftIn = false;
    bool rightIn = false;
    const uint32_t leftValue =
        classValue(error, subtable.start + m_reader->readU16(error, subtable.data + 2), left, leftIn);
    const uint32_t rightValue =
        classValue(error, subtable.start + m_reader->readU16(error, subtable.data + 4), right, rightIn);
    if (!leftIn || !rightIn)
        return 0;
    // Class values are byte offsets, not indexes, and the left one already includes the start of
    // the array. With the subtable at 4, a left value of 20 and a right value of 6 read the
    // kerning at 30.
    return m_reader->readS16(error, subtable.start + int64_t(leftValue) + rightValue);
}

} // namespace fontengine
