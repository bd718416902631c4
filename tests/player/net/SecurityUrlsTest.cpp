// The security domain of a URL: address literals in their one canonical
// form, their own domain even with enough dots for a parent.

#include <gtest/gtest.h>

#include <string>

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

} // namespace
} // namespace coreplayer
