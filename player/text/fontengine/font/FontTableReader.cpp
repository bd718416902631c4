#include "player/text/fontengine/font/FontTableReader.h"

#include <mutex>

#include "player/text/fontengine/font/FontEngineError.h"
#include "player/text/fontengine/font/FontSource.h"

namespace fontengine {
namespace {
constexpr ErrorOrigin kOrigin{ErrorModule::kTableReader, 0};
}

FontTableReader::FontTableReader(FontEngineClientCallbacks* client, FontSource* source, int32_t faceIndex,
                                 uint32_t tag)
    : m_source(source), m_faceIndex(faceIndex), m_tag(tag), m_client(client), m_data(nullptr), m_length(-1),
      m_guarded(source && source->releasesTableBytes())
{
}

FontTableReader::FontTableReader(FontEngineClientCallbacks* client, const uint8_t* data, int64_t length)
    : m_source(nullptr), m_faceIndex(0), m_tag(0), m_client(client), m_data(data), m_length(length), m_guarded(false)
{
}

void FontTableReader::destroy()
{
    if (m_lockCount.load(std::memory_order_relaxed) > 0 && m_source)
        m_source->releaseTableHold(m_faceIndex, m_tag);
    destroyInClientMemory(m_client, this);
}

const uint8_t* FontTableReader::fetch(int32_t* error)
{
    if (const uint8_t* data = m_data.load(std::memory_order_acquire))
        return data;
    if (!m_source) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        return nullptr;
    }
    int32_t ownError = 0;
    int32_t* callError = error ? error : &ownError;
    const bool wasClear = *callError == 0;
    int64_t length = 0;
    const uint8_t* data = m_source->getTableData(callError, m_faceIndex, m_tag, &length);
    if (!data || (wasClear && *callError != 0)) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        return nullptr;
    }
    m_length.store(length, std::memory_order_relaxed);
    // A thread that fetched first keeps its bytes; this fetch's copy stays
    // the source's.
    const uint8_t* published = nullptr;
    if (m_data.compare_exchange_strong(published, data, std::memory_order_release, std::memory_order_acquire))
        return data;
    return published;
}

uint32_t FontTableReader::readUnsignedSlowly(int32_t* error, int64_t offset, int size)
{
    if (!m_guarded)
        return readFetched(error, offset, size);
    std::shared_lock hold(m_source->tableBytesLock());
    return readFetched(error, offset, size);
}

uint32_t FontTableReader::readFetched(int32_t* error, int64_t offset, int size)
{
    const uint8_t* data = fetch(error);
    if (!data)
        return 0;
    if (offset < 0 || offset + size > m_length.load(std::memory_order_relaxed)) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        return 0;
    }
    return decode(data + offset, size);
}

void FontTableReader::lockRange(int32_t* error, TableRange& range)
{
    if (range.lockToken)
        unlockRange(range);
    range.pointer = nullptr;
    if (!m_guarded) {
        lockFetched(error, range);
        return;
    }
    // Counted and held before a release can look at the count.
    std::shared_lock hold(m_source->tableBytesLock());
    lockFetched(error, range);
}

void FontTableReader::lockFetched(int32_t* error, TableRange& range)
{
    const uint8_t* data = fetch(error);
    if (!data) {
        range.length = 0;
        return;
    }
    const int64_t length = m_length.load(std::memory_order_relaxed);
    if (range.length == -1)
        range.length = length;
    if (range.offset < 0 || range.offset > length) {
        raiseError(error, kOrigin, ErrorKind::kDataUnavailable);
        range.length = 0;
        return;
    }
    if (range.length < 0 || range.length > length - range.offset)
        range.length = length - range.offset;
    if (range.length == 0)
        return;
    range.pointer = data + range.offset;
    range.lockToken = this;
    if (m_lockCount.fetch_add(1, std::memory_order_relaxed) == 0 && m_source)
        m_source->holdTable(m_faceIndex, m_tag);
}

void FontTableReader::unlockRange(TableRange& range)
{
    if (!range.lockToken)
        return;
    range.lockToken = nullptr;
    // Given back as it was taken: under the table bytes lock where bytes go.
    m_guarded ? dropLockGuarded() : dropLock();
}

void FontTableReader::releaseData()
{
    if (m_source && m_lockCount.load(std::memory_order_relaxed) == 0)
        m_data.store(nullptr, std::memory_order_relaxed);
}

// Only a length the source gave without an error is kept (see
// lengthFromSource): a failure, such as a refused allocation in a source that
// copies the table to learn its length, reaches the caller.
int64_t FontTableReader::length(int32_t* error)
{
    const int64_t length = m_length.load(std::memory_order_relaxed);
    if (length == -1 && m_source)
        return lengthFromSource(error);
    return length;
}

FontTableReader* createMemoryTableReader(FontEngineClientCallbacks* client, int32_t* error, const uint8_t* data,
                                         int64_t length)
{
    if (hasError(error))
        return nullptr;
    if (length < 0) {
        raiseError(error, kOrigin, ErrorKind::kInvalidArgument);
        return nullptr;
    }
    FontTableReader* reader = constructInClientMemory<FontTableReader>(client, client, data, length);
    if (!reader)
        raiseError(error, kOrigin, ErrorKind::kAllocation);
    return reader;
}

// The last lock's count and the source's hold go together: a release between
// them would keep the bytes for the reader but free them at the source, and
// the next lock would point into freed bytes.
void FontTableReader::dropLockGuarded()
{
    std::shared_lock hold(m_source->tableBytesLock());
    dropLock();
}

void FontTableReader::dropLock()
{
    if (m_lockCount.fetch_sub(1, std::memory_order_relaxed) == 1 && m_source)
        m_source->releaseTableHold(m_faceIndex, m_tag);
}

// The source's own error travels as it is; the next call asks again.
int64_t FontTableReader::lengthFromSource(int32_t* error)
{
    int32_t sourceError = 0;
    const int64_t length = m_source->tableLength(&sourceError, m_faceIndex, m_tag);
    if (sourceError != 0) {
        latchError(error, sourceError);
        return 0;
    }
    m_length.store(length, std::memory_order_relaxed);
    return length;
}

} // namespace fontengine
