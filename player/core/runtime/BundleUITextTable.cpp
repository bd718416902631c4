/*
 * Supplies the file access behind the interface text table: it finds the XML file in the current
 * bundle's folder, reports its size and reads it whole into the caller's buffer. Failures come
 * back as false or 0.
 */
#include "player/core/runtime/BundleUITextTable.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "host/bundle/Bundle.h"

namespace coreplayer {

namespace {

constexpr const char kResourceName[] = "/ContentUIText.xml";

} // namespace

bool BundleUITextTable::locateFile(std::string& path)
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return false;
    path = bundle->folder() + kResourceName;
    struct stat status;
    // The path is filled in even when this is false; a directory of that name does not count.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

bool BundleUITextTable::fileSize(const std::string& path, int64_t& size)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0)
        return false;
    size = int64_t(status.st_size);
    return true;
}

int64_t BundleUITextTable::readFile(const std::string& path, uint8_t* buffer, int64_t capacity)
{
    int64_t size = 0;
    // The size is taken afresh, and a buffer too small for the whole file gets nothing rather than
    // a part.
    if (!fileSize(path, size) || capacity < size)
        return 0;
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return 0;
    int64_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(descriptor, buffer + done, size_t(size - done));
        // A signal interrupted the read before any byte arrived, so it is tried again.
        if (got < 0 && errno == EINTR)
            continue;
        // A file that has shrunk since its size was taken ends here, and the result is then below
        // that size.
        if (got <= 0)
            break;
        done += got;
    }
    if (::close(descriptor) != 0)
        return 0;
    return done;
}

} // namespace coreplayer
