// The player's loader host: loads into levels and the other kinds' records
// through the player's movie factories, driven by a scripted stream.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "player/core/legacy/MovieLoadTarget.h"
#include "player/core/legacy/PlayerLoaderHost.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/display/DisplayList.h"
#include "player/net/loader/LoaderDoubles.h"
#include "player/net/security/SecurityContext.h"
#include "player/swf/DataLoadPlayer.h"
#include "player/swf/LoadSinks.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptPlayerHandle.h"
#include "player/swf/TagDispatchHost.h"

namespace coreplayer {
namespace {

// An uncompressed SWF 8 file of one frame with a white background.
const std::string kOneFrameMovie("FWS\x08\x16\x00\x00\x00\x00\x00\x0c\x01\x00\x43\x02\xff\xff\xff\x40\x00\x00\x00", 22);

class ScriptedPlayerLoaderHost : public PlayerLoaderHost {
public:
    ScriptedPlayerLoaderHost(CorePlayer& player, Journal& journal) : PlayerLoaderHost(player), m_journal(journal)
    {
    }
    URLStream* newUrlStream(URLStreamClient* client) override
    {
        lastStream = new ScriptedUrlStream(&player(), client, m_journal);
        return lastStream;
    }
    ScriptedUrlStream* lastStream = nullptr;

private:
    Journal& m_journal;
};

class RecordingPolicyFiles : public PolicyResponseSink {
public:
    void checkPolicyResponseHeaders(const char* finalUrl, const char*, bool success, const char* bytes, int32_t length,
                                    const HttpHeaders*) override
    {
        files.push_back(std::string(success ? "ok " : "failed ") + finalUrl + " " + std::string(bytes, size_t(length)));
    }
    std::vector<std::string> files;
};

class RecordingConsole : public DebuggerConsole {
public:
    void consoleMessage(int32_t id, const char*, const char* firstUrl, const char* secondUrl) override
    {
        lines.push_back(std::to_string(id) + " " + (firstUrl ? firstUrl : "-") + " " + (secondUrl ? secondUrl : "-"));
    }
    std::vector<std::string> lines;
};

class PlayerLoaderHostTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        playerHost.emplace(*player, journal);
        list = DisplayList::create(player);
        player->setMainDisplayList(list);
    }
    void TearDown() override
    {
        player->setMovies(nullptr);
        player->setMainDisplayList(nullptr);
        player->seams().policyResponseSink = nullptr;
        player->seams().debuggerConsole = nullptr;
        playerHost.reset();
        LoaderFixture::TearDown();
    }

    // The level-0 movie, first on the player's chain.
    ScriptPlayer* startRoot(const char* url)
    {
        auto* root = new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player);
        root->setUrl(url);
        list->setRootMovie(root);
        player->setMovies(&root->scriptSide());
        return root;
    }
    // A finished transfer of the bytes for a request of the kind into the target.
    NetworkLoader* load(const char* url, ScriptAtom targetValue, uint32_t kindFlags, const std::string& bytes)
    {
        URLStreamRequest request;
        request.url = UrlResolution::fromString(url, nullptr);
        request.kindFlags = kindFlags;
        request.target = targetValue;
        auto* loader = new NetworkLoader(*playerHost);
        loader->openRequest(request, nullptr, nullptr, 0);
        EXPECT_TRUE(loader->startStream());
        ScriptedUrlStream& stream = *playerHost->lastStream;
        stream.head(200, int32_t(bytes.size()));
        stream.data(bytes);
        return loader;
    }
    ScriptedUrlStream& stream() { return *playerHost->lastStream; }

    std::optional<ScriptedPlayerLoaderHost> playerHost;
    DisplayList* list = nullptr;
};

TEST_F(PlayerLoaderHostTest, AMovieLoadedIntoALevelJoinsThePlayersChainWithItsUrlAndTheTablesContext)
{
    EXPECT_EQ(playerHost->mainUrl(), nullptr) << "no level-0 movie yet";
    startRoot("http://example.com/main.swf");
    ASSERT_NE(playerHost->mainUrl(), nullptr);
    EXPECT_STREQ(playerHost->mainUrl()->url().text(), "http://example.com/main.swf");

    NetworkLoader* loader = load("http://example.com/level.swf", ScriptAtom::fromInt(2), 0, kOneFrameMovie);
    auto* target = static_cast<MovieLoadTarget*>(loader->target());
    ASSERT_NE(target, nullptr);
    ScriptPlayer* movie = target->movie();
    ASSERT_NE(movie, nullptr);
    EXPECT_TRUE(movie->headerParsed());
    EXPECT_EQ(movie->bytesTotal(), 22) << "the record was there when the length came";
    EXPECT_STREQ(movie->url(), "http://example.com/level.swf");
    ASSERT_NE(player->movies()->nextMovie, nullptr);
    EXPECT_EQ(player->movies()->nextMovie->loadedMovie(), movie);
    EXPECT_EQ(player->movies()->nextMovie->level, 2);
    ASSERT_NE(movie->securityContext(), nullptr) << "from the player's table";
    EXPECT_STREQ(movie->securityContext()->url().url().text(), "http://example.com/level.swf");
    EXPECT_EQ(movie->securityContext()->sandboxType(), kSandboxRemote);
    stream().end();
    EXPECT_TRUE(stream().finished());
}

TEST_F(PlayerLoaderHostTest, DataAndPolicyFileLoadsEndInTheirRecords)
{
    startRoot("http://example.com/main.swf");
    NetworkLoader* data = load("http://example.com/data.txt", ScriptAtom::undefined(), NetworkLoader::kDataLoaderText, "a=1&b=2");
    auto* text = static_cast<DataLoadPlayer*>(static_cast<MovieLoadTarget*>(data->target())->movie());
    ASSERT_NE(text, nullptr);
    stream().end();
    EXPECT_EQ(text->mode(), DataLoadPlayer::kText);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->bytes().data()), size_t(text->bytes().length())), "a=1&b=2");
    EXPECT_TRUE(text->succeeded());

    RecordingPolicyFiles policies;
    player->seams().policyResponseSink = &policies;
    NetworkLoader* policy = load("http://example.com/crossdomain.xml", ScriptAtom::undefined(), NetworkLoader::kPolicyFile, "<x/>");
    auto* target = static_cast<MovieLoadTarget*>(policy->target());
    stream().end();
    EXPECT_EQ(policies.files, (std::vector<std::string>{"ok http://example.com/crossdomain.xml <x/>"}));
    EXPECT_EQ(target->movie(), nullptr) << "the sink went with its load";
}

TEST_F(PlayerLoaderHostTest, AFailedLoadOfAKindWithoutItsSinkMakesNoRecord)
{
    startRoot("http://example.com/main.swf");
    NetworkLoader* loader = load("http://example.com/crossdomain.xml", ScriptAtom::undefined(), NetworkLoader::kPolicyFile, "<x/>");
    EXPECT_EQ(loader->target(), nullptr) << "no policy-file manager";
    stream().broken();
    EXPECT_TRUE(stream().closed());
}

TEST_F(PlayerLoaderHostTest, RefusalsReachTheDebuggerWithoutUserInformation)
{
    RecordingConsole console;
    playerHost->traceRefusal(7, "http://user:secret@example.com/a.swf", nullptr);
    player->seams().debuggerConsole = &console;
    playerHost->traceRefusal(7, "http://user:secret@example.com/a.swf", "file:///b.swf");
    EXPECT_EQ(console.lines, (std::vector<std::string>{"7 http://example.com/a.swf file:///b.swf"}));
}

} // namespace
} // namespace coreplayer

namespace coreplayer {
namespace {

// Movies without script code whose host records that the debugger waits.
class DebugInfoTagHost : public TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    void handleAbcBlock(const uint8_t*, int32_t, ScriptPlayer*, bool) override {}
    bool bindSymbolClass(ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
    void debugInfoRequested(ScriptPlayer* movie) override { waitedFor.push_back(movie); }
    bool debuggerEnabled() const override { return debugger; }
    std::vector<ScriptPlayer*> waitedFor;
    bool debugger = true;
};

class RecordingDebugInfoReader : public DebugInfoReader {
public:
    void readDebugInfo(const uint8_t* bytes, int32_t count, ScriptPlayerHandle* movie) override
    {
        read.push_back(std::string(reinterpret_cast<const char*>(bytes), size_t(count)));
        describedMovies.push_back(movie ? movie->movie() : nullptr);
    }
    std::vector<std::string> read;
    std::vector<ScriptPlayer*> describedMovies;
};

// An uncompressed SWF 6 file of one frame: an empty RECT, 12 frames a
// second, then the tags given.
std::string movieWithTags(const std::string& tags)
{
    std::string file("FWS\x06\0\0\0\0\x00\x00\x0c\x01\x00", 13);
    file += tags;
    const uint32_t length = uint32_t(file.size());
    for (int i = 0; i < 4; ++i)
        file[size_t(4 + i)] = char(length >> (8 * i));
    return file;
}
const std::string kDebugIdTag = std::string("\xd0\x0f", 2) + std::string(16, '\x5a');
const std::string kShowFrameTag("\x40\x00", 2);
const std::string kEndTag("\x00\x00", 2);
// A Metadata tag of 40 bytes.
const std::string kFillerTag = std::string("\x68\x13", 2) + std::string(40, 'x');

class DebugInfoRequestTest : public PlayerLoaderHostTest {
protected:
    void SetUp() override
    {
        PlayerLoaderHostTest::SetUp();
        tagHost.emplace(player);
        player->loading().loaderHost = &*playerHost;
        player->seams().debugInfoReader = &reader;
    }
    void TearDown() override
    {
        player->seams().debugInfoReader = nullptr;
        player->loading().loaderHost = nullptr;
        PlayerLoaderHostTest::TearDown();
        tagHost.reset();
    }
    // The level-0 movie from the URL with the bytes arrived; the URLs the
    // player's streams started for, the movie's own first.
    ScriptPlayer* arrive(const char* url, const std::string& bytes, bool script3 = false)
    {
        ScriptPlayer* root = startRoot(url);
        root->setSecurityContext(context(url, 6));
        root->setTagHost(&*tagHost);
        root->setRunsScript3(script3);
        root->receiveBytes(reinterpret_cast<const uint8_t*>(bytes.data()), int32_t(bytes.size()), true);
        return root;
    }

    std::optional<DebugInfoTagHost> tagHost;
    RecordingDebugInfoReader reader;
};

TEST_F(DebugInfoRequestTest, AMovieAnnouncingDebuggingAsksForTheFileBesideIt)
{
    const struct {
        const char* movie;
        const char* file;
    } cases[] = {
        {"http://example.com/dir/movie.swf?a=1", "http://example.com/dir/movie.swd?a=1"},
        {"http://example.com/x.php", "http://example.com/x.php.swd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.movie);
        journal.clear();
        tagHost->waitedFor.clear();
        ScriptPlayer* root = arrive(c.movie, movieWithTags(kDebugIdTag + kShowFrameTag + kEndTag));
        EXPECT_EQ(journal, Journal{std::string("start ") + c.file});
        EXPECT_EQ(tagHost->waitedFor, std::vector<ScriptPlayer*>{root});
        EXPECT_EQ(tagHost->debuggerMode(), TagDispatchHost::kOlderEngineDebugging);

        stream().head(200, 4);
        stream().data("SWD!");
        stream().end();
        ASSERT_FALSE(reader.read.empty());
        EXPECT_EQ(reader.read.back(), "SWD!");
        EXPECT_EQ(reader.describedMovies.back(), root) << "the file describes the movie of its level";
        root->reset();
        tagHost->setDebuggerMode(TagDispatchHost::kUndecided);
    }
}

TEST_F(DebugInfoRequestTest, NothingIsAskedForPastTheFirstFrameOrByTheOtherEngine)
{
    const struct {
        const char* name;
        std::string tags;
        bool script3;
        int32_t mode;
        bool debugger = true;
    } cases[] = {
        {"a player without a debugger", kDebugIdTag + kShowFrameTag + kEndTag, false, TagDispatchHost::kUndecided, false},
        {"a DebugID after the first frame", kShowFrameTag + kDebugIdTag + kEndTag, false, TagDispatchHost::kUndecided},
        {"no tag of the debugger", kFillerTag + kShowFrameTag + kEndTag, false, TagDispatchHost::kUndecided},
        {"a script-3 movie", kDebugIdTag + kShowFrameTag + kEndTag, true, TagDispatchHost::kUndecided},
        {"a player debugging the other engine", kDebugIdTag + kShowFrameTag + kEndTag, false,
         TagDispatchHost::kScriptDebugging},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        journal.clear();
        tagHost->setDebuggerMode(c.mode);
        tagHost->debugger = c.debugger;
        ScriptPlayer* root = arrive("http://example.com/movie.swf", movieWithTags(c.tags), c.script3);
        EXPECT_TRUE(root->headerParsed());
        EXPECT_TRUE(journal.empty()) << journal.front();
        EXPECT_TRUE(tagHost->waitedFor.empty());
        root->reset();
    }
}

TEST_F(DebugInfoRequestTest, AnAnnouncementStillArrivingIsLookedForAgainWhenMoreComes)
{
    const std::string bytes = movieWithTags(kFillerTag + kDebugIdTag + kShowFrameTag + kEndTag);
    const size_t first = 40;
    ScriptPlayer* root = arrive("http://example.com/movie.swf", bytes.substr(0, first));
    EXPECT_TRUE(root->headerParsed());
    EXPECT_TRUE(journal.empty()) << "the first tag has not all come";
    root->receiveBytes(reinterpret_cast<const uint8_t*>(bytes.data()) + first, int32_t(bytes.size() - first), true);
    EXPECT_EQ(journal, Journal{"start http://example.com/movie.swd"});
}

} // namespace
} // namespace coreplayer
