/*
 * Drives URLNavigation::navigate directly, without script: a player, a security context and a
 * URLRequestState go in, and an Outcome comes back. A refusal carries an error id or an access
 * code, with the arguments for its message. A request that is taken appears at the head of the
 * player's request queue, at once or after a policy check allows it. The player is shared by the
 * rows of a table, so each row sets the state it depends on and runs the queue afterwards, leaving
 * it empty for the next.
 */
#include <gtest/gtest.h>

#include "api/net/URLNavigation.h"
#include "api/net/URLRequestState.h"
#include "player/core/net/URLRequest.h"
#include "player/core/net/UrlAccessFixture.h"

namespace coreplayer::api {
namespace {

class URLNavigationTest : public UrlAccessFixture {};

// The defaults describe a call with nothing special about it, so a row that is to be queued names
// little more than label, sandbox and URL, and a refused row spells out what it breaks.
struct NavigationCase {
    const char* label;
    int32_t sandbox;
    const char* url;
    const char* window = nullptr;
    bool userEvent = false;
    int32_t networking = 0;
    int32_t scriptAccess = CorePlayer::kScriptAccessUnset;
    const char* digest = nullptr;
    std::vector<URLRequestState::Header> headers = {};
    // A refusal's error id or access code; neither: queued.
    int32_t errorId = 0;
    int32_t accessCode = 0;
    // The values for the error's message, in order. They are compared as a whole, so a missing or
    // extra one fails the row.
    std::vector<std::string> arguments = {};
};

// The same URL serves every sandbox type, so rows differ by sandbox alone and not by where the
// caller came from.
const char* const kCaller = "http://content.test/movie.swf";
const char* const kDigest = "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA";

// Each case breaks one rule, and any later rule too, so that the first
// check in order answers.
const NavigationCase kNavigationCases[] = {
    {"networking off comes first", kSandboxRemote, "http://h.test:22/", nullptr, false, 1, 0, kDigest,
     {{"X-Custom", "1"}}, URLNavigation::kErrNetworkingMode, 0, {kCaller, "navigateToURL", "internal"}},
    {"a null url", kSandboxRemote, nullptr, nullptr, false, 0, 0, nullptr, {}, URLNavigation::kErrNullParam, 0, {"url"}},
    {"a digest before the headers", kSandboxRemote, "http://h.test:22/", nullptr, false, 0, 0, kDigest,
     {{"X-Custom", "1"}},
     URLNavigation::kErrDigestUnsupported},
    {"custom headers before any access check", kSandboxRemote, "http://h.test:22/", nullptr, false, 0, 0, nullptr,
     {{"X-Custom", "1"}}, URLNavigation::kErrNotSimpleHeaders},
    {"the access rule's code", kSandboxRemote, "http://h.test:22/", nullptr, true, 0, 0, nullptr, {}, 0,
     CorePlayer::kUrlAccessBlockedPort, {kCaller, "http://h.test:22/"}},
    {"remote content outside user interaction, even http", kSandboxRemote, "http://h.test/", nullptr, false, 0, 0,
     nullptr, {}, 0, URLNavigation::kAccessSchemeRefused, {kCaller, "http://h.test/"}},
    {"remote content during user interaction", kSandboxRemote, "http://h.test/", nullptr, true},
    {"local trusted content may not open a mail-less scheme", kSandboxLocalTrusted, "ftp://h.test/", nullptr, true, 0,
     0, nullptr, {}, 0, URLNavigation::kAccessSchemeRefused, {kCaller, "ftp://h.test/"}},
    {"application content outside user interaction", kSandboxApplication, "http://h.test/"},
    {"asfunction", kSandboxApplication, "asfunction:f,1", nullptr, false, 0, 0, nullptr, {},
     URLNavigation::kErrAsfunction, 0, {"asfunction:f,1"}},
    {"a scripting URL the page refuses", kSandboxApplication, " JavaScript:alert(1)", "_self", false, 0,
     CorePlayer::kScriptAccessNever, nullptr, {}, URLNavigation::kErrScriptingUrl, 0,
     {kCaller, "<unknown>", "never", " JavaScript:alert(1)"}},
    {"the page's own window", kSandboxApplication, "http://h.test/", "_TOP", false, 0, CorePlayer::kScriptAccessNever,
     nullptr, {}, URLNavigation::kErrNavigateWindow, 0, {kCaller, "_TOP", "<unknown>", "never", "http://h.test/"}},
    {"a named window while the page refuses", kSandboxApplication, "http://h.test/", "other", false, 0,
     CorePlayer::kScriptAccessNever},
};

TEST_F(URLNavigationTest, ChecksInOrderThenQueues)
{
    for (const NavigationCase& c : kNavigationCases) {
        SCOPED_TRACE(c.label);
        // These settings stay on the player from row to row, so each row sets all three, even when
        // it wants the defaults.
        ASSERT_TRUE(player->setAllowNetworking(c.networking));
        ASSERT_TRUE(player->setAllowScriptAccess(c.scriptAccess));
        player->userActions().userEventActive = c.userEvent;
        SecurityContext* context = contextOf(c.sandbox, kCaller);
        URLRequestState request(c.sandbox == kSandboxApplication);
        // A null URL is left unset instead of being passed to setUrl, which is the state the "a
        // null url" row needs.
        if (c.url)
            request.setUrl(c.url);
        // The setters answer with an error when they refuse a value. The digest must be well
        // formed here, so that it is navigate that refuses it.
        if (c.digest)
            ASSERT_FALSE(request.setDigest(c.digest));
        ASSERT_FALSE(request.setRequestHeaders(c.headers));

        URLNavigation::Queued queued;
        const URLNavigation::Outcome outcome = URLNavigation::navigate(*player, context, &request, c.window, &queued);
        EXPECT_EQ(outcome.errorId, c.errorId);
        EXPECT_EQ(outcome.accessCode, c.accessCode);
        EXPECT_EQ(outcome.arguments, c.arguments);
        // A refused request must leave the queue empty. This can be checked only because the rows
        // before it ran their own requests out of the queue.
        URLRequest* head = player->urlRequests().head();
        if (outcome.refused()) {
            EXPECT_EQ(head, nullptr);
            continue;
        }
        ASSERT_NE(head, nullptr);
        EXPECT_EQ(head->url, c.url);
        // Without a window the request opens in "_blank".
        EXPECT_EQ(head->target, c.window ? c.window : "_blank");
        EXPECT_EQ(head->flags, URLRequest::kGet);
        player->doUrlRequests(true);
    }
}

TEST_F(URLNavigationTest, MissingCallerOrRequest)
{
    URLRequestState request(false);
    request.setUrl("http://h.test/");
    // The context is missing but the request is valid, so the error must come from the caller. The
    // last argument, which receives the queue result, may be null.
    EXPECT_EQ(URLNavigation::navigate(*player, nullptr, &request, nullptr, nullptr).errorId,
              URLNavigation::kErrNoContext);
    const URLNavigation::Outcome outcome =
        URLNavigation::navigate(*player, contextOf(kSandboxApplication, kCaller), nullptr, nullptr, nullptr);
    EXPECT_EQ(outcome.errorId, URLNavigation::kErrNullParam);
    // A missing request is reported as "request", which tells it apart from a request whose URL is
    // null, reported as "url".
    EXPECT_EQ(outcome.arguments, std::vector<std::string>{"request"});
}

TEST_F(URLNavigationTest, HeadersOrAPostBodyWaitForAPolicyCheck)
{
    // Policy checks now go to the fixture's object, which holds them until the test completes
    // them. That makes the time between asking and answering visible.
    player->seams().policyFileChecks = &policyFiles;
    // Remote content may navigate only while the user acts; without this the calls would be
    // refused before the policy check matters.
    player->userActions().userEventActive = true;
    SecurityContext* context = contextOf(kSandboxRemote, kCaller);
    struct PolicyCase {
        const char* label;
        const char* method;
        std::vector<URLRequestState::Header> headers;
        bool checked;
    } const cases[] = {
        {"simple header", "GET", {{"Accept", "text/plain"}}, true},
        {"post body", "POST", {}, true},
        {"plain get", "GET", {}, false},
    };
    for (const PolicyCase& c : cases) {
        SCOPED_TRACE(c.label);
        URLRequestState request(false);
        request.setUrl("http://h.test/form");
        ASSERT_FALSE(request.assignMethod(c.method));
        // Set for all rows, the GET ones too: the plain GET shows that data alone asks for no
        // check, as it does not travel in a body.
        request.setData(URLRequestState::Data{"a=1", {}, false});
        ASSERT_FALSE(request.setRequestHeaders(c.headers));
        URLNavigation::Queued queued;
        ASSERT_FALSE(URLNavigation::navigate(*player, context, &request, nullptr, &queued).refused());
        EXPECT_EQ(queued.awaitsPolicyCheck, c.checked);
        // The request is in the queue right away exactly when no check is awaited.
        EXPECT_EQ(player->urlRequests().head() == nullptr, c.checked);
        if (c.checked) {
            ASSERT_EQ(policyFiles.held.size(), 1u);
            // The check is taken out and the list cleared before it is completed, so the next row
            // again finds exactly one. Answering true lets the waiting request move into the
            // queue.
            PolicyCheckRequest* check = policyFiles.held.front();
            policyFiles.held.clear();
            check->complete(true);
            ASSERT_NE(player->urlRequests().head(), nullptr);
        }
        player->doUrlRequests(true);
    }
}

} // namespace
} // namespace coreplayer::api
