/*
 * Reads and writes a file through a descriptor while keeping its own position and length, so reads
 * and ordinary writes name their offset instead of using the descriptor's. Writes refresh the
 * length from the file afterwards. Most failures pass through one helper that records the error
 * for both the stream and its manager.
 */
#include "platform/ios/PlatformFileStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>

#include "vm/platform/PlatformOutput.h"

namespace vyr {

namespace {

// What a stream's write reports: a full volume, or any other failure.
int32_t writeErrorFor(int error)
{
    return error == ENOSPC || error == EDQUOT ? coreplayer::kFileNoSpace : coreplayer::kFileIOError;
}

} // namespace

// Takes over the descriptor, which the destructor closes. When fstat fails, the length keeps its
// initial value.
PlatformFileStream::PlatformFileStream(coreplayer::FileManager& manager, int descriptor, std::string path,
                                       bool appendOnly)
    : m_manager(manager), m_descriptor(descriptor), m_path(std::move(path)), m_appendOnly(appendOnly)
{
    struct stat status;
    if (fstat(m_descriptor, &status) == 0)
        m_length = static_cast<uint64_t>(status.st_size);
}

PlatformFileStream::~PlatformFileStream()
{
    if (!close())
        TVgc::logMessage("closing %s failed: %s\n", m_path.c_str(), std::strerror(errno));
    // A file that is already gone counts as removed.
    if (m_deleteOnClose && unlink(m_path.c_str()) != 0 && errno != ENOENT)
        TVgc::logMessage("removing %s failed: %s\n", m_path.c_str(), std::strerror(errno));
}

// The member is cleared first, so a second call, such as the destructor's after an explicit close,
// succeeds without touching a number the system may have reused.
bool PlatformFileStream::close()
{
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    // The descriptor is gone even when close reports a failure: never retried.
    if (descriptor < 0 || ::close(descriptor) == 0)
        return true;
    m_manager.setLastError(coreplayer::fileErrorForErrno(errno));
    return false;
}

bool PlatformFileStream::fail(int32_t error)
{
    m_lastError = error;
    m_manager.setLastError(error);
    return false;
}

bool PlatformFileStream::getPosition(uint64_t& position)
{
    position = m_position;
    return true;
}

bool PlatformFileStream::getLength(uint64_t& length)
{
    length = m_length;
    return true;
}

// Works on unsigned magnitudes because negating the lowest int64_t would overflow. With length
// 100, -30 from the end gives 70, while -101 exceeds the base, fails and resets the position to 0.
// Positions past the end are accepted. A failure here sets only the stream's error, not the
// manager's.
bool PlatformFileStream::seek(int64_t offset, int32_t origin, uint64_t& position)
{
    const uint64_t base = origin == kFromStart ? 0 : origin == kFromEnd ? m_length : m_position;
    const uint64_t magnitude = offset < 0 ? uint64_t(0) - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
    const bool outside = offset < 0 ? magnitude > base : magnitude > std::numeric_limits<uint64_t>::max() - base;
    if (outside) {
        m_lastError = coreplayer::kFileIOError;
        m_position = 0;
        position = 0;
        return false;
    }
    m_position = offset < 0 ? base - magnitude : base + magnitude;
    position = m_position;
    return true;
}

bool PlatformFileStream::read(void* buffer, size_t size, size_t& count)
{
    m_lastError = coreplayer::kFileNoError;
    count = 0;
    // At or past the known length, a read succeeds with a count of 0; callers detect the end by
    // the count, not by the result.
    if (m_position >= m_length)
        return true;
    ssize_t got;
    do {
        got = pread(m_descriptor, buffer, size, static_cast<off_t>(m_position));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return fail(coreplayer::fileErrorForErrno(errno));
    count = static_cast<size_t>(got);
    m_position += count;
    return true;
}

bool PlatformFileStream::takeLengthFromFile()
{
    struct stat status;
    if (fstat(m_descriptor, &status) != 0)
        return fail(coreplayer::kFileIOError);
    m_length = static_cast<uint64_t>(status.st_size);
    return true;
}

// Loops over partial writes: if 4 of 10 bytes go out, the next turn sends 6 from 4 further on. The
// position moves only once everything is written, so after a failure it still marks the start
// although some bytes may be in the file.
bool PlatformFileStream::writeAt(const char* bytes, size_t length)
{
    uint64_t at = m_position;
    while (length > 0) {
        // An appending writer's descriptor lands every write at the end.
        const ssize_t written = m_appendOnly ? ::write(m_descriptor, bytes, length)
                                             : pwrite(m_descriptor, bytes, length, static_cast<off_t>(at));
        if (written < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as a failure, since retrying could loop forever.
        if (written <= 0)
            return fail(written < 0 ? writeErrorFor(errno) : coreplayer::kFileIOError);
        bytes += written;
        length -= static_cast<size_t>(written);
        at += static_cast<uint64_t>(written);
    }
    m_position = at;
    return true;
}

bool PlatformFileStream::write(const void* bytes, size_t length)
{
    m_lastError = coreplayer::kFileNoError;
    // Fills a gap left by seeking past the end: with length 10 and position 15, the file first
    // grows to 15 with zero bytes. An appending writer skips this because its bytes land at the
    // end anyway.
    if (m_position > m_length && !m_appendOnly && ftruncate(m_descriptor, static_cast<off_t>(m_position)) != 0)
        return fail(writeErrorFor(errno));
    if (!writeAt(static_cast<const char*>(bytes), length))
        return false;
    // Read back rather than computed, since an appended write lands at the file's real end, not
    // necessarily at the position.
    return takeLengthFromFile();
}

bool PlatformFileStream::append(const void* bytes, size_t length)
{
    // The file may have grown through another descriptor, so the end is looked up afresh before
    // the position moves there.
    if (!takeLengthFromFile())
        return false;
    m_position = m_length;
    return write(bytes, length);
}

bool PlatformFileStream::volumeHasSpace()
{
    double freeBytes = 0;
    double totalBytes = 0;
    return m_manager.volumeSpace(m_path, freeBytes, totalBytes) &&
           freeBytes > coreplayer::FileManager::kMinimumFreeBytes;
}

// A refusal for lack of space returns false without setting the stream's own last error.
bool PlatformFileStream::writeIfSpace(const void* bytes, size_t length)
{
    return volumeHasSpace() && write(bytes, length);
}

bool PlatformFileStream::appendIfSpace(const void* bytes, size_t length)
{
    return volumeHasSpace() && append(bytes, length);
}

// Cuts or extends the file to the position, which itself stays put: at 40 of 100 bytes, the last
// 60 go.
bool PlatformFileStream::truncateAtPosition()
{
    m_lastError = coreplayer::kFileNoError;
    if (ftruncate(m_descriptor, static_cast<off_t>(m_position)) != 0)
        return fail(writeErrorFor(errno));
    m_length = m_position;
    return true;
}

bool PlatformFileStream::flush()
{
    m_lastError = coreplayer::kFileNoError;
    // A device that keeps nothing to synchronise has nothing to lose.
    if (fsync(m_descriptor) != 0 && errno != EINVAL && errno != EROFS)
        return fail(writeErrorFor(errno));
    return true;
}

} // namespace vyr
