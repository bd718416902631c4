// The kernel's routing notices as reachability changes, heard in a network
// of the test's own, whose loopback starts down: bringing it up is a
// change, told once on the run loop's next poll; a poll with nothing new
// tells nothing, and a notice another process writes to the socket is no
// change.

#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <memory>
#include <thread>

#include "host/reachability/NetlinkReachability.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"

namespace host {
namespace {

// 0, or the error of the flag change.
int bringUpLoopback()
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return errno;
    ifreq request{};
    std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
    int error = 0;
    if (::ioctl(fd, SIOCGIFFLAGS, &request) != 0)
        error = errno;
    request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    if (!error && ::ioctl(fd, SIOCSIFFLAGS, &request) != 0)
        error = errno;
    ::close(fd);
    return error;
}

// 0, or the error of writing a link notice to the port as a process would.
int forgeLinkNotice(uint32_t port)
{
    const int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0)
        return errno;
    struct {
        nlmsghdr header;
        ifinfomsg link;
    } notice{};
    notice.header.nlmsg_len = sizeof notice;
    notice.header.nlmsg_type = RTM_NEWLINK;
    sockaddr_nl to{};
    to.nl_family = AF_NETLINK;
    to.nl_pid = port;
    int error = 0;
    if (::sendto(fd, &notice, sizeof notice, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0)
        error = errno;
    ::close(fd);
    return error;
}

void count(void* context) { ++*static_cast<int*>(context); }

TEST(NetlinkReachabilityTest, TheLoopbackOfAFreshNetworkComingUpIsOneChange)
{
    // The network belongs to a thread of the test alone, which opens the
    // watch there and later brings the loopback up.
    std::promise<std::unique_ptr<NetlinkReachability>> opened;
    std::promise<uint32_t> forgeTo;
    std::promise<int> forged;
    std::promise<void> go;
    std::promise<int> broughtUp;
    int unshareError = 0;
    int openError = 0;
    std::thread network([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            unshareError = errno;
            opened.set_value(nullptr);
            return;
        }
        std::unique_ptr<NetlinkReachability> made = NetlinkReachability::open();
        openError = errno;
        opened.set_value(std::move(made));
        forged.set_value(forgeLinkNotice(forgeTo.get_future().get()));
        go.get_future().wait();
        broughtUp.set_value(bringUpLoopback());
    });
    std::unique_ptr<NetlinkReachability> watch = opened.get_future().get();
    if (unshareError) {
        network.join();
        GTEST_SKIP() << "no network of the test's own: " << std::strerror(unshareError);
    }
    if (!watch) {
        forgeTo.set_value(0);
        go.set_value();
        network.join();
        FAIL() << "no watch: " << std::strerror(openError);
    }

    VirtualClock clock;
    VirtualRunLoop loop(clock);
    int changes = 0;
    EXPECT_TRUE(watch->schedule(loop, &count, &changes));
    clock.advanceMs(NetlinkReachability::kPollIntervalMs);
    EXPECT_TRUE(loop.runOnce(0));
    EXPECT_EQ(changes, 0) << "nothing changed yet";

    forgeTo.set_value(watch->portId());
    EXPECT_EQ(forged.get_future().get(), 0);
    clock.advanceMs(NetlinkReachability::kPollIntervalMs);
    EXPECT_TRUE(loop.runOnce(0));
    EXPECT_EQ(changes, 0) << "only the kernel's notices count";

    go.set_value();
    EXPECT_EQ(broughtUp.get_future().get(), 0);
    network.join();
    clock.advanceMs(NetlinkReachability::kPollIntervalMs);
    EXPECT_TRUE(loop.runOnce(0));
    EXPECT_EQ(changes, 1) << "the link and its addresses are one batch";
    clock.advanceMs(NetlinkReachability::kPollIntervalMs);
    EXPECT_TRUE(loop.runOnce(0));
    EXPECT_EQ(changes, 1);

    watch->unschedule();
    EXPECT_EQ(loop.timerCount(), 0);
}

} // namespace
} // namespace host
