/*
 * Reads the 'cmap' header into an array of encoding records, so that a subtable can be found by
 * platform and encoding without reading again. create() takes over the reader only on success;
 * from then on the destructor releases it, so subtables with locked ranges must be destroyed
 * before the table.
 */
#include "player/text/fontengine/font/CmapTable.h"

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontTableReader.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kCharacterMap, 0};
}

CmapTable* CmapTable::create(FontEngineClientCallbacks* client, int32_t* error, FontTableReader* reader)
{
    if (hasError(error))
        return nullptr;
    if (!client || !reader) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return nullptr;
    }
    CmapTable* table = constructInClientMemory<CmapTable>(client, client, reader);
    if (!table) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return nullptr;
    }
    if (!table->readEncodings(error)) {
        table->m_reader = nullptr; // still the caller's after a refusal
        table->destroy();
        return nullptr;
    }
    return table;
}

bool CmapTable::readEncodings(int32_t* error)
{
    const uint32_t version = m_reader->readU16(error, 0);
    const uint32_t numTables = m_reader->readU16(error, 2);
    if (hasError(error))
        return false;
    if (version != 0 || numTables == 0) {
        raiseError(error, kOrigin, ErrorKind::kMalformed);
        return false;
    }
    m_encodings = static_cast<Encoding*>(m_client->allocate(m_client, sizeof(Encoding) * numTables));
    if (!m_encodings) {
        raiseError(error, kOrigin, ErrorKind::kAllocation);
        return false;
    }
    // Set only once the array exists, so findSubtable() never walks a null one.
    m_numTables = int32_t(numTables);
    for (int32_t i = 0; i < m_numTables; ++i) {
        Encoding& encoding = m_encodings[i];
        // Records are 8 bytes each after a 4-byte header.
        encoding.platformId = uint16_t(m_reader->readU16(error, 4 + 8 * i));
        encoding.encodingId = uint16_t(m_reader->readU16(error, 6 + 8 * i));
        encoding.offset = m_reader->readU32(error, 8 + 8 * i);
        // The format is the first word of the subtable itself. One unreadable subtable makes the
        // whole table fail.
        encoding.format = int32_t(m_reader->readU16(error, encoding.offset));
    }
    return !hasError(error);
}

CmapTable::~CmapTable()
{
    if (m_encodings)
        m_client->free(m_client, m_encodings);
    if (m_reader)
        m_reader->destroy();
}

void CmapTable::destroy()
{
    destroyInClientMemory(m_client, this);
}

// The scan does not stop at a match, so with the pair in records 1 and 3 the answer is 3.
int32_t CmapTable::findSubtable(uint16_t platformId, uint16_t encodingId) const
{
    int32_t found = -1;
    for (int32_t i = 0; i < m_numTables; ++i) {
        if (m_encodings[i].platformId == platformId && m_encodings[i].encodingId == encodingId)
            found = i;
    }
    return found;
}

} // namespace fontengine
