/*
 * Opens one character-to-glyph subtable and answers lookups from its locked bytes. open() checks
 * the format, lockBytes() pins the bytes and wraps them in a memory reader, and readFields() picks
 * the lookup function and reads the counts it needs. Formats 4, 8 and 12 use binary search; 4 and
 * 12 narrow it with hints for characters below 256, and a large format 12 adds an index by block.
 * The 'cmap' reader must outlive the object, whose destructor unlocks the range on it.
 */
#include "player/text/fontengine/font/CmapSubtable.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kCharacterMap, 2000};

// Format 8 has a 12-byte header and 8192 bytes of flags before its group count, hence 8204, and
// the groups follow at 8208.
constexpr int64_t kFormat8GroupsCount = 8204;
constexpr int64_t kFormat8Groups = 8208;
constexpr int64_t kFormat12Groups = 16;
// Fewer groups are searched quickly enough whole.
constexpr int32_t kIndexedGroups = 64;
constexpr uint32_t kLastCodePoint = 0x10FFFF;

} // namespace

CmapSubtable::CmapSubtable(FontEngineClientCallbacks* client, FontTableReader* cmapReader, int32_t format)
    : m_client(client), m_cmapReader(cmapReader), m_format(format)
{
}

CmapSubtable::~CmapSubtable()
{
    // Also runs for a half-opened subtable, since open() destroys it after an error. The memory
    // reader goes before the range it reads from is unlocked.
    m_client->free(m_client, m_blockFirst);
    if (m_reader)
        m_reader->destroy();
    m_cmapReader->unlockRange(m_range);
}

void CmapSubtable::destroy()
{
    destroyInClientMemory(m_client, this);
}

CmapSubtable* CmapSubtable::open(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* cmapReader,
                                 uint32_t offset, int32_t format)
{
    if (hasError(error))
        return nullptr;
    // Refusing other formats here means readFields() sets m_lookup for each subtable that is
    // handed out.
    switch (format) {
    case 0: case 2: case 4: case 6: case 8: case 10: case 12:
        break;
    default:
        raiseError(error, kOrigin, ErrorKind::kUnsupportedFormat);
        return nullptr;
    }
    CmapSubtable* subtable = constructInClientMemory<CmapSubtable>(client, client, cmapReader, format);
    if (!subtable) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    if (subtable->lockBytes(error, offset))
        subtable->readFields(error);
    if (hasError(error)) {
        subtable->destroy();
        return nullptr;
    }
    return subtable;
}

bool CmapSubtable::lockBytes(int32_t* error, uint32_t offset)
{
    // Formats up to 6 keep a 16-bit length at byte 2; the later ones keep a 32-bit length at byte
    // 4.
    const int64_t length = m_format <= 6 ? m_cmapReader->readU16(error, int64_t(offset) + 2)
                                         : m_cmapReader->readU32(error, int64_t(offset) + 4);
    if (hasError(error))
        return false;
    m_range.offset = offset;
    m_range.length = length;
    m_cmapReader->lockRange(error, m_range);
    // A range that comes back with another length than the subtable declares is refused, rather
    // than leaving lookups to fail later.
    if (m_range.length != length) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        return false;
    }
    // Offsets given to this reader count from the subtable's first byte, not from the start of
    // 'cmap'.
    m_reader = createMemoryTableReader(m_client, error, m_range.pointer, m_range.length);
    return m_reader != nullptr;
}

void CmapSubtable::readFields(int32_t* error)
{
    switch (m_format) {
    case 0:
        m_lookup = lookupFormat0;
        break;
    case 2:
        m_lookup = lookupFormat2;
        break;
    case 4:
        m_lookup = lookupFormat4;
        // The field holds twice the segment count: 20 means 10 segments. The start codes follow 14
        // header bytes, the end codes and one padding word, hence 16 + 2 * count.
        m_count = int32_t(m_reader->readU16(error, 6) / 2);
        findSearchHints(error, 16 + 2 * int64_t(m_count), 2, m_count, 2);
        break;
    case 6:
        m_lookup = lookupFormat6;
        m_firstCode = m_reader->readU16(error, 6);
        m_entryCount = m_reader->readU16(error, 8);
        break;
    case 8:
        m_lookup = lookupFormat8;
        // Dropping the top bit keeps the count from turning negative as an int32_t.
        m_count = int32_t(m_reader->readU32(error, kFormat8GroupsCount) & 0x7FFFFFFF);
        break;
    case 10:
        m_lookup = lookupFormat10;
        m_firstCode = m_reader->readU32(error, 12);
        m_entryCount = m_reader->readU32(error, 16);
        break;
    case 12:
        m_lookup = lookupFormat12;
        m_count = int32_t(m_reader->readU32(error, 12) & 0x7FFFFFFF);
        // Both steps use m_count, so it has to be read first.
        findSearchHints(error, kFormat12Groups, 12, m_count, 4);
        buildBlockIndex(error);
        break;
    }
}

// Built only over groups that every read reaches, sorted and apart, so that
// the narrowed search finds what the whole search finds; a table without
// it, or whose index cannot be allocated, is searched whole.
void CmapSubtable::buildBlockIndex(int32_t* error)
{
    if (m_count < kIndexedGroups || hasError(error))
        return;
    // A separate error variable: a failed read here only costs the index and does not make open()
    // fail.
    int32_t readError = 0;
    uint32_t previousEnd = 0;
    for (int32_t i = 0; i < m_count && readError == 0; ++i) {
        const int64_t group = kFormat12Groups + 12 * int64_t(i);
        const uint32_t start = m_reader->readU32(&readError, group);
        const uint32_t end = m_reader->readU32(&readError, group + 4);
        // The value is not used; the read proves that the whole group can be reached.
        m_reader->readU32(&readError, group + 8);
        // Besides order and overlap, this bounds the index: with ends up to 0x10FFFF there are at
        // most 4352 blocks.
        if (start > end || (i > 0 && start <= previousEnd) || end > kLastCodePoint)
            return;
        previousEnd = end;
    }
    // Catches a failure in the last group, which the loop condition no longer tests.
    if (readError != 0)
        return;
    const uint32_t blocks = (previousEnd >> 8) + 1;
    m_blockFirst = static_cast<uint32_t*>(m_client->allocate(m_client, sizeof(uint32_t) * (uint64_t(blocks) + 1)));
    if (!m_blockFirst)
        return;
    m_blockCount = blocks;
    int32_t group = 0;
    // Ends are ascending, so group only moves forward. With groups ending at 0x2FF and 0x4FF,
    // block 2 gets group 0 and block 3 gets group 1. The extra last entry lies past every end and
    // so equals m_count.
    for (uint32_t b = 0; b <= blocks; ++b) {
        while (group < m_count && m_reader->readU32(&readError, kFormat12Groups + 12 * int64_t(group) + 4) < b << 8)
            ++group;
        m_blockFirst[b] = uint32_t(group);
    }
}

// The last entry starting at most at 127 and at most at 255 narrow the
// search of ASCII and Latin-1 characters to the first entries. Without an
// entry starting in 128..255 the second hint is the first, so that the
// character ranges on both sides of it stay searchable.
void CmapSubtable::findSearchHints(int32_t* error, int64_t firstStart, int64_t stride, int32_t count, int startSize)
{
    // Relies on ascending starts to stop early. Starts 0x20, 0xA0 and 0x100 give hints 0 and 1.
    for (int32_t i = 0; i < count && !hasError(error); ++i) {
        const int64_t at = firstStart + stride * i;
        const uint32_t start = startSize == 2 ? m_reader->readU16(error, at) : m_reader->readU32(error, at);
        if (start > 255)
            break;
        if (start <= 127)
            m_asciiHint = i;
        m_latin1Hint = i;
    }
}

// Both bounds are inclusive, and neighbouring ranges share the hint entry, because an entry
// starting at 0x60 may run on past 0x7F and 0xFF.
void CmapSubtable::searchRange(uint32_t codePoint, int32_t& low, int32_t& high) const
{
    if (codePoint < 128) {
        low = 0;
        high = m_asciiHint;
    } else if (codePoint < 256) {
        low = m_asciiHint;
        high = m_latin1Hint;
    } else {
        low = m_latin1Hint;
        high = m_count - 1;
    }
}

uint32_t CmapSubtable::lookupFormat0(CmapSubtable* self, int32_t* error, uint32_t c)
{
    return c > 255 ? 0 : self->m_reader->readU8(error, 6 + c);
}

uint32_t CmapSubtable::lookupFormat2(CmapSubtable* self, int32_t* error, uint32_t c)
{
    FontTableReader* r = self->m_reader;
    if (c > 0xFFFF)
        return 0;
    uint32_t key = c < 256 ? r->readU16(error, 6 + 2 * c) : 1;
    // A character below 256 whose key is 0 uses the first subheader. For the rest the high byte
    // picks the key: 0x8140 reads it at 6 + 2 * 0x81 = 264.
    if (c >= 256 || key != 0)
        key = r->readU16(error, 6 + 2 * (c >> 8));
    // The keys take 512 bytes after the 6-byte header. A key is already a byte offset, a multiple
    // of the 8-byte subheader size, so it is added unscaled.
    const int64_t subHeader = 518 + int64_t(key);
    const uint32_t firstCode = r->readU16(error, subHeader);
    const uint32_t entryCount = r->readU16(error, subHeader + 2);
    const int32_t idDelta = r->readS16(error, subHeader + 4);
    const uint32_t idRangeOffset = r->readU16(error, subHeader + 6);
    const uint32_t low = c & 0xFF;
    if (low < firstCode || low >= firstCode + entryCount)
        return 0;
    // idRangeOffset counts from its own position, which is subHeader + 6.
    const uint32_t g = r->readU16(error, subHeader + 6 + idRangeOffset + 2 * int64_t(low - firstCode));
    // Glyph 0 stays "missing" and gets no delta. A negative delta wraps as unsigned, and the mask
    // brings the sum back to 16 bits.
    return g == 0 || hasError(error) ? 0 : (g + uint32_t(idDelta)) & 0xFFFF;
}

// Searches parallel arrays of end codes, start codes, deltas and range offsets. Characters above
// 0xFFFF lie past every 16-bit end code, so they come out as 0.
uint32_t CmapSubtable::lookupFormat4(CmapSubtable* self, int32_t* error, uint32_t c)
{
    FontTableReader* r = self->m_reader;
    const int64_t segments = self->m_count;
    int32_t low = 0;
    int32_t high = 0;
    self->searchRange(c, low, high);
    while (low <= high && !hasError(error)) {
        const int32_t mid = (low + high) / 2;
        const uint32_t start = r->readU16(error, 16 + 2 * segments + 2 * mid);
        if (c < start) {
            high = mid - 1;
        } else if (c > r->readU16(error, 14 + 2 * int64_t(mid))) {
            low = mid + 1;
        } else {
            const int32_t idDelta = r->readS16(error, 16 + 4 * segments + 2 * mid);
            const int64_t rangeOffsetAt = 16 + 6 * segments + 2 * mid;
            const uint32_t idRangeOffset = r->readU16(error, rangeOffsetAt);
            // Without a range offset the glyph is the character plus the delta: 65 with delta -29
            // gives 36.
            if (idRangeOffset == 0)
                return hasError(error) ? 0 : (c + uint32_t(idDelta)) & 0xFFFF;
            // The offset is relative to the segment's own idRangeOffset word, so the address
            // starts from there.
            const uint32_t g = r->readU16(error, rangeOffsetAt + 2 * int64_t(c - start) + idRangeOffset);
            return g == 0 || hasError(error) ? 0 : (g + uint32_t(idDelta)) & 0xFFFF;
        }
    }
    return 0;
}

uint32_t CmapSubtable::lookupFormat6(CmapSubtable* self, int32_t* error, uint32_t c)
{
    // Comparing the difference avoids adding first code and count; the first test keeps the
    // subtraction from wrapping.
    if (c < self->m_firstCode || c - self->m_firstCode >= self->m_entryCount)
        return 0;
    return self->m_reader->readU16(error, 10 + 2 * int64_t(c - self->m_firstCode));
}

uint32_t CmapSubtable::lookupFormat8(CmapSubtable* self, int32_t* error, uint32_t c)
{
    return self->lookupGroups(error, c, kFormat8Groups, 0, self->m_count - 1);
}

uint32_t CmapSubtable::lookupFormat10(CmapSubtable* self, int32_t* error, uint32_t c)
{
    if (c < self->m_firstCode || c - self->m_firstCode >= self->m_entryCount)
        return 0;
    return self->m_reader->readU16(error, 20 + 2 * int64_t(c - self->m_firstCode));
}

uint32_t CmapSubtable::lookupFormat12(CmapSubtable* self, int32_t* error, uint32_t c)
{
    int32_t low = 0;
    int32_t high = 0;
    self->searchRange(c, low, high);
    // Characters up to 255 keep the range from the hints; above that the index replaces it.
    if (self->m_blockFirst && c > 255) {
        const uint32_t block = c >> 8;
        if (block >= self->m_blockCount)
            return 0;
        // The group that ends in or after the next block may still start in this one, so it is
        // included. For 0x4E2D the range runs from entry 78 to entry 79. The last entry can equal
        // m_count, which is no group, hence the clamp.
        low = int32_t(self->m_blockFirst[block]);
        high = int32_t(self->m_blockFirst[block + 1]) < self->m_count ? int32_t(self->m_blockFirst[block + 1])
                                                                      : self->m_count - 1;
    }
    return self->lookupGroups(error, c, kFormat12Groups, low, high);
}

// Groups are 12 bytes: first character, last character and first glyph. They must be sorted by
// first character.
uint32_t CmapSubtable::lookupGroups(int32_t* error, uint32_t c, int64_t groupsStart, int32_t low, int32_t high)
{
    // The last group starting at or before c is the only one that can hold it.
    int32_t found = -1;
    while (low <= high) {
        // Written this way because low + high could overflow with counts near 2^31.
        const int32_t mid = low + (high - low) / 2;
        if (c < m_reader->readU32(error, groupsStart + 12 * int64_t(mid))) {
            high = mid - 1;
        } else {
            found = mid;
            low = mid + 1;
        }
    }
    if (found < 0)
        return 0;
    const int64_t group = groupsStart + 12 * int64_t(found);
    const uint32_t start = m_reader->readU32(error, group);
    // The character may fall in the gap after the group found.
    if (c > m_reader->readU32(error, group + 4) || hasError(error))
        return 0;
    // A group starting at 0x4E00 with glyph 100 maps 0x4E05 to 105.
    return (c + m_reader->readU32(error, group + 8) - start) & 0xFFFF;
}

} // namespace fontengine
