#pragma once

// Reachability over the kernel's routing notices: a netlink socket that
// hears links, IPv4 and IPv6 addresses and routes come and go, read without
// waiting by a timer of the run loop, so that the loop's own clock paces
// it. Everything the socket holds at one firing is one change.

#include <cstdint>
#include <memory>

#include "host/reachability/NetworkReachability.h"

namespace host {

class NetlinkReachability final : public NetworkReachability {
public:
    // How often the socket is read while scheduled.
    static constexpr uint32_t kPollIntervalMs = 250;

    // Null, with errno set, when the kernel refused the socket. The socket
    // hears the network namespace of the thread that opens it.
    static std::unique_ptr<NetlinkReachability> open();
    ~NetlinkReachability() override;
    NetlinkReachability(const NetlinkReachability&) = delete;
    NetlinkReachability& operator=(const NetlinkReachability&) = delete;

    bool schedule(RunLoop& loop, Callback callback, void* context) override;
    void unschedule() override;

    // Reads everything pending; true when any of it was the kernel's
    // notice of a change. A read error other than "nothing more" ends the
    // reading.
    bool drainNotices();
    // The socket's address, as a process writing to it names it; 0 when
    // the kernel does not tell.
    uint32_t portId() const;

private:
    explicit NetlinkReachability(int fd) : m_fd(fd) {}
    static void onPoll(void* self);

    int m_fd;
    RunLoop* m_loop = nullptr;
    int32_t m_timer = 0;
    Callback m_callback = nullptr;
    void* m_context = nullptr;
};

} // namespace host
