// The request header block both script request kinds send: a URL
// request's, which stops at the first refusal and writes '_' as '-', and the
// older engine's LoadVars and XML objects', which drop refused headers and
// keep the script's spelling, read from an engine array.

#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/util/ZephylString16.h"
#include "player/net/RequestHeaderBlock.h"

namespace coreplayer {
namespace {

using Pairs = std::vector<RequestHeaderBlock::NamePair>;

struct HeaderBlockCase {
    const char* label;
    const char* contentType;
    Pairs headers;
    bool withFilter;
    // The block, or the argument of the 2096 refusal.
    const char* expected;
    bool refused;
    bool contentTypeGiven;
};

const HeaderBlockCase kHeaderBlockCases[] = {
    {"no headers: the default type", nullptr, {}, false, "application/x-www-form-urlencoded", false, false},
    {"given type", "text/plain", {}, false, "text/plain", false, true},
    {"given type with a control character", "text/plain\n", {}, false, "text/plain\n", true, false},
    {"given type beyond ASCII", "text/\xc3\xa9", {}, false, "text/\xc3\xa9", true, false},
    {"one header", nullptr, {{"X-A", "1"}}, false, "application/x-www-form-urlencoded\r\nX-A: 1", false, false},
    {"later first-seen names come first", nullptr, {{"X-A", "1"}, {"X-B", "2"}}, false,
     "application/x-www-form-urlencoded\r\nX-B: 2\r\nX-A: 1", false, false},
    {"a repeated name replaces in place, case ignored", nullptr, {{"X-A", "1"}, {"X-B", "2"}, {"x-a", "3"}}, false,
     "application/x-www-form-urlencoded\r\nX-B: 2\r\nX-A: 3", false, false},
    {"underscore becomes dash", nullptr, {{"X_A_B", "1"}}, false, "application/x-www-form-urlencoded\r\nX-A-B: 1",
     false, false},
    {"empty value skipped", nullptr, {{"X-A", ""}}, false, "application/x-www-form-urlencoded", false, false},
    {"empty value skips before the name is checked", nullptr, {{"Bad Name", ""}}, false,
     "application/x-www-form-urlencoded", false, false},
    {"Content-Type header replaces the type", nullptr, {{"content-type", "text/xml"}}, false, "text/xml", false, true},
    {"value with line feed", nullptr, {{"X-A", "1\r\nHost: x"}}, false, "1\r\nHost: x", true, false},
    {"value with DEL", nullptr, {{"X-A", "a\x7f"}}, false, "a\x7f", true, false},
    {"name with space", nullptr, {{"X A", "1"}}, false, "X A", true, false},
    {"name with colon", nullptr, {{"X:A", "1"}}, false, "X:A", true, false},
    {"name with tab", nullptr, {{"X\tA", "1"}}, false, "X\tA", true, false},
    {"name beyond ASCII", nullptr, {{"X\xc3\xa9", "1"}}, false, "X\xc3\xa9", true, false},
    {"reserved name, case ignored", nullptr, {{"host", "evil"}}, false, "host", true, false},
    {"reserved after underscore", nullptr, {{"Content_Length", "1"}}, false, "Content-Length", true, false},
    {"Sec- prefix", nullptr, {{"sec-fetch-mode", "cors"}}, false, "sec-fetch-mode", true, false},
    {"User-Agent reserved", nullptr, {{"User-Agent", "x"}}, false, "User-Agent", true, false},
    {"filter replaces the list", nullptr, {{"Host", "h"}}, true, "application/x-www-form-urlencoded\r\nHost: h", false,
     false},
    {"filter refuses", nullptr, {{"X-Refused", "1"}}, true, "X-Refused", true, false},
    {"an empty name is no header", nullptr, {{"", "1"}}, false, "application/x-www-form-urlencoded", false, false},
    {"an empty name skips before the value is checked", nullptr, {{"", "a\nb"}, {"X-A", "1"}}, false,
     "application/x-www-form-urlencoded\r\nX-A: 1", false, false},
    {"an empty content type leaves the default", "", {}, false, "application/x-www-form-urlencoded", false, false},
    {"headers are checked before the content type", "text/plain\t", {{"Host", "h"}}, false, "Host", true, false},
};

TEST(RequestHeaderBlock, BuildsTheBlockOrRefusesTheHeader)
{
    const RequestHeaderBlock::HeaderFilter refuseX = [](const std::string& name) { return name == "X-Refused"; };
    for (const HeaderBlockCase& c : kHeaderBlockCases) {
        SCOPED_TRACE(c.label);
        bool given = !c.contentTypeGiven;
        const RequestHeaderBlock::Result result =
            RequestHeaderBlock::build(c.contentType, c.headers, c.withFilter ? &refuseX : nullptr, &given);
        if (c.refused) {
            EXPECT_EQ(result.errorId, RequestHeaderBlock::kErrHeaderRefused);
            EXPECT_EQ(result.errorArgument, c.expected);
            continue;
        }
        ASSERT_TRUE(result.ok()) << result.errorArgument;
        EXPECT_EQ(result.block, c.expected);
        EXPECT_EQ(given, c.contentTypeGiven);
    }
}

TEST(RequestHeaderBlock, ReservedListCoversEveryTransferHeader)
{
    for (const char* name : {"Accept-Ranges", "Age", "Allow", "Allowed", "Connection", "Content-Location",
                             "Content-Range", "ETag", "Last-Modified", "Location", "Max-Forwards",
                             "Proxy-Authenticate", "Proxy-Authorization", "Public", "Range", "Retry-After", "Server",
                             "TE", "Trailer", "Transfer-Encoding", "Upgrade", "URI", "Vary", "Via", "Warning",
                             "WWW-Authenticate", "Referer", "GET", "POST", "PUT", "DELETE", "OPTIONS", "TRACE",
                             "X-ZEPHYL-VERSION", "Accept-Charset", "Accept-Encoding", "Date", "Expect", "Keep-Alive",
                             "CONNECT", "Cookie", "HEAD", "Request-Range", "Proxy-Connection", "Origin",
                             "If-Modified-Since"})
        EXPECT_TRUE(RequestHeaderBlock::isReservedName(name)) << name;
    for (const char* name : {"Accept", "Content-Type", "X-Custom", "Se-c", "Hosts"})
        EXPECT_FALSE(RequestHeaderBlock::isReservedName(name)) << name;
}

struct OlderHeaderCase {
    const char* label;
    const char* contentType;
    Pairs headers;
    const char* expected;
    bool contentTypeGiven;
};

const OlderHeaderCase kOlderHeaderCases[] = {
    {"Content-Type header", nullptr, {{"Content-Type", "text/xml"}}, "text/xml", true},
    {"a repeated name keeps its first spelling", nullptr, {{"X-A", "1"}, {"x-a", "2"}},
     "application/x-www-form-urlencoded\r\nX-A: 2", false},
    {"newest first", nullptr, {{"X-A", "1"}, {"X-B", "2"}}, "application/x-www-form-urlencoded\r\nX-B: 2\r\nX-A: 1",
     false},
    {"underscore read as dash for the check only", nullptr, {{"Sec_Fetch", "1"}, {"X_Y", "2"}},
     "application/x-www-form-urlencoded\r\nX_Y: 2", false},
    {"only a Content-Type spelled so sets the type", nullptr, {{"content_type", "text/csv"}},
     "application/x-www-form-urlencoded\r\ncontent_type: text/csv", false},
    {"lower-case referer dropped", nullptr, {{"referer", "x"}, {"X-A", "1"}},
     "application/x-www-form-urlencoded\r\nX-A: 1", false},
    {"a line feed in a value drops the pair", nullptr, {{"X-A", "1\nHost: x"}, {"X-B", "2"}},
     "application/x-www-form-urlencoded\r\nX-B: 2", false},
    {"empty values skipped", nullptr, {{"X-A", ""}}, "application/x-www-form-urlencoded", false},
    {"a tab in the content type leaves the default", "text/xml\t", {}, "application/x-www-form-urlencoded", false},
    {"the header's type replaces the argument's", "text/plain", {{"Content-Type", "text/xml"}}, "text/xml", true},
};

TEST(RequestHeaderBlock, OlderRulesDropRefusalsAndKeepTheScriptsSpelling)
{
    const RequestHeaderBlock::Rules older{RequestHeaderBlock::Refusals::kSkip, false};
    for (const OlderHeaderCase& c : kOlderHeaderCases) {
        SCOPED_TRACE(c.label);
        bool given = !c.contentTypeGiven;
        const RequestHeaderBlock::Result result =
            RequestHeaderBlock::build(c.contentType, c.headers, nullptr, &given, older);
        ASSERT_TRUE(result.ok()) << result.errorArgument;
        EXPECT_EQ(result.block, c.expected);
        EXPECT_EQ(given, c.contentTypeGiven);
    }
}

TEST(RequestHeaderBlock, StoppingRulesNameTheSpellingTheyWouldSend)
{
    const RequestHeaderBlock::Rules stopAsGiven{RequestHeaderBlock::Refusals::kStop, false};
    const RequestHeaderBlock::Result refused =
        RequestHeaderBlock::build(nullptr, {{"Sec_Fetch", "1"}}, nullptr, nullptr, stopAsGiven);
    EXPECT_EQ(refused.errorId, RequestHeaderBlock::kErrHeaderRefused);
    EXPECT_EQ(refused.errorArgument, "Sec_Fetch");
    const RequestHeaderBlock::Result tab = RequestHeaderBlock::build("a\tb", {}, nullptr, nullptr, stopAsGiven);
    EXPECT_EQ(tab.errorArgument, "a\tb");
    EXPECT_TRUE(tab.block.empty());
}

class HeaderArrayTest : public PlayerFixture {
protected:
    ScriptAtom text(const char* units) { return ScriptAtom::fromStringChars(ZephylString16::fromCString(*player, units, 7)); }
};

TEST_F(HeaderArrayTest, PairsOfTextsOnlyAndNoOddLastElement)
{
    ScriptAtom array = ScriptAtom::undefined();
    array.setNewArray(*player);
    ScriptObject& list = *array.asObject();
    for (ScriptAtom value : {text("X-A"), text("1"), text("X-N"), ScriptAtom::fromInt(5), ScriptAtom::fromInt(7),
                             text("v"), text("X-\xc3\xa9"), text("\xc3\xa9"), text("X-Odd")})
        list.push(value, 0);
    const Pairs pairs = RequestHeaderBlock::pairsOfArray(list);
    const Pairs expected = {{"X-A", "1"}, {"X-\xc3\xa9", "\xc3\xa9"}};
    EXPECT_EQ(pairs, expected);
    array.clear();
}

} // namespace
} // namespace coreplayer
