// What the player does with a load's stream events: the movie record is
// asked for as the length or the opening arrives, takes the data unless
// a remoting connection owns it, learns the length (the bytes it received
// when none was announced) with the request's kind flags, and completes
// once, with success at the end and failure when the stream broke, unless
// the player is stopping.

#include "LoaderDoubles.h"

#include <gmock/gmock.h>

namespace coreplayer {
namespace {

using ::testing::ElementsAre;

// The host's stream events as the player handles them.
class PlayerEventsHost : public RecordingLoaderHost {
public:
    using RecordingLoaderHost::RecordingLoaderHost;
    bool streamNewMovie(NetworkLoader& loader) override { return LoaderHost::streamNewMovie(loader); }
    void onStreamData(NetworkLoader& loader, const uint8_t* bytes, int32_t length) override
    {
        LoaderHost::onStreamData(loader, bytes, length);
    }
    void onStreamLength(NetworkLoader& loader, int32_t total) override { LoaderHost::onStreamLength(loader, total); }
    void onStreamComplete(NetworkLoader& loader) override { LoaderHost::onStreamComplete(loader); }
    void onStreamFailed(NetworkLoader& loader) override { LoaderHost::onStreamFailed(loader); }
};

class StreamEventsTest : public LoaderFixture {
protected:
    void SetUp() override
    {
        LoaderFixture::SetUp();
        host.reset();
        eventsHost.emplace(*player, journal);
    }
    void TearDown() override
    {
        eventsHost.reset();
        LoaderFixture::TearDown();
    }

    NetworkLoader* open(const char* url, uint32_t kindFlags)
    {
        URLStreamRequest request;
        request.url = UrlResolution::fromString(url, nullptr);
        request.kindFlags = kindFlags;
        request.target = ScriptAtom::fromInt(1);
        auto* loader = new NetworkLoader(*eventsHost);
        loader->openRequest(request, nullptr, nullptr, 0);
        EXPECT_TRUE(loader->startStream());
        return loader;
    }
    ScriptedUrlStream& stream() { return *eventsHost->lastStream; }

    std::optional<PlayerEventsHost> eventsHost;
};

TEST_F(StreamEventsTest, TheRecordTakesTheLengthTheDataAndOneCompletion)
{
    const struct {
        uint32_t kindFlags;
        int32_t announced;
        bool breaks;
        std::vector<std::string> heard;
    } cases[] = {
        {0x1, 5, false, {"level 1 length 5 flags 1", "level 1 starts", "level 1 receives 5", "level 1 completes ok"}},
        {0x1, -1, false,
         {"level 1 length -1 flags 1", "level 1 starts", "level 1 receives 5", "level 1 length 5 flags 1",
          "level 1 completes ok"}},
        {0x80, 5, true, {"variables length 5 flags 128", "variables starts", "variables receives 5", "variables completes failed"}},
        {0x200, 5, false, {"level 1 length 5 flags 512", "level 1 starts", "level 1 completes ok"}},
    };
    for (const auto& c : cases) {
        journal.clear();
        eventsHost->prepare = [&](RecordingTarget& target) { target.received = c.announced < 0 ? 5 : 0; };
        open("http://example.com/a.swf", c.kindFlags);
        stream().head(200, c.announced);
        stream().data("hello");
        if (c.breaks)
            stream().broken();
        else
            stream().end();
        journal.erase(journal.begin());
        EXPECT_EQ(journal, c.heard) << c.kindFlags << " " << c.announced;
    }
}

TEST_F(StreamEventsTest, AStreamWithoutARecordIsCancelledAndABrokenOneOfAStoppingPlayerCompletesNothing)
{
    eventsHost->levelZeroAbsent = true;
    NetworkLoader* loader = open("http://example.com/a.swf", NetworkLoader::kLevelZero);
    EXPECT_FALSE(loader->streamOpened());
    EXPECT_TRUE(stream().cancelled());

    eventsHost->levelZeroAbsent = false;
    open("http://example.com/b.swf", 0x1);
    stream().head(200, 5);
    journal.clear();
    player->setAborting(true);
    stream().broken();
    player->setAborting(false);
    EXPECT_THAT(journal, ElementsAre());
}

} // namespace
} // namespace coreplayer
