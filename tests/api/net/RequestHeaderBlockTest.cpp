/*
 * Drives RequestHeaderBlock::build through a table of inputs and checks isReservedName against two
 * lists of names. A row hands build an optional content type, name and value pairs and an optional
 * filter; back comes either a block, the content type first and the headers after it behind CRLFs,
 * or an error id with the text that was refused. A flag passed by pointer tells whether the caller
 * supplied a content type, and it is compared for accepted rows only. The two tests share no
 * state.
 */
#include <gtest/gtest.h>

#include "api/net/RequestHeaderBlock.h"

namespace coreplayer::api {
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
    // Has no effect in a refused row, because the loop moves on before it compares the flag.
    bool contentTypeGiven;
};

// The order of the block follows from the rows with two names: X-A then X-B gives X-B first, as a
// new name goes in right after the type. When x-a: 3 follows, it finds X-A, changes 1 to 3 and
// keeps both the place and the first spelling.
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
};

TEST(RequestHeaderBlock, BuildsTheBlockOrRefusesTheHeader)
{
    const RequestHeaderBlock::HeaderFilter refuseX = [](const std::string& name) { return name == "X-Refused"; };
    for (const HeaderBlockCase& c : kHeaderBlockCases) {
        SCOPED_TRACE(c.label);
        // Starts as the opposite of the expected answer, so build has to write the flag in both
        // directions; a build that left it alone would fail the comparison below.
        bool given = !c.contentTypeGiven;
        const RequestHeaderBlock::Result result =
            RequestHeaderBlock::build(c.contentType, c.headers, c.withFilter ? &refuseX : nullptr, &given);
        if (c.refused) {
            EXPECT_EQ(result.errorId, RequestHeaderBlock::kErrHeaderRefused);
            EXPECT_EQ(result.errorArgument, c.expected);
            continue;
        }
        // An unexpected refusal ends the whole test here, so the rows after it do not run; the
        // refused argument is printed to show which text was objected to.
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
    // Near misses: "Hosts" only extends a reserved name, "Accept" only begins some, and "Se-c" has
    // the letters of the "Sec-" prefix with the dash elsewhere. Matching by substring or by a
    // looser prefix would fail here.
    for (const char* name : {"Accept", "Content-Type", "X-Custom", "Se-c", "Hosts"})
        EXPECT_FALSE(RequestHeaderBlock::isReservedName(name)) << name;
}

} // namespace
} // namespace coreplayer::api
