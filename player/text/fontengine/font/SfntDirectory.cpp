/*
 * Finds a table in raw sfnt data in two steps: readSfntHeader locates the face's table directory,
 * through the offset list when the data is a collection, and findSfntTable walks that directory
 * for a tag. Nothing is remembered between calls. All reads go through the bounds checks of
 * SfntBytes, and the shared error value stops the walk once a read fails.
 */
#include "player/text/fontengine/font/SfntDirectory.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {

constexpr ErrorOrigin kOrigin{ErrorModule::kMemorySource, 2000};

constexpr uint32_t kCollectionTag = makeTag('t', 't', 'c', 'f');

bool isKnownVersion(uint32_t version)
{
    return version == 0x00010000 || version == makeTag('O', 'T', 'T', 'O') || version == makeTag('t', 'r', 'u', 'e') ||
           version == makeTag('t', 'y', 'p', '1');
}

} // namespace

uint32_t SfntBytes::read16(int32_t* error, int64_t offset) const
{
    if (offset < 0 || offset + 2 > m_length) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        return 0;
    }
    return uint32_t(m_data[offset]) << 8 | m_data[offset + 1];
}

uint32_t SfntBytes::read32(int32_t* error, int64_t offset) const
{
    if (offset < 0 || offset + 4 > m_length) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        return 0;
    }
    // The casts come before the shifts because a byte would otherwise promote to signed int, where
    // 0x80 << 24 does not fit.
    return uint32_t(m_data[offset]) << 24 | uint32_t(m_data[offset + 1]) << 16 | uint32_t(m_data[offset + 2]) << 8 |
           m_data[offset + 3];
}

SfntHeader readSfntHeader(int32_t* error, const SfntBytes& bytes, int32_t faceIndex)
{
    // With an error already latched the caller gets the defaults, including a fontCount of 0.
    SfntHeader header;
    if (hasError(error))
        return header;
    header.faceIndex = faceIndex;
    header.fontCount = 1;
    header.version = bytes.read32(error, 0);
    if (header.version == kCollectionTag) {
        header.collection = true;
        // The face count is at byte 8 and the header offsets follow from byte 12, so face 2 has
        // its offset at byte 20.
        header.fontCount = bytes.read32(error, 8);
        // A face beyond the collection reads the collection header itself,
        // whose version nobody knows: the face has no tables.
        if (faceIndex >= 0 && uint32_t(faceIndex) < header.fontCount)
            header.headerOffset = bytes.read32(error, 12 + 4 * int64_t(faceIndex));
        header.version = bytes.read32(error, header.headerOffset);
    }
    if (isKnownVersion(header.version)) {
        header.numTables = bytes.read16(error, int64_t(header.headerOffset) + 4);
    } else {
        // fontCount and collection keep their values, so a caller can still tell an empty
        // collection from an unknown version.
        header.version = 0;
        header.faceIndex = 0;
        header.numTables = 0;
    }
    return header;
}

SfntTableRecord findSfntTable(int32_t* error, const SfntBytes& bytes, bool collection, int32_t faceIndex,
                              uint32_t tag)
{
    if (hasError(error))
        return {};
    // Data whose version nobody knows has no tables, whatever its bytes say.
    const SfntHeader header = readSfntHeader(error, bytes, collection ? faceIndex : 0);
    const int64_t headerOffset = header.headerOffset;
    const uint32_t numTables = header.numTables;
    for (uint32_t i = 0; i < numTables && !hasError(error); ++i) {
        // Records of 16 bytes follow a 12-byte header: with the header at 0, record 3 starts at
        // byte 60.
        const int64_t record = headerOffset + 12 + 16 * int64_t(i);
        // A failed read gives 0, which would match a requested tag of 0, hence the second error
        // test. The first matching record wins.
        if (bytes.read32(error, record) == tag && !hasError(error))
            return {tag, bytes.read32(error, record + 8), bytes.read32(error, record + 12)};
    }
    return {};
}

} // namespace fontengine
