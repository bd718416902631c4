/*
 * Runs BrowserUrl::text over a table of addresses, each with optional data to append and a SWF
 * version limit, and compares the complete string that comes back. A limit of 14 against one of 15
 * decides whether the same address keeps its escapes, brackets and fragment or has them encoded.
 */
#include <gtest/gtest.h>

#include "platform/ios/player/BrowserUrl.h"

namespace vyr {
namespace {

TEST(BrowserUrlTest, NewerContentKeepsAWellFormedUrlAndEncodesTheRestForAFragment)
{
    const struct {
        const char* url;
        // Null appends nothing. Other data is joined with "?" even after an existing query, so
        // "?q=a b" with x="1" ends as "?q=a%20b?x=%221%22"; data that is already the URL's query
        // is not added a second time.
        const char* data;
        int32_t swfVersionLimit;
        const char* text;
    } cases[] = {
        // SWF 15 and later: as written while the system takes it.
        {"https://example.org/a?b=1#top", nullptr, 15, "https://example.org/a?b=1#top"},
        {"https://example.org/%41%2f", nullptr, 38, "https://example.org/%41%2f"},
        {"https://[::1]:8080/", nullptr, 15, "https://[::1]:8080/"},
        {" \thttps://example.org/page", "a=1&b=2", 15, "https://example.org/page?a=1&b=2"},
        {"https://example.org/page?a=1", "a=1", 15, "https://example.org/page?a=1"},
        // ... and encoded when it would not take it.
        {"https://example.org/a b", nullptr, 15, "https://example.org/a%20b"},
        {"https://example.org/%zz", nullptr, 15, "https://example.org/%25zz"},
        {"https://example.org/%4", nullptr, 15, "https://example.org/%254"},
        {"https://example.org/caf\xc3\xa9", nullptr, 15, "https://example.org/caf%C3%A9"},
        {"https://example.org/?q=a b", "x=\"1\"", 15, "https://example.org/?q=a%20b?x=%221%22"},
        // Older content: always encoded, so "#", "%" and brackets are text.
        {"https://example.org/a?b=1#top", nullptr, 14, "https://example.org/a?b=1%23top"},
        {"https://example.org/%41", nullptr, 0, "https://example.org/%2541"},
        {"https://[::1]/", nullptr, 14, "https://%5B::1%5D/"},
        {"mailto:someone@example.org", nullptr, 9, "mailto:someone@example.org"},
        {"https://example.org/-._~!$&'()*+,;=:@/?", nullptr, 14, "https://example.org/-._~!$&'()*+,;=:@/?"},
        {"https://example.org/a\tb", nullptr, 14, "https://example.org/a%09b"},
    };
    // The message carries the limit because "a?b=1#top" appears under both 15 and 14 with
    // different results.
    for (const auto& c : cases)
        EXPECT_EQ(BrowserUrl::text(c.url, c.data, c.swfVersionLimit), c.text) << c.url << " at " << c.swfVersionLimit;
}

} // namespace
} // namespace vyr
