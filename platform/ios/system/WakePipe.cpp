/*
 * Carries wake-ups as single bytes through a pipe whose write end does not block; both descriptors
 * are -1 when it could not be set up.
 */
#include "platform/ios/system/WakePipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>

namespace vyr {

WakePipe::WakePipe()
{
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0)
        return;
    m_readFd = ends[0];
    m_writeFd = ends[1];
    const int flags = fcntl(m_writeFd, F_GETFL);
    if (flags == -1 || fcntl(m_writeFd, F_SETFL, flags | O_NONBLOCK) != 0) {
        ::close(m_readFd);
        ::close(m_writeFd);
        m_readFd = m_writeFd = -1;
    }
}

WakePipe::~WakePipe()
{
    if (m_readFd != -1)
        ::close(m_readFd);
    if (m_writeFd != -1)
        ::close(m_writeFd);
}

bool WakePipe::signal()
{
    const uint8_t zero = 0;
    return m_writeFd != -1 && ::write(m_writeFd, &zero, 1) == 1;
}

bool WakePipe::consume()
{
    uint8_t byte = 0;
    // The read end does block, so this belongs after a wait that found it readable. It takes one
    // byte and leaves further signals pending.
    return m_readFd != -1 && ::read(m_readFd, &byte, 1) == 1;
}

} // namespace vyr
