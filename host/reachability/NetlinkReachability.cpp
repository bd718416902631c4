/*
 * Subscribes a raw routing socket to link, address and route notices and turns them into callbacks
 * by polling. A timer of the loop given to schedule() calls onPoll, which empties the socket
 * through drainNotices() and then tells the callback once, however many notices were read. The
 * loop is kept as a plain pointer until unschedule(), so it must outlive the schedule.
 */
#include "host/reachability/NetlinkReachability.h"

#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "host/runloop/RunLoop.h"

namespace host {

namespace {

constexpr uint32_t kGroups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV6_IFADDR | RTMGRP_IPV4_ROUTE
                             | RTMGRP_IPV6_ROUTE;

bool isChange(uint16_t type)
{
    switch (type) {
    case RTM_NEWLINK:
    case RTM_DELLINK:
    case RTM_NEWADDR:
    case RTM_DELADDR:
    case RTM_NEWROUTE:
    case RTM_DELROUTE:
        return true;
    default:
        return false;
    }
}

} // namespace

std::unique_ptr<NetlinkReachability> NetlinkReachability::open()
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return nullptr;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = kGroups;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        // Closing may overwrite errno, and the caller reads the reason for the refusal from it.
        const int error = errno;
        ::close(fd);
        errno = error;
        return nullptr;
    }
    return std::unique_ptr<NetlinkReachability>(new NetlinkReachability(fd));
}

NetlinkReachability::~NetlinkReachability()
{
    unschedule();
    ::close(m_fd);
}

bool NetlinkReachability::schedule(RunLoop& loop, Callback callback, void* context)
{
    unschedule();
    // What queued before the watch began is no change it should tell.
    drainNotices();
    // Loop, callback and context are set once the timer exists, so a refused timer leaves the
    // watch unscheduled, as unschedule() left it.
    m_timer = loop.addTimer(kPollIntervalMs, &NetlinkReachability::onPoll, this);
    if (!m_timer)
        return false;
    m_loop = &loop;
    m_callback = callback;
    m_context = context;
    return true;
}

void NetlinkReachability::unschedule()
{
    if (m_loop && m_timer)
        m_loop->removeTimer(m_timer);
    m_loop = nullptr;
    m_timer = 0;
    m_callback = nullptr;
}

bool NetlinkReachability::drainNotices()
{
    bool changed = false;
    // The headers are read in place through a cast, so the bytes need the alignment of nlmsghdr.
    alignas(nlmsghdr) char buffer[16384];
    for (;;) {
        sockaddr_nl sender{};
        socklen_t senderLength = sizeof sender;
        const ssize_t length = ::recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT,
                                          reinterpret_cast<sockaddr*>(&sender), &senderLength);
        if (length < 0) {
            // ENOBUFS: the kernel dropped notices it had no room for, which
            // is a change all the same.
            if (errno == ENOBUFS) {
                changed = true;
                continue;
            }
            if (errno == EINTR)
                continue;
            // An empty socket ends here too, with EAGAIN. This is the usual way out, and changes
            // found in earlier rounds are still returned.
            return changed;
        }
        if (length == 0)
            return changed;
        // Another process may write to the socket too: only the kernel tells.
        if (sender.nl_pid != 0)
            continue;
        int remaining = static_cast<int>(length);
        // One datagram may hold several messages. NLMSG_NEXT lowers remaining as it steps, and
        // NLMSG_OK stops at a header that no longer fits.
        for (const auto* header = reinterpret_cast<const nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining))
            changed = changed || isChange(header->nlmsg_type);
    }
}

uint32_t NetlinkReachability::portId() const
{
    sockaddr_nl local{};
    socklen_t length = sizeof local;
    if (::getsockname(m_fd, reinterpret_cast<sockaddr*>(&local), &length) != 0)
        return 0;
    // The bind left nl_pid at 0, which lets the kernel choose the address, so it has to be asked
    // for.
    return local.nl_pid;
}

void NetlinkReachability::onPoll(void* self)
{
    auto* watch = static_cast<NetlinkReachability*>(self);
    // The socket is drained before the callback is looked at, and the watch is not touched after
    // the call.
    if (watch->drainNotices() && watch->m_callback)
        watch->m_callback(watch->m_context);
}

} // namespace host
