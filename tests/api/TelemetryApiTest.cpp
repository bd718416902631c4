// The profiler's Telemetry class through a player whose telemetry writes
// through a kept socket: custom metrics and spans, which wait for the main
// movie's detailed metrics, span markers, the transport's state, and the
// registration of script commands with its name and domain rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "host/mach/MachClock.h"
#include "player/core/player/TelemetrySettings.h"
#include "player/core/telemetry/PlayerTelemetry.h"
#include "player/core/telemetry/Telemetry.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/player/core/telemetry/KeptTelemetrySocket.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Microseconds, one tick each.
class TelemetrySteppedClock : public host::MachClock {
public:
    uint64_t absoluteTime() const override { return ticks * 1000; }
    host::MachTimebase timebase() const override { return {1, 1}; }
    uint64_t ticks = 5000000;
};

const char* const kInvalid = "ArgumentError: Error #2004: One of the parameters is invalid.";

class TelemetryApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        host::MachClock::install(&clock);
        movie = sandbox("http://a.example/a.swf", kSandboxRemote);
        other = sandbox("http://b.example/b.swf", kSandboxRemote);
    }

    void TearDown() override
    {
        host::MachClock::install(nullptr);
        SandboxCallerFixture::TearDown();
    }

    // The player's telemetry; its transport's connection is up at once
    // unless asked to wait.
    void startTelemetry(bool opensAtOnce = true, bool allocationTraces = false)
    {
        TelemetrySettings::companion().host = "peer.example";
        TelemetrySettings::companion().scriptObjectAllocationTraces = allocationTraces;
        factory = new telemetry_test::KeptSocketFactory;
        factory->opensAtOnce = opensAtOnce;
        player->setComponentFactory(factory);
        TelemetrySettings::companion() = TelemetrySettings();
        ASSERT_NE(player->playerTelemetry(), nullptr);
        ASSERT_NE(factory->socket, nullptr);
        if (opensAtOnce)
            records();
    }

    // The records sent since the last call, as text.
    std::vector<std::string> records()
    {
        player->telemetrySession()->flush();
        std::vector<uint8_t> fresh(factory->socket->sent.begin() + long(seen), factory->socket->sent.end());
        seen = factory->socket->sent.size();
        return stream.read(fresh);
    }

    std::string telemetry(SecurityContext* caller, const char* name, std::initializer_list<Atom> arguments)
    {
        return callAs(caller, apiClassAtom(classes::zephyl_profiler_Telemetry), name, arguments);
    }

    std::string read(const char* name)
    {
        return getAs(movie, apiClassAtom(classes::zephyl_profiler_Telemetry), name);
    }

    // A Function: a method closure of an object of the movie's.
    Atom function()
    {
        const Atom event = constructAs(movie, classes::zephyl_events_Event, {str("open")});
        return get(event, "clone");
    }

    TelemetrySteppedClock clock;
    SecurityContext* movie = nullptr;
    SecurityContext* other = nullptr;
    telemetry_test::KeptSocketFactory* factory = nullptr;
    telemetry_test::StreamText stream;
    size_t seen = 0;
};

TEST_F(TelemetryApiTest, WithoutTelemetryEveryMemberIsHarmless)
{
    ASSERT_EQ(player->playerTelemetry(), nullptr);
    EXPECT_EQ(read("spanMarker"), "0");
    EXPECT_EQ(read("connected"), "false");
    EXPECT_EQ(telemetry(movie, "sendMetric", {str(".x"), razuvez::intAtom(1)}), "undefined");
    EXPECT_EQ(telemetry(movie, "sendSpanMetric", {razuvez::nullObjectAtom, razuvez::intAtom(0)}), "undefined");
    EXPECT_EQ(telemetry(movie, "registerCommandHandler", {razuvez::nullObjectAtom, function()}), "false")
        << "a null name throws only when the player has telemetry";
    EXPECT_EQ(telemetry(movie, "unregisterCommandHandler", {str("cmd")}), "true");
}

TEST_F(TelemetryApiTest, MetricsWaitForDetailedMetricsAndThenRefuseThePlayersNames)
{
    startTelemetry();
    EXPECT_EQ(telemetry(movie, "sendMetric", {str(".x"), razuvez::intAtom(1)}), "undefined");
    EXPECT_EQ(telemetry(movie, "sendMetric", {str("a.b"), razuvez::intAtom(1)}), "undefined");
    EXPECT_TRUE(records().empty()) << "nothing before the main movie asks for detailed metrics";

    player->playerTelemetry()->startDetailedMetrics(nullptr);
    records();
    const struct {
        Atom name;
        Atom value;
        const char* answer;
        const char* record; // null: none
    } cases[] = {
        {str(".x"), razuvez::intAtom(1), kInvalid, nullptr},
        {razuvez::nullObjectAtom, razuvez::intAtom(1), kInvalid, nullptr},
        {str("a.b"), razuvez::intAtom(5), "undefined", ".value{name=\"a.b\",value=5}"},
        {str("u"), razuvez::undefinedAtom, "undefined", ".value{name=\"u\",value=null}"},
        {str("big"), core->atomFromDouble(2147483648.0), "undefined", ".value{name=\"big\",value=2147483648d}"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(telemetry(movie, "sendMetric", {c.name, c.value}), c.answer) << c.answer;
        const std::vector<std::string> sent = records();
        if (!c.record) {
            EXPECT_TRUE(sent.empty()) << sent.front();
            continue;
        }
        ASSERT_EQ(sent.size(), 2u) << c.record;
        EXPECT_EQ(sent[0].rfind(".time{name=\".tlm.custom.metric.time\"", 0), 0u) << sent[0];
        EXPECT_EQ(sent[1], c.record);
    }
}

TEST_F(TelemetryApiTest, SpanMarkersRiseAndSpansKeepToTheThreshold)
{
    startTelemetry();
    player->playerTelemetry()->startDetailedMetrics(nullptr);
    records();
    clock.ticks += 10;
    const double first = std::stod(read("spanMarker"));
    clock.ticks += 3;
    const double second = std::stod(read("spanMarker"));
    EXPECT_EQ(first, 10) << "microseconds since the session started";
    EXPECT_EQ(second, 13);
    EXPECT_EQ(read("spanMarker"), "13") << "read twice at one time";

    const Atom start = core->atomFromDouble(second);
    clock.ticks += Telemetry::kDefaultSpanThreshold - 1;
    EXPECT_EQ(telemetry(movie, "sendSpanMetric", {str("short"), start}), "undefined");
    EXPECT_TRUE(records().empty()) << "a plain span below the threshold";
    clock.ticks += 1;
    EXPECT_EQ(telemetry(movie, "sendSpanMetric", {str("long"), start, razuvez::undefinedAtom}), "undefined");
    std::vector<std::string> sent = records();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind(".span{name=\"long\",span=5", 0), 0u) << sent[0];
    EXPECT_EQ(telemetry(movie, "sendSpanMetric", {str("valued"), start, razuvez::intAtom(7)}), "undefined");
    sent = records();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].rfind(".spanValue{name=\"valued\"", 0), 0u) << sent[0];
    EXPECT_NE(sent[0].find("value=7"), std::string::npos) << sent[0];
    EXPECT_EQ(telemetry(movie, "sendSpanMetric", {str(".own"), start}), kInvalid);
}

// With the allocation categories started, the core has the telemetry's
// sampler, and a span is followed by the depth of the script calls.
TEST_F(TelemetryApiTest, ASpanTellsTheCallDepthWhenTheCoreHasTheTelemetrysSampler)
{
    startTelemetry(true, true);
    player->playerTelemetry()->startDetailedMetrics(nullptr);
    records();
    clock.ticks += 100;
    EXPECT_EQ(telemetry(movie, "sendSpanMetric", {str("long"), core->atomFromDouble(0)}), "undefined");
    const std::vector<std::string> sent = records();
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0].rfind(".span{name=\"long\"", 0), 0u) << sent[0];
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(),
                            [](const std::string& record) {
                                return record.rfind(".value{name=\".sampler.calldepth\",value=", 0) == 0;
                            }),
              1)
        << testing::PrintToString(sent);
}

TEST_F(TelemetryApiTest, ConnectedWaitsForTheTransportWhileTheSessionAlreadyTakesReports)
{
    startTelemetry(false);
    EXPECT_TRUE(player->telemetrySession()->connected());
    EXPECT_EQ(read("connected"), "false");
    factory->socket->onConnectResult(false);
    EXPECT_EQ(read("connected"), "true");
}

TEST_F(TelemetryApiTest, CommandHandlersAreRegisteredOnceAndRemovedOnlyByTheirDomain)
{
    startTelemetry();
    const Atom handler = function();
    const struct {
        SecurityContext* caller;
        const char* member;
        Atom name;
        bool withHandler;
        const char* answer;
    } steps[] = {
        {movie, "registerCommandHandler", str("cmd"), false, "false"},
        {movie, "registerCommandHandler", razuvez::nullObjectAtom, true, kInvalid},
        {movie, "registerCommandHandler", str(".player.own"), true, kInvalid},
        {movie, "registerCommandHandler", str("cmd"), true, "true"},
        {movie, "registerCommandHandler", str("cmd"), true, "false"},
        {movie, "unregisterCommandHandler", str("never"), false, "true"},
        {movie, "unregisterCommandHandler", razuvez::nullObjectAtom, false, "true"},
        {other, "unregisterCommandHandler", str("cmd"), false, "false"},
        {movie, "unregisterCommandHandler", str("cmd"), false, "true"},
        {movie, "registerCommandHandler", str("cmd"), true, "true"},
    };
    for (const auto& step : steps) {
        const std::string answer =
            std::string(step.member) == "registerCommandHandler"
                ? telemetry(step.caller, step.member,
                            {step.name, step.withHandler ? handler : razuvez::nullObjectAtom})
                : telemetry(step.caller, step.member, {step.name});
        EXPECT_EQ(answer, step.answer) << step.member << " " << text(step.name);
        const bool registered = player->playerTelemetry()->scriptCommandHandler("cmd") != nullptr;
        if (std::string(step.answer) == "false" && step.caller == other)
            EXPECT_TRUE(registered) << "another domain's call changes nothing";
    }
    EXPECT_EQ(player->playerTelemetry()->scriptCommandHandler("cmd"), razuvez::atomObject(handler));
}

} // namespace
} // namespace coreplayer::api
