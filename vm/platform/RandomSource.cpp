#include "vm/platform/RandomSource.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace razuvez {

namespace {

constexpr const char* kRandomDevice = "/dev/random";
std::atomic<const char*> g_sourcePath{nullptr};

const char* sourcePath()
{
    const char* path = g_sourcePath.load(std::memory_order_acquire);
    return path ? path : kRandomDevice;
}

// The device may hand out fewer bytes per call than asked, so the read goes on
// until the buffer is full or the source has nothing more.
bool readFully(int fd, unsigned char* buffer, size_t length)
{
    size_t done = 0;
    while (done < length) {
        const ssize_t got = read(fd, buffer + done, length - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<size_t>(got);
    }
    return true;
}

} // namespace

bool readRandomBytes(void* buffer, size_t length)
{
    const int fd = open(sourcePath(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool complete = readFully(fd, static_cast<unsigned char*>(buffer), length);
    const bool closed = close(fd) == 0;
    return complete && closed;
}

void setRandomSourcePath(const char* path)
{
    g_sourcePath.store(path, std::memory_order_release);
}

} // namespace razuvez
