// The status of an HTTP response sent through the dispatcher's script half:
// the raw header text read line by line into URLRequestHeaders, the name as
// it stands before the first colon, the value trimmed of spaces and tabs
// only; whether the response was redirected ignores the URLs' queries.

#include <string>
#include <utility>
#include <vector>

#include "api/events/EventRaising.h"
#include "api/events/ResponseHeaderScripts.h"
#include "tests/api/EventTestSupport.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/exec/DispatchTable.h"

namespace coreplayer::api {
namespace {

using Headers = std::vector<std::pair<std::string, std::string>>;

class ResponseHeaderApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        showTree();
        dispatcher = newDispatcher("d");
        add(dispatcher, "httpResponseStatus", listener("status", [&](EventObject* event) {
                heard.push_back(hold(event)->toAtom());
            }));
    }

    razuvez::String* string(const char* text) { return text ? core->newStringLatin1CString(text) : nullptr; }

    void send(const char* headers, const char* requestUrl = "http://a.test/x", const char* responseUrl = nullptr)
    {
        const RaisedError error = raised([&] {
            EventRaising::dispatchHttpStatusEventThroughScript(EventDispatcherObject::fromObject(razuvez::atomObject(dispatcher)),
                                                               200, string(requestUrl), string(responseUrl),
                                                               string(headers));
        });
        EXPECT_FALSE(error.raised) << error.text;
    }

    Headers headersOf(razuvez::Atom event)
    {
        Headers read;
        const razuvez::Atom list = get(event, "responseHeaders");
        const int32_t count = int32_t(razuvez::atomObject(list)->getLengthProperty());
        for (int32_t i = 0; i < count; ++i) {
            const razuvez::Atom header = razuvez::atomObject(list)->getByIndex(uint32_t(i));
            read.emplace_back(text(get(header, "name")), text(get(header, "value")));
        }
        return read;
    }

    razuvez::Atom dispatcher = razuvez::undefinedAtom;
    std::vector<razuvez::Atom> heard;
};

TEST_F(ResponseHeaderApiTest, EachLineWithAColonIsAHeaderInTheOrderOfTheText)
{
    struct Case {
        const char* text;
        Headers expected;
    };
    const Case cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Type:  text/html \r\nX-A:b\r\n", {{"Content-Type", "text/html"}, {"X-A", "b"}}},
        {"Name :v", {{"Name ", "v"}}},
        {"Location: http://b.test:8080/p?q=1:2", {{"Location", "http://b.test:8080/p?q=1:2"}}},
        {"Set-Cookie: a\r\nSet-Cookie: b", {{"Set-Cookie", "a"}, {"Set-Cookie", "b"}}},
        {"Empty:\r\nBlank: \t \r\nCarried: \t\rv\t ", {{"Empty", ""}, {"Blank", ""}, {"Carried", "\rv"}}},
        {"no colon here\r\n\r\n", {}},
    };
    for (const Case& c : cases) {
        heard.clear();
        send(c.text);
        ASSERT_EQ(heard.size(), 1u) << c.text;
        EXPECT_EQ(headersOf(heard[0]), c.expected) << c.text;
        EXPECT_EQ(text(get(heard[0], "type")), "httpResponseStatus");
        EXPECT_EQ(text(get(heard[0], "status")), "200");
    }
}

TEST_F(ResponseHeaderApiTest, ARedirectionIsAChangeOfAddressNotOfQuery)
{
    struct Case {
        const char* requestUrl;
        const char* responseUrl;
        const char* redirected;
    };
    const Case cases[] = {
        {"http://a.test/x?1", "http://a.test/x?2", "false"},
        {"http://a.test/x", "http://a.test/y", "true"},
        {"http://a.test/x", nullptr, "false"},
        {nullptr, "http://a.test/y", "false"},
    };
    for (const Case& c : cases) {
        heard.clear();
        send("", c.requestUrl, c.responseUrl);
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(text(get(heard[0], "redirected")), c.redirected) << c.requestUrl << " " << c.responseUrl;
        EXPECT_EQ(text(get(heard[0], "responseURL")), c.responseUrl ? c.responseUrl : "null");
    }
}

// Without a header text the method raises to its caller; the player's way
// in drops that, and nothing is sent.
TEST_F(ResponseHeaderApiTest, NoHeaderTextRaises1009AndSendsNothing)
{
    auto* dispatcherClass =
        static_cast<razuvez::ClassClosure*>(toplevel->apiClass(classes::zephyl_events_EventDispatcher));
    razuvez::MethodEnv* env = dispatcherClass->instanceTable()->initEnv();
    const RaisedError error = raised([&] {
        ResponseHeaderScripts::dispatchHttpStatusEvent(razuvez::atomObject(dispatcher), 200, false, nullptr, nullptr,
                                                       env);
    });
    EXPECT_NE(error.text.find("Error #1009"), std::string::npos) << error.text;
    send(nullptr);
    EXPECT_TRUE(heard.empty());
}

} // namespace
} // namespace coreplayer::api
