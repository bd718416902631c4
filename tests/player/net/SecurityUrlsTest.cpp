// The security domain of a URL: address literals in their one canonical
// form, their own domain even with enough dots for a parent.

#include <gtest/gtest.h>

#include <string>

#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityUrls.h"

namespace coreplayer {
namespace {

TEST(UrlSecurityDomain, AddressHostsAreCanonicalAndTheirOwnDomain)
{
    const struct {
        const char* url;
        bool exact;
        const char* domain;
    } cases[] = {
        {"http://010.001.000.255/x", false, "10.1.0.255"},
        {"http://010.001.000.255/x", true, "10.1.0.255"},
        {"https://[::FFFF:1.2.3.4]:443/", false, "[::ffff:1.2.3.4]"},
        {"ftp://[0:0:0:0:0:0:0:1]/", true, "[::1]"},
        {"xmlsocket://010.0.0.1:843", false, "10.0.0.1"},
        {"http://www.a.example/", false, "a.example"},
        {"http://www.a.example/", true, "www.a.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.url) + (c.exact ? " exact" : ""));
        EXPECT_STREQ(c.domain, urlSecurityDomain(c.url, c.exact).text());
    }
}

TEST(UrlSecurityDomain, SuperdomainsDropTheFirstOfThreeOrMoreLabels)
{
    // One label goes at most: a.b.c.example becomes b.c.example, and c.example with two labels
    // stays whole. The dot at the end of "b.c.example." survives and adds no label. A host with an
    // escaped dot is left uncut.
    const struct {
        const char* url;
        const char* superdomain;
    } cases[] = {
        {"http://a.b.c.example/x", "b.c.example"},
        {"http://b.c.example./x", "c.example."},
        {"http://c.example/x", "c.example"},
        {"http://a%2eb.c.example/x", "a%2eb.c.example"},
        {"http://1.2.3.4/x", "1.2.3.4"},
        {"rtmp://a.b.example/x", "b.example"},
        // A network path is its host's; any other URL is its own domain.
        {"//a.b.example/share", "b.example"},
        {"file:///a.b.example/x", "file:///a.b.example/x"},
        {"mailto:x@a.b.example", "mailto:x@a.b.example"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_STREQ(c.superdomain, urlSecurityDomain(c.url, false).text());
    }
}

// The scheme plays no part, so http and https or ftp can match. With the exact flag www and cdn
// differ; without it both become a.example.
TEST(SameSecurityDomain, ComparesDomainsWithoutCaseAndOnlyNetworkUrlsOrPaths)
{
    EXPECT_TRUE(sameSecurityDomain("http://WWW.A.example/x", "https://www.a.EXAMPLE/y", true));
    EXPECT_FALSE(sameSecurityDomain("http://www.a.example/x", "http://cdn.a.example/y", true));
    EXPECT_TRUE(sameSecurityDomain("http://www.a.example/x", "http://cdn.a.example/y", false));
    const UrlResolution other = UrlResolution::fromString("http://www.a.example/m.swf", nullptr);
    EXPECT_TRUE(sameSecurityDomainForUrl("ftp://www.a.example/f", other, true));
    EXPECT_TRUE(sameSecurityDomainForUrl("//cdn.a.example/f", other, false));
    // Without a scheme or two leading slashes the text is a relative path, so its first part is
    // not taken for a host although it reads like one.
    EXPECT_FALSE(sameSecurityDomainForUrl("www.a.example/f", other, false));
    EXPECT_FALSE(sameSecurityDomainForUrl("file:///www.a.example/f", other, false));
}

} // namespace
} // namespace coreplayer
