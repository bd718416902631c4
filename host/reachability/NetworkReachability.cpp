/*
 * Makes a watch from the installed source if there is one, otherwise from the kernel's netlink
 * socket; the atomic pointer is read afresh at each create().
 */
#include "host/reachability/NetworkReachability.h"

#include <atomic>

#include "host/reachability/NetlinkReachability.h"

namespace host {

namespace {

std::atomic<NetworkReachability::Source> g_source{nullptr};

} // namespace

std::unique_ptr<NetworkReachability> NetworkReachability::create()
{
    if (Source source = g_source.load())
        return source();
    return NetlinkReachability::open();
}

void NetworkReachability::installSource(Source source)
{
    g_source.store(source);
}

} // namespace host
