// URLStream as script sees it: its read API and the events of loads over
// the loopback server, run as the code of a movie of a chosen sandbox.

#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "api/net/URLStreamLoadRequest.h"
#include "api/net/URLStreamObject.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"

namespace coreplayer::api {
namespace {

using vyr::LoopbackHttpServer;
using Journal = std::vector<std::string>;

constexpr const char* kEventTypes[] = {"open", "progress", "httpStatus", "complete", "ioError", "securityError"};

class URLStreamApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->setLoaderHost(loaderHost.get());
        showTree();
    }

    void TearDown() override
    {
        player->setLoaderHost(nullptr);
        EventApiFixture::TearDown();
    }

    SecurityContext* sandbox(const std::string& url, int32_t sandboxType = kSandboxRemote, int32_t swfVersion = 10)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             sandboxType, swfVersion, true, false));
    }

    // A new URLStream whose events write "type" (with the error id, the
    // status or the counts) into the journal.
    razuvez::Atom newStream()
    {
        razuvez::VmObject* streamClass = toplevel->apiClass(classes::zephyl_net_URLStream);
        razuvez::Atom argv[1] = {streamClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(streamClass->construct(0, argv)));
        names[made] = "s";
        for (const char* type : kEventTypes)
            add(made->toAtom(), type, listener(type, [this, type](EventObject* event) { note(type, event); }));
        return made->toAtom();
    }

    void note(const char* type, EventObject* event)
    {
        const razuvez::Atom e = event->toAtom();
        std::string line = type;
        if (std::string(type) == "ioError" || std::string(type) == "securityError")
            line += " " + text(get(e, "errorID"));
        else if (std::string(type) == "httpStatus")
            line += " " + text(get(e, "status"));
        else if (std::string(type) == "progress")
            line += " " + text(get(e, "bytesLoaded")) + "/" + text(get(e, "bytesTotal"));
        events.push_back(line);
    }

    URLStreamObject* object(razuvez::Atom stream) { return static_cast<URLStreamObject*>(razuvez::atomObject(stream)); }

    // The load as the code of a movie of the sandbox: "" or the error raised.
    std::string loadAs(SecurityContext* caller, razuvez::Atom stream, const URLStreamLoadRequest& request)
    {
        CallerMovie movieOfCaller(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, code);
            object(stream)->load(request, {});
        });
        return error.raised ? error.text : "";
    }

    URLStreamLoadRequest request(const std::string& url)
    {
        URLStreamLoadRequest made;
        made.url = url;
        return made;
    }

    // The player's turns until the load ends.
    bool loadEnds()
    {
        return eventually([&] {
            player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
            player->serviceAsync(20);
            if (events.empty())
                return false;
            const std::string& last = events.back();
            return last == "complete" || last.starts_with("ioError") || last.starts_with("securityError");
        });
    }

    std::string read(razuvez::Atom stream, const char* method, std::initializer_list<razuvez::Atom> arguments = {})
    {
        return outcome([&] { return call(stream, method, arguments); });
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        const RaisedError error = raised([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    Journal events;
    LoopbackHttpServer server;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
};

TEST_F(URLStreamApiTest, WithoutALoadEveryReadRaises2029AndTheSettingsKeepTheirRules)
{
    const razuvez::Atom s = newStream();
    struct Case {
        const char* call;
        std::function<std::string()> run;
        const char* answer;
    };
    const Case cases[] = {
        {"readInt", [&] { return read(s, "readInt"); }, "Error #2029"},
        {"readUTFBytes", [&] { return read(s, "readUTFBytes", {razuvez::intAtom(1)}); }, "Error #2029"},
        {"readObject", [&] { return read(s, "readObject"); }, "Error #2029"},
        {"close", [&] { return read(s, "close"); }, "Error #2029"},
        {"bytesAvailable", [&] { return outcome([&] { return get(s, "bytesAvailable"); }); }, "Error #2029"},
        {"readMultiByte null", [&] { return read(s, "readMultiByte", {razuvez::intAtom(1), razuvez::nullObjectAtom}); },
         "TypeError: Error #2007"},
        {"connected", [&] { return text(get(s, "connected")); }, "false"},
        {"position", [&] { return text(get(s, "position")); }, "0"},
        {"length", [&] { return text(get(s, "length")); }, "0"},
        {"endian", [&] { return text(get(s, "endian")); }, "bigEndian"},
        {"objectEncoding", [&] { return text(get(s, "objectEncoding")); }, "3"},
        {"objectEncoding 2",
         [&] {
             return outcome([&] {
                 toplevel->setPublicProperty(s, core->internCString("objectEncoding"), razuvez::intAtom(2));
                 return razuvez::undefinedAtom;
             });
         },
         "ArgumentError: Error #2008"},
        {"endian middle",
         [&] {
             return outcome([&] {
                 toplevel->setPublicProperty(s, core->internCString("endian"), core->internCString("middle")->toAtom());
                 return razuvez::undefinedAtom;
             });
         },
         "ArgumentError: Error #2008"},
        {"endian null",
         [&] {
             return outcome([&] {
                 toplevel->setPublicProperty(s, core->internCString("endian"), razuvez::nullObjectAtom);
                 return razuvez::undefinedAtom;
             });
         },
         "TypeError: Error #2007"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(c.run(), ::testing::HasSubstr(c.answer)) << c.call;
}

TEST_F(URLStreamApiTest, ALoadWithoutASecurityContextRaises2000)
{
    const razuvez::Atom s = newStream();
    const URLStreamLoadRequest made = request(server.url("/a"));
    const RaisedError error = raised([&] { object(s)->load(made, {}); });
    EXPECT_THAT(error.text, ::testing::StartsWith("SecurityError: Error #2000"));
    EXPECT_EQ(text(get(s, "connected")), "false");
}

TEST_F(URLStreamApiTest, ALoadSendsItsEventsAndTheBytesReadBack)
{
    server.respond(LoopbackHttpServer::response(200, std::string("\x00\x00\x01\x02", 4) + "tail"));
    const razuvez::Atom s = newStream();
    ASSERT_EQ(loadAs(sandbox(server.url("/movie.swf")), s, request(server.url("/data"))), "");
    EXPECT_EQ(text(get(s, "connected")), "true");
    EXPECT_TRUE(events.empty()) << "nothing before the player's next turn";
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events, (Journal{"open", "progress 8/8", "httpStatus 200", "complete"}));
    EXPECT_EQ(text(get(s, "bytesAvailable")), "8");
    EXPECT_EQ(read(s, "readInt"), "258");
    set(s, "endian", core->internCString("littleEndian")->toAtom());
    EXPECT_EQ(read(s, "readUTFBytes", {razuvez::intAtom(4)}), "tail");
    EXPECT_THAT(read(s, "readByte"), ::testing::HasSubstr("Error #2030"));
    EXPECT_EQ(read(s, "close"), "undefined");
    EXPECT_EQ(text(get(s, "connected")), "false");
    EXPECT_THAT(read(s, "readByte"), ::testing::HasSubstr("Error #2029")) << "after close";
}

TEST_F(URLStreamApiTest, ErrorAnswersAndRefusalsEndWithTheirEvents)
{
    struct Case {
        const char* name;
        std::string answer;
        int32_t swfVersion;
        std::string page;
        const char* headerBlock;
        Journal events;
    };
    const Case cases[] = {
        {"404 for SWF 10", LoopbackHttpServer::response(404, "gone"), 10, server.url("/m.swf"), "",
         {"open", "progress 4/4", "httpStatus 404", "ioError 2032"}},
        {"404 for SWF 9", LoopbackHttpServer::response(404, "gone"), 9, server.url("/m.swf"), "",
         {"open", "httpStatus 404", "ioError 2032"}},
        {"no size announced", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", 10, server.url("/m.swf"), "",
         {"open", "progress 3/0", "httpStatus 200", "complete"}},
        {"a '..' in the final URL", LoopbackHttpServer::response(302, "", "Location: /a/%2e%2e/b\r\n"), 10,
         server.url("/m.swf"), "", {"httpStatus 0", "ioError 2032"}},
        {"policy check denied", LoopbackHttpServer::response(200, "x"), 10, "http://example.com/m.swf", "",
         {"httpStatus 0", "securityError 2048"}},
        {"denied with headers", LoopbackHttpServer::response(200, "x"), 10, "http://example.com/m.swf",
         "text/plain\r\nX-Custom: 1", {"httpStatus 0", "securityError 2170"}},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(c.answer);
        const razuvez::Atom s = newStream();
        URLStreamLoadRequest made = request(server.url("/data"));
        made.headerBlock = c.headerBlock;
        ASSERT_EQ(loadAs(sandbox(c.page, kSandboxRemote, c.swfVersion), s, made), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(URLStreamApiTest, ARefusedAccessRaisesAtOnceAndLeavesTheStreamIdle)
{
    const razuvez::Atom s = newStream();
    const URLStreamLoadRequest made = request(server.url("/a"));
    const std::string error = loadAs(sandbox("file:///home/m.swf", kSandboxLocalWithFile), s, made);
    EXPECT_THAT(error, ::testing::StartsWith("SecurityError: Error #2"));
    EXPECT_EQ(text(get(s, "connected")), "false");
    player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLStreamApiTest, ASecondLoadDropsTheFirstWithoutEvents)
{
    server.respondAlways(LoopbackHttpServer::response(200, "same"));
    const razuvez::Atom s = newStream();
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    ASSERT_EQ(loadAs(caller, s, request(server.url("/first"))), "");
    ASSERT_EQ(loadAs(caller, s, request(server.url("/second"))), "");
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events, (Journal{"open", "progress 4/4", "httpStatus 200", "complete"}));
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/second");
}

TEST_F(URLStreamApiTest, DigestsAndTheBufferCapEndTheLoadWithAnIoError)
{
    // SHA-256 of "abc".
    const std::array<uint8_t, 32> abc = {0xba, 0x78, 0x16, 0xbf, 0x8f, 0x01, 0xcf, 0xea, 0x41, 0x41, 0x40,
                                         0xde, 0x5d, 0xae, 0x22, 0x23, 0xb0, 0x03, 0x61, 0xa3, 0x96, 0x17,
                                         0x7a, 0x9c, 0xb4, 0x10, 0xff, 0x61, 0xf2, 0x00, 0x15, 0xad};
    struct Case {
        const char* name;
        const char* body;
        std::optional<std::array<uint8_t, 32>> digest;
        uint64_t cap;
        const char* last;
    };
    const Case cases[] = {
        {"digest matches", "abc", abc, URLStreamObject::kDefaultBufferCapBytes, "complete"},
        {"digest differs", "abd", abc, URLStreamObject::kDefaultBufferCapBytes, "ioError 2032"},
        {"within the cap", "abcd", std::nullopt, 4, "complete"},
        {"past the cap", "abcde", std::nullopt, 4, "ioError 2032"},
    };
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    for (const Case& c : cases) {
        events.clear();
        server.respond(LoopbackHttpServer::response(200, c.body));
        const razuvez::Atom s = newStream();
        object(s)->setBufferCapBytes(c.cap);
        URLStreamLoadRequest made = request(server.url("/d"));
        made.digest = c.digest;
        ASSERT_EQ(loadAs(caller, s, made), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events.back(), c.last) << c.name;
    }
}

TEST_F(URLStreamApiTest, ReadObjectReadsBothEncodings)
{
    struct Case {
        uint32_t encoding;
        std::string bytes;
        const char* value;
    };
    const Case cases[] = {
        {0, std::string("\x02\x00\x02hi", 5), "hi"},
        {3, std::string("\x06\x05hi", 4), "hi"},
    };
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    for (const Case& c : cases) {
        events.clear();
        server.respond(LoopbackHttpServer::response(200, c.bytes));
        const razuvez::Atom s = newStream();
        set(s, "objectEncoding", razuvez::intAtom(int32_t(c.encoding)));
        ASSERT_EQ(loadAs(caller, s, request(server.url("/o"))), "");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(read(s, "readObject"), c.value) << c.encoding;
    }
}

} // namespace
} // namespace coreplayer::api
