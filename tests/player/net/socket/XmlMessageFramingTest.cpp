// An XML socket's received bytes cut into messages: zero bytes end them
// across reads, byte-order marks choose UTF-16, and a message that never
// ends cannot grow past the limit.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/codepage/CodePage.h"
#include "player/net/socket/XmlMessageFraming.h"

namespace coreplayer {
namespace {

// Feeds lists of reads to XmlMessageFraming and compares the texts it hands back, its last result
// and the bytes it still holds. The helper feed passes the reads one after another to a single
// framing object, whose kept bytes join one read to the next, and gathers what comes out in a
// Received. Each table row gets a framing object of its own, so nothing held from one row reaches
// the next.
struct Received {
    std::vector<std::string> messages;
    // Starts as a success, so an empty list of reads reports kReceived.
    XmlMessageFraming::Result last = XmlMessageFraming::kReceived;
};

// Feeds each read in turn; stops at the first refusal.
Received feed(XmlMessageFraming& framing, const std::vector<std::string>& reads, bool useCodePage = false)
{
    Received received;
    for (const std::string& read : reads) {
        received.last = framing.receive(reinterpret_cast<const uint8_t*>(read.data()), read.size(), useCodePage,
                                        [&](const std::string& text) { received.messages.push_back(text); });
        // Leaving at the refusal keeps it in last, where a later read could otherwise overwrite
        // it; messages delivered before it stay in the list.
        if (received.last != XmlMessageFraming::kReceived)
            break;
    }
    return received;
}

std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    // The values come as int because 0xFF in a braced list of signed char would be a narrowing
    // error.
    for (int value : values)
        out.push_back(char(value));
    return out;
}

TEST(XmlMessageFramingTest, ZeroBytesEndMessagesAcrossReads)
{
    // Built by count, since a "\0" literal converts to an empty string and would end no message.
    const std::string nul(1, '\0');
    // The UTF-16 rows use units without a zero byte, which would end the message early. In
    // little-endian order 'h' (68), 01 is U+0168, in UTF-8 C5 A8, and 'i' (69), 20 is U+2069, in
    // UTF-8 E2 81 A9.
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> messages;
        size_t held;
    } cases[] = {
        {"two messages in one read", {"<a/>" + nul + "<b/>" + nul}, {"<a/>", "<b/>"}, 0},
        {"one message over two reads", {"<mess", "age/>" + nul}, {"<message/>"}, 0},
        {"a message and the start of the next", {"one" + nul + "tw"}, {"one"}, 2},
        {"an empty message", {nul}, {""}, 0},
        {"UTF-8 kept as it is", {"caf\xC3\xA9" + nul}, {"caf\xC3\xA9"}, 0},
        {"little-endian UTF-16 after FF FE", {bytes({0xFF, 0xFE, 'h', 0x01, 'i', 0x20}) + nul}, {"\xC5\xA8\xE2\x81\xA9"}, 0},
        {"big-endian UTF-16 after FE FF", {bytes({0xFE, 0xFF, 0x01, 'h', 0x20, 'i'}) + nul}, {"\xC5\xA8\xE2\x81\xA9"}, 0},
        {"a mark alone is an empty message", {bytes({0xFF, 0xFE}) + nul}, {""}, 0},
        {"an odd last byte of UTF-16 is dropped", {bytes({0xFE, 0xFF, 0x30, 0x42, 0x41}) + nul}, {"\xE3\x81\x82"}, 0},
        {"the mark split over two reads", {bytes({0xFF}), bytes({0xFE, 'A', 0x30}) + nul}, {"\xE3\x81\x81"}, 0},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        XmlMessageFraming framing;
        const Received received = feed(framing, row.reads);
        EXPECT_EQ(received.last, XmlMessageFraming::kReceived);
        EXPECT_EQ(received.messages, row.messages);
        EXPECT_EQ(framing.heldBytes(), row.held);
    }
}

TEST(XmlMessageFramingTest, TheCodePageSettingConvertsFromTheSystemCodePage)
{
    const std::string message = "na\xEFve";
    XmlMessageFraming framing;
    const std::string read = message + std::string(1, '\0');
    // The count of 6 takes in the five bytes of the message and the zero that c_str adds.
    EXPECT_EQ(feed(framing, {read}, true).messages,
              std::vector<std::string>{host::codePageToUtf8(message.c_str(), 6, false)});
    // EF followed by 'v' is not valid UTF-8, yet without the setting the bytes come out unchanged.
    EXPECT_EQ(feed(framing, {read}, false).messages, std::vector<std::string>{message});
}

TEST(XmlMessageFramingTest, AMessagePastTheLimitIsDroppedAndRefused)
{
    const std::string nul(1, '\0');
    const struct {
        const char* name;
        std::vector<std::string> reads;
        std::vector<std::string> messages;
        XmlMessageFraming::Result last;
    } cases[] = {
        {"exactly the limit", {"12345678" + nul}, {"12345678"}, XmlMessageFraming::kReceived},
        {"one past in one read", {"123456789"}, {}, XmlMessageFraming::kMessageTooLong},
        {"past over several reads", {"1234", "5678", "9"}, {}, XmlMessageFraming::kMessageTooLong},
        {"earlier messages still delivered", {"ok" + nul + "123456789" + nul}, {"ok"}, XmlMessageFraming::kMessageTooLong},
        {"each message counts alone", {"12345678" + nul + "12345678" + nul}, {"12345678", "12345678"},
         XmlMessageFraming::kReceived},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        // The limit leaves out the ending zero: 12345678 passes, and in the split row 4 + 4 still
        // fits while the ninth byte is refused.
        XmlMessageFraming framing(8);
        const Received received = feed(framing, row.reads);
        EXPECT_EQ(received.messages, row.messages);
        EXPECT_EQ(received.last, row.last);
        // A refusal must also let go of the bytes gathered so far, or the unfinished message would
        // stay in memory.
        if (row.last == XmlMessageFraming::kMessageTooLong)
            EXPECT_EQ(framing.heldBytes(), 0u);
    }
}

} // namespace
} // namespace coreplayer
