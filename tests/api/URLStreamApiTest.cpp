// URLStream as script sees it: its read API and the events of loads over
// the loopback server, run as the code of a movie of a chosen sandbox.

#include <gmock/gmock.h>
#include <openssl/sha.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "api/library/ApiScriptSupport.h"
#include "api/net/URLRequestDefaultsClass.h"
#include "api/net/URLStreamLoadRequest.h"
#include "api/net/URLStreamObject.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/storage/cache/CrossDomainCache.h"
#include "player/storage/shared/StorageFixture.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/vm/builtins/CompiledBlock.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/AbcEnv.h"
#include "vm/core/ClassAliasRegistry.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {
namespace {

using vyr::LoopbackHttpServer;
using Journal = std::vector<std::string>;

// The types newStream listens for. httpResponseStatus is not among them, so a test that needs it
// adds its own listener and the usual journals stay free of it.
constexpr const char* kEventTypes[] = {"open", "progress", "httpStatus", "complete", "ioError", "securityError"};

// A movie's class that reads itself from the stream it is read from, and
// meanwhile calls the stream's "close" or "load" as the test sets it.
constexpr const char* kReentryDecl = R"(
package {
    import zephyl.utils.IExternalizable;
    import zephyl.utils.IDataInput;
    import zephyl.utils.IDataOutput;

    public class Reentrant implements IExternalizable {
        public function Reentrant();
        public function writeExternal(output:IDataOutput):void;
        public function readExternal(input:IDataInput):void;
    }
}
)";

// What Reentrant's readExternal does besides reading its int: the stream
// method it calls once ("" for none) with the argument, and the ints read.
struct ReentryPlan {
    // Emptied by readExternal when it makes the call, so one plan gives one call however many
    // objects are read.
    std::string call;
    razuvez::Atom stream = razuvez::undefinedAtom;
    razuvez::Atom argument = razuvez::undefinedAtom;
    // Filled in reading order, before the planned call is made, so an int stays recorded even when
    // that call raises.
    std::vector<int32_t> read;
};
// A global because the native bodies have fixed signatures and cannot reach the fixture. It holds
// atoms of the current player, so TearDown resets it.
ReentryPlan reentryPlan;

razuvez::Atom reentrantConstructor(razuvez::VmObject* self, razuvez::MethodEnv* env)
{
    constructSuper(env, self->toAtom(), {});
    return razuvez::undefinedAtom;
}

// Does nothing: the interface asks for the method, and these tests only read objects.
razuvez::Atom reentrantWriteExternal(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv*)
{
    return razuvez::undefinedAtom;
}

// Runs in the middle of the stream's readObject, so whatever it calls on the stream happens while
// that read is still going on.
razuvez::Atom reentrantReadExternal(razuvez::VmObject*, razuvez::VmObject* input, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // Called by name on the input that was passed in, so the int comes from the data of the
    // running read even when the stream has since begun another load.
    const razuvez::Atom value = frame.callProperty(frame.publicName("readInt"), input->toAtom());
    reentryPlan.read.push_back(frame.toInt32(value));
    // Copied and then cleared before the call. With two objects in one readObject, the first makes
    // the call and the second finds nothing planned; clearing afterwards would be skipped if the
    // call raised.
    const std::string call = reentryPlan.call;
    reentryPlan.call.clear();
    if (call == "close")
        frame.callProperty(frame.publicName("close"), reentryPlan.stream);
    else if (call == "load")
        frame.callProperty(frame.publicName("load"), reentryPlan.stream, reentryPlan.argument);
    return razuvez::undefinedAtom;
}

// Makes the single class of the block with Object as its base and stores it on the global, where
// loadReentrantClass finds it by name.
razuvez::Atom reentryScriptInit(razuvez::VmObject* global, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    // The global has to be in scope before getLex looks up Object.
    frame.pushScope(global->toAtom());
    const razuvez::Atom object = frame.getLex(frame.publicName("Object"));
    frame.initProperty(frame.publicName("Reentrant"), global->toAtom(), frame.newClass(0, object));
    return razuvez::undefinedAtom;
}

// The policy files' side of the stream checks no sandbox rule decides: each
// is answered at once as set, or kept until the test answers it.
class StreamPolicyChecks : public PolicyFileChecks {
public:
    // Checks that no test answered still carry the retain made in checkPolicyAccess; this gives it
    // back without answering them.
    ~StreamPolicyChecks() override
    {
        for (PolicyCheckRequest* check : held)
            check->release();
    }
    // Records the check before answering it, so the lists also cover checks answered at once. A
    // URL without text is recorded as an empty string.
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        targets.push_back(request.targetUrl().text() ? request.targetUrl().text() : "");
        requesters.push_back(request.requesterUrl().text() ? request.requesterUrl().text() : "");
        headerNames.push_back(request.headerNames());
        // The answer is given inside the call, so nothing is kept and no retain is needed.
        if (answerAtOnce)
            return request.complete(*answerAtOnce);
        // The request is used again after this call has returned. The retain is balanced in
        // answerOldest or in the destructor.
        request.retain();
        held.push_back(&request);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}
    // Answers in order of arrival. At least one check must be held, so callers wait for held to
    // fill first.
    void answerOldest(bool allowed)
    {
        PolicyCheckRequest* check = held.front();
        // Taken off the list before complete runs, so a check that arrives meanwhile is simply
        // appended, and the destructor cannot release this one a second time.
        held.erase(held.begin());
        check->complete(allowed);
        // Released only after complete, so the request stays alive while it is being answered.
        check->release();
    }

    // Three states: false, the default, denies at once; true allows at once; no value keeps each
    // check in held until the test answers it.
    std::optional<bool> answerAtOnce = false;
    std::vector<PolicyCheckRequest*> held;
    // This list and the two after it get one entry per check in the same order, so equal positions
    // belong to the same check.
    std::vector<std::string> targets;
    std::vector<std::string> requesters;
    std::vector<std::vector<std::string>> headerNames;
};

// Players of these globals read local files through the device's file
// manager, as the shell's players do.
class StreamFileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class URLStreamApiTest : public EventApiFixture {
protected:
    // The fixture's globals are made just before the player: these replace them.
    CorePlayer* makePlayer() override
    {
        // The globals have to be in place before they create the player, since it is made from
        // them.
        globals = std::make_unique<StreamFileGlobals>();
        return globals->createPlatformPlayer(gc);
    }

    void SetUp() override
    {
        // The library cache of digest requests keeps its folder in the container.
        container.emplace(std::filesystem::temp_directory_path() / ("url-stream-" + std::to_string(getpid())));
        // Comes after the container, so its folder exists before the player does, and before the
        // lines below, which need the player.
        EventApiFixture::SetUp();
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        // The player gets plain pointers to the loader host and to the checks, both members of
        // this fixture. TearDown takes them back while the player still exists.
        player->seams().policyFileChecks = &policyChecks;
        showTree();
    }

    // The order matters: the plan's atoms go first, then the player's pointers into this fixture,
    // then the player through the base class, and last the folder that it may use until then.
    void TearDown() override
    {
        reentryPlan = ReentryPlan();
        player->seams().policyFileChecks = nullptr;
        player->loading().loaderHost = nullptr;
        EventApiFixture::TearDown();
        container.reset();
    }

    // The defaults are a remote movie of SWF version 10. The version changes what script hears: a
    // 404 brings a progress event for version 10 and none for version 9.
    SecurityContext* sandbox(const std::string& url, int32_t sandboxType = kSandboxRemote, int32_t swfVersion = 10)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             sandboxType, swfVersion, true, false));
    }

    // A new URLStream whose events write "type" (with the error id, the
    // status or the counts) into the journal; made by the code of the
    // maker's movie when there is one.
    razuvez::Atom newStream(SecurityContext* maker = nullptr)
    {
        razuvez::VmObject* streamClass = toplevel->apiClass(classes::zephyl_net_URLStream);
        razuvez::Atom argv[1] = {streamClass->toAtom()};
        // Set from inside the maker's code, because asCaller returns text and not the object. It
        // stays null if the constructor raises.
        razuvez::Atom madeAtom = razuvez::nullObjectAtom;
        if (maker)
            asCaller(maker, [&] { return madeAtom = streamClass->construct(0, argv); });
        else
            madeAtom = streamClass->construct(0, argv);
        razuvez::VmObject* made = hold(razuvez::atomObject(madeAtom));
        names[made] = "s";
        // The listener copies the type pointer, as it is called long after this loop has ended.
        // The pointers lead to string literals, which do not go away.
        for (const char* type : kEventTypes)
            add(made->toAtom(), type, listener(type, [this, type](EventObject* event) { note(type, event); }));
        return made->toAtom();
    }

    // Writes one journal line per event: "ioError 2032", "httpStatus 200", "progress 8/8" with
    // loaded before total, or just the type, as in "open" and "complete".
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

    // The body as the code of a movie of the sandbox: its answer as text,
    // or the error it raised. The movie stays for the test, since what the
    // code made keeps its code context.
    std::string asCaller(SecurityContext* caller, const std::function<razuvez::Atom()>& body)
    {
        // A deque, so adding a movie leaves the earlier ones where they are. The code contexts
        // hold their addresses, which a growing vector would make invalid.
        CallerMovie& movieOfCaller = callerMovies.emplace_back(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        // The code context is entered inside the function that outcome runs, so it covers just the
        // body; the answer is turned into text after the body has returned.
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    // The native load as the code of a movie of the sandbox: "" or the error raised.
    std::string loadAs(SecurityContext* caller, razuvez::Atom stream, const URLStreamLoadRequest& request)
    {
        const std::string answer = asCaller(caller, [&] {
            object(stream)->load(request, {});
            return razuvez::undefinedAtom;
        });
        // The body returns undefined on success, whose text is "undefined"; it becomes an empty
        // string, so that anything else is an error message.
        return answer == "undefined" ? "" : answer;
    }

    // The script's load of a URLRequest as the code of a movie of the
    // sandbox: "" or the error raised.
    std::string scriptLoad(SecurityContext* caller, razuvez::Atom stream, razuvez::Atom request)
    {
        const std::string answer = asCaller(caller, [&] { return call(stream, "load", {request}); });
        // As in loadAs: a load that raises nothing answers undefined, and that is reported as an
        // empty string.
        return answer == "undefined" ? "" : answer;
    }

    // A copy of the text: str keeps the text it is given.
    razuvez::Atom str(const std::string& value) { return core->newStringFromUtf8CString(value.c_str())->toAtom(); }

    razuvez::Atom newApiObject(uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::VmObject* madeClass = toplevel->apiClass(classId);
        // The class and up to three arguments fit here.
        razuvez::Atom argv[4] = {madeClass->toAtom()};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        return hold(razuvez::atomObject(madeClass->construct(argc, argv)))->toAtom();
    }

    // A script URLRequest of the URL, made by the caller's code; a header
    // of "name: value" goes into its requestHeaders.
    razuvez::Atom newRequest(SecurityContext* caller, const std::string& url, const std::string& header = "")
    {
        // Filled by the lambda below. It stays null when the constructor raised, which the
        // expectation after it reports.
        razuvez::Atom made = razuvez::nullObjectAtom;
        asCaller(caller, [&] {
            made = newApiObject(classes::zephyl_net_URLRequest, {str(url)});
            return razuvez::undefinedAtom;
        });
        EXPECT_TRUE(razuvez::isObjectAtom(made));
        if (!header.empty()) {
            // The value starts two characters after the colon, so a header must be written with
            // exactly one space: in "X-Custom: 1" the colon is at 8 and the value begins at 10.
            const size_t colon = header.find(':');
            const razuvez::Atom one = newApiObject(classes::zephyl_net_URLRequestHeader,
                                                   {str(header.substr(0, colon)), str(header.substr(colon + 2))});
            set(made, "requestHeaders", razuvez::ArrayClass::of(toplevel)->newArrayFromValues(&one, 1)->toAtom());
        }
        return made;
    }

    // A native request with nothing but its URL set; the other fields keep their defaults.
    URLStreamLoadRequest request(const std::string& url)
    {
        URLStreamLoadRequest made;
        made.url = url;
        return made;
    }

    // The player's turns until the load ends.
    bool loadEnds()
    {
        // Looks at the last journal line alone. A test that loads again must clear events first,
        // or the end of the previous load is taken for the end of this one.
        return eventually([&] {
            turn();
            if (events.empty())
                return false;
            const std::string& last = events.back();
            return last == "complete" || last.starts_with("ioError") || last.starts_with("securityError");
        });
    }

    // One step of the player as these tests drive it: queued stream events, then asynchronous
    // work, then the policy files. Nothing here runs in the background, so a waiting test has to
    // keep calling it.
    void turn()
    {
        player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
        player->serviceAsync(20);
        // The manager is null until a test installs policy files, and most tests do without it.
        if (PolicyFileManager* files = player->policyFiles())
            files->service();
    }

    // Calls a method outside any movie's code context and gives its answer or its error as text.
    std::string read(razuvez::Atom stream, const char* method, std::initializer_list<razuvez::Atom> arguments = {})
    {
        return outcome([&] { return call(stream, method, arguments); });
    }

    // For arranging a test: an error counts as a failure here. Where the error is the expected
    // answer, the property is set inside outcome instead.
    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        const RaisedError error = raised([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    // Reentrant, read under the alias "R".
    void loadReentrantClass()
    {
        // The keys must match the names in the declaration, and each function must match its
        // method's parameters, since the casts hide a mismatch from the compiler.
        const std::map<std::string, const void*> code = {
            {"Reentrant_iinit", reinterpret_cast<const void*>(&reentrantConstructor)},
            {"Reentrant_cinit", reinterpret_cast<const void*>(&emptyClassInit)},
            {"Reentrant_writeExternal", reinterpret_cast<const void*>(&reentrantWriteExternal)},
            {"Reentrant_readExternal", reinterpret_cast<const void*>(&reentrantReadExternal)},
            {"Reentry_init", reinterpret_cast<const void*>(&reentryScriptInit)},
        };
        razuvez::VmObject* global = nullptr;
        const RaisedError error = raised([&] { global = reentryBlock.load(toplevel, "Reentry.decl", kReentryDecl, code); });
        ASSERT_FALSE(error.raised) << error.text;
        ASSERT_NE(global, nullptr);
        hold(global);
        // The serialized objects name their class "R". Without this alias readObject would not
        // find Reentrant, and its readExternal would never run.
        toplevel->classAliases()->registerAlias(core->internLatin1("R"), razuvez::atomObject(get(global->toAtom(), "Reentrant")),
                                                toplevel->abcEnv()->domainEnv());
    }

    // Optional so that SetUp can make it before the player and TearDown can drop it after the
    // player.
    std::optional<FolderContainer> container;
    Journal events;
    // Keeps each caller's movie until the fixture goes, because streams made by its code are used
    // after asCaller has returned.
    std::deque<CallerMovie> callerMovies;
    LoopbackHttpServer server;
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
    StreamPolicyChecks policyChecks;
    razuvez::CompiledBlock reentryBlock;
};

TEST_F(URLStreamApiTest, WithoutALoadEveryReadRaises2029AndTheSettingsKeepTheirRules)
{
    const razuvez::Atom s = newStream();
    struct Case {
        const char* call;
        std::function<std::string()> run;
        const char* answer;
    };
    // Reads and close need an open stream and raise 2029 without one, while the settings can be
    // read at any time. readMultiByte shows the order of its checks: the null charset is reported
    // as 2007 before the absent stream is.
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
             // Set inside outcome because the error is the answer wanted. Encodings 0 and 3 are
             // the ones the streams here are read with; 2 is refused.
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
             // Null gets the TypeError 2007, whereas a string that is not an endian name gets the
             // ArgumentError 2008.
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
    const razuvez::Atom made = newApiObject(classes::zephyl_net_URLRequest, {str(server.url("/a"))});
    // The read helper enters no code context, so the load has no sandbox to be judged by and is
    // refused before anything is sent.
    EXPECT_THAT(read(s, "load", {made}), ::testing::StartsWith("SecurityError: Error #2000"));
    EXPECT_EQ(text(get(s, "connected")), "false");
}

TEST_F(URLStreamApiTest, ARequestRefusedByItsOwnRulesRaisesAndLeavesTheStreamIdle)
{
    // The calling movie comes from the server's own address, so no sandbox rule is in the way and
    // each refusal comes from the request itself.
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    struct Case {
        const char* name;
        std::function<razuvez::Atom()> request;
        const char* error;
    };
    const Case cases[] = {
        {"null request", [] { return razuvez::nullObjectAtom; }, "TypeError: Error #2007"},
        {"null url",
         [&] {
             // Made with some URL and then set to null, since newRequest takes a std::string and
             // cannot be given a null one.
             const razuvez::Atom made = newRequest(caller, "x");
             set(made, "url", razuvez::nullObjectAtom);
             return made;
         },
         "TypeError: Error #2007"},
        {"header script may not set", [&] { return newRequest(caller, server.url("/a"), "Host: elsewhere"); },
         "ArgumentError: Error #2096"},
        {"headers of 8192 characters",
         [&] { return newRequest(caller, server.url("/a"), "X-Long: " + std::string(8192, 'v')); },
         "ArgumentError: Error #2145"},
        {"a POST that forges a file upload",
         [&] {
             // The request is refused for its combination: a multipart content type on a POST
             // whose data names a filename.
             const razuvez::Atom made = newRequest(caller, server.url("/a"));
             set(made, "method", str("POST"));
             set(made, "contentType", str("multipart/form-data; boundary=b"));
             set(made, "data", str("--b\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\n\r\n"
                                   "hi\r\n--b--\r\n"));
             return made;
         },
         "SecurityError: Error #2176"},
    };
    for (const Case& c : cases) {
        const razuvez::Atom s = newStream();
        EXPECT_THAT(scriptLoad(caller, s, c.request()), ::testing::StartsWith(c.error)) << c.name;
        EXPECT_EQ(text(get(s, "connected")), "false") << c.name;
    }
    // Gives a wrongly queued load the chance to show itself before the journal and the server's
    // log are expected to be empty.
    turn();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLStreamApiTest, ALoadSendsItsEventsAndTheBytesReadBack)
{
    // The explicit length of 4 is needed because the data starts with zero bytes, at which a plain
    // literal would end. With "tail" the body is 8 bytes long.
    server.respond(LoopbackHttpServer::response(200, std::string("\x00\x00\x01\x02", 4) + "tail"));
    SecurityContext* caller = sandbox(server.url("/movie.swf"));
    const razuvez::Atom s = newStream();
    ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/data"))), "");
    EXPECT_EQ(text(get(s, "connected")), "true");
    EXPECT_EQ(text(get(s, "bytesAvailable")), "0");
    EXPECT_TRUE(events.empty()) << "nothing before the player's next turn";
    ASSERT_TRUE(loadEnds());
    // httpStatus comes after progress, at the end of the load and not when the headers arrive.
    EXPECT_EQ(events, (Journal{"open", "progress 8/8", "httpStatus 200", "complete"}));
    EXPECT_EQ(text(get(s, "bytesAvailable")), "8");
    // The bytes 00 00 01 02 in the default big-endian order are 0x0102, or 258. Four bytes are
    // left for "tail".
    EXPECT_EQ(read(s, "readInt"), "258");
    set(s, "endian", core->internCString("littleEndian")->toAtom());
    EXPECT_EQ(text(get(s, "endian")), "littleEndian");
    EXPECT_EQ(read(s, "readUTFBytes", {razuvez::intAtom(4)}), "tail");
    // All 8 bytes have been read but the stream is still connected, so this is the end-of-data
    // error 2030. The 2029 further down needs a closed stream.
    EXPECT_THAT(read(s, "readByte"), ::testing::HasSubstr("Error #2030"));
    // A finished load stays connected until it is closed, so the first close succeeds and the
    // second has nothing to close.
    EXPECT_EQ(read(s, "close"), "undefined");
    EXPECT_EQ(text(get(s, "connected")), "false");
    EXPECT_THAT(read(s, "readByte"), ::testing::HasSubstr("Error #2029")) << "after close";
    EXPECT_THAT(read(s, "close"), ::testing::HasSubstr("Error #2029")) << "closed twice";
}

TEST_F(URLStreamApiTest, WhatTheRequestSendsReachesTheServer)
{
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    struct Case {
        const char* name;
        std::string url;
        const char* method;
        const char* data;
        const char* target;
        const char* body;
    };
    // For GET the data moves into the URL: "/page?x=1" with "y=2" becomes "/page?x=1&y=2", while
    // "/page" gets a "?" instead. The body is empty then; for POST the URL stays as it is and the
    // data is the body.
    const Case cases[] = {
        {"GET data joins the query", server.url("/page?x=1"), "GET", "y=2", "/page?x=1&y=2", ""},
        {"GET data starts a query", server.url("/page"), "GET", "y=2", "/page?y=2", ""},
        {"POST data is the body", server.url("/form"), "POST", "a=b", "/form", "a=b"},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(LoopbackHttpServer::response(200, "ok"));
        const razuvez::Atom made = newRequest(caller, c.url);
        set(made, "method", str(c.method));
        set(made, "data", str(c.data));
        const razuvez::Atom s = newStream();
        ASSERT_EQ(scriptLoad(caller, s, made), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        // Has to stop the test on failure, since back() of an empty list is undefined.
        ASSERT_FALSE(server.requests().empty()) << c.name;
        EXPECT_EQ(server.requests().back().method, c.method) << c.name;
        EXPECT_EQ(server.requests().back().target, c.target) << c.name;
        EXPECT_EQ(server.requests().back().body, c.body) << c.name;
    }
}

TEST_F(URLStreamApiTest, ErrorAnswersAndRefusalsEndWithTheirEvents)
{
    struct Case {
        const char* name;
        std::string answer;
        int32_t swfVersion;
        std::string page;
        const char* header;
        Journal events;
    };
    // A load that ends before any response is accepted sends no open and tells status 0. That
    // covers both forms of ".." in a redirect and the denied checks. Without an announced size the
    // total is 0, as in "progress 3/0", and a denial is 2170 instead of 2048 when the request
    // carries headers.
    const Case cases[] = {
        {"404 for SWF 10", LoopbackHttpServer::response(404, "gone"), 10, server.url("/m.swf"), "",
         {"open", "progress 4/4", "httpStatus 404", "ioError 2032"}},
        {"404 for SWF 9", LoopbackHttpServer::response(404, "gone"), 9, server.url("/m.swf"), "",
         {"open", "httpStatus 404", "ioError 2032"}},
        {"no size announced", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nabc", 10, server.url("/m.swf"), "",
         {"open", "progress 3/0", "httpStatus 200", "complete"}},
        {"a '..' in the final URL", LoopbackHttpServer::response(302, "", "Location: /a/../b\r\n"), 10,
         server.url("/m.swf"), "", {"httpStatus 0", "ioError 2032"}},
        {"an escaped '..' in the final URL", LoopbackHttpServer::response(302, "", "Location: /a/%2e%2e/b\r\n"), 10,
         server.url("/m.swf"), "", {"httpStatus 0", "ioError 2032"}},
        {"policy check denied", LoopbackHttpServer::response(200, "x"), 10, "http://example.com/m.swf", "",
         {"httpStatus 0", "securityError 2048"}},
        {"denied with headers", LoopbackHttpServer::response(200, "x"), 10, "http://example.com/m.swf",
         "X-Custom: 1", {"httpStatus 0", "securityError 2170"}},
    };
    for (const Case& c : cases) {
        events.clear();
        server.respond(c.answer);
        // Made per case, since the page's address decides whether a policy check is needed and the
        // SWF version decides whether a 404 brings progress. The pages on example.com are denied
        // by policyChecks, which answers false by default.
        SecurityContext* caller = sandbox(c.page, kSandboxRemote, c.swfVersion);
        const razuvez::Atom s = newStream();
        ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/data"), c.header)), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST_F(URLStreamApiTest, ARefusedAccessRaisesAtOnceAndLeavesTheStreamIdle)
{
    // A local movie with file access may not use the network. That is known without asking a
    // policy file, so load itself raises, where a denied policy check ends in a securityError
    // event.
    SecurityContext* caller = sandbox("file:///home/m.swf", kSandboxLocalWithFile);
    const razuvez::Atom s = newStream();
    const std::string error = scriptLoad(caller, s, newRequest(caller, server.url("/a")));
    // Just the start of the number is compared, so any 2xxx security error is accepted.
    EXPECT_THAT(error, ::testing::StartsWith("SecurityError: Error #2"));
    EXPECT_EQ(text(get(s, "connected")), "false");
    turn();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(URLStreamApiTest, ASecondLoadDropsTheFirstWithoutEvents)
{
    // Both URLs would get the same answer, so the journal cannot tell the loads apart; the
    // server's log does that below.
    server.respondAlways(LoopbackHttpServer::response(200, "same"));
    const razuvez::Atom s = newStream();
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/first"))), "");
    // Begins before any turn of the player, so the first load is replaced before its request has
    // gone out.
    ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/second"))), "");
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events, (Journal{"open", "progress 4/4", "httpStatus 200", "complete"}));
    // A single request, for the second URL, shows that the first was dropped and not merely
    // silenced.
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].target, "/second");
}

// A response from another address than the one asked for waits for its
// own check: nothing of it shows until the check allows it.
TEST_F(URLStreamApiTest, WhileTheResponseUrlIsCheckedTheBytesWait)
{
    // Without a value, the checks stay in held and the test decides when each is answered.
    policyChecks.answerAtOnce.reset();
    const std::string elsewhere = "http://localhost:" + std::to_string(server.port()) + "/final";
    server.respond(LoopbackHttpServer::response(302, "", "Location: " + elsewhere + "\r\n"));
    server.respond(LoopbackHttpServer::response(200, "abc"));
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom s = newStream();
    // The custom header is what makes the redirect itself ask first. Without headers the first
    // check would already be the one of the response URL.
    ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/data"), "X-Custom: 1")), "");
    ASSERT_TRUE(eventually([&] {
        turn();
        return policyChecks.held.size() == 1;
    })) << "the headers' check of the redirect";
    policyChecks.answerOldest(true);
    // completePending says that the response is in and that its completion waits for the check. A
    // held check alone could come before the bytes do.
    ASSERT_TRUE(eventually([&] {
        turn();
        return policyChecks.held.size() == 1 && object(s)->completePending();
    })) << "the response URL's check, with the bytes in";
    EXPECT_EQ(events, (Journal{"open"}));
    EXPECT_EQ(text(get(s, "bytesAvailable")), "0");
    // The stream is connected but offers no bytes, so the error is 2030 and not 2029.
    EXPECT_THAT(read(s, "readByte"), ::testing::HasSubstr("Error #2030"));
    EXPECT_EQ(policyChecks.targets.back(), elsewhere);
    // The held events come out during this call: the journal is compared next, with no turn in
    // between.
    policyChecks.answerOldest(true);
    EXPECT_EQ(events, (Journal{"open", "progress 3/3", "httpStatus 200", "complete"}));
    EXPECT_EQ(read(s, "readUTFBytes", {razuvez::intAtom(3)}), "abc");
}

TEST_F(URLStreamApiTest, UseRedirectedURLTakesTheUrlACompletedLoadEndedAt)
{
    // Consumed in order: the redirect and "abc" by the first load, "def" by the second.
    server.respond(LoopbackHttpServer::response(302, "", "Location: /moved/data\r\n"));
    server.respond(LoopbackHttpServer::response(200, "abc"));
    server.respond(LoopbackHttpServer::response(200, "def"));
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom first = newRequest(caller, server.url("/data"));
    const razuvez::Atom second = newRequest(caller, server.url("/next"));
    const razuvez::Atom s = newStream();
    // Tells the second request to take the place where the source's load ended; the outcome is the
    // text "undefined" or the error.
    const auto redirectTo = [&](razuvez::Atom source) {
        return asCaller(caller, [&] { return call(second, "useRedirectedURL", {source, razuvez::trueAtom}); });
    };
    EXPECT_THAT(redirectTo(first), ::testing::HasSubstr("Error #2037")) << "before any load";
    ASSERT_EQ(scriptLoad(caller, s, first), "");
    // Having been loaded is not enough: as long as the load is running, its final URL is not
    // available and the error is the same as before any load.
    EXPECT_THAT(redirectTo(first), ::testing::HasSubstr("Error #2037")) << "while it loads";
    ASSERT_TRUE(loadEnds());
    ASSERT_EQ(events.back(), "complete");
    EXPECT_EQ(redirectTo(first), "undefined");
    // loadEnds would otherwise stop at the first load's "complete".
    events.clear();
    ASSERT_EQ(scriptLoad(caller, s, second), "");
    ASSERT_TRUE(loadEnds());
    // The first load went from /data to /moved/data. The second request keeps its own last part
    // and takes the directory, so /next becomes /moved/next.
    EXPECT_EQ(server.requests().back().target, "/moved/next");
}

// Logins application content stored answer a server's Basic challenge only
// for the scheme, host and port they were stored for, looked up again for
// the URL a redirect leads to; a proxy's challenge is never answered.
TEST_F(URLStreamApiTest, StoredLoginsAnswerOnlyTheirOwnHostsChallenge)
{
    const std::string authorization = "Basic dXNlcjpzZWNyZXQ="; // user:secret
    const std::string port = std::to_string(server.port());
    const std::string elsewhere = "http://localhost:" + port + "/final";
    // hosts are the names a login is stored under, answers are the responses queued on the server,
    // and last is the final journal line.
    struct Case {
        const char* name;
        std::vector<std::string> hosts;
        std::vector<std::string> answers;
        const char* header;
        const char* last;
        // Host of each request the server saw, with "+" when it carried the login.
        Journal seen;
    };
    // A plus marks a repeat with the login. In the redirect case the first host is asked twice,
    // then the second host is asked twice because it has a stored login of its own. Where no login
    // fits, the single request gets no repeat and the load ends in 2032.
    const Case cases[] = {
        {"host and port", {"127.0.0.1:" + port}, {LoopbackHttpServer::response(200, "ok")}, "", "complete",
         {"127.0.0.1", "127.0.0.1+"}},
        {"a bare host serves https only", {"127.0.0.1"}, {}, "", "ioError 2032", {"127.0.0.1"}},
        {"another host's login", {"localhost:" + port}, {}, "", "ioError 2032", {"127.0.0.1"}},
        {"looked up again after a redirect",
         {"127.0.0.1:" + port, "localhost:" + port},
         {LoopbackHttpServer::response(302, "", "Location: " + elsewhere + "\r\n"),
          LoopbackHttpServer::response(200, "ok")},
         "X-Custom: 1", "complete", {"127.0.0.1", "127.0.0.1+", "localhost", "localhost+"}},
        {"not carried to the host a redirect leads to",
         {"127.0.0.1:" + port},
         {LoopbackHttpServer::response(302, "", "Location: " + elsewhere + "\r\n")}, "X-Custom: 1", "ioError 2032",
         {"127.0.0.1", "127.0.0.1+", "localhost"}},
    };
    // The redirects with a custom header ask for checks. Allowing them at once leaves the login as
    // the one thing that decides each case.
    policyChecks.answerAtOnce = true;
    server.requireAuthorization(authorization);
    // The logins are set by code of the application sandbox, while the loads are made by an
    // ordinary remote movie.
    SecurityContext* app = sandbox("app:/main.swf", kSandboxApplication);
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom defaults = toplevel->apiClass(classes::zephyl_net_URLRequestDefaults)->toAtom();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        // Replaces the whole state, so that logins stored by an earlier case cannot answer this
        // one's challenge.
        URLRequestDefaultsClass::of(toplevel)->state() = URLRequestDefaultsState("Player/1");
        for (const std::string& host : c.hosts)
            ASSERT_EQ(asCaller(app, [&] {
                          return call(defaults, "setLoginCredentialsForHost", {str(host), str("user"), str("secret")});
                      }),
                      "undefined");
        for (const std::string& answer : c.answers)
            server.respond(answer);
        // The server's log grows over all the cases; the entries from this index on belong to the
        // current one.
        const size_t before = server.requests().size();
        const razuvez::Atom s = newStream();
        ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/data"), c.header)), "");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(events.back(), c.last);
        Journal seen;
        const std::vector<vyr::RecordedHttpRequest> requests = server.requests();
        for (size_t i = before; i < requests.size(); ++i) {
            const vyr::RecordedHttpRequest& request = requests[i];
            const std::string host = request.header("Host");
            seen.push_back(host.substr(0, host.find(':')) + (request.hasHeader("Authorization") ? "+" : ""));
        }
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(URLStreamApiTest, AProxysChallengeGetsNoStoredLogin)
{
    const std::string port = std::to_string(server.port());
    server.respond(LoopbackHttpServer::response(407, "proxy", "Proxy-Authenticate: Basic realm=\"proxy\"\r\n"));
    // Stays unused when the challenge is left unanswered. If the player did repeat the request
    // with a login, this answer would let the load complete and the checks below would fail.
    server.respond(LoopbackHttpServer::response(200, "ok"));
    SecurityContext* app = sandbox("app:/main.swf", kSandboxApplication);
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom defaults = toplevel->apiClass(classes::zephyl_net_URLRequestDefaults)->toAtom();
    // The login fits the host and port exactly, so nothing but the kind of challenge can hold it
    // back.
    ASSERT_EQ(asCaller(app, [&] {
                  return call(defaults, "setLoginCredentialsForHost",
                              {str("127.0.0.1:" + port), str("user"), str("secret")});
              }),
              "undefined");
    const razuvez::Atom s = newStream();
    ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/data"))), "");
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events.back(), "ioError 2032");
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_FALSE(server.requests()[0].hasHeader("Proxy-Authorization"));
    EXPECT_FALSE(server.requests()[0].hasHeader("Authorization"));
}

TEST_F(URLStreamApiTest, DigestsAndTheBufferCapEndTheLoadWithAnIoError)
{
    const char* abc = "BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"; // SHA-256 of "abc"
    constexpr uint64_t kPlayerCap = uint64_t(1) << 30;
    // Pins the default of 1 << 30 bytes, 1073741824, before the cases replace it.
    EXPECT_EQ(globals->streamBufferCapBytes, kPlayerCap);
    struct Case {
        const char* name;
        const char* body;
        const char* digest;
        uint64_t cap;
        const char* last;
    };
    // The cap is inclusive: 4 bytes pass with a cap of 4, and 5 do not. Digests compare without
    // regard to letter case, and a body that differs in one letter ends the load with the same
    // 2032 as the cap does.
    const Case cases[] = {
        {"digest matches", "abc", abc, kPlayerCap, "complete"},
        {"digest in lower case", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad", kPlayerCap,
         "complete"},
        {"digest differs", "abd", abc, kPlayerCap, "ioError 2032"},
        {"within the cap", "abcd", nullptr, 4, "complete"},
        {"past the cap", "abcde", nullptr, 4, "ioError 2032"},
    };
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    for (const Case& c : cases) {
        events.clear();
        server.respond(LoopbackHttpServer::response(200, c.body));
        globals->streamBufferCapBytes = c.cap;
        const razuvez::Atom s = newStream();
        const razuvez::Atom made = newRequest(caller, server.url("/d"));
        // A null digest leaves the property untouched, so the cap cases run with no digest check
        // at all.
        if (c.digest)
            set(made, "digest", str(c.digest));
        ASSERT_EQ(scriptLoad(caller, s, made), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events.back(), c.last) << c.name;
    }
    globals->streamBufferCapBytes = kPlayerCap;
}

// A request with a digest takes the library cache's copy of that content
// in place of the network's, once its own URL passed the policy check; a
// copy whose content lost the digest, or a cache the administrator turned
// off, leaves the load to the network.
TEST_F(URLStreamApiTest, DigestRequestsAreServedFromTheLibraryCache)
{
    const std::string library = "signed library bytes";
    CrossDomainCache::Digest digest{};
    // Writes 32 bytes, so the digest array must be at least that long.
    SHA256(reinterpret_cast<const unsigned char*>(library.data()), library.size(), digest.data());
    std::string hex;
    // Two hex digits per byte, the high half first: 0xBA gives "B" and then "A". The 32 bytes
    // become 64 characters.
    for (const uint8_t byte : digest) {
        static constexpr char kDigits[] = "0123456789ABCDEF";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    CrossDomainCache* cache = CrossDomainCache::of(*player);
    ASSERT_NE(cache, nullptr);
    ASSERT_FALSE(cache->folder().empty());
    // The cache names its files after the first 40 of the 64 hex digits. The .swz file holds the
    // content and the .heu file beside it holds the record of its use.
    const std::filesystem::path copy = std::filesystem::path(cache->folder()) / (hex.substr(0, 40) + ".swz");
    const std::filesystem::path record = std::filesystem::path(cache->folder()) / (hex.substr(0, 40) + ".heu");
    // The network offers the same 20 bytes as the cached copy, so the content alone cannot tell
    // the sources apart. The status does, 0 for the copy and 200 for the network, and so does the
    // request count.
    server.respondAlways(LoopbackHttpServer::response(200, library));
    const Journal fromCopy = {"open", "progress 20/20", "httpStatus 0", "complete"};
    const Journal fromNetwork = {"open", "progress 20/20", "httpStatus 200", "complete"};
    struct Case {
        const char* name;
        std::string copyContent;
        bool localFileReadDisable;
        std::string page;
        Journal events;
        size_t serverRequests;
        const char* uses;
    };
    // The order of the cases matters, as the request and use counts add up: requests go 0, 0, 1,
    // 2, 2 and uses 1, 2, 2, 2, 3. The last case still counts a use although its load is denied.
    const Case cases[] = {
        {"the copy", library, false, server.url("/m.swf"), fromCopy, 0, "1"},
        {"the copy again", library, false, server.url("/m.swf"), fromCopy, 0, "2"},
        {"a copy that lost its digest", "tampered bytes", false, server.url("/m.swf"), fromNetwork, 1, "2"},
        {"the cache turned off", library, true, server.url("/m.swf"), fromNetwork, 2, "2"},
        {"policy check denied", library, false, "http://example.com/m.swf", {"httpStatus 0", "securityError 2048"}, 2,
         "3"},
    };
    for (const Case& c : cases) {
        events.clear();
        // Written anew for every case, which puts back the proper content after the case that
        // replaced it.
        writeWholeFile(copy, c.copyContent);
        globals->localFileReadDisable = c.localFileReadDisable;
        SecurityContext* caller = sandbox(c.page);
        const razuvez::Atom s = newStream();
        const razuvez::Atom made = newRequest(caller, server.url("/library.swz"));
        set(made, "digest", str(hex));
        ASSERT_EQ(scriptLoad(caller, s, made), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        EXPECT_EQ(server.requests().size(), c.serverRequests) << c.name;
        // A denied load leaves nothing to read, so the content is compared for completed loads
        // alone.
        if (events.back() == "complete")
            EXPECT_EQ(read(s, "readUTFBytes", {get(s, "bytesAvailable")}), library) << c.name;
        const std::string uses = wholeFile(record);
        // The fields of the record are divided by zero bytes and the use count is the third. The
        // two finds step over the first two zeros, and one character is taken, which is enough for
        // counts up to 9.
        EXPECT_EQ(uses.substr(uses.find('\0', uses.find('\0') + 1) + 1, 1), c.uses) << c.name;
    }
    globals->localFileReadDisable = false;
}

// Bytes a script has read no longer count against the cap.
TEST_F(URLStreamApiTest, TheCapCountsOnlyUnreadBytes)
{
    globals->streamBufferCapBytes = 6;
    // The 12-byte body is twice the cap and arrives in pieces, so the script has the chance to
    // empty the buffer in between. Sent whole, it would pass the cap before any read.
    server.respondDribbled(LoopbackHttpServer::response(200, "abcdefghijkl"), 2, 50);
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom s = newStream();
    std::string taken;
    // Takes everything available at each progress event, so what stays unread never builds up to
    // the full body.
    add(s, "progress", listener("reader", [&](EventObject*) {
            taken += read(s, "readUTFBytes", {get(s, "bytesAvailable")});
        }));
    ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/d"))), "");
    ASSERT_TRUE(loadEnds());
    globals->streamBufferCapBytes = uint64_t(1) << 30;
    // If the cap counted all bytes received, the load would end in ioError after the 6th byte.
    EXPECT_EQ(events.back(), "complete");
    EXPECT_EQ(taken, "abcdefghijkl");
}

TEST_F(URLStreamApiTest, ReadObjectReadsBothEncodings)
{
    struct Case {
        uint32_t encoding;
        std::string bytes;
        const char* value;
    };
    // Both cases give the same text in the two encodings. The explicit lengths keep zero bytes
    // inside the data from cutting the string short.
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
        // Goes through the native load, as nothing about the script's URLRequest matters here.
        ASSERT_EQ(loadAs(caller, s, request(server.url("/o"))), "");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(read(s, "readObject"), c.value) << c.encoding;
    }
}

// A class that readObject reads may call its stream's close, which is
// refused while the read runs, or its load, which goes ahead while the read
// ends on the bytes it began with. Close works again once the read is over,
// also after a read that raised.
TEST_F(URLStreamApiTest, CloseAndLoadInsideReadObject)
{
    loadReentrantClass();
    // Explicit lengths again, because the ints contain zero bytes. This data holds one Reentrant
    // whose int is 7.
    const std::string one("\x0A\x07\x03R\x00\x00\x00\x07", 8);
    // Two Reentrant objects in one array, with the ints 1 and 2. The load is started while the
    // first is being read, so the second shows whether the read keeps to its own bytes.
    const std::string two = std::string("\x09\x05\x01\x0A\x07\x03R\x00\x00\x00\x01", 11) +
                            std::string("\x0A\x01\x00\x00\x00\x02", 6);
    struct Case {
        const char* name;
        std::string bytes;
        const char* call;
        const char* answer;
        std::vector<int32_t> read;
        // What the stream holds once every load ended.
        const char* left;
    };
    // In the first case the 7 is recorded, close raises 2029 and "tail" is still there to read. In
    // the second the data ends before any int. In the third both ints come from the old bytes, and
    // the stream then holds the new response.
    const Case cases[] = {
        {"close inside", one + "tail", "close", "Error #2029", {7}, "tail"},
        {"a read that runs out", one.substr(0, 1), "", "Error #2030", {}, ""},
        {"load inside, the read going on", two, "load", "[object Reentrant],[object Reentrant]", {1, 2}, "new"},
    };
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        server.respond(LoopbackHttpServer::response(200, c.bytes));
        const razuvez::Atom s = newStream();
        ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/o"))), "");
        ASSERT_TRUE(loadEnds());
        // Queued after the first load has ended, so it is there for the load that starts inside
        // the read.
        if (std::string(c.call) == "load")
            server.respond(LoopbackHttpServer::response(200, "new"));
        // Set after the first load and afresh for each case, with an empty list of ints. The
        // request is made in every case, but readExternal uses it for "load" only.
        reentryPlan = ReentryPlan{c.call, s, newRequest(caller, server.url("/next")), {}};
        // Runs as the caller's code because a load started inside the read needs a sandbox;
        // compare the 2000 raised without one.
        const std::string answer = asCaller(caller, [&] { return call(s, "readObject", {}); });
        EXPECT_THAT(answer, ::testing::HasSubstr(c.answer));
        EXPECT_EQ(reentryPlan.read, c.read);
        EXPECT_EQ(text(get(s, "connected")), "true");
        // Removes the lines of the first load, so the loadEnds below waits for the load that was
        // started inside the read.
        events.clear();
        if (std::string(c.call) == "load")
            ASSERT_TRUE(loadEnds());
        EXPECT_EQ(read(s, "readUTFBytes", {get(s, "bytesAvailable")}), c.left);
        // Shows that the refusal of close lasted no longer than the read, whether that read ended
        // normally or raised.
        EXPECT_EQ(read(s, "close"), "undefined");
    }
}

// A request with every HTTP right hears the response's status and headers
// while the response URL of another address is checked again, before any
// of the held bytes shows; others do not hear it.
TEST_F(URLStreamApiTest, TheResponseStatusComesWhileTheResponseUrlIsChecked)
{
    const std::string elsewhere = "http://localhost:" + std::to_string(server.port()) + "/final";
    struct Case {
        const char* name;
        bool httpAll;
        Journal whileHeld;
    };
    const Case cases[] = {
        {"every HTTP right", true, {"open", "httpResponseStatus 200 true " + elsewhere + " X-Answer=yes available 0"}},
        {"without them", false, {"open"}},
    };
    policyChecks.answerAtOnce.reset();
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        server.respond(LoopbackHttpServer::response(302, "", "Location: " + elsewhere + "\r\n"));
        server.respond(LoopbackHttpServer::response(200, "abc", "X-Answer: yes\r\n"));
        const razuvez::Atom s = newStream();
        // The line is put together while the event is being sent, so "available 0" is the state at
        // that moment, before the held bytes are released.
        add(s, "httpResponseStatus", listener("status", [&](EventObject* event) {
                const razuvez::Atom e = event->toAtom();
                const razuvez::Atom headers = get(e, "responseHeaders");
                // The test relies on the server's extra header being the first in the list.
                const razuvez::Atom first = razuvez::atomObject(headers)->getByIndex(0);
                events.push_back("httpResponseStatus " + text(get(e, "status")) + " " + text(get(e, "redirected")) +
                                 " " + text(get(e, "responseURL")) + " " + text(get(first, "name")) + "=" +
                                 text(get(first, "value")) + " available " + text(get(s, "bytesAvailable")));
            }));
        URLStreamLoadRequest made = request(server.url("/data"));
        // The right is set on the native request, which is why the load goes through loadAs.
        made.options[URLStreamRequest::kHttpAll] = c.httpAll;
        ASSERT_EQ(loadAs(caller, s, made), "");
        // This request has no headers of its own, so the redirect asks for nothing and the first
        // held check is already that of the response URL.
        ASSERT_TRUE(eventually([&] {
            turn();
            return policyChecks.held.size() == 1 && object(s)->completePending();
        })) << "the response URL's check, with the bytes in";
        EXPECT_EQ(events, c.whileHeld);
        EXPECT_EQ(policyChecks.targets.back(), elsewhere);
        policyChecks.answerOldest(true);
        // Guards the iterator arithmetic below, which would run past the end if the journal were
        // shorter.
        ASSERT_GE(events.size(), c.whileHeld.size());
        // What the answer released, without the lines already seen: open and the response status
        // are not sent again.
        EXPECT_EQ(Journal(events.begin() + std::ptrdiff_t(c.whileHeld.size()), events.end()),
                  (Journal{"progress 3/3", "httpStatus 200", "complete"}));
    }
}


// A stream is authorised for the sandbox of the code that made it, whoever
// loads it: made by another address's code, its load needs that address's
// policy; made by the server's own code, it needs none.
TEST_F(URLStreamApiTest, TheMakersSandboxIsAuthorisedWhoeverLoads)
{
    // This test needs the player's own policy files, so that the requests for them appear in the
    // server's log.
    player->installPolicyFiles();
    SecurityContext* home = sandbox(server.url("/m.swf"));
    SecurityContext* foreign = sandbox("http://127.0.0.2/other.swf");
    struct Case {
        const char* name;
        SecurityContext* maker;
        SecurityContext* loader;
        Journal events;
        std::vector<std::string> policyFiles;
    } const cases[] = {
        // The server has no policy file: its answer to that is a 404.
        {"made abroad, loaded at home", foreign, home, {"httpStatus 0", "securityError 2048"},
         {"/crossdomain.xml"}},
        {"made at home, loaded abroad", home, foreign, {"open", "progress 2/2", "httpStatus 200", "complete"}, {}},
    };
    for (const Case& c : cases) {
        events.clear();
        // Forgets what the previous case learned about the server's policy, so each case starts
        // without an answer.
        player->policyFiles()->clear();
        server.respondAt("/data", LoopbackHttpServer::response(200, "ok"));
        const size_t asked = server.requests().size();
        // The maker's sandbox is fixed here; the loader differs in both cases, and the results
        // follow the maker.
        const razuvez::Atom s = newStream(c.maker);
        ASSERT_EQ(scriptLoad(c.loader, s, newRequest(c.loader, server.url("/data"))), "") << c.name;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
        std::vector<std::string> fetched;
        const std::vector<vyr::RecordedHttpRequest> requests = server.requests();
        for (size_t i = asked; i < requests.size(); ++i) {
            // Leaves out the load's own request. What remains are the policy fetches:
            // /crossdomain.xml for the foreign maker and none for the home one.
            if (requests[i].target != "/data")
                fetched.push_back(requests[i].target);
        }
        EXPECT_EQ(fetched, c.policyFiles) << c.name;
    }
}

// The check names the request's own headers, and only a request that has
// some asks for them; a stream closed while its check waits hears nothing
// of the answer and sends nothing.
TEST_F(URLStreamApiTest, TheCheckCarriesHeaderNamesAndAClosedStreamIgnoresItsAnswer)
{
    policyChecks.answerAtOnce.reset();
    SecurityContext* caller = sandbox("http://127.0.0.2/m.swf");
    struct Case {
        const char* header;
        std::vector<std::string> names;
        bool allowed;
    } const cases[] = {
        {"", {}, true},
        {"X-Custom: 1", {"X-Custom"}, true},
        {"X-Custom: 1", {"X-Custom"}, false},
    };
    for (const Case& c : cases) {
        events.clear();
        // Cleared so that the comparison below sees this case's check alone.
        policyChecks.headerNames.clear();
        const razuvez::Atom s = newStream();
        ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, server.url("/data"), c.header)), "") << c.header;
        ASSERT_TRUE(eventually([&] {
            turn();
            return policyChecks.held.size() == 1;
        })) << c.header;
        // The outer list has one entry, so this also proves that a single check was made; for a
        // request without headers that entry is an empty list.
        EXPECT_EQ(policyChecks.headerNames, std::vector<std::vector<std::string>>{c.names}) << c.header;
        EXPECT_EQ(read(s, "close"), "undefined");
        // The check outlives the stream's close, because the checks object retained it. Its answer
        // must then find no load to continue.
        policyChecks.answerOldest(c.allowed);
        // A few turns give a request or an event that was wrongly set going the time to appear.
        for (int i = 0; i < 3; ++i)
            turn();
        EXPECT_TRUE(events.empty()) << c.header;
    }
    EXPECT_TRUE(server.requests().empty());
}

// A file URL is read through the player's file manager; a file it cannot
// open ends in 2032; either way the status told is 0.
TEST_F(URLStreamApiTest, ALocalFileIsReadThroughTheFileManager)
{
    // The process id keeps parallel runs from using the same file.
    const std::string path = "/tmp/URLStreamApiTest_local_" + std::to_string(getpid()) + ".bin";
    {
        // The inner block closes the stream, so the bytes are on disk before the player opens the
        // file.
        std::ofstream file(path, std::ios::binary);
        file << "local bytes";
    }
    SecurityContext* caller = sandbox("file:///tmp/m.swf", kSandboxLocalWithFile);
    struct Case {
        std::string url;
        Journal events;
    } const cases[] = {
        {"file://" + path, {"open", "progress 11/11", "httpStatus 0", "complete"}},
        {"file://" + path + ".missing", {"httpStatus 0", "ioError 2032"}},
    };
    for (const Case& c : cases) {
        events.clear();
        const razuvez::Atom s = newStream();
        ASSERT_EQ(scriptLoad(caller, s, newRequest(caller, c.url)), "") << c.url;
        ASSERT_TRUE(loadEnds()) << c.url;
        EXPECT_EQ(events, c.events) << c.url;
    }
    std::remove(path.c_str());
}

} // namespace
} // namespace coreplayer::api
