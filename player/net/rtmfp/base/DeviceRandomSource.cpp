#include "player/net/rtmfp/base/DeviceRandomSource.h"

#include <fcntl.h>
#include <unistd.h>

namespace coreplayer::rtmfp {

DeviceRandomSource::DeviceRandomSource(const char* device, const char* secondDevice)
    : m_fd(::open(device, O_RDONLY | O_CLOEXEC))
{
    if (m_fd == -1)
        m_fd = ::open(secondDevice, O_RDONLY | O_CLOEXEC);
}

DeviceRandomSource::~DeviceRandomSource()
{
    // The descriptor is only read from: a failed close loses nothing.
    if (m_fd != -1)
        (void)::close(m_fd);
}

bool DeviceRandomSource::fill(uint8_t* buffer, uint32_t length)
{
    if (!isOpen() || (!buffer && length))
        return false;
    return ::read(m_fd, buffer, length) == ssize_t(length);
}

} // namespace coreplayer::rtmfp
