/*
 * Follows a NetworkLoader through a load: building the request, choosing the target, passing
 * stream events to the player, telling listeners of the older engine, and delivering refusals. A
 * typical test opens a loader, plays the stream's callbacks in the order a provider would, and
 * compares the journal or the target's fields. Tests that need no transfer call createTarget()
 * themselves, because otherwise the target appears when the stream's length arrives. Tables of
 * cases reuse one fixture, so those that read the journal clear it on each pass, and a field such
 * as target must be set before open() copies it.
 */
#include "LoaderDoubles.h"

#include <gmock/gmock.h>

#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerAsyncTaskList.h"

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

class NetworkLoaderTest : public LoaderFixture {
protected:
    static std::unique_ptr<LoadListener> listenerRecord()
    {
        auto listener = std::make_unique<LoadListener>();
        // A value other than undefined, so a test can tell when the loader has forgotten the
        // listener.
        listener->object = RecordingLegacyTargets::atomOf(9);
        return listener;
    }

    RecordingTarget& lastTarget() { return *host->targets.back(); }
};

TEST_F(NetworkLoaderTest, OneTransferReachesThePlayerInOrderAndNothingAfterTheClose)
{
    NetworkLoader* loader = open("http://example.com/a.swf");
    ASSERT_TRUE(loader->startStream());
    stream().head(200, 5);
    stream().data("hello");
    stream().end();
    // The start is recorded by the stream itself, the rest by the host. The length arrives with
    // the head, and the movie is asked for before the first bytes are passed on, so the player has
    // somewhere to put them.
    EXPECT_THAT(journal, ElementsAre("start http://example.com/a.swf", "length 5", "newMovie", "data 5", "complete"));
    EXPECT_TRUE(stream().closed());
    EXPECT_TRUE(stream().finished());
    // The headers are compared on the target because they must get from the stream's head to the
    // movie record, not just to the loader.
    EXPECT_EQ(lastTarget().responseHeaders, "X-Test: 1\r\n") << "the head reached the target";
    EXPECT_EQ(lastTarget().streamId, stream().id());

    journal.clear();
    // The same callbacks as before, and a failure on top. The close is final, so a provider that
    // is slow to stop can't complete or fail the load a second time.
    stream().head(200, 5);
    stream().data("late");
    stream().end();
    stream().broken();
    EXPECT_TRUE(journal.empty()) << "a closed stream's callbacks do nothing";
}

TEST_F(NetworkLoaderTest, AFailEndsTheLoadOnceEvenWhenItComesAgain)
{
    open("http://example.com/a.swf");
    stream().broken();
    // The first failure closes the stream, so the second finds it closed and adds no entry.
    stream().broken();
    EXPECT_THAT(journal, ElementsAre("failed"));
    EXPECT_TRUE(stream().closed());
}

TEST_F(NetworkLoaderTest, TheEndWaitsWhileTheTargetStillWorksThroughData)
{
    // Two pieces of work are outstanding, so the end of the stream is not yet the end of the load.
    host->prepare = [](RecordingTarget& target) { target.pending = 2; };
    open("http://example.com/a.swf");
    // The head brings the target into being; without one there would be nothing to ask for a
    // pending count. Clearing the journal then leaves only what the end causes.
    stream().head(200, 5);
    journal.clear();
    stream().end();
    EXPECT_THAT(journal, ElementsAre("level 0 finishes by itself"));
    // Closing is left to the target now, and this one only records the request, so the stream is
    // still open.
    EXPECT_FALSE(stream().closed());
}

TEST_F(NetworkLoaderTest, TheRequestChoosesItsMethodAndBody)
{
    struct Case {
        int32_t apiVersion;
        const char* method;
        const char* body;
        int32_t bodyLength;
        const char* expectedMethod;
        const char* expectedBody;
    };
    // Without a method, a length above 0 gives POST and a length of 0 gives GET. A body whose
    // length is 0 is not an empty body: its text is read up to the terminating zero, so "a=1"
    // arrives whole. An explicit POST with length 0 stays POST from API version 8 on but turns
    // into GET at 7. Method names are raised to upper case, and an explicit GET loses its body.
    const Case cases[] = {
        {8, nullptr, "a=1", 3, "POST", "a=1"},
        {8, nullptr, "a=1", 0, "GET", "a=1"},
        {8, "POST", "a=1", 0, "POST", "a=1"},
        {7, "POST", "a=1", 0, "GET", "a=1"},
        {7, "post", "a=1", 3, "POST", "a=1"},
        {8, "get", "a=1", 3, "GET", nullptr},
        {8, "PUT", "a=1", 0, "PUT", "a=1"},
        {8, nullptr, nullptr, 0, "GET", nullptr},
    };
    for (const Case& c : cases) {
        // Must precede openRequest(), where the method is chosen. It stays set for the next pass,
        // so each case names its version.
        player->versions().apiVersion = c.apiVersion;
        URLStreamRequest request;
        request.url = UrlResolution::fromString("http://example.com/x", nullptr);
        request.method = c.method;
        request.body = reinterpret_cast<const uint8_t*>(c.body);
        request.bodyLength = c.bodyLength;
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(request, nullptr, nullptr, 0);
        const std::string label = std::to_string(c.apiVersion) + " " + (c.method ? c.method : "(none)");
        EXPECT_EQ(stream().method(), c.expectedMethod) << label;
        // Only a null body pointer or a dropped body counts as none, which is why presence is
        // tested apart from the text.
        EXPECT_EQ(stream().hasBody(), c.expectedBody != nullptr) << label;
        if (c.expectedBody)
            EXPECT_EQ(std::string(stream().body().begin(), stream().body().end()), c.expectedBody) << label;
    }
}

TEST_F(NetworkLoaderTest, ARedirectStatusDecidesWhetherTheMethodFollowsWithoutAsking)
{
    struct Case {
        const char* method;
        int32_t status;
        bool follows;
        const char* methodAfter;
        bool bodyAfter;
    };
    // POST turns into GET on 301 and 302 and gives up its body, since a GET carries none. 307 asks
    // for the same method again, so a POST is not followed unasked and stays untouched, and so
    // does a PUT on 302. GET and HEAD can go on as they are.
    const Case cases[] = {
        {"POST", 302, true, "GET", false}, {"POST", 301, true, "GET", false}, {"POST", 307, false, "POST", true},
        {"GET", 302, true, "GET", false},  {"HEAD", 303, true, "HEAD", false}, {"PUT", 302, false, "PUT", true},
    };
    for (const Case& c : cases) {
        URLStreamRequest request;
        request.url = UrlResolution::fromString("http://example.com/x", nullptr);
        request.method = c.method;
        // The same body is offered in all cases, so bodyAfter reflects the method and the status
        // and not the input.
        request.body = reinterpret_cast<const uint8_t*>("a=1");
        request.bodyLength = 3;
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(request, nullptr, nullptr, 0);
        EXPECT_EQ(stream().adjustMethodForRedirect(c.status), c.follows) << c.method << " " << c.status;
        EXPECT_EQ(stream().method(), c.methodAfter) << c.method << " " << c.status;
        EXPECT_EQ(stream().hasBody(), c.bodyAfter) << c.method << " " << c.status;
    }
}

// Needs no player, since the answer depends on the two URLs alone.
TEST(RefererTest, IsSentOnlyWhereThePageMayBeNamed)
{
    struct Case {
        const char* request;
        const char* referer;
        bool sent;
    };
    // An https page is not named to an http server, because its address would then travel in clear
    // text; the other direction is allowed. A file URL is never sent, as it would reveal a local
    // path, whereas the app: and app-storage: schemes are accepted. The request itself has to be
    // http or https, and the scheme is compared without regard to case.
    const Case cases[] = {
        {"https://a.com/x", "https://b.com/page", true}, {"https://a.com/x", "http://b.com/page", true},
        {"http://a.com/x", "https://b.com/page", false}, {"http://a.com/x", "http://b.com/page", true},
        {"HTTP://a.com/x", "HTTP://b.com/page", true},   {"http://a.com/x", "file:///home/page.swf", false},
        {"https://a.com/x", "file:///home/page.swf", false}, {"http://a.com/x", "app:/main.swf", true},
        {"http://a.com/x", "app-storage:/main.swf", true}, {"ftp://a.com/x", "https://b.com/page", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mayAddReferer(c.request, c.referer), c.sent) << c.request << " from " << c.referer;
}

TEST_F(NetworkLoaderTest, TheFirstKindFlagInOrderChoosesTheMovieRecord)
{
    struct Case {
        uint32_t flags;
        ScriptAtom target;
        const char* record;
    };
    // Rows down to "sound of object" set a flag together with one that ranks lower, so they prove
    // the order pair by pair: 0x8 with 0x4000 gives level0, 0x4000 with 0x2000 gives streamLoader.
    // The sound rows show that 0x100 needs both 0x1000 and an object as target to make a sound of
    // an object. With no flag and no level number the clip is left.
    const Case cases[] = {
        {0x400 | 0x8 | 0x4000, ScriptAtom::fromInt(0), "debugInfo"},
        {0x8 | 0x4000, ScriptAtom::fromInt(0), "level0"},
        {0x4000 | 0x2000, ScriptAtom::fromInt(0), "streamLoader"},
        {0x2000 | 0x4, ScriptAtom::fromInt(0), "dataLoader 0"},
        {0x4 | 0x80, ScriptAtom::fromInt(0), "dataLoader 1"},
        {0x80 | 0x20, ScriptAtom::fromInt(0), "variables"},
        {0x20 | 0x100, ScriptAtom::fromInt(0), "policyFile"},
        {0x100 | 0x1000, RecordingLegacyTargets::atomOf(5), "sound of object"},
        {0x100 | 0x1000, ScriptAtom::fromInt(3), "sound of level"},
        {0x100, RecordingLegacyTargets::atomOf(5), "sound of level"},
        {0x1000, ScriptAtom::fromInt(4), "level 4"},
        {0, ScriptAtom::fromString(nullptr), "clip"},
    };
    for (const Case& c : cases) {
        target = c.target;
        NetworkLoader* loader = open("http://example.com/a.swf", c.flags);
        loader->createTarget();
        // The repeated call is deliberate: were it to make a second record, the count after the
        // loop would be 24 instead of 12.
        loader->createTarget();
        EXPECT_EQ(lastTarget().name, c.record) << std::hex << c.flags;
    }
    EXPECT_EQ(host->targets.size(), std::size(cases)) << "a target is made once";
}

TEST_F(NetworkLoaderTest, AMovieKeepsItsRequestedFinalAndResolvedUrls)
{
    SecurityContext* page = context("http://example.com/main.swf");
    host->main = UrlResolution::fromString("http://example.com/main.swf", nullptr);

    NetworkLoader* plain = open("http://example.com/a.swf", 0, page);
    // Set before createTarget(), which hands the target its URLs as it is made.
    stream().setFinalUrl(UrlResolution::fromString("http://cdn.example.com/a.swf", nullptr));
    plain->createTarget();
    EXPECT_EQ(lastTarget().requested, "http://example.com/a.swf");
    EXPECT_EQ(lastTarget().final, "http://cdn.example.com/a.swf");
    EXPECT_EQ(lastTarget().resolvedFinal, "http://cdn.example.com/a.swf");
    EXPECT_FALSE(lastTarget().reportsReplacedUrl);

    NetworkLoader* replaced = open("http://example.com/b.swf", 0, page, UrlStreamSecurity::kDataLoad, nullptr, "c.swf");
    stream().setFinalUrl(UrlResolution::fromString("http://cdn.example.com/b.swf", nullptr));
    replaced->createTarget();
    EXPECT_EQ(lastTarget().requested, "http://example.com/c.swf");
    EXPECT_EQ(lastTarget().final, "http://example.com/c.swf");
    EXPECT_TRUE(lastTarget().reportsReplacedUrl);
    EXPECT_EQ(lastTarget().resolvedFinal, "http://cdn.example.com/b.swf") << "the real source stays known";

    // The loaded URL equals the host's main URL. The empty result differs from the "(unset)"
    // marker, so the setter was called, with an empty URL.
    NetworkLoader* main = open("http://example.com/main.swf", 0, page);
    main->createTarget();
    EXPECT_EQ(lastTarget().resolvedFinal, "") << "the player's own URL is not repeated";
}

TEST_F(NetworkLoaderTest, AMovieLoadBindsTheRootToTheRequester)
{
    SecurityContext* page = context("http://example.com/main.swf");
    // The purpose decides here: a movie load binds its root to the requester, whereas the data
    // load below has the same requester and leaves boundTo null.
    open("http://example.com/a.swf", 0, page, UrlStreamSecurity::kMovieLoad)->createTarget();
    EXPECT_EQ(lastTarget().boundTo, page);
    open("http://example.com/b.txt", 0, page, UrlStreamSecurity::kDataLoad)->createTarget();
    EXPECT_EQ(lastTarget().boundTo, nullptr);
}

TEST_F(NetworkLoaderTest, OnlyALevelNumberOfZeroTargetsLevelZero)
{
    struct Case {
        uint32_t flags;
        ScriptAtom target;
        bool levelZero;
    };
    // Two things have to agree: the target must be the number 0, and the flags must be none or
    // 0x1000. Undefined and a null string are no numbers and so don't pass for zero, and flags
    // that select another kind of record rule it out even with the number 0.
    const Case cases[] = {
        {0, ScriptAtom::fromInt(0), true},        {0, ScriptAtom::fromInt(1), false},
        {0, ScriptAtom::undefined(), false},      {0, ScriptAtom::fromString(nullptr), false},
        {0x80, ScriptAtom::fromInt(0), false},    {0x1000, ScriptAtom::fromInt(0), true},
        {0x8, ScriptAtom::fromInt(0), false},     {0x4000, ScriptAtom::fromInt(0), false},
    };
    for (const Case& c : cases) {
        target = c.target;
        // Asked before a target is made, as the answer describes what the request is going to
        // replace.
        EXPECT_EQ(open("http://example.com/a.swf", c.flags)->targetsLevelZero(), c.levelZero) << std::hex << c.flags;
    }
    target = ScriptAtom::fromInt(0);
    NetworkLoader* made = open("http://example.com/a.swf");
    made->createTarget();
    // The request still names level 0, but from here on the loader has its own record.
    EXPECT_FALSE(made->targetsLevelZero()) << "a made target answers false";
}

TEST_F(NetworkLoaderTest, AClipLoaderHearsStartProgressAndCompletion)
{
    // The counts are set on the target on purpose: the head announces no length, and progress
    // still reads 3/8, so the event takes its numbers from the record and not from the stream.
    host->prepare = [](RecordingTarget& target) {
        target.received = 3;
        target.declared = 8;
    };
    open("http://example.com/a.swf", 0, nullptr, 0, listenerRecord());
    stream().head(200, -1);
    stream().data("abc");
    stream().end();
    // Start is told once the head has arrived, progress after the bytes have been passed on, and
    // completion at the very end with the HTTP status. The target takes over the listener before
    // that last event.
    EXPECT_THAT(journal, ElementsAre("length -1", "onLoadStart", "newMovie", "data 3", "onLoadProgress 3/8", "complete",
                                     "level 0 takes the listener", "onLoadComplete 200"));
    // The older engine's side has the listener now, marked as completed.
    ASSERT_TRUE(host->legacy.clipListener);
    EXPECT_TRUE(host->legacy.clipListener->completed);
}

TEST_F(NetworkLoaderTest, ImagesCountProgressThemselvesAndUnknownCountsAreZero)
{
    // For an image the record's own counters are used: 40 is reported although 3 bytes were
    // received. The unknown total of -1 is shown as 0, and the length of 100 from the head plays
    // no part.
    host->prepare = [](RecordingTarget& target) {
        target.kind = LoadTarget::kPng;
        target.ownLoaded = 40;
        target.ownTotal = -1;
        target.received = 3;
    };
    open("http://example.com/a.png", 0, nullptr, 0, listenerRecord());
    stream().head(200, 100);
    stream().data("abc");
    EXPECT_EQ(journal.back(), "onLoadProgress 40/0");
}

TEST_F(NetworkLoaderTest, AnErrorEventTellsWhetherTheLoadHadStarted)
{
    struct Case {
        int32_t headStatus; // -1: no head
        int32_t endStatus;
        bool fails;
        const char* event;
    };
    // The head decides the wording: with no head, or a head of 404, nothing had started and the
    // event says URLNotFound; after a head of 200 or 0 it says LoadNeverCompleted. The number is
    // the status at the end, so the second row reports 404 although its head said 0. A 404 is an
    // error even when the provider ends the stream normally.
    const Case cases[] = {
        {404, 404, false, "onLoadError URLNotFound 404"},
        {0, 404, false, "onLoadError LoadNeverCompleted 404"},
        {-1, 0, true, "onLoadError URLNotFound 0"},
        {200, 200, true, "onLoadError LoadNeverCompleted 200"},
    };
    for (const Case& c : cases) {
        journal.clear();
        open("http://example.com/a.swf", 0, nullptr, 0, listenerRecord());
        if (c.headStatus >= 0)
            stream().head(c.headStatus, 10);
        // Comes after the head so that the two statuses can differ.
        stream().setStatus(c.endStatus);
        if (c.fails)
            stream().broken();
        else
            stream().end();
        EXPECT_EQ(journal.back(), c.event) << c.headStatus << " " << c.endStatus;
    }
}

TEST_F(NetworkLoaderTest, AListenerCollectedDuringAnEventIsForgotten)
{
    // Set before the head, whose start event is the first to find the listener gone.
    host->legacy.listenerAlive = false;
    NetworkLoader* loader = open("http://example.com/a.swf", 0, nullptr, 0, listenerRecord());
    stream().head(200, 10);
    // The record itself remains and just its object is reset, so the loader can go on without
    // testing for a lost record.
    ASSERT_NE(loader->listener(), nullptr);
    EXPECT_EQ(loader->listener()->object, ScriptAtom::undefined());
}

TEST_F(NetworkLoaderTest, DataObjectsOfSwf8HearTheHttpStatusOfNetworkLoads)
{
    struct Case {
        const char* url;
        int32_t version;
        uint32_t flags;
        bool heard;
    };
    // The first row meets all conditions, and each of the others breaks one: an older movie, a
    // file URL, and a kind flag other than 0x80.
    const Case cases[] = {
        {"http://example.com/v.txt", 8, 0x80, true},
        {"http://example.com/v.txt", 7, 0x80, false},
        {"file:///tmp/v.txt", 8, 0x80, false},
        {"http://example.com/v.txt", 8, 0x4, false},
    };
    // atomOf(1) is the host's "xml" object, the one whose handler is expected in the journal.
    host->prepare = [](RecordingTarget& target) { target.legacy = RecordingLegacyTargets::atomOf(1); };
    for (const Case& c : cases) {
        journal.clear();
        SecurityContext* page = context(c.version == 8 ? "http://example.com/v8.swf" : "http://example.com/v7.swf", c.version);
        NetworkLoader* loader = open(c.url, c.flags, page);
        // No head is played here, so the target has to be made by hand before the stream ends.
        loader->createTarget();
        stream().setStatus(500);
        stream().end();
        // The entry is searched for instead of matched alone, since the end of the stream may
        // write entries of its own.
        EXPECT_EQ(std::find(journal.begin(), journal.end(), "xml.onHTTPStatus(500)") != journal.end(), c.heard) << c.url;
    }
}

TEST_F(NetworkLoaderTest, ARefusalGoesToTheScriptLoaderOrTheOlderEnginesTarget)
{
    struct Case {
        bool scriptLoader;
        int32_t object;
        int32_t version;
        const char* heard;
    };
    // The script loader comes first and hears the text. Without one, the kind of the older object
    // decides: XML gets undefined data and a connection gets a status code, both without the text.
    // A requester of version 6 leaves the refusal silent, and so does an atom that names neither
    // object.
    const Case cases[] = {
        {true, 1, 10, "level 0 script loader refused: no"},
        {false, 1, 10, "xml.onData(undefined)"},
        {false, 2, 10, "connection NetConnection.Call.Prohibited"},
        {false, 1, 6, nullptr},
        {false, 3, 10, nullptr},
    };
    for (const Case& c : cases) {
        journal.clear();
        host->prepare = [&](RecordingTarget& target) { target.hasScriptLoader = c.scriptLoader; };
        // The older object is reached through the request's target atom here, not through the
        // record's legacy field, which stays undefined.
        target = c.scriptLoader ? ScriptAtom::fromInt(0) : RecordingLegacyTargets::atomOf(c.object);
        SecurityContext* page = context(c.version == 6 ? "http://example.com/v6.swf" : "http://example.com/v10.swf", c.version);
        NetworkLoader* loader = open("http://other.com/data.xml", 0, page);
        loader->createTarget();
        loader->prohibited("no");
        if (c.heard)
            EXPECT_THAT(journal, ElementsAre(c.heard)) << c.object;
        else
            EXPECT_TRUE(journal.empty()) << c.object;
    }
}

TEST_F(NetworkLoaderTest, FindOpenStreamFindsTheConsumerOfALiveOrCancelledStream)
{
    PlayerAsyncTaskList& tasks = globals->asyncTasks();
    NetworkLoader* loader = open("http://example.com/a.swf");
    const uint64_t id = stream().id();
    // The flag asks for cancelled streams too. A live stream is found without it, a null task list
    // finds nothing, and an id that belongs to no stream finds nothing even with it.
    EXPECT_EQ(findOpenStream(&tasks, id, false), loader);
    EXPECT_EQ(findOpenStream(nullptr, id, false), nullptr);
    EXPECT_EQ(findOpenStream(&tasks, id + 1000, true), nullptr);
    stream().cancel();
    // Cancelling leaves the stream in the task list, so the same id is still found when the flag
    // is set.
    EXPECT_EQ(findOpenStream(&tasks, id, false), nullptr);
    EXPECT_EQ(findOpenStream(&tasks, id, true), loader);
}

TEST_F(NetworkLoaderTest, AStreamThatCannotStartSaysSo)
{
    NetworkLoader* loader = open("http://example.com/a.swf");
    // Can be set after open(), because opening makes the stream without starting it.
    stream().startAnswer = false;
    EXPECT_FALSE(loader->startStream());
}

TEST_F(NetworkLoaderTest, ABodyMatchesItsContentTypeUnlessItForgesAnUpload)
{
    struct Case {
        const char* headers;
        const char* body;
        bool matches;
    };
    // The content type is the first line of the header text, and more headers may follow it. An
    // empty type or a null body can't match. The two multipart bodies are both well formed; the
    // second carries a filename parameter, which marks a part as an uploaded file, and script may
    // not make one up.
    const Case cases[] = {
        {"application/x-www-form-urlencoded\r\nX-A: 1", "a=1", true},
        {"", "a=1", false},
        {"text/plain", nullptr, false},
        {"multipart/form-data; boundary=B", "--B\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--B--\r\n", true},
        {"multipart/form-data; boundary=B",
         "--B\r\nContent-Disposition: form-data; name=\"f\"; filename=\"x.txt\"\r\n\r\n1\r\n--B--\r\n", false},
    };
    for (const Case& c : cases) {
        URLStreamRequest request;
        request.url = UrlResolution::fromString("http://example.com/x", nullptr);
        // An explicit POST keeps the body, which a GET would lose before the comparison.
        request.method = "POST";
        request.requestHeaders = c.headers;
        request.body = reinterpret_cast<const uint8_t*>(c.body);
        auto* loader = new NetworkLoader(*host);
        loader->openRequest(request, nullptr, nullptr, 0);
        EXPECT_EQ(HttpHeaders::bodyMatchesContentType(stream()), c.matches) << c.headers;
    }
}

} // namespace
} // namespace coreplayer
