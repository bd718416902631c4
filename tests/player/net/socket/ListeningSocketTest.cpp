// The listening-socket helpers on loopback addresses, and the accept loop's
// pause after a failed accept.

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "player/net/socket/AcceptLoop.h"
#include "player/net/socket/ListeningSocket.h"

namespace coreplayer {
namespace {

// Port 0 lets the system pick a free port at bind, so runs don't collide, and AI_NUMERICHOST keeps
// name lookups out. The callers go on to read the result through the holder.
const addrinfo* loopback(AddressInfoHolder& holder, const char* host = "127.0.0.1")
{
    return holder.resolve(host, 0, AI_NUMERICHOST, AF_UNSPEC, SOCK_STREAM, IPPROTO_TCP);
}

TEST(ListeningSocketTest, BindsOnceAndTellsItsAddress)
{
    for (const char* host : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(host);
        AddressInfoHolder addresses;
        ASSERT_NE(loopback(addresses, host), nullptr);
        ListeningSocket socket;
        ASSERT_TRUE(socket.bindTo(addresses.first()));
        // Kept for comparison: the refused second bind must leave the first descriptor in place,
        // not replace it.
        const int bound = socket.descriptor();
        EXPECT_FALSE(socket.bindTo(addresses.first())) << "an open record binds no second time";
        EXPECT_EQ(socket.descriptor(), bound);
        EXPECT_TRUE(socket.listen(0));
        std::string text;
        EXPECT_TRUE(socket.localAddressText(text));
        EXPECT_EQ(text, host);
        EXPECT_GT(socket.localPort(), 0);
        EXPECT_TRUE(socket.close());
        // The string still holds the host from the call above, so finding it empty shows that a
        // failing call clears it.
        EXPECT_FALSE(socket.localAddressText(text));
        EXPECT_EQ(text, "");
        EXPECT_EQ(socket.localPort(), 0);
        EXPECT_FALSE(socket.listen(0));
        EXPECT_EQ(socket.accept(), -1);
    }
}

TEST(ListeningSocketTest, AFailedResolutionLeavesTheHolderEmpty)
{
    AddressInfoHolder addresses;
    ASSERT_NE(loopback(addresses), nullptr);
    // The holder is filled first on purpose: a null first() then shows that the failure drops the
    // earlier list.
    EXPECT_EQ(addresses.resolve("localhost", 0, AI_NUMERICHOST, AF_UNSPEC, SOCK_STREAM, IPPROTO_TCP), nullptr)
        << "a name is not an address literal";
    EXPECT_EQ(addresses.first(), nullptr);
}

// A socket that keeps failing is asked again only after a pause of 10 to
// 50 ms: a pipe stands in, readable but no socket to accept on.
TEST(ListeningSocketTest, AFailedAcceptBacksOff)
{
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    ASSERT_EQ(write(ends[1], "x", 1), 1);
    ListeningSocket socket;
    socket.adopt(ends[0]);
    int turns = 0;
    const auto start = std::chrono::steady_clock::now();
    // The first six questions let the loop go on and the seventh ends it, so at least six pauses
    // must add up: at 10 ms each, 60 ms.
    const auto stopped = [&] { return ++turns > 6; };
    runAcceptLoop(socket, stopped, [](int) { ADD_FAILURE() << "nothing to accept"; });
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    EXPECT_GE(elapsed.count(), 6 * kAcceptBackOffMinMs);
    // The record adopted the read end, so just the write end is closed by hand.
    socket.close();
    close(ends[1]);
}

} // namespace
} // namespace coreplayer
