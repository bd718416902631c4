// A Sound's URL loads over the loopback server, as the code of a movie of a
// chosen sandbox: the events of a load with its tags, refusals through the
// policy checks, failed loads, the load's errors, the length while loading
// and a sound heard as its bytes arrive. The MP3 files are the project's
// fixtures, encoded by lame at build time.

#include <gmock/gmock.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Eventually.h"
#include "LoopbackHttpServer.h"
#include "api/media/SoundChannelObject.h"
#include "api/media/SoundObject.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "player/net/policy/PolicyFileManager.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/net/PolicyCheckRequest.h"
#include "player/core/net/PolicyFileChecks.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "tests/StreamBytes.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/player/media/sound/SoundOutputDouble.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"

namespace coreplayer::api {
namespace {

using vyr::LoopbackHttpServer;
using Journal = std::vector<std::string>;

// newSound() listens for each of these, and the names reach note() unchanged, so a type added here
// shows up in the journals the tests compare word for word.
constexpr const char* kSoundEventTypes[] = {"open", "progress", "id3", "complete", "ioError", "securityError"};

// Returned as a string, not a byte vector, so that tags can be joined in front and behind and the
// whole used as a response body; the zero bytes inside survive because the stream, not a C string,
// gives the length.
std::string mp3Fixture(const char* name)
{
    std::ifstream in(std::string(VYR_MP3_FIXTURES) + "/" + name + ".mp3", std::ios::binary);
    return vyr::test::streamBytes<std::string>(in);
}

// An ID3 tag of version 2.3 at the start of a file: one text frame.
std::string startTag(const std::string& frameId, const std::string& text)
{
    // The zero byte in front of the text is the frame's encoding mark and belongs to its body, so
    // it counts in the frame's size: "Start title" has 11 characters and a body of 12 bytes.
    const std::string body = std::string(1, '\0') + text;
    const size_t frameSize = body.size();
    std::string frame = frameId;
    // Version 2.3 writes a frame's size as a plain big-endian 32-bit number, eight bits a byte: 12
    // becomes 00 00 00 0c.
    for (int shift = 24; shift >= 0; shift -= 8)
        frame += char((frameSize >> shift) & 0xff);
    // Two zero flag bytes close the ten-byte frame header before the body.
    frame += std::string(2, '\0') + body;
    std::string tag = "ID3";
    tag += char(3);
    tag += char(0);
    tag += char(0);
    // Unlike the frame's size, the tag's size carries seven bits a byte, the top bit clear, and
    // leaves out the tag's own ten-byte header. For "Start title" it is 4 + 4 + 2 + 12 = 22,
    // written 00 00 00 16.
    for (int shift = 21; shift >= 0; shift -= 7)
        tag += char((frame.size() >> shift) & 0x7f);
    return tag + frame;
}

// The 128-byte tag at the end of a file, its fields padded with spaces.
std::string endTag(const std::string& song, const std::string& artist)
{
    // Pads a short text and cuts a long one, so each field keeps its width and the fields after it
    // stay at their fixed offsets.
    const auto field = [](std::string text, size_t width) {
        text.resize(width, ' ');
        return text;
    };
    // The widths must add up to 128, since a reader finds this tag by counting back from the end
    // of the file: 3 + 30 + 30 + 30 + 4 + 28 + 3. The zero before the last two bytes marks the
    // first of them as a track number, here 7; the last is the genre, 12, which the tag test reads
    // back as text.
    return "TAG" + field(song, 30) + field(artist, 30) + field("Album", 30) + field("1999", 4) + field("", 28)
           + std::string(1, '\0') + char(7) + char(12);
}

// The stream checks no sandbox rule decides, answered at once as set.
class SoundPolicyChecks : public PolicyFileChecks {
public:
    void checkPolicyAccess(PolicyCheckRequest& request) override
    {
        // A request without a target text is recorded as an empty string, because a std::string
        // cannot be made from null.
        targets.push_back(request.targetUrl().text() ? request.targetUrl().text() : "");
        // Completing inside the call means that a load never has to wait for a later turn to get
        // this answer.
        request.complete(allow);
    }
    void loadPolicyFile(const char*, SecurityContext*) override {}

    // Refusal is the default, so a check that reaches this double grants nothing unless a test
    // says so.
    bool allow = false;
    std::vector<std::string> targets;
};

// Keeps each console message as one line, "id firstUrl secondUrl", so that a test can compare the
// messages with a list.
class SoundLoadConsole : public DebuggerConsole {
public:
    void consoleMessage(int32_t id, const char*, const char* firstUrl, const char* secondUrl) override
    {
        // A missing URL becomes "-", which keeps the positions in the line fixed and avoids making
        // a string from null.
        lines.push_back(std::to_string(id) + " " + (firstUrl ? firstUrl : "-") + " " + (secondUrl ? secondUrl : "-"));
    }
    std::vector<std::string> lines;
};

class SoundLoadRootMovie : public RootMovieInfo {
public:
    // Left writable so that one test can run the same load under SWF 9 and SWF 10; it must be set
    // before the load it is meant for.
    int32_t version = 10;
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
};

// The player with a real loader host and loopback server, but with doubles for the stream policy
// checks, the root movie and the sound output. A test makes a sandbox, a Sound journalled into
// events and a load, then drives the player with turn() or loadEnds(); the load's events arrive in
// those turns, not inside the load call.
class SoundLoadApiTest : public EventApiFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the player set up below is the one it provides.
        EventApiFixture::SetUp();
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        player->seams().policyFileChecks = &policyChecks;
        player->setRootMovie(&rootMovie);
        PlayerSoundMixer::install(&SoundMixPlayerLink::instance());
        // A mixer left from before is shut down ahead of the change of factory, since output()
        // treats the process mixer's output as the double and must not meet one made by another
        // factory.
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(soundtest::SoundOutputDouble::make);
        showTree();
    }

    void TearDown() override
    {
        // Sounds stop while the mixer link is still installed and the player still has its loader
        // host and root movie.
        player->stopSounds();
        PlayerSoundMixer::install(nullptr);
        SoundMix::shutdownProcessMixer();
        SoundMix::installOutputFactory(nullptr);
        // The player holds plain pointers to members of this fixture, and those members are
        // destroyed before the base class's. The pointers are cleared here, before the base's own
        // teardown runs.
        player->setRootMovie(nullptr);
        player->seams().policyFileChecks = nullptr;
        player->loading().loaderHost = nullptr;
        EventApiFixture::TearDown();
    }

    SecurityContext* sandbox(const std::string& url)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             kSandboxRemote, 10, true, false));
    }

    // The body as the code of a movie of the sandbox: its answer as text,
    // or the error it raised.
    std::string asCaller(SecurityContext* caller, const std::function<razuvez::Atom()>& body)
    {
        // The code context is given this object's address, so it has to outlive the body's run; it
        // does, being declared outside the callback.
        CallerMovie movieOfCaller(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        // The scope is opened inside the callback, so an error raised by the body leaves the
        // caller's context before outcome() turns it into text.
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    razuvez::Atom str(const std::string& value) { return core->newStringFromUtf8CString(value.c_str())->toAtom(); }

    razuvez::Atom newApiObject(uint32_t classId, std::initializer_list<razuvez::Atom> arguments)
    {
        razuvez::VmObject* madeClass = toplevel->apiClass(classId);
        // Slot 0 holds the class itself as the receiver and the arguments follow from slot 1, so
        // four slots allow at most three arguments. The count passed on leaves the receiver out: a
        // request header made from a name and a value gives argc 2 with three slots filled.
        razuvez::Atom argv[4] = {madeClass->toAtom()};
        int32_t argc = 0;
        for (razuvez::Atom argument : arguments)
            argv[++argc] = argument;
        return hold(razuvez::atomObject(madeClass->construct(argc, argv)))->toAtom();
    }

    void set(razuvez::Atom object, const char* name, razuvez::Atom value)
    {
        // An error fails the test without stopping it, as this helper returns nothing a caller
        // could check.
        const RaisedError error = raised([&] { toplevel->setPublicProperty(object, core->internCString(name), value); });
        EXPECT_FALSE(error.raised) << error.text;
    }

    // A Sound without a load whose events are journalled ("progress" once
    // for a run of them), made by the caller's code.
    razuvez::Atom newSound(SecurityContext* caller)
    {
        // asCaller() answers with text only, so the object itself comes out through this captured
        // variable.
        razuvez::Atom made = razuvez::undefinedAtom;
        asCaller(caller, [&] { return made = newApiObject(classes::zephyl_media_Sound, {}); });
        names[razuvez::atomObject(made)] = "sound";
        // The listeners capture the sound by value because they run long after this method has
        // returned; note() needs it to read the length.
        for (const char* type : kSoundEventTypes)
            add(made, type, listener(type, [this, type, made](EventObject* event) { note(type, made, event); }));
        return made;
    }

    void note(const char* type, razuvez::Atom sound, EventObject* event)
    {
        const razuvez::Atom e = event->toAtom();
        std::string line = type;
        // The error's number joins the line, as in "ioError 2032", which is why loadEnds()
        // compares only the beginning of such lines.
        if (line == "ioError" || line == "securityError")
            line += " " + text(get(e, "errorID"));
        if (line == "progress") {
            // Read on each progress event, before the repeat check below can return, so the value
            // kept is that of the last one and not of the first in its run.
            lengthAtLastProgress = core->convertToNumber(get(sound, "length"));
            // How many progress events come depends on how the bytes arrive, so a run is written
            // once to keep the journals comparable. A progress after another kind of event is
            // written again.
            if (!events.empty() && events.back() == "progress")
                return;
        }
        events.push_back(line);
    }

    razuvez::Atom request(const std::string& url) { return newApiObject(classes::zephyl_net_URLRequest, {str(url)}); }

    // The load as the caller's code: "" or the error raised.
    std::string load(SecurityContext* caller, razuvez::Atom sound, razuvez::Atom madeRequest)
    {
        // A load that raises nothing returns undefined, which outcome() gives as a word; it
        // becomes an empty string so that tests can compare with "".
        const std::string answer = asCaller(caller, [&] { return call(sound, "load", {madeRequest}); });
        return answer == "undefined" ? "" : answer;
    }

    void turn()
    {
        // One turn hands on what the streams have received, then runs the player's asynchronous
        // work, then the policy files.
        player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
        player->serviceAsync(20);
        // The manager is null in tests that never call installPolicyFiles().
        if (PolicyFileManager* files = player->policyFiles())
            files->service();
    }

    // The player's turns until the load ends.
    bool loadEnds()
    {
        // Looks at the last event alone. A test that runs several loads must clear events before
        // each, or the "complete" of the one before would end the wait at once.
        return eventually([&] {
            turn();
            if (events.empty())
                return false;
            const std::string& last = events.back();
            return last == "complete" || last.starts_with("ioError") || last.starts_with("securityError");
        });
    }

    // Valid only while a process mixer exists whose output came from the factory installed in
    // SetUp().
    soundtest::SoundOutputDouble& output() { return soundtest::SoundOutputDouble::of(SoundMix::processMixer()->output()); }

    // An empty buffer counts as silent too.
    static bool silent(const std::vector<int16_t>& samples)
    {
        for (int16_t sample : samples) {
            if (sample != 0)
                return false;
        }
        return true;
    }

    Journal events;
    // Negative until a progress event has been seen, so it cannot pass for a measured length.
    double lengthAtLastProgress = -1;
    LoopbackHttpServer server;
    SoundPolicyChecks policyChecks;
    SoundLoadRootMovie rootMovie;
    // The player is given the raw pointer, which TearDown() takes back before this owner lets the
    // host go.
    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
};

// A tagged file: "open", "id3" for the start tag, the progress, "id3" for
// the end tag before "complete"; the tags' fields, the later tag's frames
// over the end tag's. While the bytes were loading the length counted
// frames at 44100 Hz over the file's own rate below SWF 10, as
// milliseconds from SWF 10 on.
TEST_F(SoundLoadApiTest, ALoadToldItsEventsAndTags)
{
    // The two titles differ so that songName shows which tag won, while the artist stands in the
    // end tag alone and shows that its fields are kept where the start tag has none.
    const std::string file = startTag("TIT2", "Start title") + mp3Fixture("stereo-22050") + endTag("End title", "Artist");
    for (const int32_t version : {9, 10}) {
        events.clear();
        // Set before the sound is made and loaded, so the whole load runs under one version.
        rootMovie.version = version;
        server.respond(LoopbackHttpServer::response(200, file));
        SecurityContext* caller = sandbox(server.url("/m.swf"));
        const razuvez::Atom sound = newSound(caller);
        ASSERT_EQ(load(caller, sound, request(server.url("/song.mp3"))), "");
        EXPECT_TRUE(events.empty()) << "nothing before the player's next turn";
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(events, (Journal{"open", "id3", "progress", "id3", "complete"})) << version;
        const double length = core->convertToNumber(get(sound, "length"));
        EXPECT_NEAR(length, 1000, 100);
        // The fixture's rate is 22050 Hz, so below SWF 10 the factor is 44100 / 22050 = 2: a sound
        // of about 1000 ms reads about 2000 at the last progress and about 1000 once complete.
        // From SWF 10 on both readings agree.
        EXPECT_DOUBLE_EQ(lengthAtLastProgress, version < 10 ? 2 * length : length) << version;
        const razuvez::Atom id3 = get(sound, "id3");
        EXPECT_EQ(text(get(id3, "songName")), "Start title");
        EXPECT_EQ(text(get(id3, "artist")), "Artist");
        EXPECT_EQ(text(get(id3, "genre")), "12");
        EXPECT_EQ(asCaller(caller, [&] { return get(sound, "url"); }), server.url("/song.mp3"));
        EXPECT_EQ(text(get(sound, "isBuffering")), "false");
    }
}

// Failed answers end in ioError 2032; the server's policy file decides an
// upload-like body and headers of the request's own: securityError 2049
// and 2170 when it does not grant them, and the load goes on when it does.
TEST_F(SoundLoadApiTest, FailuresAndRefusalsEndWithTheirEvents)
{
    // From here on turn() also services the policy files, which the refusal and grant cases depend
    // on.
    player->installPolicyFiles();
    const auto policy = [](const std::string& grants) {
        return LoopbackHttpServer::response(200, "<cross-domain-policy>" + grants + "</cross-domain-policy>",
                                            "Content-Type: text/xml\r\n");
    };
    // A page beginning with "/" is taken on the loopback server, the same origin as the sound;
    // another is used as it stands and makes the load cross-domain. The flag chooses which policy
    // file the server offers.
    struct Case {
        const char* name;
        std::string answer;
        const char* page;
        const char* method;
        const char* header;
        bool allow;
        Journal events;
    };
    const std::string file = mp3Fixture("short-stereo-44100");
    // The 404 case still has "open" and "progress" because its short body arrives before the
    // failure is told, while the refused cases end before the stream is opened and journal the one
    // event.
    const Case cases[] = {
        {"not found", LoopbackHttpServer::response(404, "gone"), "/m.swf", "GET", "", false,
         {"open", "progress", "ioError 2032"}},
        {"upload refused", LoopbackHttpServer::response(200, file), "http://example.com/m.swf", "POST", "", false,
         {"securityError 2049"}},
        {"headers refused", LoopbackHttpServer::response(200, file), "http://example.com/m.swf", "GET", "X-Custom",
         false, {"securityError 2170"}},
        {"headers allowed", LoopbackHttpServer::response(200, file), "http://example.com/m.swf", "GET", "X-Custom",
         true, {"open", "progress", "complete"}},
    };
    for (const Case& c : cases) {
        events.clear();
        // The cases share one server, so a policy file remembered from one would decide the next:
        // "headers allowed" would still meet the refusal of "headers refused".
        player->policyFiles()->clear();
        // The granting file needs both lines, one for access to the data and one for sending the
        // custom header. The other file is valid but names a different domain, so the refusal
        // comes from its content and not from a missing file.
        server.respondAt("/crossdomain.xml",
                         policy(c.allow ? "<allow-access-from domain=\"example.com\"/>"
                                          "<allow-http-request-headers-from domain=\"example.com\" headers=\"X-Custom\"/>"
                                        : "<allow-access-from domain=\"other.example\"/>"));
        server.respond(c.answer);
        const std::string page = c.page[0] == '/' ? server.url(c.page) : c.page;
        SecurityContext* caller = sandbox(page);
        const razuvez::Atom sound = newSound(caller);
        const razuvez::Atom made = request(server.url("/s.mp3"));
        set(made, "method", str(c.method));
        // A multipart body whose part has a filename is what makes this POST look like an upload.
        if (std::string(c.method) == "POST") {
            set(made, "contentType", str("multipart/form-data; boundary=x"));
            set(made, "data", str("--x\r\nContent-Disposition: form-data; name=\"f\"; filename=\"a.txt\"\r\n\r\nabc\r\n--x--\r\n"));
        }
        if (*c.header) {
            razuvez::ArrayObject* headers = razuvez::ArrayClass::of(toplevel)->newArray(1);
            const razuvez::Atom header = newApiObject(classes::zephyl_net_URLRequestHeader, {str(c.header), str("1")});
            headers->push(&header, 1);
            set(made, "requestHeaders", headers->toAtom());
        }
        // An upload is sent only while a user's event runs.
        player->userActions().userEventActive = std::string(c.method) == "POST";
        ASSERT_EQ(load(caller, sound, made), "") << c.name;
        // Put back right after the call, so that the turns which finish the load run without a
        // user's event.
        player->userActions().userEventActive = false;
        ASSERT_TRUE(loadEnds()) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

// What a load refuses at once: a second load while one runs and after it
// completed, a digest, closing without a load.
TEST_F(SoundLoadApiTest, TheLoadsErrorsAreRaisedAtOnce)
{
    // Several loads are open at once and may ask in any order, so the same answer serves them all.
    server.respondAlways(LoopbackHttpServer::response(200, mp3Fixture("short-stereo-44100")));
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom loading = newSound(caller);
    // No turn() follows until the cases have been gathered, so this load is certain to be still
    // running when the second one is tried on the same sound.
    ASSERT_EQ(load(caller, loading, request(server.url("/a.mp3"))), "");
    const razuvez::Atom withDigest = request(server.url("/b.mp3"));
    set(withDigest, "digest", str(std::string(64, 'a')));
    const razuvez::Atom closed = newSound(caller);
    ASSERT_EQ(load(caller, closed, request(server.url("/c.mp3"))), "");
    const razuvez::Atom unloaded = newSound(caller);
    const razuvez::Atom digested = newSound(caller);
    struct Case {
        const char* name;
        std::string answer;
        const char* expected;
    };
    // The elements of a braced list are evaluated from left to right, so the calls run in the
    // order written. "close while loading" must come before "close again", which expects the load
    // to be gone.
    const Case cases[] = {
        {"a second load while loading", load(caller, loading, request(server.url("/a.mp3"))), "Error #2037"},
        {"a digest", load(caller, digested, withDigest), "Error #2042"},
        {"close without a load", asCaller(caller, [&] { return call(unloaded, "close", {}); }), "Error #2029"},
        {"close while loading", asCaller(caller, [&] { return call(closed, "close", {}); }), "undefined"},
        {"close again", asCaller(caller, [&] { return call(closed, "close", {}); }), "Error #2029"},
    };
    for (const Case& c : cases)
        EXPECT_THAT(c.answer, ::testing::HasSubstr(c.expected)) << c.name;
    // Three sounds journal into the same list. The refused load and the closed one must add
    // nothing, or the exact comparison below fails.
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events, (Journal{"open", "progress", "complete"})) << "only the load still open is heard of";
    EXPECT_THAT(load(caller, loading, request(server.url("/a.mp3"))), ::testing::HasSubstr("Error #2037"))
        << "after the load completed";
}

// A sound played while its bytes arrive plays silence while it buffers,
// then its sound.
TEST_F(SoundLoadApiTest, ASoundPlayedWhileLoadingWaitsForItsBytes)
{
    const std::string file = mp3Fixture("stereo-44100");
    // The answer is sent in pieces, so that play() below falls while part of the file is still to
    // come.
    server.respondDribbled(LoopbackHttpServer::response(200, file), 2000, 300);
    SecurityContext* caller = sandbox(server.url("/m.swf"));
    const razuvez::Atom sound = newSound(caller);
    ASSERT_EQ(load(caller, sound, request(server.url("/s.mp3"))), "");
    // Waits for the first progress and no further: some bytes are there, but the load is not
    // complete.
    ASSERT_TRUE(eventually([&] {
        turn();
        return !events.empty() && events.back() == "progress";
    }));
    const razuvez::Atom channel = hold(razuvez::atomObject(call(sound, "play", {})))->toAtom();
    ASSERT_NE(static_cast<SoundChannelObject*>(razuvez::atomObject(channel))->channel(), nullptr);
    // Channels are started separately from play(), so this has to run before the output is asked
    // for a buffer.
    SoundMix::processMixer()->startDeferredChannels(player);
    EXPECT_EQ(text(get(sound, "isBuffering")), "true");
    EXPECT_TRUE(silent(output().playNext()));
    // Nothing is taken from the output while the rest loads, so the buffers below are the first
    // after the bytes are complete.
    ASSERT_TRUE(loadEnds());
    EXPECT_EQ(events.back(), "complete");
    SoundMix::processMixer()->startDeferredChannels(player);
    bool heard = false;
    // The sound may begin with quiet samples or a late start, so up to eight buffers are tried and
    // the first audible one ends the search.
    for (int32_t i = 0; i < 8 && !heard; ++i)
        heard = !silent(output().playNext());
    EXPECT_TRUE(heard);
}

// Web content's load redirected to a local file fails, and an attached
// debugger is told why; a redirect to the web goes on.
TEST_F(SoundLoadApiTest, ALoadRedirectedToALocalFileFails)
{
    const std::string file = mp3Fixture("short-stereo-44100");
    const std::string localPath = ::testing::TempDir() + "SoundRedirect-" + std::to_string(getpid()) + ".mp3";
    // The temporary stream is closed at the end of the statement, so the whole file is on disk
    // before a load can reach it. It holds a playable sound, so the failure expected below cannot
    // come from a missing or broken file.
    std::ofstream(localPath, std::ios::binary) << file;
    const std::string localUrl = "file://" + localPath;
    SoundLoadConsole console;
    // The player keeps the address of a local object, which is why it is cleared again before the
    // test returns.
    player->seams().debuggerConsole = &console;
    struct Case {
        const char* name;
        std::string location;
        Journal events;
        std::vector<std::string> console;
    };
    // The console line names the page that loaded and then the refused target. The redirect to the
    // web expects an empty list, which shows that the message belongs to the refusal and not to
    // redirects as such.
    const Case cases[] = {
        {"to a local file", localUrl, {"ioError 2032"}, {"51 " + server.url("/m.swf") + " " + localUrl}},
        {"to the web", server.url("/moved.mp3"), {"open", "progress", "complete"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        console.lines.clear();
        server.respond(LoopbackHttpServer::response(302, "", "Location: " + c.location + "\r\n"));
        // The file is queued as a second answer only where the redirect is followed. After the
        // local redirect it would stay unused and be served to the next case in place of that
        // case's own redirect.
        if (c.location != localUrl)
            server.respond(LoopbackHttpServer::response(200, file));
        SecurityContext* caller = sandbox(server.url("/m.swf"));
        const razuvez::Atom sound = newSound(caller);
        ASSERT_EQ(load(caller, sound, request(server.url("/s.mp3"))), "");
        ASSERT_TRUE(loadEnds());
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(console.lines, c.console);
    }
    player->seams().debuggerConsole = nullptr;
    std::remove(localPath.c_str());
}

} // namespace
} // namespace coreplayer::api
