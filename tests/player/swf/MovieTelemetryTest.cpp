// The spans a movie load reports: the chunk's arrival around the parsing of
// the image, each with its flag byte.

#include "MovieTestSupport.h"
#include "vm/gc/TelemetryTarget.h"

namespace coreplayer::test {
namespace {

// The clock advances by 10 at each read, so a span's start time tells which read opened it: 10 is
// the first and 20 the second.
class RecordingTelemetry : public TVgc::TelemetryTarget {
public:
    bool isActive() const override { return active; }
    uint64_t clock() override
    {
        ++clockReads;
        // The read that matches still returns its time; only later checks of isActive() see the
        // change. Zero never matches, because the count is already 1 at the first read.
        if (clockReads == deactivateAtRead)
            active = false;
        return clockReads * 10;
    }
    void reportSpan(const char* name, uint64_t startTime, uint8_t flags, uint64_t value) override
    {
        reports.push_back(std::string(name) + " start " + std::to_string(startTime) + " flags " + std::to_string(flags) + " value " +
                          std::to_string(value));
    }

    bool active = true;
    int32_t clockReads = 0;
    int32_t deactivateAtRead = 0;
    std::vector<std::string> reports;
};

class MovieTelemetryTest : public MovieFixture {
protected:
    void loadWith(TVgc::TelemetryTarget* telemetry)
    {
        const Bytes file = builtMovie("three-frames", "fws");
        ScriptPlayer* movie = newMovie();
        movie->setTelemetry(telemetry);
        // The whole file goes in as one chunk, so a load has one arrival span and its value can be
        // the full file size.
        movie->receiveBytes(file.data(), static_cast<int32_t>(file.size()), true);
        EXPECT_EQ(movie->framesLoaded(), ScriptPlayer::kAllFramesLoaded);
    }
};

TEST_F(MovieTelemetryTest, ParsingNestsInsideTheChunksArrival)
{
    RecordingTelemetry telemetry;
    loadWith(&telemetry);
    const std::string size = std::to_string(builtMovie("three-frames", "fws").size());
    // Reports come in the order the spans end. Parsing starts second, at 20, but ends first, so it
    // is listed before the arrival that began at 10.
    EXPECT_EQ(telemetry.reports, (std::vector<std::string>{".swf.parse start 20 flags 0 value 0",
                                                           ".network.swf.received start 10 flags 0 value " + size}));
    EXPECT_EQ(telemetry.openSpans(), 0);
}

TEST_F(MovieTelemetryTest, InactiveTelemetryReportsNothingAndKeepsNoCount)
{
    RecordingTelemetry inactive;
    inactive.active = false;
    loadWith(&inactive);
    EXPECT_TRUE(inactive.reports.empty());
    EXPECT_EQ(inactive.openSpans(), 0);

    // Telemetry that stops while both spans are open.
    RecordingTelemetry stopping;
    // The second clock read is the one that starts the parse span, so both spans must close
    // without a report and still bring the open count back to 0.
    stopping.deactivateAtRead = 2;
    loadWith(&stopping);
    EXPECT_TRUE(stopping.reports.empty());
    EXPECT_EQ(stopping.openSpans(), 0);

    loadWith(nullptr);
}

} // namespace
} // namespace coreplayer::test
