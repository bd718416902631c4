/*
 * Exercises the state behind one URL request: its method, agent, headers, digest, data and
 * redirect override, and the URL, body and header block derived from them. The bool given to the
 * constructor is the right that widens what a request accepts; false stands for plain code. The
 * assigned method decides whether data joins the URL or becomes the body. Several tests also check
 * that a failed call leaves the stored state or the output untouched.
 */
#include <gtest/gtest.h>

#include "api/net/URLRequestState.h"

namespace coreplayer::api {
namespace {

using Failure = URLRequestState::Failure;

// The last member tells which payload counts: false for the text, true for the byte vector.
URLRequestState::Data textData(const char* text) { return URLRequestState::Data{text, {}, false}; }

TEST(URLRequestState, MethodSetterTestsTheTokenThenTheRight)
{
    // "GET " without the right breaks the token rule and reports an invalid parameter, not a
    // refused method. For plain code post passes but the mixed-case Post does not, so the match is
    // not simply case-blind.
    struct MethodCase {
        const char* method;
        bool httpAll;
        int32_t error;
        const char* argument;
    } const cases[] = {
        {"GET ", false, URLRequestState::kErrInvalidParam, ""},
        {"", false, URLRequestState::kErrInvalidParam, ""},
        {"G(T", false, URLRequestState::kErrInvalidParam, ""},
        {"PUT", false, URLRequestState::kErrNotAccepted, "method"},
        {"Post", false, URLRequestState::kErrNotAccepted, "method"},
        {"PUT", true, 0, ""},
        {"post", false, 0, ""},
        {"GET", false, 0, ""},
        {"!#$%&*+-.09AZ^_`az", true, 0, ""},
        {nullptr, false, URLRequestState::kErrNullParam, "method"},
        {nullptr, true, URLRequestState::kErrNullParam, "method"},
    };
    for (const MethodCase& c : cases) {
        SCOPED_TRACE(c.method ? c.method : "null");
        URLRequestState request(c.httpAll);
        const Failure failed = request.assignMethod(c.method);
        EXPECT_EQ(failed.id, c.error);
        EXPECT_EQ(failed.argument, c.argument);
        // A refused method leaves the initial GET in place; an accepted one keeps its spelling, so
        // post reads back in lower case.
        EXPECT_EQ(request.method(), c.error ? "GET" : c.method);
    }
}

TEST(URLRequestState, TransferPropertiesNeedTheRightEvenToRead)
{
    URLRequestState plain(false);
    std::string agent;
    double timeout = 0;
    EXPECT_EQ(plain.checkTransferAccess().id, URLRequestState::kErrApplicationOnly);
    EXPECT_EQ(plain.userAgent(agent).id, URLRequestState::kErrApplicationOnly);
    EXPECT_EQ(plain.setUserAgent("x", "default").id, URLRequestState::kErrApplicationOnly);
    EXPECT_EQ(plain.idleTimeout(timeout).id, URLRequestState::kErrApplicationOnly);
    EXPECT_EQ(plain.setIdleTimeout(5).id, URLRequestState::kErrApplicationOnly);
    // The range is checked before the right.
    EXPECT_EQ(plain.setIdleTimeout(-1).id, URLRequestState::kErrOutOfBounds);

    URLRequestState app(true);
    EXPECT_EQ(app.setIdleTimeout(-1).id, URLRequestState::kErrOutOfBounds);
    EXPECT_FALSE(app.setIdleTimeout(250));
    EXPECT_FALSE(app.idleTimeout(timeout));
    EXPECT_EQ(timeout, 250);
    // A null agent stores the default passed beside it.
    EXPECT_FALSE(app.setUserAgent(nullptr, "default agent"));
    EXPECT_FALSE(app.userAgent(agent));
    EXPECT_EQ(agent, "default agent");
}

TEST(URLRequestState, UserAgentHeaderBecomesTheAgent)
{
    const std::vector<URLRequestState::Header> headers{{"X-A", "1"}, {"user-AGENT", "Probe/1"}};
    URLRequestState app(true);
    EXPECT_FALSE(app.setRequestHeaders(headers));
    ASSERT_TRUE(app.requestHeaders());
    // The agent entry is matched without regard to case and taken out of the list, which leaves
    // X-A alone.
    EXPECT_EQ(app.requestHeaders()->size(), 1u);
    std::string agent;
    EXPECT_FALSE(app.userAgent(agent));
    EXPECT_EQ(agent, "Probe/1");

    URLRequestState plain(false);
    // Refusing the agent entry refuses the whole list, so X-A is not stored either.
    EXPECT_EQ(plain.setRequestHeaders(headers).id, URLRequestState::kErrApplicationOnly);
    EXPECT_FALSE(plain.requestHeaders());
    EXPECT_FALSE(plain.setRequestHeaders(std::nullopt));
}

TEST(URLRequestState, DigestReadsBackUpperCase)
{
    // A digest needs 64 hex digits: substr(1) gives 63, an added a gives 65, and substr(1) plus g
    // has the right length but one character that is not hex.
    const std::string lower(64, 'a');
    struct DigestCase {
        std::string text;
        int32_t error;
    } const cases[] = {
        {"0123456789abcdefABCDEF0123456789abcdef0123456789abcdef0123456789", 0},
        {lower.substr(1), URLRequestState::kErrBadDigest},
        {lower + "a", URLRequestState::kErrBadDigest},
        {lower.substr(1) + "g", URLRequestState::kErrBadDigest},
    };
    for (const DigestCase& c : cases) {
        SCOPED_TRACE(c.text);
        URLRequestState request(false);
        EXPECT_EQ(request.setDigest(c.text.c_str()).id, c.error);
        if (c.error) {
            EXPECT_FALSE(request.digest());
            continue;
        }
        EXPECT_EQ(request.digest(), "0123456789ABCDEFABCDEF0123456789ABCDEF0123456789ABCDEF0123456789");
        EXPECT_FALSE(request.setDigest(nullptr));
        EXPECT_FALSE(request.digest());
    }
}

TEST(URLRequestState, EffectiveUrlAppendsGetDataAsAField)
{
    // The separator depends on the URL: ? when it has no query, & after a query, and nothing when
    // it already ends in ? or &. So page?x=1& gives x=1&y=2 without a doubled &.
    struct UrlCase {
        const char* url;
        const char* method;
        const char* data;
        const char* expected;
    } const cases[] = {
        {"http://h/page", "GET", "y=2", "http://h/page?y=2"},
        {"http://h/page?x=1", "GET", "y=2", "http://h/page?x=1&y=2"},
        {"http://h/page?", "get", "y=2", "http://h/page?y=2"},
        {"http://h/page?x=1&", "GET", "y=2", "http://h/page?x=1&y=2"},
        {"http://h/page", "POST", "y=2", "http://h/page"},
        {"http://h/page", "GET", nullptr, "http://h/page"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        URLRequestState request(false);
        request.setUrl(c.url);
        ASSERT_FALSE(request.assignMethod(c.method));
        if (c.data)
            request.setData(textData(c.data));
        std::string url;
        EXPECT_FALSE(request.effectiveUrl(url));
        EXPECT_EQ(url, c.expected);
    }
    URLRequestState noUrl(false);
    std::string url;
    const Failure failed = noUrl.effectiveUrl(url);
    EXPECT_EQ(failed.id, URLRequestState::kErrNullParam);
    EXPECT_EQ(failed.argument, "url");
}

TEST(URLRequestState, BodyGoesWithPostOrWithTheRight)
{
    // GET sends no body even with the right, since its data goes into the URL. PUT is listed only
    // with the right because assignMethod refuses it otherwise.
    struct BodyCase {
        const char* method;
        bool httpAll;
        bool sent;
    } const cases[] = {
        {"POST", false, true}, {"post", false, true}, {"GET", false, false},
        {"GET", true, false},  {"PUT", true, true},   {"DELETE", true, true},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.method);
        URLRequestState request(c.httpAll);
        ASSERT_FALSE(request.assignMethod(c.method));
        request.setData(textData("a=1"));
        const auto body = request.bodyBytes();
        ASSERT_EQ(body.has_value(), c.sent);
        if (c.sent)
            EXPECT_EQ(std::string(body->begin(), body->end()), "a=1");
    }
    URLRequestState bytes(false);
    ASSERT_FALSE(bytes.assignMethod("POST"));
    // The leading zero byte shows that the body keeps its full length and does not end at a zero
    // as a C string would.
    bytes.setData(URLRequestState::Data{{}, {0, 1, 2}, true});
    EXPECT_EQ(bytes.bodyBytes(), (std::vector<uint8_t>{0, 1, 2}));
    // POST without data yields no body at all, not an empty one.
    URLRequestState none(false);
    ASSERT_FALSE(none.assignMethod("POST"));
    EXPECT_FALSE(none.bodyBytes());
}

TEST(URLRequestState, HeaderBlockFromTheList)
{
    // The block opens with the bare content type value, and each header follows as CRLF, name,
    // colon, space and value. The default type has 33 characters, CRLF 2 and "X-A: " 5, so 40 come
    // before the value: 8191 - 40 fills the limit exactly and one more is refused.
    struct BlockCase {
        const char* label;
        bool httpAll;
        std::optional<std::string> contentType;
        std::vector<URLRequestState::Header> headers;
        int32_t error;
        const char* expected;
        bool contentTypeGiven;
    } const cases[] = {
        {"an empty value is sent as two quotes", false, std::nullopt, {{"X-A", ""}}, 0,
         "application/x-www-form-urlencoded\r\nX-A: \"\"", false},
        {"the list refuses for plain code", false, std::nullopt, {{"Host", "h"}}, 2096, "", false},
        {"code with the right sets any header", true, std::nullopt, {{"Host", "h"}}, 0,
         "application/x-www-form-urlencoded\r\nHost: h", false},
        {"a content type is given", false, std::string("text/plain"), {}, 0, "text/plain", true},
        {"8191 characters pass", false, std::nullopt, {{"X-A", std::string(8191 - 40, 'v')}}, 0, nullptr, false},
        {"8192 characters are too many", false, std::nullopt, {{"X-A", std::string(8192 - 40, 'v')}}, 2145, "",
         false},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.label);
        URLRequestState request(c.httpAll);
        request.setContentType(c.contentType);
        // Host is accepted here even for plain code; the refusal comes only when headerBlock
        // builds the text.
        ASSERT_FALSE(request.setRequestHeaders(c.headers));
        std::optional<std::string> block;
        // Starts as the opposite of the expected value, so the check fails if headerBlock does not
        // write it.
        bool given = !c.contentTypeGiven;
        EXPECT_EQ(request.headerBlock(block, given).id, c.error);
        if (c.error) {
            EXPECT_FALSE(block);
            continue;
        }
        ASSERT_TRUE(block);
        if (c.expected)
            EXPECT_EQ(*block, c.expected);
        else
            EXPECT_EQ(block->size(), 8191u);
        EXPECT_EQ(given, c.contentTypeGiven);
    }
    // With neither a list nor a content type the call succeeds without a block, unlike the
    // text/plain row with its empty list.
    URLRequestState noList(false);
    std::optional<std::string> block;
    bool given = true;
    EXPECT_FALSE(noList.headerBlock(block, given));
    EXPECT_FALSE(block);
    EXPECT_FALSE(given);
}

TEST(URLRequestState, RedirectedUrlNeedsACompletedLoad)
{
    URLRequestState target(false);
    URLRequestState source(false);
    // The target has no URL and the source no response; the missing URL is reported first.
    EXPECT_EQ(target.useRedirectedURL(&source, false, nullptr).id, URLRequestState::kErrNullParam);
    target.setUrl("http://a.test/dir/file.txt");
    EXPECT_EQ(target.useRedirectedURL(&source, false, nullptr).id, URLRequestState::kErrCallOrder);
    EXPECT_TRUE(target.urlOverride().empty());
}

TEST(URLRequestState, RedirectedUrlForms)
{
    const URLRequestState::UrlRewrite swapV1 = [](const std::string& text) {
        std::string out = text;
        const size_t at = out.find("/v1/");
        if (at != std::string::npos)
            out.replace(at, 4, "/v2/");
        return out;
    };
    // The origin form takes host and port from the response but keeps the target's scheme, path
    // and query. The whole form also takes the response's directory and keeps the target's file
    // name: /x/y/ plus file.txt. The slash in ?a=/b must not count as part of that directory.
    struct RedirectCase {
        const char* label;
        const char* response;
        const char* url;
        bool whole;
        bool rewrite;
        const char* expected;
    } const cases[] = {
        {"origin form", "http://cdn.test/x/y/z.bin", "http://a.test/dir/file.txt", false, false,
         "http://cdn.test/dir/file.txt"},
        {"origin form keeps the port", "https://cdn.test:8443/x", "https://a.test/f", false, false,
         "https://cdn.test:8443/f"},
        {"http target, https response", "https://cdn.test/x", "http://a.test/f?q=1", false, false,
         "http://cdn.test/f?q=1"},
        {"https target, http response", "http://cdn.test/x", "https://a.test/f", false, false, "https://cdn.test/f"},
        {"whole form", "http://cdn.test/x/y/z.bin?a=/b", "http://a.test/dir/file.txt", true, false,
         "http://cdn.test/x/y/file.txt"},
        {"pattern and replacement", "http://cdn.test/v1/z", "http://a.test/v1/f", true, true,
         "http://cdn.test/v2/f"},
    };
    for (const RedirectCase& c : cases) {
        SCOPED_TRACE(c.label);
        URLRequestState source(false);
        source.recordResponseUrl(c.response);
        URLRequestState target(false);
        target.setUrl(c.url);
        ASSERT_FALSE(target.useRedirectedURL(&source, c.whole, c.rewrite ? &swapV1 : nullptr));
        EXPECT_EQ(target.urlOverride(), c.expected);
        std::string loaded;
        EXPECT_FALSE(target.effectiveUrl(loaded));
        EXPECT_EQ(loaded, c.expected);
        // A null source clears the override, and the target's own URL, which the override did not
        // replace, is loaded again.
        ASSERT_FALSE(target.useRedirectedURL(nullptr, false, nullptr));
        EXPECT_FALSE(target.effectiveUrl(loaded));
        EXPECT_EQ(loaded, c.url);
    }
}

} // namespace
} // namespace coreplayer::api
