/*
 * Checks who may reach the request defaults, which agent and idle timeout they read back, and
 * which stored login answers a scheme, host and port. Logins enter through
 * setLoginCredentialsForHost and come out two ways: credentialsFor takes the parts separately,
 * while the function from loginFinder takes a resolved URL and fills a URLStreamLogin. Both tables
 * of cases expect the same matching rules. No test shares a state object with another.
 */
#include <gtest/gtest.h>

#include "api/net/URLRequestDefaultsState.h"
#include "player/net/UrlResolution.h"
#include "player/net/loader/URLStream.h"

namespace coreplayer::api {
namespace {

TEST(URLRequestDefaultsState, OnlyApplicationContentReachesThem)
{
    EXPECT_EQ(URLRequestDefaultsState::checkCaller("application"), 0);
    // Local content is refused as well as remote, localTrusted included, and an empty sandbox name
    // gets the same error.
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
    // An empty string clears the override, so the agent given to the constructor shows through
    // again.
    defaults.setUserAgent(std::string());
    EXPECT_EQ(defaults.userAgent(), "Player/1");
    // A refused value must leave the stored timeout alone, here still the initial 0.
    EXPECT_EQ(defaults.setIdleTimeout(-1), URLRequestDefaultsState::kErrOutOfBounds);
    EXPECT_EQ(defaults.idleTimeout(), 0);
    EXPECT_EQ(defaults.setIdleTimeout(1500), 0);
    EXPECT_EQ(defaults.idleTimeout(), 1500);
}

TEST(URLRequestDefaultsState, CredentialsPerHostAndPort)
{
    URLRequestDefaultsState defaults("Player/1");
    // Stored with a capital S but looked up in lower case, so the host's case must not matter.
    // Without a port in the key, the login answers https on 443 but neither https on 8443 nor http
    // on 80.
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
    // The same host in another case replaces the first entry instead of adding a second.
    defaults.setLoginCredentialsForHost("secure.test", "s2", "new");
    EXPECT_EQ(defaults.credentialsFor("https", "secure.test", 443)->password, "new");
}

// What a transfer asks for its URL: the scheme, host and port the URL
// reaches, its default port when none is written.
TEST(URLRequestDefaultsState, TheLoginFinderAnswersByTheUrlsSchemeHostAndPort)
{
    URLRequestDefaultsState defaults("Player/1");
    EXPECT_FALSE(defaults.loginFinder()) << "nothing stored, nothing to ask";
    defaults.setLoginCredentialsForHost("secure.test", "s", "secret");
    defaults.setLoginCredentialsForHost("plain.test:80", "p", "pw80");
    defaults.setLoginCredentialsForHost("alt.test:8080", "a", "pw8080");
    // An empty user counts as no login: the nobody.test row expects false although host and port
    // match.
    defaults.setLoginCredentialsForHost("nobody.test:80", "", "pw");
    const URLRequestDefaultsState::LoginFinder find = defaults.loginFinder();
    struct FinderCase {
        const char* url;
        const char* user;
    } const cases[] = {
        {"https://secure.test/a", "s"},
        {"https://Secure.Test:443/a", "s"},
        {"http://secure.test/a", nullptr},
        {"http://secure.test:443/a", nullptr},
        {"https://secure.test:8443/a", nullptr},
        {"http://plain.test/a", "p"},
        {"http://plain.test:80/a", "p"},
        {"https://plain.test/a", nullptr},
        {"http://alt.test:8080/a", "a"},
        {"http://alt.test/a", nullptr},
        {"http://nobody.test/a", nullptr},
        {"ftp://plain.test/a", nullptr},
        {"file:///plain.test/a", nullptr},
    };
    for (const FinderCase& c : cases) {
        SCOPED_TRACE(c.url);
        const UrlResolution url = UrlResolution::fromString(c.url, nullptr);
        URLStreamLogin login;
        ASSERT_EQ(find(url, login), c.user != nullptr);
        if (!c.user)
            continue;
        EXPECT_EQ(login.user, c.user);
        EXPECT_STREQ(login.scope.url().text(), url.url().text()) << "the login serves the URL it was found for";
    }
    defaults.setLoginCredentialsForHost("late.test:80", "l", "pw");
    URLStreamLogin login;
    EXPECT_FALSE(find(UrlResolution::fromString("http://late.test/", nullptr), login))
        << "a load keeps the logins stored when it began";
}

} // namespace
} // namespace coreplayer::api
