/*
 * Opens two watched connections, lets one go, then sends the player's network notice and checks
 * that just the remaining one reacts.
 */
#include <gtest/gtest.h>

#include "ConnectorDoubles.h"
#include "Eventually.h"
#include "player/core/PlayerFixture.h"
#include "player/net/rtmp/RtmpNetworkWatch.h"

namespace {

using namespace rtmptest;

class RtmpNetworkWatchTest : public coreplayer::PlayerFixture {};

TEST_F(RtmpNetworkWatchTest, ThePlayersNoticeReachesEveryWatchedConnectionStillThere)
{
    std::shared_ptr<TestClock> clock = std::make_shared<TestClock>();
    RecordingConnector recorder;
    recorder.succeeds = {"socket media.example:1936"};
    FakeCore lost;
    // Makes the core report its local address as unusable, the case in which the notice closes the
    // connection.
    lost.addressUsable = false;
    FakeCore gone;
    coreplayer::RtmpNetworkWatch watch(*player);
    for (FakeCore* core : {&lost, &gone}) {
        core->connection = NetConnectionIO::create(*core, clock);
        core->connection->setConnector(&recorder);
        core->connection->prepareConnection("media.example", 1936, kTransportRtmp);
        ASSERT_TRUE(core->connection->connectProcedure());
        watch.watch(core->connection);
    }
    // A weak pointer shows when the last owner has let go; it could not expire if the watch kept
    // the connection alive.
    std::weak_ptr<NetConnectionIO> released = gone.connection;
    gone.connection->requestClose(1);
    gone.connection->detachCore();
    gone.connection.reset();
    ASSERT_TRUE(eventually([&] { return released.expired(); }));

    player->onNetworkChanged();
    EXPECT_EQ(lost.networkChanges, 1);
    // The core itself still exists, so its count can prove that no notice came.
    EXPECT_EQ(gone.networkChanges, 0);
    EXPECT_FALSE(lost.connection->isOpen());
}

} // namespace
