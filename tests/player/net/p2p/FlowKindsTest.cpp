// The channel profiles of the connection's flows, the Flow Sync message's
// bytes, and which targets name a group.

#include <gtest/gtest.h>

#include <vector>

#include "player/net/p2p/FlowKinds.h"

namespace coreplayer::p2p {
namespace {

// Table-driven checks of three small pure functions: channel to send profile, Flow Sync values to
// bytes, and target text to group or not. None of them depends on another or on a socket.
TEST(FlowKindsTest, EachChannelHasItsPriorityAndBufferLimit)
{
    struct Case {
        int32_t channel;
        bool connectionFlow;
        int32_t priority;
        uint32_t limit;
    };
    // Channels 9 and -1 get the same 3 and 131072 as kOtherChannel. For data the flag decides the
    // priority: 7 with it, 5 without.
    const Case cases[] = {
        {kAudioChannel, false, 6, 131072}, {kVideoChannel, false, 4, 131072}, {kDataChannel, true, 7, UINT32_MAX},
        {kDataChannel, false, 5, UINT32_MAX}, {kOtherChannel, false, 3, 131072}, {9, false, 3, 131072},
        {-1, true, 3, 131072},
    };
    for (const Case& c : cases) {
        const FlowKindProfile profile = flowKindProfile(c.channel, c.connectionFlow);
        EXPECT_EQ(profile.priority, c.priority) << "channel " << c.channel;
        EXPECT_EQ(profile.sendBufferLimit, c.limit) << "channel " << c.channel;
    }
}

TEST(FlowKindsTest, AFlowSyncIsAUserControlOfFifteenBytesBigEndian)
{
    uint8_t message[kFlowSyncLength];
    writeFlowSync(message, 0x01020304, 3);
    // Type, four time bytes, two event bytes and two four-byte values: 1 + 4 + 2 + 4 + 4 = 15.
    const std::vector<uint8_t> expected = {4, 0, 0, 0, 0, 0x00, 0x22, 1, 2, 3, 4, 0, 0, 0, 3};
    EXPECT_EQ(std::vector<uint8_t>(message, message + kFlowSyncLength), expected);
    // Values with the top bit set must come through whole.
    writeFlowSync(message, 0xFFFFFFFF, 0x80000000);
    EXPECT_EQ(std::vector<uint8_t>(message + 7, message + 15),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0}));
}

TEST(FlowKindsTest, OnlyAGOfEitherCaseAndAColonNameAGroup)
{
    // Nothing need follow the colon, but it must be the second character, so "Gx:" fails.
    const std::pair<const char*, bool> cases[] = {
        {"g:010121", true}, {"G:010121", true}, {"g:", true},   {"G1234abcd", false}, {"Gx:", false},
        {"g", false},       {"", false},        {":g", false}, {"ab:cd", false},
    };
    for (const auto& [target, group] : cases)
        EXPECT_EQ(isGroupspecTarget(target), group) << '"' << target << '"';
}

} // namespace
} // namespace coreplayer::p2p
