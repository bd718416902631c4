// The loads that are not movies: policy files, NetStream downloads,
// discarded responses and debug information, each handing its bytes on and
// deleting itself at the end.

#include "MovieTestSupport.h"
#include "player/net/HttpHeaders.h"
#include "player/swf/DebugInfoPlayer.h"
#include "player/swf/DiscardPlayer.h"
#include "player/swf/LoadSinks.h"
#include "player/swf/NetStreamDownloadPlayer.h"
#include "player/swf/PolicyFilePlayer.h"
#include "player/swf/ScriptPlayerHandle.h"

namespace coreplayer::test {
namespace {

// Writes each call as one line of text, so a test can compare the URL, outcome, length, bytes,
// terminator and presence of headers at once.
class RecordingPolicyManager : public PolicyResponseSink {
public:
    void checkPolicyResponseHeaders(const char* finalUrl, const char* url, bool success, const char* bytes, int32_t length,
                                    const HttpHeaders* headers) override
    {
        // The byte at index length is read on purpose: the sink promises a NUL there that the
        // length does not count. A file of 4 bytes is thus handed over as 5 readable ones.
        calls.push_back(std::string(url ? url : "") + (success ? " ok " : " failed ") + std::to_string(length) + " [" +
                        std::string(bytes, static_cast<size_t>(length)) + "]" + (bytes[length] == 0 ? " NUL" : " no NUL") +
                        (headers ? " headers" : ""));
    }
    std::vector<std::string> calls;
};

// Notes the total passed with each piece as well as the bytes, so the order of calls and the
// announced size are both checked.
class RecordingSource : public StreamDownloadSource {
public:
    void feed(const uint8_t* bytes, int32_t count, int32_t total) override
    {
        events.push_back("feed " + std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)) + " of " +
                         std::to_string(total));
    }
    void end(int32_t total) override { events.push_back("end of " + std::to_string(total)); }
    std::vector<std::string> events;
};

class RecordingDebugReader : public DebugInfoReader {
public:
    void readDebugInfo(const uint8_t* bytes, int32_t count, ScriptPlayerHandle* movie) override
    {
        reads.push_back(std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(count)));
        // The handle is resolved at the time of the read, which records what it answered then.
        lastMovie = movie->movie();
    }
    std::vector<std::string> reads;
    ScriptPlayer* lastMovie = nullptr;
};

class LoadSinksTest : public MovieFixture {
protected:
    static void feedText(ScriptPlayer& sink, const std::string& text, int32_t chunk)
    {
        // An empty text feeds nothing, so the sink goes to its end without having received a byte.
        // Otherwise the text is cut into pieces of the given size: "abcdef" by 4 gives "abcd" and
        // "ef".
        const Bytes bytes(text.begin(), text.end());
        if (!bytes.empty())
            feedChunks(sink, bytes, ChunkPlan{chunk, 0});
    }
};

TEST_F(LoadSinksTest, PolicyFilesReachTheManagerNulTerminated)
{
    RecordingPolicyManager manager;
    struct Case {
        std::string text;
        bool success;
        std::string expected;
    };
    // The manager hears of an empty file and of a failed load as well. None of the expected lines
    // ends in "headers", so the sink must pass null when no headers came.
    const std::vector<Case> cases{
        {"", true, "http://a/crossdomain.xml ok 0 [] NUL"},
        {"<cross-domain-policy/>", true, "http://a/crossdomain.xml ok 22 [<cross-domain-policy/>] NUL"},
        {"<x/>", false, "http://a/crossdomain.xml failed 4 [<x/>] NUL"},
    };
    for (const Case& c : cases) {
        // The sink is not put under hold, because loadComplete deletes it; the pointer must not be
        // used after that call.
        auto* sink = new (gc, ScriptPlayer::kAllocFlags) PolicyFilePlayer(player, &manager);
        sink->setUrl("http://a/crossdomain.xml");
        feedText(*sink, c.text, 3);
        sink->endOfStream();
        sink->loadComplete(c.success, 10);
    }
    ASSERT_EQ(manager.calls.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(manager.calls[i], cases[i].expected);
}

TEST_F(LoadSinksTest, DownloadsGoOnToTheStreamSource)
{
    RecordingSource source;
    auto* sink = new (gc, ScriptPlayer::kAllocFlags) NetStreamDownloadPlayer(player, &source);
    EXPECT_TRUE(sink->isStreamDownloadSink());
    // Set before the first bytes, because the total goes out with each piece.
    sink->setBytesTotal(6);
    feedText(*sink, "abcdef", 4);
    sink->loadComplete(true, 10);
    EXPECT_EQ(source.events, (std::vector<std::string>{"feed abcd of 6", "feed ef of 6", "end of 6"}));
}

TEST_F(LoadSinksTest, DiscardedResponsesAreCountedAndKept)
{
    RecordingLoaderLink link;
    // This load is never completed, so it does not delete itself and the fixture holds it instead.
    auto* sink = hold(new (gc, ScriptPlayer::kAllocFlags) DiscardPlayer(player));
    sink->setLoaderLink(&link);
    sink->setBytesTotal(9);
    // The text opens like an uncompressed SWF header, yet the payload kind stays unknown. It is 18
    // bytes long against an announced 9: the announced total stays as set, and the surplus is
    // still counted and kept.
    feedText(*sink, "FWS\x0a is not parsed", 5);
    EXPECT_EQ(sink->bytesTotal(), 9);
    EXPECT_EQ(sink->totalReceived(), 18);
    EXPECT_EQ(sink->sniffLength(), 18);
    EXPECT_EQ(sink->payloadKind(), ScriptPlayer::kDataUnknown);
    EXPECT_TRUE(link.events.empty()) << "nothing reaches a Loader";
}

TEST_F(LoadSinksTest, DebugInformationReachesTheReaderWhileItsMovieLives)
{
    RecordingDebugReader reader;
    ScriptPlayer* movie = newMovie();
    // Both loaders share this handle, so the release below affects the second one alone.
    ScriptPlayerHandle* handle = movie->getHandle();
    auto* early = new (gc, ScriptPlayer::kAllocFlags) DebugInfoPlayer(player, &reader, handle);
    EXPECT_TRUE(early->isDebugInfoSink());
    feedText(*early, "debug information", 6);
    early->loadComplete(true, 10);
    auto* late = new (gc, ScriptPlayer::kAllocFlags) DebugInfoPlayer(player, &reader, handle);
    feedText(*late, "too late", 6);
    // The late loader has its bytes by now; the movie goes before completion. As the movie is
    // looked up through the handle at the end of the load, the reader is not called a second time.
    movie->release();
    late->loadComplete(true, 10);
    EXPECT_EQ(reader.reads, std::vector<std::string>{"debug information"});
    // The released movie's pointer is just compared here, not followed.
    EXPECT_EQ(reader.lastMovie, movie);
}

} // namespace
} // namespace coreplayer::test
