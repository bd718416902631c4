// Proxy auto-discovery's datagrams: the request as it goes out, the replies
// that name a proxy and every way a reply is turned away, and the choice
// among the answers.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "player/net/rtmp/ZqadPacket.h"
#include "player/net/rtmp/ZqadProxyInfo.h"

namespace rtmptest {
namespace {

using coreplayer::ZqadOption;
using coreplayer::ZqadPacket;
using coreplayer::ZqadProxyInfo;

constexpr uint32_t kId = 0x04030201;

std::vector<uint8_t> bytesOf(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A proxy's answer to request kId, as the test shapes it.
struct Reply {
    uint8_t op = 2;
    uint32_t id = kId;
    std::string vendor = ZqadPacket::kVendorText;
    std::vector<uint8_t> type = {5};
    std::string text = "tag=zqadresp;proxyinfo=10.0.0.5:1935;affinity=2;region=eu;pool=a";

    std::vector<uint8_t> bytes() const
    {
        ZqadPacket packet;
        packet.op = op;
        packet.transactionId = id;
        packet.addOption(ZqadPacket::kVendorClass, bytesOf(vendor));
        packet.addOption(ZqadPacket::kMessageType, type);
        packet.addOption(ZqadPacket::kVendorSpecific, bytesOf(text));
        packet.addOption(ZqadPacket::kEnd);
        return packet.serialise();
    }
};

std::optional<ZqadProxyInfo> parsed(const std::vector<uint8_t>& bytes)
{
    return coreplayer::parseZqadResponse(bytes.data(), bytes.size(), kId);
}

TEST(ZqadDiscovery, TheRequestCarriesItsTextAndOptionsInCodeOrder)
{
    const ZqadPacket request = ZqadPacket::request(kId, 1234, 5, "");
    std::vector<uint8_t> codes;
    for (const ZqadOption& option : request.options())
        codes.push_back(option.code);
    EXPECT_EQ(codes, (std::vector<uint8_t>{43, 53, 55, 60, 255}));
    const std::string text = "tag=zqadreq;timestamp=1234;zone=5;uri=";
    EXPECT_EQ(38u, text.size());
    EXPECT_EQ(request.option(43)->data, bytesOf(text));
    EXPECT_EQ(request.option(53)->data, (std::vector<uint8_t>{8}));
    EXPECT_EQ(request.option(55)->data, (std::vector<uint8_t>{43}));
    EXPECT_EQ(request.option(60)->data, bytesOf(ZqadPacket::kVendorText));

    const std::vector<uint8_t> wire = request.serialise();
    ASSERT_EQ(240u + (2 + 38) + 3 + 3 + (2 + std::strlen(ZqadPacket::kVendorText)) + 1, wire.size());
    EXPECT_EQ(1, wire[0]);
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3, 4}), std::vector<uint8_t>(wire.begin() + 4, wire.begin() + 8));
    EXPECT_EQ((std::vector<uint8_t>{0x63, 0x82, 0x53, 0x63}), std::vector<uint8_t>(wire.begin() + 236, wire.begin() + 240));
    EXPECT_EQ((std::vector<uint8_t>{43, 38, 't'}), std::vector<uint8_t>(wire.begin() + 240, wire.begin() + 243));
    EXPECT_EQ(255, wire.back());

    // A long uri is cut so that the option is exactly 255 bytes.
    const ZqadPacket longer = ZqadPacket::request(kId, 1234, 65535, std::string(400, 'u'));
    EXPECT_EQ(255u, longer.option(43)->data.size());
}

TEST(ZqadDiscovery, OptionsOfOneCodeKeepTheirOrderAndPadsGoLast)
{
    ZqadPacket packet;
    packet.addOption(60, {1});
    packet.addOption(0);
    packet.addOption(43, {2});
    packet.addOption(60, {3});
    packet.addOption(43, {4});
    std::vector<std::vector<uint8_t>> order;
    for (const ZqadOption& option : packet.options())
        order.push_back({option.code, option.data.empty() ? uint8_t(0xEE) : option.data[0]});
    EXPECT_EQ(order, (std::vector<std::vector<uint8_t>>{{43, 2}, {43, 4}, {60, 1}, {60, 3}, {0, 0xEE}}));
}

TEST(ZqadDiscovery, AReplyNamesItsProxyWithItsExtrasInOrder)
{
    const auto info = parsed(Reply().bytes());
    ASSERT_TRUE(info);
    EXPECT_EQ("10.0.0.5", info->host);
    EXPECT_EQ(1935, info->port);
    EXPECT_EQ(2, info->affinity);
    using Extras = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(info->extras, (Extras{{"region", "eu"}, {"pool", "a"}}));

    const struct {
        const char* text;
        const char* host;
        int32_t port;
    } texts[] = {
        {"proxyinfo=[fe80::1]:1936;wait=7", "fe80::1", 1936},
        {"proxyinfo=edge.example", "edge.example", -1},
        {"flag;proxyinfo=edge.example:80;timestamp=9", "edge.example", 80},
        {"affinity=1", nullptr, 0},
        {"proxyinfo=edge.example:0", nullptr, 0},
        {"proxyinfo=:1935", nullptr, 0},
    };
    for (const auto& row : texts) {
        SCOPED_TRACE(row.text);
        const auto item = coreplayer::parseZqadProxyInfo(row.text);
        ASSERT_EQ(row.host != nullptr, item.has_value());
        if (!item)
            continue;
        EXPECT_EQ(row.host, item->host);
        EXPECT_EQ(row.port, item->port);
    }
}

TEST(ZqadDiscovery, MalformedRepliesAreTurnedAway)
{
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Row> rows;
    const auto with = [&rows](const char* name, auto change) {
        Reply reply;
        change(reply);
        rows.push_back({name, reply.bytes()});
    };
    with("op 1", [](Reply& r) { r.op = 1; });
    with("another transaction", [](Reply& r) { r.id = kId + 1; });
    with("another vendor", [](Reply& r) { r.vendor = "Someone Else's Discovery"; });
    with("vendor longer than the text and its NUL", [](Reply& r) { r.vendor = std::string(ZqadPacket::kVendorText) + '\0' + 'x'; });
    with("message type 8", [](Reply& r) { r.type = {8}; });
    with("message type of two bytes", [](Reply& r) { r.type = {5, 5}; });
    with("first item another tag", [](Reply& r) { r.text = "tag=zqadreq;proxyinfo=10.0.0.5:1935"; });
    with("first item no tag", [](Reply& r) { r.text = "proxyinfo=10.0.0.5:1935;tag=zqadresp"; });
    with("no item after the tag", [](Reply& r) { r.text = "tag=zqadresp"; });
    with("no proxy", [](Reply& r) { r.text = "tag=zqadresp;affinity=1"; });
    std::vector<uint8_t> cookie = Reply().bytes();
    cookie[239] ^= 1;
    rows.push_back({"bad cookie", cookie});
    std::vector<uint8_t> zeroLength = Reply().bytes();
    zeroLength.insert(zeroLength.begin() + 240, {77, 0});
    rows.push_back({"option of length 0", zeroLength});
    std::vector<uint8_t> overrun = Reply().bytes();
    overrun.pop_back();
    overrun.insert(overrun.end(), {77, 9, 1});
    rows.push_back({"option past the end", overrun});
    std::vector<uint8_t> shortened = Reply().bytes();
    shortened.resize(239);
    rows.push_back({"shorter than the header", shortened});
    for (const Row& row : rows)
        EXPECT_FALSE(parsed(row.bytes)) << row.name;

    // The other maker's vendor text, and a prefix of it with its NUL, still answer.
    Reply other;
    other.vendor = ZqadPacket::kOtherVendorText;
    EXPECT_TRUE(parsed(other.bytes()));
    Reply prefix;
    prefix.vendor = std::string("Kelvane", 7);
    EXPECT_TRUE(parsed(prefix.bytes()));
}

TEST(ZqadDiscovery, TheSmallestAffinityIsChosenAndACoinSettlesATie)
{
    const auto answer = [](const char* host, int32_t affinity) {
        ZqadProxyInfo info;
        info.host = host;
        info.port = 1935;
        info.affinity = affinity;
        return info;
    };
    const std::vector<ZqadProxyInfo> answers = {answer("a", 3), answer("b", 1)};
    EXPECT_EQ("b", coreplayer::chooseZqadProxy(answers, [] { return false; })->host);
    const std::vector<ZqadProxyInfo> tie = {answer("a", 2), answer("b", 2)};
    EXPECT_EQ("a", coreplayer::chooseZqadProxy(tie, [] { return false; })->host);
    EXPECT_EQ("b", coreplayer::chooseZqadProxy(tie, [] { return true; })->host);
    EXPECT_EQ(nullptr, coreplayer::chooseZqadProxy({}, [] { return true; }));
}

} // namespace
} // namespace rtmptest
