// A message's bytes on a flow both ways, the user-control events the
// connection keeps, and which messages go with a lifetime.

#include <gtest/gtest.h>

#include <vector>

#include "player/net/p2p/FlowMessage.h"
#include "player/net/p2p/StreamFlowRecord.h"
#include "player/net/rtmp/MediaMessage.h"

namespace coreplayer::p2p {
namespace {

using Bytes = std::vector<uint8_t>;

// Checks the conversion between flow bytes and MediaMessage objects, the reading of user-control
// payloads, and the choice of messages that are sent with a lifetime. The messages are reference
// counted, so this deleter lets a unique_ptr give its reference back through release() when a test
// ends or an assertion returns early. The tests share no state beyond the messageOf helper.
struct Released {
    void operator()(MediaMessage* message) const { message->release(); }
};
using Message = std::unique_ptr<MediaMessage, Released>;

// Builds a message holding one reference, which the returned pointer owns. The stream id is not
// set here.
Message messageOf(uint8_t type, const Bytes& payload, uint32_t time = 0)
{
    Message message(MediaMessage::create(uint32_t(payload.size())));
    message->setType(type);
    message->setTimestamp(time);
    message->append(payload.data(), uint32_t(payload.size()));
    return message;
}

TEST(FlowMessageTest, FlowBytesAndMediaMessagesCarryTheSameTypeTimeAndPayload)
{
    // One type byte, four big-endian time bytes, then the payload. The leading 0x81 sets the top
    // bit of the time.
    const Bytes wire = {20, 0x81, 0x02, 0x03, 0x04, 'a', 'b', 'c'};
    Message message(mediaMessageFromFlow(wire.data(), uint32_t(wire.size()), 9));
    ASSERT_TRUE(message);
    EXPECT_EQ(message->type(), 20);
    EXPECT_EQ(message->timestamp(), 0x81020304u) << "all 32 bits of time";
    EXPECT_EQ(message->streamId(), 9u);
    EXPECT_EQ(Bytes(message->data(), message->data() + message->dataSize()), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(flowBytesOf(*message, 0), wire);

    // Five bytes are the smallest message; four bytes, or a null pointer, give no message at all.
    const Bytes header = {9, 0, 0, 0, 1};
    Message empty(mediaMessageFromFlow(header.data(), 5, 1));
    ASSERT_TRUE(empty) << "a header alone is a message with no payload";
    EXPECT_EQ(empty->dataSize(), 0u);
    EXPECT_EQ(mediaMessageFromFlow(header.data(), 4, 1), nullptr);
    EXPECT_EQ(mediaMessageFromFlow(nullptr, 5, 1), nullptr);

    // 3000 - 2000 = 1000, which is 0x03E8.
    Message late = messageOf(8, {0xAF}, 3000);
    EXPECT_EQ(flowBytesOf(*late, 2000), (Bytes{8, 0, 0, 0x03, 0xE8, 0xAF})) << "less the stream's offset";
    // 3000 - 4000 = -1000, which is 0xFFFFFC18 in 32 bits.
    EXPECT_EQ(flowBytesOf(*late, 4000), (Bytes{8, 0xFF, 0xFF, 0xFC, 0x18, 0xAF})) << "wrapping below zero";
}

TEST(FlowMessageTest, KeepaliveAndFlowSyncControlsAreReadAndOthersPass)
{
    struct Case {
        uint8_t type;
        Bytes payload;
        UserControlEvent::Kind kind;
        uint32_t first;
        uint32_t second;
    };
    // Keepalive values are held between 5000 and 300000: 0x03E8 (1000) rises to 5000 and
    // 0x00061A80 (400000) drops to 300000, while 90000 and 30000 pass unchanged. A trailing byte
    // is ignored, but nine bytes where ten are needed are malformed. A payload too short for the
    // event number is no event, and the same bytes under type 20 are none either.
    const Case cases[] = {
        {4, {0, 41, 0, 0, 0x03, 0xE8, 0, 0x06, 0x1A, 0x80}, UserControlEvent::kSetKeepalive, 5000, 300000},
        {4, {0, 41, 0, 0x01, 0x5F, 0x90, 0, 0, 0x75, 0x30, 0xEE}, UserControlEvent::kSetKeepalive, 90000, 30000},
        {4, {0, 41, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, UserControlEvent::kSetKeepalive, 300000, 5000},
        {4, {0, 41, 0, 0, 0, 0, 0, 0, 0}, UserControlEvent::kMalformed, 0, 0},
        {4, {0, 34, 0, 0, 0, 7, 0, 0, 0, 3}, UserControlEvent::kFlowSync, 7, 3},
        {4, {0, 34}, UserControlEvent::kMalformed, 0, 0},
        {4, {0, 6, 0, 0, 0, 1}, UserControlEvent::kNone, 0, 0},
        {4, {0}, UserControlEvent::kNone, 0, 0},
        {20, {0, 41, 0, 0, 0x03, 0xE8, 0, 0x06, 0x1A, 0x80}, UserControlEvent::kNone, 0, 0},
    };
    for (const Case& c : cases) {
        const UserControlEvent event = readUserControl(c.type, c.payload.data(), uint32_t(c.payload.size()));
        EXPECT_EQ(event.kind, c.kind) << int(c.type) << " of " << c.payload.size();
        // The two values are compared just for the kinds that carry them.
        if (c.kind == UserControlEvent::kSetKeepalive || c.kind == UserControlEvent::kFlowSync) {
            EXPECT_EQ(event.first, c.first);
            EXPECT_EQ(event.second, c.second);
        }
    }
}

TEST(FlowMessageTest, OnlyUnwantedReliabilityOfSpeechVideoAndDataGetsALifetime)
{
    // The cases below expect a record left at its defaults to count as reliable for audio, video
    // and data.
    StreamFlowRecord reliable;
    StreamFlowRecord careless;
    careless.audioReliable = careless.videoReliable = careless.dataReliable = false;
    struct Case {
        uint8_t type;
        uint8_t first;
        const StreamFlowRecord* stream;
        bool lifetime;
    };
    // For type 8 the upper half of the first byte decides: 6, B, 4 and 8 can get a lifetime, A, 2
    // and 9 cannot. For type 9 the lower half matters: 4 is refused even on the careless stream.
    // Without a stream record, audio 0x62 still gets a lifetime, but video and data do not.
    const Case cases[] = {
        {8, 0x62, &careless, true},   {8, 0x62, &reliable, false}, {8, 0x62, nullptr, true},
        {8, 0xB2, &careless, true},   {8, 0x42, &careless, true},  {8, 0x82, &careless, true},
        {8, 0xA2, &careless, false},  {8, 0x22, &careless, false}, {8, 0x92, &careless, false},
        {9, 0x17, &careless, true},   {9, 0x12, &careless, true},  {9, 0x14, &careless, false},
        {9, 0x17, &reliable, false},  {9, 0x17, nullptr, false},   {18, 0x02, &careless, true},
        {20, 0x02, &careless, true},  {18, 0x02, &reliable, false}, {18, 0x02, nullptr, false},
    };
    for (const Case& c : cases) {
        Message message = messageOf(c.type, {c.first});
        EXPECT_EQ(sendsWithLifetime(*message, c.stream), c.lifetime)
            << int(c.type) << " " << std::hex << int(c.first) << (c.stream == &careless ? " careless" : "");
    }
}

} // namespace
} // namespace coreplayer::p2p
