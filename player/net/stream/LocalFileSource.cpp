/*
 * Serves a stream's bytes from a file that the file manager opens, passing each operation on to
 * shared file-stream helpers. Opening and closing take the source's lock, but seek, read, tell and
 * size do not, so their caller has to hold it.
 */
#include "player/net/stream/LocalFileSource.h"

#include "player/core/util/TemporaryFileSource.h"
#include "player/storage/FileManager.h"
#include "player/storage/FileStream.h"

namespace coreplayer {

LocalFileSource::LocalFileSource(std::string path, FileManager& files) : m_path(std::move(path)), m_files(files) {}

LocalFileSource::~LocalFileSource() {
    lock(false);
    m_file.reset();
    unlock(false);
}

bool LocalFileSource::open() {
    lock(false);
    m_file = m_files.openForRead(m_path);
    // Noted under the lock, since m_file may change once it is released.
    const bool opened = m_file != nullptr;
    unlock(false);
    return opened;
}

bool LocalFileSource::seek(int64_t offset, int32_t origin, int64_t& position) {
    return seekFileStream(m_file.get(), offset, origin, position);
}

bool LocalFileSource::read(void* destination, int64_t count, int64_t& got) {
    return readFileStream(m_file.get(), destination, count, got);
}

bool LocalFileSource::tell(int64_t& position) {
    return tellFileStream(m_file.get(), position);
}

bool LocalFileSource::size(int64_t& length) {
    return sizeOfFileStream(m_file.get(), length);
}

} // namespace coreplayer
