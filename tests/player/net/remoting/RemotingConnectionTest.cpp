// A remoting gateway's packets and its readings of replies, with an owner
// that takes every value as one AMF0 number (9 bytes) and records what it
// was handed.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "player/net/remoting/RemotingConnection.h"

namespace remotingtest {
namespace {

using coreplayer::RemotingConnection;
using Bytes = std::vector<uint8_t>;

// Stands in for the player behind the gateway. A test sets live and methods to steer the answers,
// then compares the recorded lists, which keep the order in which the gateway made its calls.
class RecordingOwner : public RemotingConnection::Owner {
public:
    bool remotingLive() override { return live; }
    // Returns how many bytes the value took, or -1 when it cannot be read. The gateway goes on
    // from that count, so 9 must match the length of kNumber exactly.
    int64_t remotingMessage(const uint8_t* bytes, size_t length, const std::string& target, bool forced, bool& ran,
                            std::vector<int32_t>& answered) override
    {
        // A cut value is refused before anything is recorded, so it leaves no entry in messages.
        if (length < 9 || bytes[0] != 0)
            return -1;
        messages.push_back((forced ? "body " : "header ") + target);
        // Tells the gateway whether the target exists here. In the cases below this matters for a
        // header marked as must-understand; a body whose target is not in methods brings no
        // status.
        ran = methods.count(target) != 0;
        // Takes the call's number from a target such as "/1/onResult", which gives 1. Only one
        // digit is read, so tests must keep to ids 0 to 9; a bare "/" names no call and adds
        // nothing.
        if (target.size() > 1 && target[0] == '/')
            answered.push_back(target[1] - '0');
        return 9;
    }
    void remotingStatus(const char* level, const char* code, const std::string& description) override
    {
        // Joined as code/level, with "/description" added only when there is one, as in
        // "Client.Header.MustUnderstand/error/auth".
        statuses.push_back(std::string(code) + "/" + level + (description.empty() ? "" : "/" + description));
    }
    // Kept apart from the ids handed back in answered, so a test sees which calls the gateway
    // itself asked to have removed.
    void remotingAnswered(int32_t id) override { removed.push_back(id); }

    bool live = true;
    std::set<std::string> methods;
    std::vector<std::string> messages;
    std::vector<std::string> statuses;
    std::vector<int32_t> removed;
};

// Numbers go high byte first, so u16(3) is 0, 3. A value above 65535 would lose its upper bits
// here.
Bytes u16(size_t value) { return {uint8_t(value >> 8), uint8_t(value)}; }
Bytes u32(uint32_t value) { return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)}; }
// A text is its 16-bit length and then its bytes, without a closing zero; an empty text is
// therefore two zero bytes.
Bytes text(const std::string& value)
{
    Bytes out = u16(value.size());
    out.insert(out.end(), value.begin(), value.end());
    return out;
}
const Bytes kNumber = {0, 0x40, 0x45, 0, 0, 0, 0, 0, 0}; // 42

Bytes join(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes header(const std::string& name, bool mustUnderstand, const Bytes& value)
{
    // Name, one flag byte, the value's length in 32 bits, then the value. The length is taken from
    // the value, so the cases with cut data are spelled out by hand instead.
    return join({text(name), {uint8_t(mustUnderstand)}, u32(uint32_t(value.size())), value});
}

Bytes body(const std::string& target, const Bytes& value)
{
    // A body has two texts before its length. The second stays empty because these replies expect
    // no answer of their own.
    return join({text(target), text(""), u32(uint32_t(value.size())), value});
}

TEST(RemotingConnection, TheCallsOfAFrameGoAsOnePacketAndItsHeadersStayForTheNext)
{
    RecordingOwner owner;
    RemotingConnection gateway(owner, "http://gw.example/amf", 3);
    // Without a call there is no packet at all, not one with zero counts.
    EXPECT_TRUE(gateway.takePacket().empty());
    const Bytes one = {0x05};
    const Bytes two = {0x02, 0x00, 0x01, 'x'};
    gateway.setHeader("Credentials", true, one.data(), 1);
    // The same name in another letter case replaces it in its place.
    gateway.setHeader("Locale", false, one.data(), 1);
    // Name, flag and value are all replaced, but the entry keeps its place, so CREDENTIALS still
    // comes before Locale in the packet.
    gateway.setHeader("CREDENTIALS", false, two.data(), uint32_t(two.size()));
    EXPECT_TRUE(gateway.addCall("svc.echo", "/1", kNumber.data(), uint32_t(kNumber.size())));
    EXPECT_TRUE(gateway.addCall("svc.log", "/", one.data(), 1));
    EXPECT_EQ(gateway.bodyCount(), 2);
    const Bytes headers = join({u16(2), header("CREDENTIALS", false, two), header("Locale", false, one)});
    EXPECT_EQ(gateway.takePacket(),
              join({u16(3), headers, u16(2), text("svc.echo"), text("/1"), u32(9), kNumber, text("svc.log"), text("/"),
                    u32(1), one}));
    EXPECT_EQ(gateway.bodyCount(), 0);
    // Taking a packet removes its calls while both headers remain, and headers alone make no
    // packet.
    EXPECT_TRUE(gateway.takePacket().empty());

    // A header without a value goes; the next packet carries the rest.
    gateway.setHeader("locale", false, nullptr, 0);
    gateway.addCall("svc.next", "/", one.data(), 1);
    EXPECT_EQ(gateway.takePacket(), join({u16(3), u16(1), header("CREDENTIALS", false, two), u16(1), text("svc.next"),
                                          text("/"), u32(1), one}));

    // Closing takes no more calls or headers.
    gateway.close();
    EXPECT_FALSE(gateway.addCall("svc.late", "/", one.data(), 1));
    gateway.setHeader("Late", false, one.data(), 1);
    // The one left is CREDENTIALS: closing keeps the headers already set and only refuses the new
    // one.
    EXPECT_EQ(gateway.headerCount(), 1u);
}

TEST(RemotingConnection, TextsTooLongForThePacketAreRefused)
{
    RecordingOwner owner;
    RemotingConnection gateway(owner, "http://gw.example/amf", 0);
    // The limit itself is allowed and one byte more is refused, for the target, the response text
    // and the header name alike. A longer text could not be told by its length field.
    const std::string longest(RemotingConnection::kLongestText, 'a');
    const Bytes one = {0x05};
    EXPECT_TRUE(gateway.addCall(longest, "/", one.data(), 1));
    EXPECT_FALSE(gateway.addCall(longest + "a", "/", one.data(), 1));
    EXPECT_FALSE(gateway.addCall("f", longest + "a", one.data(), 1));
    gateway.setHeader(longest + "a", false, one.data(), 1);
    EXPECT_EQ(gateway.headerCount(), 0u);
    EXPECT_EQ(gateway.bodyCount(), 1);
}

TEST(RemotingConnection, AReplyIsReadHeaderByHeaderAndBodyByBody)
{
    struct Case {
        const char* name;
        uint16_t version;
        Bytes reply;
        std::vector<std::string> messages;
        std::vector<std::string> statuses;
        std::vector<int32_t> removed;
    };
    // Starts with its own body count, so it can follow the headers of a reply directly.
    const Bytes twoBodies = join({u16(2), body("/1/onResult", kNumber), body("/2/onStatus", kNumber)});
    // A cut header ends the reply without a status, while a cut body reports UnderFlow, and calls
    // answered before the cut are still removed. A header that must be understood and is not stops
    // the reading before the bodies, so neither of the two is delivered. The version matters one
    // way only: AMF3 is refused on an AMF0 connection, AMF0 is accepted on an AMF3 one.
    const std::vector<Case> cases = {
        {"two bodies, answered calls removed after both", 0, join({u16(0), u16(0), twoBodies}),
         {"body /1/onResult", "body /2/onStatus"}, {}, {1, 2}},
        {"a header first, not forced", 0, join({u16(0), u16(1), header("ping", false, kNumber), u16(1), body("f", kNumber)}),
         {"header ping", "body f"}, {}, {}},
        {"an AMF3 reply on an AMF0 connection", 0, join({u16(3), u16(0), twoBodies}), {},
         {"NetConnection.Call.BadVersion/error"}, {}},
        {"an AMF0 reply on an AMF3 connection", 3, join({u16(0), u16(0), u16(1), body("f", kNumber)}), {"body f"}, {}, {}},
        {"six bytes", 0, join({u16(0), u16(0), u16(1)}), {}, {"NetConnection.Call.BadVersion/error"}, {}},
        {"nothing", 0, {}, {}, {"NetConnection.Call.BadVersion/error"}, {}},
        {"a header the client must understand and cannot", 0,
         join({u16(0), u16(1), header("auth", true, kNumber), twoBodies}), {"header auth"},
         {"Client.Header.MustUnderstand/error/auth"}, {}},
        {"a header cut inside its value ends the reply quietly", 0,
         join({u16(0), u16(1), text("auth"), {0}, u32(9), {0, 0x40}}), {}, {}, {}},
        {"a body cut inside its value", 0,
         join({u16(0), u16(0), u16(2), body("/1/onResult", kNumber), text("/2/onResult"), text(""), u32(9), {0}}),
         {"body /1/onResult"}, {"Client.Data.UnderFlow/error"}, {1}},
        {"a body cut inside its target", 0, join({u16(0), u16(0), u16(1), u16(40), text("ab")}), {},
         {"Client.Data.UnderFlow/error"}, {}},
        {"fewer bodies than counted", 0, join({u16(0), u16(0), u16(3), body("f", kNumber)}), {"body f"}, {}, {}},
        {"no body count", 0, join({u16(0), u16(1), header("ping", false, kNumber)}), {"header ping"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOwner owner;
        // Only "ping" can run, which is what leaves the "auth" header not understood.
        owner.methods = {"ping"};
        RemotingConnection gateway(owner, "http://gw.example/amf", c.version);
        // Counts one packet as sent, so that the zero outstanding at the end shows that the reply,
        // even a refused one, settled it.
        gateway.posted();
        gateway.receiveReply(c.reply.data(), c.reply.size());
        EXPECT_EQ(owner.messages, c.messages);
        EXPECT_EQ(owner.statuses, c.statuses);
        EXPECT_EQ(owner.removed, c.removed);
        EXPECT_EQ(gateway.outstanding(), 0);
    }
}

// Every reply and failure answers one packet, so a closing gateway whose
// last packet got a short reply is done.
TEST(RemotingConnection, EveryEndOfAPostCountsAndAClosingGatewayFinishes)
{
    RecordingOwner owner;
    RemotingConnection gateway(owner, "http://gw.example/amf", 0);
    gateway.posted();
    gateway.posted();
    gateway.posted();
    gateway.close();
    // Closing alone does not finish a gateway; the three packets sent must each be answered first.
    EXPECT_FALSE(gateway.finished());
    const Bytes tiny = {0, 0};
    // Two bytes are too few to read as a reply, yet they settle one packet like a full one.
    gateway.receiveReply(tiny.data(), tiny.size());
    // The flag picks the status: false gives Call.Failed, true gives Call.Prohibited. Either way
    // one packet is settled, so after this call one of the three is still open.
    gateway.postFailed(false);
    EXPECT_FALSE(gateway.finished());
    gateway.postFailed(true);
    EXPECT_TRUE(gateway.finished());
    EXPECT_EQ(owner.statuses, (std::vector<std::string>{"NetConnection.Call.BadVersion/error",
                                                        "NetConnection.Call.Failed/error",
                                                        "NetConnection.Call.Prohibited/error"}));
    // Never below none outstanding; a stopped owner hears nothing.
    owner.live = false;
    // A fourth ending for three packets: the count stays at 0 instead of going to -1, and the list
    // of statuses keeps its three entries.
    gateway.postFailed(false);
    EXPECT_EQ(gateway.outstanding(), 0);
    EXPECT_EQ(owner.statuses.size(), 3u);
}

} // namespace
} // namespace remotingtest
