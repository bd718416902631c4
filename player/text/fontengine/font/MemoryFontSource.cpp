/*
 * Serves font tables straight from the caller's buffer, searching the sfnt directory again on each
 * request, so there is no table cache to release. createMemoryFontSource builds the object first,
 * reads the header through it and then stores whether the data is a collection; that flag decides
 * whether later lookups honour faceIndex or use face 0.
 */
#include "player/text/fontengine/font/MemoryFontSource.h"

#include "player/text/fontengine/font/FontEngineError.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kMemorySource, 0};
}

MemoryFontSource::MemoryFontSource(FontEngineClientCallbacks* client, const uint8_t* data, int64_t length,
                                   int32_t kind)
    : FontSource(client, kind), m_data(data), m_length(length), m_bytes(data, length)
{
}

const uint8_t* MemoryFontSource::getTableData(int32_t* error, int32_t faceIndex, uint32_t tag, int64_t* length)
{
    const SfntTableRecord record = findSfntTable(error, m_bytes, m_collection, faceIndex, tag);
    // A failed search gives tag 0, so without the second test a request for tag 0 would look like
    // a hit.
    if (record.tag != tag || tag == 0)
        return nullptr;
    // Subtracting from m_length avoids a sum of two 32-bit values that could wrap. With 1000
    // bytes, offset 900 admits a length of 100 but not 101.
    if (record.offset >= m_length || record.length > m_length - record.offset) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return nullptr;
    }
    if (length)
        *length = record.length;
    return m_data + record.offset;
}

bool MemoryFontSource::hasTable(int32_t* error, int32_t faceIndex, uint32_t tag)
{
    return tag != 0 && findSfntTable(error, m_bytes, m_collection, faceIndex, tag).tag == tag;
}

int64_t MemoryFontSource::tableLength(int32_t* error, int32_t faceIndex, uint32_t tag)
{
    const SfntTableRecord record = findSfntTable(error, m_bytes, m_collection, faceIndex, tag);
    return tag != 0 && record.tag == tag ? record.length : 0;
}

void MemoryFontSource::destroy()
{
    destroyInClientMemory(client(), this);
}

FontSource* createMemoryFontSource(FontEngineClientCallbacks* client, int32_t* error, const uint8_t* data,
                                   int64_t length, int32_t kind, uint32_t* fontCount)
{
    if (hasError(error))
        return nullptr;
    MemoryFontSource* source = constructInClientMemory<MemoryFontSource>(client, client, data, length, kind);
    if (!source) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    const SfntHeader header = readSfntHeader(error, source->bytes(), 0);
    // Data of an unknown version keeps a fontCount of 1, so it still yields a source, one that
    // finds no tables.
    if (header.fontCount == 0)
        raiseError(error, kOrigin, ErrorKind::kMalformed);
    if (hasError(error)) {
        source->destroy();
        return nullptr;
    }
    source->setCollection(header.collection);
    if (fontCount)
        *fontCount = header.fontCount;
    return source;
}

} // namespace fontengine
