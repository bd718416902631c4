/*
 * Reads, writes and positions a temporary file behind the byte source interface. The free
 * functions translate between the file's unsigned 64-bit positions and the signed ones of the
 * interface, and they set their output before any test so that a failure leaves a defined value.
 * open and reopen replace m_file under the source's lock, and the other methods pass whatever file
 * is current to those functions.
 */
#include "player/core/util/TemporaryFileSource.h"

#include <limits>

#include "player/storage/FileManager.h"
#include "player/storage/FileStream.h"

namespace coreplayer {

bool seekFileStream(FileStream* file, int64_t offset, int32_t origin, int64_t& position) {
    position = -1;
    if (!file)
        return false;
    // An unknown origin moves nothing and reports the current position instead.
    if (origin != StreamByteSource::kFromCurrent && origin != StreamByteSource::kFromStart && origin != StreamByteSource::kFromEnd)
        return tellFileStream(file, position);
    uint64_t reached = 0;
    if (!file->seek(offset, origin, reached))
        return false;
    // A position that does not fit the signed type is reported as -1 and false, although the file
    // has already moved.
    position = reached > uint64_t(std::numeric_limits<int64_t>::max()) ? -1 : int64_t(reached);
    return position >= 0;
}

bool readFileStream(FileStream* file, void* destination, int64_t count, int64_t& got) {
    got = 0;
    // A negative count must stop here, because the cast to size_t would turn it into a huge one.
    if (!file || count < 0)
        return false;
    size_t read = 0;
    if (!file->read(destination, size_t(count), read))
        return false;
    got = int64_t(read);
    return true;
}

bool tellFileStream(FileStream* file, int64_t& position) {
    position = -1;
    uint64_t at = 0;
    if (!file || !file->getPosition(at) || at > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
    position = int64_t(at);
    return true;
}

bool sizeOfFileStream(FileStream* file, int64_t& length) {
    length = 0;
    uint64_t size = 0;
    if (!file || !file->getLength(size) || size > uint64_t(std::numeric_limits<int64_t>::max()))
        return false;
    length = int64_t(size);
    return true;
}

TemporaryFileSource::TemporaryFileSource(FileManager& files) : m_files(files) {}

TemporaryFileSource::~TemporaryFileSource() {
    lock(false);
    m_file.reset();
    unlock(false);
}

bool TemporaryFileSource::open() {
    lock(false);
    m_file = m_files.openTemporaryStream();
    const bool opened = m_file != nullptr;
    unlock(false);
    return opened;
}

// Holds the lock from closing to opening, so no other holder of it sees the gap. open takes the
// lock again, so it must allow nesting on one thread. If open fails, the source is left without a
// file.
bool TemporaryFileSource::reopen() {
    lock(false);
    m_file.reset();
    const bool opened = open();
    unlock(false);
    return opened;
}

// Unlike open and reopen, this and the methods below take no lock. A caller that can run beside
// reopen must hold it for the whole call, since the raw file pointer dies with the old file.
bool TemporaryFileSource::seek(int64_t offset, int32_t origin, int64_t& position) {
    return seekFileStream(m_file.get(), offset, origin, position);
}

bool TemporaryFileSource::read(void* destination, int64_t count, int64_t& got) {
    return readFileStream(m_file.get(), destination, count, got);
}

bool TemporaryFileSource::write(const void* data, int64_t count) {
    return m_file && count >= 0 && m_file->write(data, size_t(count));
}

bool TemporaryFileSource::tell(int64_t& position) {
    return tellFileStream(m_file.get(), position);
}

bool TemporaryFileSource::size(int64_t& length) {
    return sizeOfFileStream(m_file.get(), length);
}

} // namespace coreplayer
