// URLLoader as script sees it: the events of its stream sent on as its own,
// the counts of the last progress, and the data of a completed load by
// dataFormat, over the loopback server as the code of a remote movie.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using vyr::LoopbackHttpServer;
using LoaderJournal = std::vector<std::string>;

// The six types newLoader subscribes to. "httpResponseStatus" is left out because merely listening
// for it changes what the loader sends; its test adds that listener itself.
constexpr const char* kLoaderEventTypes[] = {"open", "progress", "httpStatus", "complete", "ioError", "securityError"};

// Application content: a script movie of the application sandbox whose
// loaded movie has the context.
class LoaderAppMovie : public SandboxedTestMovie {
public:
    // The base class gets a fixed application URL, while the context goes to the inner
    // CallerMovie. Only the pointer is passed on, so the caller must keep the context alive, as
    // caller() does with hold.
    explicit LoaderAppMovie(SecurityContext* context) : SandboxedTestMovie("app:/m.swf"), m_loaded(context) {}
    // Hands out the address of a member, so this object must live as long as code running on its
    // behalf. The fixture keeps it in applicationMovies for that reason.
    PlayerMovie* playerMovie() override { return &m_loaded; }

private:
    CallerMovie m_loaded;
};

// Loads are asynchronous: loadAs only starts one, and nothing reaches the journal until loadEnds
// or turnsUntil turns the player. A test therefore sets the server's answer, starts the load,
// waits, and only then compares events.
class URLLoaderApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        EventApiFixture::SetUp();
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        // The player gets a plain pointer and the fixture stays the owner, so TearDown has to
        // clear it before the host is destroyed.
        player->loading().loaderHost = loaderHost.get();
        // Errors that no script catches are written to this stream and end up in the string
        // member, where a test can search for them.
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        showTree();
        core->setAppHost(&appHost);
        // The default caller is a movie on the loopback server itself, so its loads of
        // server.url(...) stay within one origin and need no policy file.
        page = caller(server.url("/movie.swf"));
    }

    void TearDown() override
    {
        // Core and player hold pointers to members of this fixture. They are cleared before the
        // base teardown, so that nothing shut down there can still write to the console or ask the
        // hosts.
        core->setConsoleStream(nullptr);
        core->setAppHost(nullptr);
        player->loading().loaderHost = nullptr;
        EventApiFixture::TearDown();
    }

    // " name=value" for each URLRequestHeader of the list.
    std::string headersOf(razuvez::Atom list)
    {
        // Each entry brings its own leading space, so note can append the result straight after
        // the status: "200" becomes "200 X-Answer=yes Content-Length=2". An empty list adds
        // nothing.
        std::string shown;
        razuvez::VmObject* headers = razuvez::atomObject(list);
        for (uint32_t i = 0; i < headers->getLengthProperty(); ++i) {
            const razuvez::Atom header = headers->getByIndex(i);
            shown += " " + text(get(header, "name")) + "=" + text(get(header, "value"));
        }
        return shown;
    }

    // The code of a movie of the sandbox at the URL; application content's
    // requests hold every HTTP right.
    PlayerCodeContext* caller(const std::string& url, int32_t sandboxType = kSandboxRemote, int32_t swfVersion = 10)
    {
        // The sandbox type and the SWF version both live in this context. The version matters to
        // the events of a load: the 404 cases below differ in nothing else.
        SecurityContext* context = hold(player->securityContexts().createContext(
            UrlResolution::fromString(url.c_str(), nullptr), sandboxType, swfVersion, true, false));
        // Application content takes its code context from the script environment of a movie, so
        // that its rights can be asked of that movie. Other sandboxes get a code context created
        // directly over a CallerMovie.
        if (sandboxType == kSandboxApplication) {
            LoaderAppMovie* movie = applicationMovies.emplace_back(std::make_unique<LoaderAppMovie>(context)).get();
            return core->movieScriptEnv(movie)->codeContext();
        }
        // The code context refers to the movie by pointer. The vector owns the movies through
        // unique_ptr, so when it grows only the owners move and earlier movies keep their
        // addresses.
        PlayerMovie* movie = callerMovies.emplace_back(std::make_unique<CallerMovie>(context)).get();
        return hold(PlayerCodeContext::create(gc, core->apiDomainEnv(), 29, PlayerCompatibilityFlags::create(gc, 29),
                                              movie));
    }

    // A new URLLoader whose events write "type" (with the error id, the
    // status or the counts) into the journal.
    razuvez::Atom newLoader()
    {
        razuvez::VmObject* loaderClass = toplevel->apiClass(classes::zephyl_net_URLLoader);
        // Slot 0 is the receiver and isn't counted: construct gets 0 arguments with one slot
        // filled. With a request to pass it would be 1 argument and two slots.
        razuvez::Atom argv[1] = {loaderClass->toAtom()};
        razuvez::VmObject* made = hold(razuvez::atomObject(loaderClass->construct(0, argv)));
        names[made] = "l";
        for (const char* type : kLoaderEventTypes)
            add(made->toAtom(), type, listener(type, [this, type](EventObject* event) { note(type, event); }));
        return made->toAtom();
    }

    // Turns one event into one journal line, such as "ioError 2032", "httpStatus 404" or "progress
    // 4/4"; "open" and "complete" stand alone. On "complete" it also reads the loader's data while
    // the event is being sent, which proves that the data is in place before listeners run.
    void note(const char* type, EventObject* event)
    {
        const razuvez::Atom e = event->toAtom();
        std::string line = type;
        if (line == "ioError" || line == "securityError")
            line += " " + text(get(e, "errorID"));
        else if (line == "httpStatus")
            line += " " + text(get(e, "status"));
        else if (line == "httpResponseStatus")
            line += " " + text(get(e, "status")) + headersOf(get(e, "responseHeaders"));
        else if (line == "progress")
            line += " " + text(get(e, "bytesLoaded")) + "/" + text(get(e, "bytesTotal"));
        else if (line == "complete")
            dataAtComplete = describe(get(event->currentTarget()->toAtom(), "data"));
        events.push_back(line);
    }

    // The body as the caller's code: its answer as text, or the error it raised.
    std::string asCaller(PlayerCodeContext* code, const std::function<razuvez::Atom()>& body)
    {
        // The scope lives inside the body that outcome runs, so the caller's code context is in
        // force for this one call and not for the test code around it.
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    // A script URLRequest of the URL, made by the caller's code.
    razuvez::Atom newRequest(PlayerCodeContext* caller, const std::string& url)
    {
        // asCaller returns only text, so the object leaves through this variable. It stays null if
        // the construction raises.
        razuvez::Atom made = razuvez::nullObjectAtom;
        asCaller(caller, [&] {
            razuvez::VmObject* requestClass = toplevel->apiClass(classes::zephyl_net_URLRequest);
            razuvez::Atom argv[2] = {requestClass->toAtom(), core->newStringFromUtf8CString(url.c_str())->toAtom()};
            made = hold(razuvez::atomObject(requestClass->construct(1, argv)))->toAtom();
            return razuvez::undefinedAtom;
        });
        return made;
    }

    // The loader's load of a request of the URL as the caller's code: "" or
    // the error raised.
    std::string loadAs(PlayerCodeContext* caller, razuvez::Atom loader, const std::string& url)
    {
        // The request is made in a call of its own, so the answer below can only be what load
        // itself raised.
        const razuvez::Atom request = newRequest(caller, url);
        const std::string answer = asCaller(caller, [&] { return call(loader, "load", {request}); });
        // A load that was accepted returns undefined, which outcome shows as "undefined". It is
        // mapped to an empty string so that tests can compare with "".
        return answer == "undefined" ? "" : answer;
    }

    std::string loadAs(razuvez::Atom loader, const std::string& url) { return loadAs(page, loader, url); }

    // The player's turns until the load ends with an event of the loader.
    bool loadEnds()
    {
        // Looks at the last line only, and by prefix for the errors, as those lines carry an id. A
        // leftover "complete" from an earlier load would end the wait after one turn, so tests
        // that load in a loop clear events first.
        return turnsUntil([&] {
            if (events.empty())
                return false;
            const std::string& last = events.back();
            return last == "complete" || last.starts_with("ioError") || last.starts_with("securityError");
        });
    }

    // One round drains the streams, services asynchronous work and then asks done, so what a turn
    // delivers is seen in that same round. The result is eventually's answer, and the tests assert
    // it.
    bool turnsUntil(const std::function<bool()>& done)
    {
        return eventually([&] {
            player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
            player->serviceAsync(20);
            return done();
        });
    }

    bool isA(razuvez::Atom value, razuvez::VmObject* classObject)
    {
        // instanceOf answers with an atom and not a bool, so it has to be compared with trueAtom.
        return toplevel->instanceOf(value, classObject->toAtom()) == razuvez::trueAtom;
    }

    // The loader's data as text: "undefined", a quoted text, "bytes" and
    // their hex, or the variables by name, an Array's values in brackets.
    std::string describe(razuvez::Atom data)
    {
        if (razuvez::isStringAtom(data))
            return "'" + text(data) + "'";
        // A null reference can pass as an object atom, so it is sorted out here, before the class
        // tests and the casts that need a real object.
        if (!razuvez::isObjectAtom(data) || razuvez::isNull(data))
            return text(data);
        if (isA(data, toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray))) {
            // The cast is valid only because the class test just above succeeded.
            razuvez::ByteArray& bytes = static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(data))->byteArray();
            std::string hex = "bytes";
            for (uint32_t i = 0; i < bytes.length(); ++i) {
                // Room for a space, two hex digits and the terminating zero. The bytes 00 01 ff
                // give "bytes 00 01 ff", and an empty array gives just "bytes".
                char digits[4];
                std::snprintf(digits, sizeof digits, " %02x", bytes.dataPointer()[i]);
                hex += digits;
            }
            return hex;
        }
        // Whatever is left must be URLVariables. EXPECT records a mismatch without stopping, so
        // the properties are still listed and help to explain the failure.
        EXPECT_TRUE(isA(data, toplevel->apiClass(classes::zephyl_net_URLVariables)));
        std::vector<std::string> pairs;
        razuvez::VmObject* variables = razuvez::atomObject(data);
        // Index 0 both starts the enumeration and marks its end, so an object without properties
        // skips the loop and gives "variables" alone.
        for (int32_t index = variables->nextIndex(0); index != 0; index = variables->nextIndex(index)) {
            const razuvez::Atom value = variables->valueAtIndex(index);
            std::string shown = "'" + text(value) + "'";
            // A name that occurs more than once in the body holds an Array of its values:
            // "a=1&a=2" is shown as a=['1','2'], with a comma before every value but the first.
            if (isA(value, razuvez::ArrayClass::of(toplevel))) {
                razuvez::VmObject* list = razuvez::atomObject(value);
                shown = "[";
                for (uint32_t i = 0; i < list->getLengthProperty(); ++i)
                    shown += (i ? ",'" : "'") + text(list->getByIndex(i)) + "'";
                shown += "]";
            }
            pairs.push_back(text(variables->nameAtIndex(index)) + "=" + shown);
        }
        // Sorting makes the text independent of the order in which the object enumerates its
        // properties.
        std::sort(pairs.begin(), pairs.end());
        std::string shown = "variables";
        for (const std::string& pair : pairs)
            shown += " " + pair;
        return shown;
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        // A setter that raises is caught here and shown as a test failure with its text, instead
        // of leaving the test by a jump.
        const RaisedError error = raised([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    razuvez::Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }

    LoaderJournal events;
    // Keeps its value until the next "complete", and clearing events does not reset it. Compare it
    // only after checking that the current load ended with "complete".
    std::string dataAtComplete;
    // Lent by address to the console stream, which appends to it until TearDown removes the
    // stream.
    std::string console;
    LoopbackHttpServer server;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
    PlayerCodeContext* page = nullptr;
    RuntimeHost appHost{"/app", ""};
    std::vector<std::unique_ptr<CallerMovie>> callerMovies;
    std::vector<std::unique_ptr<LoaderAppMovie>> applicationMovies;
};

// Before any load the data is undefined, not null or an empty string, and close raises because
// there is no open stream to act on.
TEST_F(URLLoaderApiTest, ANewLoaderHoldsNoDataAndHasNoStreamToClose)
{
    const razuvez::Atom l = newLoader();
    EXPECT_EQ(text(get(l, "data")), "undefined");
    EXPECT_EQ(text(get(l, "dataFormat")), "text");
    EXPECT_EQ(text(get(l, "bytesLoaded")), "0");
    EXPECT_EQ(text(get(l, "bytesTotal")), "0");
    EXPECT_THAT(outcome([&] { return call(l, "close", {}); }), ::testing::HasSubstr("Error #2029"));
}

TEST_F(URLLoaderApiTest, ACompletedLoadHandsItsBytesOverByDataFormat)
{
    struct Case {
        const char* dataFormat;
        // A std::string and not a C string, because one body contains a zero byte and needs its
        // explicit length of 3.
        std::string body;
        const char* data;
    };
    // In the variables rows only the first "=" of a pair separates, so "a=b=c" gives a the value
    // "b=c". Both "+" and "%20" decode to a space, in names too. An empty body stays an empty
    // string, and an unknown format such as "xml" is handled as text.
    const Case cases[] = {
        {"text", "a=1&b=2", "'a=1&b=2'"},
        {"binary", std::string("\x00\x01\xff", 3), "bytes 00 01 ff"},
        {"binary", "", "bytes"},
        {"variables", "a=1&a=2&b=", "variables a=['1','2'] b=''"},
        {"variables", "a=b=c", "variables a='b=c'"},
        {"variables", "first+name=J%20Doe+jr", "variables first name='J Doe jr'"},
        {"variables", "", "''"},
        {"xml", "a=1", "'a=1'"},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(LoopbackHttpServer::response(200, c.body));
        // A new loader for each row, so data and counts left by the row before cannot satisfy the
        // checks. The format is set before the load starts.
        const razuvez::Atom l = newLoader();
        set(l, "dataFormat", str(c.dataFormat));
        ASSERT_EQ(loadAs(l, server.url("/data")), "") << c.dataFormat << " " << c.body;
        ASSERT_TRUE(loadEnds()) << c.dataFormat << " " << c.body;
        EXPECT_EQ(events.back(), "complete") << c.dataFormat << " " << c.body;
        EXPECT_EQ(dataAtComplete, c.data) << c.dataFormat << " " << c.body;
        // The counts are bytes of the body whatever the format: "a=1&b=2" has 7 and gives "7/7",
        // and an empty body gives "0/0".
        const std::string size = std::to_string(c.body.size());
        EXPECT_EQ(text(get(l, "bytesLoaded")) + "/" + text(get(l, "bytesTotal")),
                  c.body.empty() ? "0/0" : size + "/" + size)
            << c.dataFormat << " " << c.body;
    }
}

TEST_F(URLLoaderApiTest, TheStreamsErrorEventsReachTheLoaderAsTheyAre)
{
    struct Case {
        const char* name;
        std::string answer;
        // The URL of the calling movie, which decides whether the load stays within the server's
        // origin.
        std::string page;
        int32_t swfVersion;
        LoaderJournal events;
    };
    // The body "gone" has 4 bytes, hence "progress 4/4", and a SWF 9 caller gets no progress for
    // the same failed answer. The denied load never opens: it reports status 0 and then the
    // security error.
    const Case cases[] = {
        {"404 for SWF 10", LoopbackHttpServer::response(404, "gone"), server.url("/m.swf"), 10,
         {"open", "progress 4/4", "httpStatus 404", "ioError 2032"}},
        {"404 for SWF 9", LoopbackHttpServer::response(404, "gone"), server.url("/m.swf"), 9,
         {"open", "httpStatus 404", "ioError 2032"}},
        {"policy check denied", LoopbackHttpServer::response(200, "x"), "http://example.com/m.swf", 10,
         {"httpStatus 0", "securityError 2048"}},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(c.answer);
        const razuvez::Atom l = newLoader();
        ASSERT_EQ(loadAs(caller(c.page, kSandboxRemote, c.swfVersion), l, server.url("/data")), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        // The body of a failed answer is not handed over either: "gone" arrived, yet data stays
        // undefined.
        EXPECT_EQ(text(get(l, "data")), "undefined") << c.name;
    }
}

// The decoding runs in the loader's listener of the stream's "complete": its
// error is that listener's, reported as uncaught, and the loader neither
// takes data nor sends "complete".
TEST_F(URLLoaderApiTest, VariablesThatDoNotDecodeLeaveTheDataAndSendNoComplete)
{
    // The body "a" has no "=", so it isn't a name and value pair and decoding raises Error #2101.
    server.respond(LoopbackHttpServer::response(200, "a"));
    const razuvez::Atom l = newLoader();
    set(l, "dataFormat", str("variables"));
    ASSERT_EQ(loadAs(l, server.url("/data")), "");
    // loadEnds would not do here: the journal stops at "httpStatus 200", which is no final event.
    // The uncaught error on the console is the sign that the load is over.
    ASSERT_TRUE(turnsUntil([&] { return console.find("Error #2101") != std::string::npos; })) << console;
    EXPECT_EQ(events, (LoaderJournal{"open", "progress 1/1", "httpStatus 200"}));
    EXPECT_EQ(text(get(l, "data")), "undefined");
}

TEST_F(URLLoaderApiTest, ARequestGivenToTheConstructorLoadsAtOnce)
{
    server.respond(LoopbackHttpServer::response(200, "made"));
    const razuvez::Atom request = newRequest(page, server.url("/data"));
    razuvez::Atom l = razuvez::nullObjectAtom;
    // The body returns undefined, so the answer "undefined" means that the constructor ran through
    // without raising.
    ASSERT_EQ(asCaller(page, [&] {
        razuvez::VmObject* loaderClass = toplevel->apiClass(classes::zephyl_net_URLLoader);
        razuvez::Atom argv[2] = {loaderClass->toAtom(), request};
        l = hold(razuvez::atomObject(loaderClass->construct(1, argv)))->toAtom();
        return razuvez::undefinedAtom;
    }), "undefined");
    // This loader has no listeners, so the journal stays empty. The test waits for the server to
    // hear the request and then for the data to appear; reading requests()[0] relies on the first
    // wait having succeeded.
    ASSERT_TRUE(turnsUntil([&] { return server.requests().size() == 1; }));
    EXPECT_EQ(server.requests()[0].target, "/data");
    ASSERT_TRUE(turnsUntil([&] { return text(get(l, "data")) == "made"; }));
}

// What the stream's load and close raise reaches the loader's caller as it is.
TEST_F(URLLoaderApiTest, TheStreamsRefusalsAndItsCloseAreTheLoaders)
{
    const razuvez::Atom l = newLoader();
    EXPECT_THAT(asCaller(page, [&] { return call(l, "load", {razuvez::nullObjectAtom}); }),
                ::testing::StartsWith("TypeError: Error #2007"));
    // The content of a local file sandbox may not load from the network. Only the start of the
    // error number is compared, so the test does not depend on which security error is chosen.
    EXPECT_THAT(loadAs(caller("file:///home/m.swf", kSandboxLocalWithFile), l, server.url("/a")),
                ::testing::StartsWith("SecurityError: Error #2"));
    server.respond(LoopbackHttpServer::response(200, "never read"));
    ASSERT_EQ(loadAs(l, server.url("/data")), "");
    // Closed before the player gets a turn, so the load is withdrawn before anything is sent.
    EXPECT_EQ(outcome([&] { return call(l, "close", {}); }), "undefined");
    EXPECT_THAT(outcome([&] { return call(l, "close", {}); }), ::testing::HasSubstr("Error #2029")) << "closed once";
    // A single turn by hand, since there is no event to wait for: the point is that a closed load
    // stays silent. events was never cleared in this test, so the check also covers the two
    // refused loads.
    player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
    player->serviceAsync(20);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server.requests().empty());
}

// The stream sends "httpResponseStatus" only for a request with every HTTP
// right; the loader hears it once its own script listens for it, however
// often.
TEST_F(URLLoaderApiTest, AResponseStatusReachesTheLoaderOnceItsScriptListens)
{
    struct Case {
        const char* name;
        int32_t sandboxType;
        // How many times the same listener is added to the loader.
        int32_t listens;
        LoaderJournal events;
    };
    const Case cases[] = {
        {"application content listening", kSandboxApplication, 1,
         {"open", "httpResponseStatus 200 X-Answer=yes Content-Length=2", "progress 2/2", "httpStatus 200", "complete"}},
        {"listening twice", kSandboxApplication, 2,
         {"open", "httpResponseStatus 200 X-Answer=yes Content-Length=2", "progress 2/2", "httpStatus 200", "complete"}},
        {"nobody listening", kSandboxApplication, 0, {"open", "progress 2/2", "httpStatus 200", "complete"}},
        {"remote content listening", kSandboxRemote, 1, {"open", "progress 2/2", "httpStatus 200", "complete"}},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(LoopbackHttpServer::response(200, "ok", "X-Answer: yes\r\n"));
        const razuvez::Atom l = newLoader();
        // Made once, outside the loop, so that adding it twice passes the same function. A
        // listener already registered is not added again, and the event is written once.
        const razuvez::Atom statusListener =
            listener("httpResponseStatus", [this](EventObject* event) { note("httpResponseStatus", event); });
        for (int32_t i = 0; i < c.listens; ++i)
            add(l, "httpResponseStatus", statusListener);
        // The URL has to fit the sandbox: application content lives under app:/, while remote
        // content comes from the server itself so that no policy check gets in the way.
        const std::string pageUrl = c.sandboxType == kSandboxApplication ? "app:/m.swf" : server.url("/m.swf");
        ASSERT_EQ(loadAs(caller(pageUrl, c.sandboxType), l, server.url("/data")), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

} // namespace
} // namespace coreplayer::api
