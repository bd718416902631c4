#include <gtest/gtest.h>

#include "api/net/URLRequestDefaultsState.h"

namespace coreplayer::api {
namespace {

TEST(URLRequestDefaultsState, OnlyApplicationContentReachesThem)
{
    EXPECT_EQ(URLRequestDefaultsState::checkCaller("application"), 0);
    for (const char* sandbox : {"remote", "localWithFile", "localWithNetwork", "localTrusted", ""})
        EXPECT_EQ(URLRequestDefaultsState::checkCaller(sandbox), URLRequestDefaultsState::kErrApplicationOnly)
            << sandbox;
}

TEST(URLRequestDefaultsState, EmptyAgentReadsTheDefaultAndTimeoutsAreNotNegative)
{
    URLRequestDefaultsState defaults("Player/1");
    EXPECT_EQ(defaults.userAgent(), "Player/1");
    defaults.setUserAgent(std::string("Probe/2"));
    EXPECT_EQ(defaults.userAgent(), "Probe/2");
    defaults.setUserAgent(std::string());
    EXPECT_EQ(defaults.userAgent(), "Player/1");
    EXPECT_EQ(defaults.setIdleTimeout(-1), URLRequestDefaultsState::kErrOutOfBounds);
    EXPECT_EQ(defaults.idleTimeout(), 0);
    EXPECT_EQ(defaults.setIdleTimeout(1500), 0);
    EXPECT_EQ(defaults.idleTimeout(), 1500);
}

TEST(URLRequestDefaultsState, CredentialsPerHostAndPort)
{
    URLRequestDefaultsState defaults("Player/1");
    defaults.setLoginCredentialsForHost("Secure.test", "s", "secret");
    defaults.setLoginCredentialsForHost("plain.test:80", "p", "pw80");
    defaults.setLoginCredentialsForHost("alt.test:8080", "a", "pw8080");
    struct CredentialCase {
        const char* scheme;
        const char* host;
        int32_t port;
        const char* user;
    } const cases[] = {
        {"https", "secure.test", 443, "s"},
        // A bare host never hands its password to plain http.
        {"http", "secure.test", 80, nullptr},
        {"https", "secure.test", 8443, nullptr},
        {"http", "plain.test", 80, "p"},
        {"https", "plain.test", 443, nullptr},
        {"http", "alt.test", 8080, "a"},
        {"http", "alt.test", 80, nullptr},
        {"https", "other.test", 443, nullptr},
    };
    for (const CredentialCase& c : cases) {
        SCOPED_TRACE(std::string(c.scheme) + "://" + c.host + ":" + std::to_string(c.port));
        const auto* found = defaults.credentialsFor(c.scheme, c.host, c.port);
        if (!c.user) {
            EXPECT_EQ(found, nullptr);
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->user, c.user);
    }
    defaults.setLoginCredentialsForHost("secure.test", "s2", "new");
    EXPECT_EQ(defaults.credentialsFor("https", "secure.test", 443)->password, "new");
}

} // namespace
} // namespace coreplayer::api
