// The bytes of shared-object messages: the header of both kinds, events
// framed with patched lengths, and received bodies that are cut short or
// lack their AMF3 marker.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "player/storage/shared/SharedObjectConnection.h"
#include "player/storage/shared/SharedObjectMessage.h"

namespace coreplayer {
namespace {

// Checks the message format in both directions against bytes written by hand. The writer takes the
// header in begin and then the events, and an event with a body is closed by endEvent; the reader
// must read the header first and then gives one event at a time. Both AMF3 kinds carry a 0 in
// front of the same header. raw builds strings from integers, so zero bytes can stand inside them.
std::string raw(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

TEST(SharedObjectMessageTest, WritesHeaderAndEventsOfBothKinds)
{
    SharedObjectMessageHeader header;
    header.name = "ab";
    header.version = 0x01020304;
    header.flags = 10;
    header.serverWord = 7;
    // Version, flags and server word as 32-bit words, highest byte first. The version's four
    // different bytes would show a wrong order.
    const std::string words = raw({1, 2, 3, 4, 0, 0, 0, 10, 0, 0, 0, 7});
    // An event is a type byte, four bytes of length and its body. The first here has no body and
    // length 0; the second has length 4, for a two-byte text length, x and the raw 9.
    const struct {
        bool amf3;
        std::string expected;
    } cases[] = {
        {false, raw({0, 2}) + "ab" + words + raw({1, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 1}) + "x" + raw({9})},
        {true, raw({0, 0, 2}) + "ab" + words + raw({1, 0, 0, 0, 0, 3, 0, 0, 0, 4, 0, 1}) + "x" + raw({9})},
    };
    for (const auto& c : cases) {
        SharedObjectMessageWriter writer;
        ASSERT_TRUE(writer.begin(c.amf3, header));
        EXPECT_FALSE(writer.hasEvents());
        writer.addEvent(SharedObjectEvent::kUse);
        writer.beginEvent(SharedObjectEvent::kChangeRequest);
        EXPECT_TRUE(writer.writeText("x"));
        writer.writeBytes(raw({9}));
        writer.endEvent();
        EXPECT_EQ(writer.bytes(), c.expected) << c.amf3;
    }
    // One letter more than a two-byte length can state, so begin refuses the header.
    header.name.assign(0x10000, 'n');
    SharedObjectMessageWriter writer;
    EXPECT_FALSE(writer.begin(false, header));
}

TEST(SharedObjectMessageTest, ReadsOnlyWholeHeadersAndEvents)
{
    const std::string header = raw({0, 1}) + "n" + raw({0, 0, 0, 5, 0, 0, 0, 2, 0, 0, 0, 9});
    const std::string twoEvents = raw({11, 0, 0, 0, 0, 5, 0, 0, 0, 3, 0, 1}) + "k";
    // Without its marker, the AMF3 message's first 0 would pass for it, and the bytes 1 and n
    // would then give a name length of 256 + 110 = 366, past the end. Cutting the last letter
    // leaves an event that claims 3 bytes with 2 there: it is dropped, and the one before it still
    // counts.
    const struct {
        const char* label;
        uint8_t type;
        std::string bytes;
        bool headerRead;
        std::vector<uint8_t> events;
    } cases[] = {
        {"AMF0 kind", SharedObjectConnection::kAmf0Message, header + twoEvents, true, {11, 5}},
        {"AMF3 kind with its 0", SharedObjectConnection::kAmf3Message, raw({0}) + header + twoEvents, true, {11, 5}},
        {"AMF3 data kind with its 0", SharedObjectConnection::kAmf3DataMessage, raw({0}) + header, true, {}},
        {"AMF3 kind without its 0", SharedObjectConnection::kAmf3Message, header + twoEvents, false, {}},
        {"empty AMF3 kind", SharedObjectConnection::kAmf3Message, "", false, {}},
        {"name past the end", SharedObjectConnection::kAmf0Message, raw({0, 9}) + "n", false, {}},
        {"words cut short", SharedObjectConnection::kAmf0Message, header.substr(0, header.size() - 1), false, {}},
        {"last event past the end", SharedObjectConnection::kAmf0Message,
            header + twoEvents.substr(0, twoEvents.size() - 1), true, {11}},
        {"event header cut short", SharedObjectConnection::kAmf0Message, header + raw({11, 0, 0}), true, {}},
    };
    for (const auto& c : cases) {
        SharedObjectMessageReader reader(c.type, c.bytes);
        SharedObjectMessageHeader read;
        ASSERT_EQ(reader.readHeader(read), c.headerRead) << c.label;
        if (!c.headerRead)
            continue;
        EXPECT_EQ(read.name, "n") << c.label;
        EXPECT_EQ(read.version, 5u) << c.label;
        EXPECT_EQ(read.flags, 2u) << c.label;
        EXPECT_EQ(read.serverWord, 9u) << c.label;
        std::vector<uint8_t> types;
        SharedObjectEventSpan event;
        // nextEvent returns false at the end and also at the first event that is not whole, so
        // damage ends the loop too.
        while (reader.nextEvent(event))
            types.push_back(event.type);
        EXPECT_EQ(types, c.events) << c.label;
    }
}

} // namespace
} // namespace coreplayer
