/*
 * Lists the variation sequences of a character by scanning the selector records and, for each,
 * searching its default ranges and its non-default mappings. open locks the whole subtable through
 * the cmap reader and lays a second reader over the locked bytes, so offsets in later reads count
 * from the subtable's start. The cmap reader is borrowed: it must outlive this object, whose
 * destructor uses it to unlock the range.
 */
#include "player/text/fontengine/font/VariationSequences.h"

#include "player/text/fontengine/font/CmapSubtable.h"
#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kCharacterMap, 4000};
constexpr int64_t kRecordSize = 11;
}

VariationSequences* VariationSequences::open(FontEngineClientCallbacks* client, int32_t* error,
                                             FontTableReader* cmapReader, uint32_t offset)
{
    if (hasError(error))
        return nullptr;
    VariationSequences* sequences = constructInClientMemory<VariationSequences>(client, client, cmapReader);
    if (!sequences) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    // The 32-bit length follows the 16-bit format number, hence the 2.
    const int64_t length = cmapReader->readU32(error, int64_t(offset) + 2);
    sequences->m_range.offset = offset;
    sequences->m_range.length = length;
    if (!hasError(error))
        cmapReader->lockRange(error, sequences->m_range);
    // lockRange writes back the length it locked, so a difference means the table does not hold
    // the whole subtable.
    if (!hasError(error) && sequences->m_range.length != length)
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
    if (!hasError(error))
        sequences->m_reader =
            createMemoryTableReader(client, error, sequences->m_range.pointer, sequences->m_range.length);
    if (hasError(error)) {
        sequences->destroy();
        return nullptr;
    }
    return sequences;
}

VariationSequences::~VariationSequences()
{
    // The memory reader points into the locked bytes, so it goes before the lock does.
    if (m_reader)
        m_reader->destroy();
    m_cmapReader->unlockRange(m_range);
}

void VariationSequences::destroy()
{
    destroyInClientMemory(m_client, this);
}

bool VariationSequences::inDefaultRanges(int32_t* error, uint32_t tableOffset, uint32_t codePoint)
{
    int64_t low = 0;
    // Signed 64-bit bounds let an empty table give high = -1, which skips the loop.
    int64_t high = int64_t(m_reader->readU32(error, tableOffset)) - 1;
    while (low <= high && !hasError(error)) {
        const int64_t mid = (low + high) / 2;
        // Each range is a 24-bit start and an 8-bit count of further characters: start 0x4E00 with
        // count 3 covers 0x4E00 to 0x4E03. The binary search relies on ranges sorted by start.
        const int64_t range = int64_t(tableOffset) + 4 + 4 * mid;
        const uint32_t start = m_reader->readU24(error, range);
        if (codePoint < start)
            high = mid - 1;
        else if (codePoint > start + m_reader->readU8(error, range + 3))
            low = mid + 1;
        else
            return !hasError(error);
    }
    return false;
}

uint32_t VariationSequences::nonDefaultGlyph(int32_t* error, uint32_t tableOffset, uint32_t codePoint)
{
    int64_t low = 0;
    int64_t high = int64_t(m_reader->readU32(error, tableOffset)) - 1;
    while (low <= high && !hasError(error)) {
        const int64_t mid = (low + high) / 2;
        // Mappings take 5 bytes, a 24-bit character and a 16-bit glyph, sorted by character. Entry
        // 2 starts 14 bytes into the table.
        const int64_t mapping = int64_t(tableOffset) + 4 + 5 * mid;
        const uint32_t value = m_reader->readU24(error, mapping);
        if (codePoint < value)
            high = mid - 1;
        else if (codePoint > value)
            low = mid + 1;
        else
            return m_reader->readU16(error, mapping + 3);
    }
    // No mapping gives glyph 0, which enumerate takes as nothing to report.
    return 0;
}

void VariationSequences::enumerate(int32_t* error, CmapSubtable* ordinary, uint32_t codePoint,
                                   VariationCallback callback, void* context)
{
    const uint32_t count = m_reader->readU32(error, 6);
    for (uint32_t i = 0; i < count && !hasError(error); ++i) {
        // Record 2 starts at 10 + 22 = 32.
        const int64_t record = 10 + kRecordSize * i;
        const uint32_t selector = m_reader->readU24(error, record);
        const uint32_t defaultOffset = m_reader->readU32(error, record + 3);
        const uint32_t nonDefaultOffset = m_reader->readU32(error, record + 7);
        // An offset of 0 marks an absent table. One record can report twice if both of its tables
        // list the character.
        if (defaultOffset != 0 && inDefaultRanges(error, defaultOffset, codePoint)) {
            // Without an ordinary subtable the sequence is still reported, with glyph 0.
            const uint32_t glyph = ordinary ? ordinary->lookup(error, codePoint) : 0;
            if (callback(selector, glyph, 1, context) == 0)
                return;
        }
        if (nonDefaultOffset != 0) {
            const uint32_t glyph = nonDefaultGlyph(error, nonDefaultOffset, codePoint);
            if (glyph != 0 && !hasError(error) && callback(selector, glyph, 0, context) == 0)
                return;
        }
    }
}

} // namespace fontengine
