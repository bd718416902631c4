// The player's URL request queue: what it takes, what a later request
// replaces, how a run checks, opens or refuses each request, and that
// teardown opens nothing.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/core/net/LevelName.h"
#include "player/net/security/SecurityContext.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "tests/player/core/RecordingPlayer.h"
#include "tests/player/core/SpanJournal.h"
#include "tests/player/core/legacy/RecordingLegacyTargets.h"
#include "tests/player/core/net/RequestDoubles.h"
#include "tests/player/core/net/UrlAccessFixture.h"
#include "tests/vm/gc/HeldObjects.h"

namespace coreplayer {
namespace {

// Drives the player's request queue with recording doubles for opened URLs and older-engine
// objects, and judges it by the list left in the queue and by the text written to the shared
// journal. A test builds requests with request(), hands them to queueUrlRequest and then calls
// doUrlRequests: false carries them out, true empties the queue between cases. Journal entries
// stand in the order things happened, so one comparison checks both what was done and when.
// contextOf supplies the sandboxes that decide what a request may do. The last test checks
// parseLevelName alone and needs no player.
class UrlRequestQueueTest : public RecordingPlayerFixture {
protected:
    void SetUp() override
    {
        // The base goes first because the player must exist before its legacyTargets can be set
        // below.
        RecordingPlayerFixture::SetUp();
        held.emplace(gc);
        web = contextOf("http://a.example/m.swf", kSandboxRemote);
        player->loading().legacyTargets = &legacy;
    }

    // Undoes SetUp in reverse. The player stops pointing at the fixture's double and the held
    // contexts are let go while the base's player and collector are still in place.
    void TearDown() override
    {
        player->loading().legacyTargets = nullptr;
        held.reset();
        RecordingPlayerFixture::TearDown();
    }

    // Puts an OpeningPlayer in place of the base's player. The cast in opening() is valid only
    // because of this override, so the two must change together.
    RecordingPlayer* constructPlayer(host::RunLoop* wakes, CorePlayer* rootPlayer) override
    {
        return new OpeningPlayer(globals.get(), gc, journal, wakes, rootPlayer);
    }
    OpeningPlayer& opening() { return static_cast<OpeningPlayer&>(*player); }

    // Builds a sandbox record and a context that share one URL resolution, and has held keep both.
    // The record is passed for both record arguments of the context. The trust mark goes on the
    // record, not on the context, so it has to be set through the pointer kept here.
    SecurityContext* contextOf(const char* url, int32_t sandboxType, bool trusted = false, int32_t swfVersion = 10)
    {
        const UrlResolution resolution = UrlResolution::fromString(url, nullptr);
        auto* record = held->hold(new (gc, SecurityContext::kAllocFlags) SecurityDomainRecord(nullptr, sandboxType, resolution, true));
        if (trusted)
            record->markPlayerSettings();
        return held->hold(new (gc, SecurityContext::kAllocFlags)
                             SecurityContext(nullptr, resolution, swfVersion, true, false, record, record));
    }

    // Makes a request that is ready to queue. Once it has been passed to queueUrlRequest the tests
    // no longer delete it. A null context means web here, so a test that wants a request with no
    // context must clear securityContext afterwards, as toNowhere does.
    URLRequest* request(const char* url, const char* target, int32_t flags, SecurityContext* context = nullptr)
    {
        auto* made = new URLRequest(*player);
        made->url = url;
        made->target = target;
        made->flags = flags;
        made->securityContext = context ? context : web;
        // Remote content opens windows only for the user.
        made->userInitiated = true;
        return made;
    }

    // Walks the linked list from the head without changing it, so the result shows both which
    // requests are pending and their order.
    std::vector<std::string> queuedUrls() const
    {
        std::vector<std::string> urls;
        for (const URLRequest* r = player->urlRequests().head(); r; r = r->next)
            urls.push_back(r->url);
        return urls;
    }

    // An optional, so that TearDown can end the holds before the base fixture is torn down rather
    // than when the members are destroyed.
    std::optional<TVgc::HeldObjects> held;
    SecurityContext* web = nullptr;
    RecordingLegacyTargets legacy{journal};
};

// The limit is exclusive: 8191 characters pass and 8192 do not. Empty header text passes, and a
// null request is answered with false.
TEST_F(UrlRequestQueueTest, HeaderTextShorterThan8192CharactersIsQueued)
{
    const struct {
        size_t length;
        bool queued;
    } cases[] = {{0, true}, {8191, true}, {8192, false}, {20000, false}};
    for (const auto& c : cases) {
        URLRequest* r = request("http://a.example/x", "_blank", URLRequest::kGet);
        r->headers.assign(c.length, 'h');
        EXPECT_EQ(player->queueUrlRequest(r), c.queued) << c.length;
        // Emptying the queue here keeps a request of one case from being pending in the next.
        player->doUrlRequests(true);
    }
    EXPECT_FALSE(player->queueUrlRequest(nullptr));
}

// Queues "a" and then "b" with the same target and flags. A result of {"b"} means the second took
// the first's place, and {"a", "b"} means both stay pending. Which one happens depends on the root
// movie's version, the flags, and whether the target is a window name, a path or an object.
TEST_F(UrlRequestQueueTest, ALaterRequestReplacesAPendingOneByVersionAndKind)
{
    const ScriptAtom vars = legacy.add("vars", RecordingLegacyTargets::kLoadVars, web);
    JournalMovie clip{journal, "clip"};
    // With this entry the name resolves to a clip, so the version 9 case that would replace a
    // window request keeps both instead.
    legacy.clips["_root.clip"] = &clip;
    const struct {
        const char* name;
        int32_t version;
        int32_t flags;
        const char* target;
        bool byObject;
        std::vector<std::string> queued;
    } cases[] = {
        {"SWF 9 sends to one window", 9, URLRequest::kGet, "w", false, {"b"}},
        {"SWF 8 sends to one window", 8, URLRequest::kGet, "w", false, {"a", "b"}},
        {"SWF 8 loads into one path", 8, URLRequest::kTargetIsPath, "w", false, {"b"}},
        {"SWF 8 path loads with more flags", 8, 0xC0, "w", false, {"a", "b"}},
        {"a name that reaches a clip", 9, URLRequest::kGet, "_root.clip", false, {"a", "b"}},
        {"SWF 7 variable loads into one object", 7, 0xC0, "", true, {"a", "b"}},
        {"SWF 7 stream loads 0x800", 7, URLRequest::kStreamLoad800, "", true, {"b"}},
        {"SWF 7 stream loads 0x1000", 7, URLRequest::kStreamLoad1000, "", true, {"b"}},
        {"SWF 7 stream loads 0x4000", 7, URLRequest::kStreamLoad4000, "", true, {"b"}},
        {"SWF 8 variable loads into one object", 8, 0xC0, "", true, {"b"}},
    };
    for (const auto& c : cases) {
        // The version is set before queueing because replacement is decided at that moment: the
        // list is compared before any run.
        rootInfo.version = c.version;
        for (const char* url : {"a", "b"}) {
            URLRequest* r = request(url, c.target, c.flags);
            if (c.byObject)
                r->setTargetObject(vars);
            EXPECT_TRUE(player->queueUrlRequest(r));
        }
        EXPECT_EQ(queuedUrls(), c.queued) << c.name;
        player->doUrlRequests(true);
    }
    // Covers requests that were replaced as well as those dropped by the emptying run. Either path
    // has to give back its reference to the object.
    EXPECT_EQ(legacy.object(vars).references, 0) << "every request let its object go";
}

// Replacement keeps the position. "c" takes the slot of "a" at the head, giving c, b. Then "d" is
// appended and "e" takes its slot at the tail, giving c, b, e. The two ends are where relinking is
// easiest to get wrong.
TEST_F(UrlRequestQueueTest, AReplacementTakesThePlaceOfThePendingRequest)
{
    rootInfo.version = 9;
    player->queueUrlRequest(request("a", "one", URLRequest::kGet));
    player->queueUrlRequest(request("b", "two", URLRequest::kGet));
    player->queueUrlRequest(request("c", "one", URLRequest::kGet));
    player->queueUrlRequest(request("d", "three", URLRequest::kGet));
    player->queueUrlRequest(request("e", "three", URLRequest::kGet));
    EXPECT_EQ(queuedUrls(), (std::vector<std::string>{"c", "b", "e"}));
    // The replaced tail must end the list, with no link left to the request it displaced.
    EXPECT_EQ(player->urlRequests().head()->next->next->next, nullptr);
}

// The bar goes by the URL a request resolves to. "x.txt" has no scheme of its own, yet it is
// dropped for localMovie because that movie's URL is a file, even though its sandbox type is
// remote. A trusted record or the application sandbox lifts the bar, and with the setting off even
// web may queue a file.
TEST_F(UrlRequestQueueTest, LocalFilesAreDroppedWhileTheSettingsBarThem)
{
    SecurityContext* localMovie = contextOf("file:///movies/m.swf", kSandboxRemote);
    SecurityContext* trusted = contextOf("http://t.example/m.swf", kSandboxRemote, true);
    SecurityContext* application = contextOf("app:/m.swf", kSandboxApplication);
    const struct {
        bool barred;
        SecurityContext* context;
        const char* url;
        bool queued;
    } cases[] = {
        {true, web, "file:///etc/passwd", false},
        {true, web, "http://a.example/x.txt", true},
        {true, localMovie, "x.txt", false},
        {false, web, "file:///etc/passwd", true},
        {true, trusted, "file:///etc/passwd", true},
        {true, application, "file:///etc/passwd", true},
    };
    for (const auto& c : cases) {
        globals->localFileReadDisable = c.barred;
        EXPECT_EQ(player->queueUrlRequest(request(c.url, "_blank", URLRequest::kGet, c.context)), c.queued) << c.url;
        player->doUrlRequests(true);
    }
}

// A run covers what was pending when it began. The hook queues the second request while the first
// is being opened, and the first run must leave it in the queue, so a request that keeps queueing
// others cannot hold a run forever.
TEST_F(UrlRequestQueueTest, RequestsQueuedDuringARunWaitForTheNextRun)
{
    opening().onOpen = [&](const std::string& url) {
        if (url == "http://a.example/first")
            player->queueUrlRequest(request("http://a.example/second", "_blank", URLRequest::kGet));
    };
    player->queueUrlRequest(request("http://a.example/first", "_blank", URLRequest::kGet));
    player->doUrlRequests(false);
    EXPECT_EQ(journal, (Journal{"open http://a.example/first into _blank"}));
    EXPECT_EQ(queuedUrls(), (std::vector<std::string>{"http://a.example/second"}));
    player->doUrlRequests(false);
    EXPECT_EQ(journal.back(), "open http://a.example/second into _blank");
    EXPECT_EQ(player->urlRequests().head(), nullptr);
}

// The hook starts a second run while the outer one is still opening "first". The inner run takes
// just the newly queued "inner", and the outer run then goes on to "second". That gives the order
// first, inner, second, with nothing opened twice.
TEST_F(UrlRequestQueueTest, ARunStartedFromInsideARequestLosesNone)
{
    std::vector<std::string> stillQueued;
    opening().onOpen = [&](const std::string& url) {
        if (url != "http://a.example/first")
            return;
        // current() names the request the outer run will take next, not the one being opened. It
        // is read before and after the inner run to show that the inner run puts the outer one's
        // place back.
        stillQueued.push_back(player->urlRequests().current() ? player->urlRequests().current()->url : "none");
        player->queueUrlRequest(request("http://a.example/inner", "_blank", URLRequest::kGet));
        player->doUrlRequests(false);
        stillQueued.push_back(player->urlRequests().current() ? player->urlRequests().current()->url : "none");
    };
    player->queueUrlRequest(request("http://a.example/first", "one", URLRequest::kGet));
    player->queueUrlRequest(request("http://a.example/second", "two", URLRequest::kGet));
    player->doUrlRequests(false);
    EXPECT_EQ(journal, (Journal{"open http://a.example/first into one", "open http://a.example/inner into _blank",
                                "open http://a.example/second into two"}));
    EXPECT_EQ(stillQueued, (std::vector<std::string>{"http://a.example/second", "http://a.example/second"}));
    // A finished run must clear its place, or a later run would start from a request that is gone.
    EXPECT_EQ(player->urlRequests().current(), nullptr);
}

// The text up to the first comma is the function name, and all that follows is one string
// argument. So "go,a,b" passes "a,b" as a single value, "go," passes an empty string, and "go"
// passes no argument. Leading spaces and the case of the scheme do not matter.
TEST_F(UrlRequestQueueTest, AsFunctionUrlsCallIntoTheMovieOnlyForAUserAction)
{
    const struct {
        const char* url;
        bool userInitiated;
        const char* call;
    } cases[] = {
        {"asfunction:go", true, "clip.go()"},
        {"asfunction:go,a", true, "clip.go(\"a\")"},
        {"asfunction:go,a,b", true, "clip.go(\"a,b\")"},
        {"  AsFunction:go,", true, "clip.go(\"\")"},
        {"asfunction:go,a", false, nullptr},
    };
    const ScriptAtom clip = legacy.add("clip", RecordingLegacyTargets::kPlain, web);
    for (const auto& c : cases) {
        journal.clear();
        URLRequest* r = request(c.url, "", 0);
        r->userInitiated = c.userInitiated;
        r->setLoadTarget(clip);
        player->queueUrlRequest(r);
        player->doUrlRequests(false);
        EXPECT_EQ(journal, c.call ? Journal{c.call} : Journal{}) << c.url;
    }
    // The count includes the last case, where no call was made: a request that is turned down also
    // gives back its target.
    EXPECT_EQ(legacy.object(clip).references, 0);
}

// The call must run under the clip's own context, not under the one that was current when the run
// began, and the earlier context must be back afterwards.
TEST_F(UrlRequestQueueTest, AnAsFunctionCallRunsInTheTargetsSandbox)
{
    SecurityContext* other = contextOf("http://b.example/m.swf", kSandboxRemote);
    // Starts from a context different from the clip's, so a run that did not switch would record
    // web.
    player->security().currentContext = web;
    const ScriptAtom clip = legacy.add("clip", RecordingLegacyTargets::kPlain, other);
    SecurityContext* during = nullptr;
    legacy.object(clip).onCall = [&] { during = player->security().currentContext; };
    URLRequest* r = request("asfunction:go", "", 0);
    r->userInitiated = true;
    r->setLoadTarget(clip);
    player->queueUrlRequest(r);
    player->doUrlRequests(false);
    EXPECT_EQ(during, other);
    EXPECT_EQ(player->security().currentContext, web);
    // TearDown lets web go, so the player must not still name it as current.
    player->security().currentContext = nullptr;
}

// A trusted request raises userRequestDepth for the length of the call: 1 while clip.go runs, 0
// again after it. An untrusted one leaves it at 0 throughout.
TEST_F(UrlRequestQueueTest, ATrustedAsFunctionCallRunsWithThePlayersTrust)
{
    const ScriptAtom clip = legacy.add("clip", RecordingLegacyTargets::kPlain, web);
    // Starts at -1 so that a call that never came is not mistaken for a depth of 0.
    int32_t depthDuring = -1;
    legacy.object(clip).onCall = [&] { depthDuring = player->userActions().userRequestDepth; };
    for (const bool trusted : {false, true}) {
        URLRequest* r = request("asfunction:go", "", 0);
        r->userInitiated = true;
        r->trusted = trusted;
        r->setLoadTarget(clip);
        player->queueUrlRequest(r);
        player->doUrlRequests(false);
        EXPECT_EQ(depthDuring, trusted ? 1 : 0);
        EXPECT_EQ(player->userActions().userRequestDepth, 0);
    }
}

// The constructor reads trust from the player's state at that moment. An active user event and
// globally trusted content are tried one at a time, so either is shown to be enough by itself.
TEST_F(UrlRequestQueueTest, ARequestIsTrustedOnlyWhileThePlayerTrustsEveryone)
{
    const auto madeTrusted = [&] {
        auto* made = new URLRequest(*player);
        const bool trusted = made->trusted;
        // This request is never queued, so the test has to delete it.
        delete made;
        return trusted;
    };
    EXPECT_FALSE(madeTrusted());
    player->userActions().userEventActive = true;
    EXPECT_TRUE(madeTrusted());
    player->userActions().userEventActive = false;
    globals->contentTrusted = true;
    EXPECT_TRUE(madeTrusted());
    globals->contentTrusted = false;
}

// An untrusted request may post multipart data, but not a part that carries a filename, since that
// passes script-made bytes off as a file the user picked. The same body opens when the request is
// trusted, and a plain field opens without trust.
TEST_F(UrlRequestQueueTest, AForgedUploadIsRefusedUnlessTrusted)
{
    const std::string fileForm =
        "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x\"\r\n\r\nv\r\n--B--\r\n";
    const std::string fieldForm = "--B\r\nContent-Disposition: form-data; name=\"f\"\r\n\r\nv\r\n--B--\r\n";
    const struct {
        const std::string& body;
        bool trusted;
        Journal expected;
    } cases[] = {
        {fileForm, false, {"vars.onData(undefined)"}},
        {fileForm, true, {"open http://a.example/up"}},
        {fieldForm, false, {"open http://a.example/up"}},
    };
    const ScriptAtom vars = legacy.add("vars", RecordingLegacyTargets::kLoadVars, web);
    for (const auto& c : cases) {
        journal.clear();
        URLRequest* r = request("http://a.example/up", "", URLRequest::kPost);
        // The boundary B given here must match the "--B" lines of the bodies, because it is what
        // divides a body into parts.
        r->headers = "Content-Type: multipart/form-data; boundary=B\r\n";
        r->setPostData(reinterpret_cast<const uint8_t*>(c.body.data()), int32_t(c.body.size()));
        r->trusted = c.trusted;
        r->setTargetObject(vars);
        player->queueUrlRequest(r);
        player->doUrlRequests(false);
        EXPECT_EQ(journal, c.expected) << c.trusted;
    }
}

// The requester and the data are on different hosts, so the load needs the other host's
// permission. The run ends with the check held and nothing opened, and complete() later opens the
// URL or answers the object with undefined. The requester's version picks the mode: 10 asks for
// exact domains, 6 for secure superdomains.
TEST_F(UrlRequestQueueTest, AVariableLoadWaitsForThePolicyCheckOfItsSandbox)
{
    RecordingPolicyFiles policyFiles;
    player->seams().policyFileChecks = &policyFiles;
    const struct {
        int32_t swfVersion;
        bool allowed;
        int32_t mode;
        Journal expected;
    } cases[] = {
        {10, true, PolicyCheckRequest::kModeExactDomains, {"open http://b.example/vars.txt as data"}},
        {6, true, PolicyCheckRequest::kModeSecureSuperdomains, {"open http://b.example/vars.txt as data"}},
        {10, false, PolicyCheckRequest::kModeExactDomains, {"vars.onData(undefined)"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        SecurityContext* requester = contextOf("http://a.example/m.swf", kSandboxRemote, false, c.swfVersion);
        const ScriptAtom vars = legacy.add("vars", RecordingLegacyTargets::kLoadVars, requester);
        URLRequest* r = request("http://b.example/vars.txt", "", 0xC0, requester);
        r->setTargetObject(vars);
        player->queueUrlRequest(r);
        player->doUrlRequests(false);
        // An assert rather than an expect, because front() on an empty list would be undefined.
        ASSERT_EQ(policyFiles.held.size(), 1u);
        PolicyCheckRequest* check = policyFiles.held.front();
        // Emptied so that the next case's count of one covers just its own check.
        policyFiles.held.clear();
        EXPECT_EQ(check->mode(), c.mode);
        EXPECT_TRUE(check->needsData());
        EXPECT_STREQ(check->targetUrl().text(), "http://b.example/vars.txt");
        EXPECT_TRUE(journal.empty()) << "nothing opens before the check";
        SecurityContext* during = nullptr;
        // Set anew for each case because it captures that case's local variable. The load starts
        // from complete(), outside any run, so the requester's context has to be put in place
        // again for the open.
        opening().onOpen = [&](const std::string&) { during = player->security().currentContext; };
        check->complete(c.allowed);
        EXPECT_EQ(journal, c.expected) << c.swfVersion;
        if (c.allowed)
            EXPECT_EQ(during, requester);
        EXPECT_EQ(legacy.object(vars).references, 0) << "the check let the request and its object go";
    }
    // The double is a local, so the player must drop its pointer before the test returns.
    player->seams().policyFileChecks = nullptr;
}

// A refusal is reported in the way the waiting side understands: onData(undefined) for the two
// objects, onLoadError for the two listeners. The error names level1 because a movie stands at
// that level. Nothing stands at _level7, so its listener is told with no target.
TEST_F(UrlRequestQueueTest, RefusedRequestsAnswerTheObjectsThatWait)
{
    JournalMovie level1{journal, "level1"};
    level1.level = 1;
    JournalMovie root{journal, "root"};
    // Levels are found by walking nextMovie from the root, so level1 has to be linked here to be
    // reached as _level1.
    root.nextMovie = &level1;
    player->setMovies(&root);
    legacy.clipObjects[&level1] = legacy.add("level1");
    const ScriptAtom vars = legacy.add("vars", RecordingLegacyTargets::kLoadVars);
    const ScriptAtom xml = legacy.add("xml", RecordingLegacyTargets::kXml);

    // Without a sandbox to check against, every request is refused.
    URLRequest* toVars = request("vars.txt", "", 0xC0);
    toVars->setTargetObject(vars);
    URLRequest* toXml = request("doc.xml", "", 0xC0);
    toXml->setTargetObject(xml);
    URLRequest* toLevel = request("m.swf", "_level1", URLRequest::kTargetIsPath);
    toLevel->setListener(std::make_unique<LoadListener>());
    URLRequest* toNowhere = request("m.swf", "_level7", URLRequest::kTargetIsPath, nullptr);
    toNowhere->securityContext = nullptr;
    toNowhere->setListener(std::make_unique<LoadListener>());
    for (URLRequest* r : {toVars, toXml, toLevel, toNowhere})
        player->queueUrlRequest(r);
    player->doUrlRequests(false);
    EXPECT_EQ(journal, (Journal{"vars.onData(undefined)", "xml.onData(undefined)", "onLoadError IllegalRequest 0 for level1",
                                "onLoadError IllegalRequest 0"}));
    // Both movies are locals, so the player must stop pointing at them before they go.
    player->setMovies(nullptr);
}

// Unlike a refusal, teardown tells no one: the listener gets no error and the object gets no
// onData. The references must still be given back.
TEST_F(UrlRequestQueueTest, TeardownOpensNothingAndLetsEveryObjectGo)
{
    const ScriptAtom vars = legacy.add("vars", RecordingLegacyTargets::kLoadVars, web);
    URLRequest* first = request("http://a.example/x.swf", "_level1", URLRequest::kTargetIsPath);
    first->setListener(std::make_unique<LoadListener>());
    URLRequest* second = request("http://a.example/y.txt", "", 0xC0);
    second->setTargetObject(vars);
    player->queueUrlRequest(first);
    player->queueUrlRequest(second);
    player->life().tearingDown = true;
    player->teardown();
    EXPECT_EQ(journal, (Journal{"idle 0"}));
    EXPECT_EQ(legacy.object(vars).references, 0);
    EXPECT_EQ(player->urlRequests().head(), nullptr);
}

// A stream starts at a drain, not when it is appended, and its task may be cancelled in between.
// Three ways out are checked: a normal drain starts the live stream and passes over the cancelled
// one, a discarding drain empties without starting, and a stopping player cancels at once.
TEST_F(UrlRequestQueueTest, DeferredStreamsStartAtTheNextDrainWhileTheirTaskLives)
{
    JournalTask* live = newTask(player, "live");
    JournalTask* cancelled = newTask(player, "cancelled");
    RecordingStream liveStream{*live, *player};
    RecordingStream cancelledStream{*cancelled, *player};
    URLStreamQueue& streams = player->urlStreams();
    streams.appendStream(liveStream);
    streams.appendStream(cancelledStream);
    EXPECT_TRUE(journal.empty()) << "nothing starts when asked";
    cancelled->cancel();
    SpanJournal telemetry;
    streams.drain(*player, globals->asyncTasks(), false, &telemetry);
    EXPECT_EQ(journal, (Journal{"cancel cancelled", "delete cancelled", "start live"}));
    // One span for two queued streams: the cancelled one is not timed, since it never started.
    EXPECT_EQ(telemetry.spans, (std::vector<std::string>{".network.request.time"}));
    EXPECT_TRUE(streams.empty());

    journal.clear();
    streams.appendStream(liveStream);
    streams.drain(*player, globals->asyncTasks(), true, nullptr);
    EXPECT_TRUE(journal.empty()) << "a discarding drain starts nothing";

    player->life().tearingDown = true;
    streams.appendStream(liveStream);
    EXPECT_EQ(journal, (Journal{"cancel live"})) << "a stopping player's stream is cancelled, not queued";
    EXPECT_TRUE(streams.empty());
    // Set back so that the fixture's own teardown begins from a player that is not yet stopping.
    player->life().tearingDown = false;
}

// No doUrlRequests call appears here, so the journal entry proves that doPlay ran the queue. The
// timer is given a frame of about 16.7 ms and marked as running, and the clock is started, before
// the advance.
TEST_F(UrlRequestQueueTest, TheFrameAdvanceRunsTheQueue)
{
    player->frameTimer().setMovieFrameInterval(1000.0 / 60);
    player->frameTimer().movieRunning = true;
    player->frameClock().start(player->getTimer());
    player->queueUrlRequest(request("http://a.example/page", "_blank", URLRequest::kGet));
    player->doPlay(false);
    EXPECT_EQ(journal, (Journal{"open http://a.example/page into _blank"}));
}

// A result of -1 means no level. One "/" or one fraction may follow the number, so "_level2.5"
// gives 2, while "_level2.5.1" and "_level2//" give -1. The lenient flag lets a path such as
// ".clip" follow. A minus sign is read, so "_level-3" gives -3 and callers must expect negative
// levels. Null text is accepted.
TEST(LevelNameTest, LevelNamesGiveTheirNumber)
{
    const struct {
        const char* text;
        bool lenient;
        bool exactCase;
        int32_t level;
    } cases[] = {
        {"_level0", false, true, 0},
        {"_level12", false, true, 12},
        {"_zephyl3", false, true, 3},
        {"_level-3", false, true, -3},
        {"_level2/", false, true, 2},
        {"_level2.5", false, true, 2},
        {"_level2.5.1", false, true, -1},
        {"_level2//", false, true, -1},
        {"_level2.clip", false, true, -1},
        {"_level2.clip", true, true, 2},
        {"_LEVEL4", false, true, -1},
        {"_LEVEL4", false, false, 4},
        {"level4", false, false, -1},
        {"", false, false, -1},
        {nullptr, true, false, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(parseLevelName(c.text, c.lenient, c.exactCase), c.level) << (c.text ? c.text : "null");
}

} // namespace
} // namespace coreplayer
