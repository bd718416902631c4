// The player's side of its telemetry session: who is talking, which
// categories the settings allow and the main movie starts, memory figures
// sent only when they change, CPU use at most every 100,001 µs, the
// player's own commands, and a worker's player naming its root's instance.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/mach/MachClock.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "tests/player/core/PlayerFixture.h"
#include "tests/player/core/telemetry/KeptTransport.h"
#include "tests/player/core/telemetry/KeptTelemetrySocket.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"

namespace coreplayer {
namespace {

using telemetry_test::KeptSocketFactory;

// Time moves only when a test adds to ticks, so intervals can be tested to the microsecond without
// waiting.
class SteppedClock : public host::MachClock {
public:
    uint64_t absoluteTime() const override { return ticks; }
    // One to one makes a tick a nanosecond, so 1000 ticks are one microsecond.
    host::MachTimebase timebase() const override { return {1, 1}; }
    uint64_t ticks = 5000000000;
};

// Shared by all tests of the file and not reset between them, so tests add to it and never count
// on its starting value.
double steppedCpuSeconds = 0;
double steppedCpuClock() { return steppedCpuSeconds; }

class PlayerTelemetryTest : public PlayerFixture {
protected:
    // The clock is installed before the session starts, so the session's times come from the
    // stepped clock from its first record on.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::MachClock::install(&clock);
        session.start();
    }
    // The telemetry goes first, while the clock and the player it was built on are still there.
    // Installing null then takes the stepped clock away before the fixture destroys it.
    void TearDown() override
    {
        telemetry.reset();
        host::MachClock::install(nullptr);
        PlayerFixture::TearDown();
    }

    // Constructing the telemetry already writes its opening records. Tests that don't want them
    // call records() right after; a second make replaces the first telemetry.
    void make(const TelemetrySettings& settings) { telemetry.emplace(*player, session, settings, &steppedCpuClock); }

    // The records written since the last call, as text.
    std::vector<std::string> records()
    {
        session.flush();
        std::vector<uint8_t> fresh(transport.sent.begin() + long(seen), transport.sent.end());
        seen = transport.sent.size();
        return text.read(fresh);
    }
    // For records whose value changes from run to run, where only their number can be checked. The
    // quotes make it match the whole name.
    static size_t count(const std::vector<std::string>& records, const std::string& name)
    {
        size_t found = 0;
        for (const std::string& record : records)
            found += record.find("name=\"" + name + "\"") != std::string::npos ? 1 : 0;
        return found;
    }
    // Compares whole records, value included, wherever they stand in the list.
    static bool has(const std::vector<std::string>& records, const std::string& record)
    {
        return std::find(records.begin(), records.end(), record) != records.end();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // telemetry goes before its session, and the session before its transport and the clock.
    SteppedClock clock;
    telemetry_test::KeptTransport transport;
    Telemetry session{transport};
    std::optional<PlayerTelemetry> telemetry;
    telemetry_test::StreamText text;
    size_t seen = 0;
};

TEST_F(PlayerTelemetryTest, ThePlayerSaysWhoItIsAndWhichCategoriesItMayStart)
{
    TelemetrySettings settings;
    settings.cpuCapture = true;
    settings.gpuCapture = true;
    // Allowed by the settings, and still the sampler is told as unavailable and disabled below. Of
    // the other two, "cpu" starts at once and "3D" is only enabled, waiting for the main movie.
    settings.samplerEnabled = true;
    make(settings);
    const std::vector<std::string> written = records();
    for (const char* record : {
             ".value{name=\".player.version\",value=\"27,0,0,129\"}",
             ".value{name=\".player.type\",value=\"Vyr\"}",
             ".value{name=\".tlm.category.unavailable\",value=\"sampler\"}",
             ".value{name=\".tlm.category.start\",value=\"cpu\"}",
             ".value{name=\".tlm.category.enable\",value=\"3D\"}",
             ".value{name=\".tlm.category.disable\",value=\"sampler\"}",
             ".value{name=\".tlm.category.disable\",value=\"displayobjects\"}",
         })
        EXPECT_TRUE(has(written, record)) << record;
    // Counted and not compared, since the instance number depends on the players made before.
    EXPECT_EQ(count(written, ".player.instance"), 1u);
    EXPECT_EQ(count(written, ".player.scriptplayerversion"), 1u) << "the player has a main movie";
    // Without the main movie's tag no category but "cpu" starts.
    for (const std::string& record : written)
        EXPECT_EQ(record.find(".tlm.category.start\",value=\"3D"), std::string::npos) << record;
}

TEST_F(PlayerTelemetryTest, TheMainMoviesTagStartsTheDetailedMetricsWithTheRightPasswordOnly)
{
    TelemetrySettings settings;
    settings.gpuCapture = true;
    // The password is set as text, while the tag brings a SHA-256 digest; the two are matched by
    // digest.
    settings.set("TelemetryPassword", "word");
    make(settings);
    records();
    const TelemetrySettings::Digest wrong = telemetrySha256("other");
    telemetry->startDetailedMetrics(wrong.data());
    // The whole list is compared: a wrong password gives this one error and starts no category.
    EXPECT_EQ(records(), (std::vector<std::string>{
                             ".value{name=\".tlm.detailedMetrics.error\",value=\"Wrong password\"}"}));
    EXPECT_FALSE(telemetry->customMetricsActive());
    const TelemetrySettings::Digest right = telemetrySha256("word");
    // The failed try above does not lock the telemetry; the right digest still starts everything,
    // in exactly the order listed.
    telemetry->startDetailedMetrics(right.data());
    EXPECT_EQ(records(), (std::vector<std::string>{
                             ".value{name=\".tlm.category.start\",value=\"customMetrics\"}",
                             ".value{name=\".tlm.category.start\",value=\"3D\"}",
                             ".value{name=\".tlm.detailedMetrics.start\",value=true}",
                         }));
    EXPECT_TRUE(telemetry->threeDActive());
    // A tag without a digest starts them whatever the password.
    PlayerTelemetry second(*player, session, settings);
    // Drops the opening records of the second telemetry. It has the same password set, but the
    // null digest below is not checked against it.
    records();
    second.startDetailedMetrics(nullptr);
    EXPECT_TRUE(second.customMetricsActive());
}

TEST_F(PlayerTelemetryTest, MemoryFiguresGoOnlyWhenTheyChangeAndCpuUseAtMostTenTimesASecond)
{
    TelemetrySettings settings;
    settings.cpuCapture = true;
    make(settings);
    const std::vector<std::string> first = records();
    EXPECT_EQ(count(first, ".mem.managed"), 1u);
    EXPECT_EQ(count(first, ".mem.bytearray"), 0u) << "a figure that stays 0 is never sent";
    EXPECT_EQ(count(first, ".player.cpu"), 0u);
    // The clock has not moved and no figure has changed, so this tick has nothing to send.
    telemetry->tickMetrics();
    const std::vector<std::string> second = records();
    EXPECT_EQ(count(second, ".mem.managed"), 0u) << "unchanged";
    // Processor time passes, but less than 100,001 µs of the session's clock.
    steppedCpuSeconds += 0.01;
    // 100,000 µs, one short of the interval, so this tick must not send the CPU use although
    // processor time has passed.
    clock.ticks += 100000 * 1000;
    telemetry->tickMetrics();
    EXPECT_EQ(count(records(), ".player.cpu"), 0u);
    // One more microsecond makes 100,001, and the sample is due.
    clock.ticks += 1000;
    telemetry->tickMetrics();
    const std::vector<std::string> sampled = records();
    EXPECT_EQ(count(sampled, ".player.cpu"), 1u);
    // The same use again is not sent again.
    steppedCpuSeconds += 0.01;
    // Again 0.01 s of processor time over 100,001 µs, the same share as in the sample before. The
    // interval is over, but the figure is unchanged and stays unsent.
    clock.ticks += 100001 * 1000;
    telemetry->tickMetrics();
    EXPECT_EQ(count(records(), ".player.cpu"), 0u);
}

TEST_F(PlayerTelemetryTest, ThePlayersOwnCommands)
{
    make(TelemetrySettings());
    records();
    // The peer's requests of the player, as the session reads them.
    const auto request = [](const std::string& method) {
        // Writes an AMF3 object by hand: the object marker, then 0x33 for a class described in
        // place with three fixed members.
        std::vector<uint8_t> bytes = {0x0A, 0x33};
        const auto string = [&](const std::string& text) {
            // AMF3 puts a string's length shifted left by one with the lowest bit set, so the 8
            // characters of ".request" give 17. One byte is enough for lengths up to 63, which all
            // strings here keep to.
            bytes.push_back(uint8_t(text.size() << 1 | 1));
            bytes.insert(bytes.end(), text.begin(), text.end());
        };
        // The class name comes first, then the names of its three members. Their values must
        // follow in the same order.
        for (const char* name : {".request", "method", "params", "id"})
            string(name);
        bytes.push_back(0x06);
        string(method);
        // Null for params, then the integer marker and 5 for the id, which comes back as id=5 in
        // the answers.
        bytes.insert(bytes.end(), {0x01, 0x04, 0x05});
        return bytes;
    };
    for (const char* method : {".snapshot.get", ".displayList.get", ".player.gc"}) {
        const std::vector<uint8_t> bytes = request(method);
        transport.listener->onData(bytes.data(), bytes.size());
    }
    // The bytes handed to the listener are only acted on here.
    session.processCommands();
    const std::string invalid = ".response{result=null,error=.error{code=-2,message=\"Invalid method\",data=null},id=5}";
    // Three requests but two answers: the snapshot and the display list are refused, and
    // .player.gc is carried out without a reply.
    EXPECT_EQ(records(), (std::vector<std::string>{invalid, invalid}));
    EXPECT_TRUE(gc->policy().fullCollectionQueued()) << ".player.gc asks for a full collection";
    // Takes the request back, so that no full collection is left queued for the teardown.
    gc->policy().clearFullCollectionQueued();
}

// A factory whose players have no sockets: the root player's telemetry is
// made, its connection is not.
class NoSocketFactory : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
};

TEST_F(PlayerTelemetryTest, AWorkersPlayerNamesItsRootsInstance)
{
    // A host in the shared settings is what makes the root player have telemetry; they are reset
    // as soon as the factory is set.
    TelemetrySettings::companion().host = "peer.example";
    player->setComponentFactory(new NoSocketFactory);
    TelemetrySettings::companion() = TelemetrySettings();
    ASSERT_NE(player->playerTelemetry(), nullptr);
    // The third argument makes the fixture's player the root of this one.
    auto* worker = new CorePlayer(globals.get(), gc, player);
    std::optional<PlayerTelemetry> workers;
    // Uses the fixture's session instead of the root's own, so records() can read what the
    // worker's telemetry writes.
    workers.emplace(*worker, session, TelemetrySettings());
    const std::string root = ".value{name=\".player.root\",value=" +
                             std::to_string(player->playerTelemetry()->instanceNumber()) + "}";
    EXPECT_TRUE(has(records(), root));
    // The telemetry was built on the worker and has to go before it.
    workers.reset();
    delete worker;
}

// The player's own session over its socket transport: the header goes out
// through the socket at a flush, and the state reports of the shell after it.
TEST_F(PlayerTelemetryTest, ThePlayersSessionWritesThroughItsSocketAndTellsItsState)
{
    TelemetrySettings::companion().host = "peer.example";
    auto* factory = new KeptSocketFactory;
    player->setComponentFactory(factory);
    TelemetrySettings::companion() = TelemetrySettings();
    ASSERT_NE(player->telemetrySession(), nullptr);
    ASSERT_NE(factory->socket, nullptr);
    // Both reports are made before the first flush, so they wait behind the header and leave with
    // it.
    player->reportTelemetryState(".foreground", false);
    player->reportTelemetryState(".visible", true);
    player->telemetrySession()->flush();
    // Reads the socket's bytes from the very start. The decoder has read nothing before, as
    // records() is not called in this test.
    const std::vector<std::string> written = text.read(factory->socket->sent);
    ASSERT_GE(written.size(), 3u);
    EXPECT_EQ(written[0], ".value{name=\".tlm.version\",value=\"3,2\"}");
    EXPECT_TRUE(has(written, ".value{name=\".foreground\",value=false}"));
    EXPECT_TRUE(has(written, ".value{name=\".visible\",value=true}"));
}

} // namespace
} // namespace coreplayer
