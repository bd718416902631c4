// A telemetry session over a recording transport on virtual clocks: the
// header, spans under the threshold, time markers, when bytes go out, the
// peer's commands and their answers, and a session that ends for good.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/mach/MachClock.h"
#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/BufferedAmf3Writer.h"
#include "player/core/telemetry/Telemetry.h"
#include "player/core/telemetry/TelemetryRecords.h"
#include "tests/player/core/telemetry/TelemetryBytes.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"

namespace coreplayer {
namespace {

using telemetry_test::Bytes;
using telemetry_test::StreamText;

// Nanosecond ticks the test moves.
class SteppedMachClock : public host::MachClock {
public:
    uint64_t absoluteTime() const override { return ticks; }
    // A ratio of 1 to 1 makes one tick one nanosecond, which is what advanceMicros() relies on
    // when it multiplies by 1000.
    host::MachTimebase timebase() const override { return {1, 1}; }
    uint64_t ticks = 1000000000;
};

// The session takes its wall clock as a plain function, which can't carry state, so the time is a
// global. SetUp sets it back to 5000 for each test.
uint64_t steppedWallMs = 0;
uint64_t steppedWallClock() { return steppedWallMs; }

// Keeps everything the session writes and lets a test play the connection: listener carries the
// peer's bytes or a disconnect, transmitTime and queued are set by hand, and the counters show
// which calls arrived.
class RecordingTransport : public TelemetryTransport {
public:
    void setListener(TransportListener* listener) override { this->listener = listener; }
    bool connect() override
    {
        ++connects;
        return true;
    }
    void disconnect() override { ++disconnects; }
    // Stays true even after disconnect(), so a session that reports itself unconnected does so
    // from its own state.
    bool isConnected() const override { return true; }
    void write(const uint8_t* bytes, size_t length) override { sent.insert(sent.end(), bytes, bytes + length); }
    void flush() override { ++flushes; }
    size_t memorySize() const override { return 100; }
    // Hands the time out once and sets it back to zero, so the same transmit time isn't counted at
    // the next flush too.
    uint64_t takeTransmitTime() override
    {
        const uint64_t taken = transmitTime;
        transmitTime = 0;
        return taken;
    }
    size_t queuedBytes() const override { return queued; }

    TransportListener* listener = nullptr;
    Bytes sent;
    uint64_t transmitTime = 0;
    size_t queued = 0;
    int32_t connects = 0;
    int32_t disconnects = 0;
    int32_t flushes = 0;
};

// The peer's side: requests written with a stream of its own.
class PeerRequests {
public:
    // The peer has tables of its own, apart from the session's, as the other end of a connection
    // would.
    PeerRequests() : m_context(&m_write, &m_read, &m_registry), m_out(&m_context) {}

    // A ".request" with its arguments written by the callback into the
    // params array; id < 0 asks for no reply.
    template <typename Arguments>
    Bytes request(const char* method, Arguments arguments, int32_t id)
    {
        m_out.reset();
        auto* params = new Amf3Array(nullptr, true);
        // This reference keeps the array alive through the record's writing and until the tables
        // have been cleared; the release at the end gives it up.
        params->retain();
        arguments(params->denseWriter());
        RequestRecord record(method, params, id);
        m_out.writer().writeObject(&record);
        // Done while the record and the array still exist. Later requests may place their objects
        // at the same addresses, and a table that still listed the old ones could take them for
        // objects already written.
        m_write.clearObjects();
        params->release();
        // The bytes are copied out because the next request resets the stream they lie in.
        return Bytes(m_out.data(), m_out.data() + m_out.length());
    }

private:
    class RequestRecord : public TelemetryRecord {
    public:
        RequestRecord(const char* method, Amf3Array* params, int32_t id) : m_method(method), m_params(params), m_id(id)
        {
        }
        const Amf3Traits& traits() const override { return kTraits; }
        // Values go out in the order of kMembers: method, params, id. The stream carries the names
        // once in the traits, so a changed order here would put values under the wrong names.
        void writeSealedMembers(TelemetryAmf3Writer& writer) override
        {
            writer.writeString(m_method);
            writer.writeArray(m_params);
            // A negative id writes a null string in the place of the integer, and a request
            // without an id gets no response.
            if (m_id < 0)
                writer.writeString(nullptr);
            else
                writer.writeInt(m_id);
        }

    private:
        static constexpr const char* kMembers[] = {"method", "params", "id"};
        // The count has to match the length of kMembers and the number of values that
        // writeSealedMembers() writes.
        static inline const StaticTraits kTraits{".request", kMembers, 3};
        const char* m_method;
        Amf3Array* m_params;
        int32_t m_id;
    };

    Amf3WriteTables m_write;
    Amf3ReadTables m_read;
    Amf3ClassRegistry m_registry;
    Amf3CodecContext m_context;
    Amf3MemoryStream m_out;
};

class TelemetrySessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both clocks have to be set before the session starts, because it measures its time from
        // the start and puts the wall time into its header.
        host::MachClock::install(&clock);
        steppedWallMs = 5000;
        session.start();
    }
    // The clock is a member of the fixture, so it is uninstalled before the fixture is destroyed
    // and the installed pointer would dangle.
    void TearDown() override { host::MachClock::install(nullptr); }

    void advanceMicros(uint64_t micros) { clock.ticks += micros * 1000; }

    // The records that reached the transport since the last call.
    std::vector<std::string> records()
    {
        // Takes what has arrived without flushing, so a test can see whether the session sent
        // something by itself; flushedRecords() forces it out first.
        Bytes fresh(transport.sent.begin() + long(seen), transport.sent.end());
        seen = transport.sent.size();
        return text.read(fresh);
    }
    std::vector<std::string> flushedRecords()
    {
        session.flush();
        return records();
    }

    // Delivers bytes as the connection would. The answer appears once processCommands() or tick()
    // has run.
    void command(const Bytes& bytes) { transport.listener->onData(bytes.data(), bytes.size()); }

    SteppedMachClock clock;
    RecordingTransport transport;
    Telemetry session{transport, &steppedWallClock};
    StreamText text;
    PeerRequests peer;
    size_t seen = 0;
};

TEST_F(TelemetrySessionTest, ASessionOpensWithItsThreeHeaderRecords)
{
    EXPECT_EQ(transport.connects, 1);
    EXPECT_TRUE(transport.sent.empty()) << "buffered until the first flush";
    const std::vector<std::string> header = flushedRecords();
    EXPECT_EQ(header, (std::vector<std::string>{".value{name=\".tlm.version\",value=\"3,2\"}",
                                                ".value{name=\".tlm.meta\",value=0d}",
                                                ".value{name=\".tlm.date\",value=5000d}"}));
    ASSERT_GE(transport.sent.size(), 39u);
    // 0x0A marks an AMF3 object. In 0x23 the two low bits say that the object and its traits
    // follow inline, the next two, both clear, that it is neither externalizable nor dynamic, and
    // 0x23 >> 4 = 2 counts the sealed members, name and value.
    EXPECT_EQ(transport.sent[0], 0x0A);
    EXPECT_EQ(transport.sent[1], 0x23);
}

TEST_F(TelemetrySessionTest, SpansUnderTheThresholdAreDroppedUnlessForced)
{
    flushedRecords();
    uint64_t start = session.now();
    // The span of 4 microseconds is dropped and leaves the time base alone, so .forced, which
    // itself lasts 0, still carries delta=4. The 7 microseconds of the next span are over the
    // starting threshold.
    advanceMicros(4);
    session.endSpan(".short", start, false);
    session.endSpan(".forced", session.now(), true);
    start = session.now();
    advanceMicros(7);
    session.endSpan(".long", start, false);
    EXPECT_EQ(flushedRecords(), (std::vector<std::string>{".span{name=\".forced\",span=0,delta=4}",
                                                          ".span{name=\".long\",span=7,delta=7}"}));

    command(peer.request(".spanThreshold.set", [](TelemetryAmf3Writer& w) { w.writeInt(1000); }, 1));
    session.processCommands();
    EXPECT_EQ(session.spanThreshold(), 1000u);
    start = session.now();
    // One microsecond short of the new threshold of 1000, so the plain span is dropped. The forced
    // one uses the same start and shows 999 for both its span and its delta.
    advanceMicros(999);
    session.endSpan(".underAMillisecond", start, false);
    session.endSpanWithUInt(".forcedWithValue", start, 3, true);
    const std::vector<std::string> after = flushedRecords();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], ".response{result=true,error=null,id=1}");
    EXPECT_EQ(after[1], ".spanValue{name=\".forcedWithValue\",span=999,delta=999,value=3}");
}

TEST_F(TelemetrySessionTest, TimeMarkersCountFromTheLastTimedRecordOnly)
{
    flushedRecords();
    // .a comes at 10 and .b at 60 microseconds. The plain value at 30 carries no time and doesn't
    // move the base, so the delta of .b is 20 + 30 = 50.
    advanceMicros(10);
    session.sendTime(".a");
    advanceMicros(20);
    session.sendInt(".between", 1);
    advanceMicros(30);
    session.sendTime(".b");
    EXPECT_EQ(flushedRecords(), (std::vector<std::string>{".time{name=\".a\",delta=10}",
                                                          ".value{name=\".between\",value=1}",
                                                          ".time{name=\".b\",delta=50}"}));
}

TEST_F(TelemetrySessionTest, BytesGoOutOnceASecondOrEachTickForASmallBuffer)
{
    flushedRecords();
    session.sendInt(".x", 1);
    // 999 ms after the last flush the tick sends nothing; one more millisecond completes the
    // second and the value goes out.
    steppedWallMs += 999;
    session.tick();
    EXPECT_TRUE(records().empty());
    steppedWallMs += 1;
    session.tick();
    EXPECT_EQ(records(), (std::vector<std::string>{".value{name=\".x\",value=1}"}));

    // The peer asks for 100, but the length in force becomes 256. At that size each tick sends
    // what is buffered, as .y shows without any step of the wall clock.
    command(peer.request(".bufferLength.set", [](TelemetryAmf3Writer& w) { w.writeInt(100); }, 3));
    session.tick();
    EXPECT_EQ(records(), (std::vector<std::string>{".response{result=true,error=null,id=3}"}));
    EXPECT_EQ(session.bufferLength(), 256u);
    session.sendInt(".y", 2);
    session.tick();
    EXPECT_EQ(records(), (std::vector<std::string>{".value{name=\".y\",value=2}"}));
}

TEST_F(TelemetrySessionTest, TransmitTimeIsReportedAtAFlushWhenThereWasSome)
{
    flushedRecords();
    steppedWallMs += 1000;
    // A flush with no transmit time to report adds no record of its own.
    session.tick();
    EXPECT_TRUE(records().empty());
    // The 42 is collected when the next flush is due, so its record follows .x.
    transport.transmitTime = 42;
    session.sendInt(".x", 1);
    steppedWallMs += 1000;
    session.tick();
    EXPECT_EQ(records(), (std::vector<std::string>{".value{name=\".x\",value=1}",
                                                   ".value{name=\".tlm.txtime\",value=42}"}));
}

// A record whose writing reports again: the inner report is dropped.
class ReportingRecord : public TelemetryRecord {
public:
    explicit ReportingRecord(Telemetry& session) : m_session(session) {}
    // The borrowed rect traits name four members, so exactly four values must be written below.
    const Amf3Traits& traits() const override { return kRectRecordTraits; }
    void writeSealedMembers(TelemetryAmf3Writer& writer) override
    {
        // This call comes while the outer record is half written. Its bytes would land among the
        // outer record's members, so the session has to refuse it for the stream to stay readable.
        m_session.sendInt(".inner", 9);
        for (int i = 0; i < 4; ++i)
            writer.writeInt(i);
    }

private:
    Telemetry& m_session;
};

TEST_F(TelemetrySessionTest, AReportFromInsideARecordWriteIsDropped)
{
    flushedRecords();
    ReportingRecord record(session);
    session.sendValue(".outer", &record);
    EXPECT_EQ(flushedRecords(),
              (std::vector<std::string>{".value{name=\".outer\",value=.rect{xmin=0,xmax=1,ymin=2,ymax=3}}"}));
}

TEST_F(TelemetrySessionTest, ThePeersCommandsAndTheirAnswers)
{
    flushedRecords();
    const auto text = [](const char* value) { return [value](TelemetryAmf3Writer& w) { w.writeString(value); }; };
    const auto nothing = [](TelemetryAmf3Writer&) {};
    const auto integer = [](int32_t value) { return [value](TelemetryAmf3Writer& w) { w.writeInt(value); }; };
    const auto number = [](double value) { return [value](TelemetryAmf3Writer& w) { w.writeDouble(value); }; };
    const std::string invalidParameters = "error=.error{code=-3,message=\"Invalid parameters\",data=null}";
    const std::string invalidMethod = "error=.error{code=-2,message=\"Invalid method\",data=null}";

    // Disabling a metric overrides the default passed by the caller: isMetricEnabled() is false
    // here although the default is true, and sendInt() under that name writes nothing.
    command(peer.request(".metric.disable", text(".rend.update"), 7));
    session.processCommands();
    EXPECT_EQ(flushedRecords(), (std::vector<std::string>{".response{result=true,error=null,id=7}"}));
    EXPECT_FALSE(session.isMetricEnabled(".rend.update", true));
    EXPECT_FALSE(session.isMetricEnabled(".rend.update.object", false));
    session.sendInt(".rend.update", 1);
    EXPECT_TRUE(flushedRecords().empty()) << "the filter holds it back";

    // The id of -1 asks for no reply, so the effect shows only in the filter's state.
    command(peer.request(".metric.enable", text(".rend.update"), -1));
    session.processCommands();
    EXPECT_TRUE(flushedRecords().empty()) << "no id, no answer";
    EXPECT_TRUE(session.isMetricEnabled(".rend.update", true));

    // The cases run in order on one session and build on each other: .metric.isEnabled sees the
    // metric enabled above, and .bufferLength.get returns the 4096 set just before it. A double is
    // refused where an integer is wanted, even if it is whole, and method names are matched with
    // their case.
    struct Case {
        const char* method;
        std::function<void(TelemetryAmf3Writer&)> arguments;
        std::string answer;
    } const cases[] = {
        {".metric.enable", nothing, ".response{result=null," + invalidParameters + ",id=1}"},
        {".metric.isEnabled", text(".rend.update"), ".response{result=true,error=null,id=1}"},
        {".bufferLength.set", integer(4096), ".response{result=true,error=null,id=1}"},
        {".bufferLength.get", nothing, ".response{result=4096,error=null,id=1}"},
        {".bufferLength.set", number(4096.0), ".response{result=null," + invalidParameters + ",id=1}"},
        {".spanThreshold.set", text("10"), ".response{result=null," + invalidParameters + ",id=1}"},
        {".nowhere", nothing, ".response{result=null," + invalidMethod + ",id=1}"},
        {".Metric.enable", text(".x"), ".response{result=null," + invalidMethod + ",id=1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        command(peer.request(c.method, c.arguments, 1));
        session.processCommands();
        EXPECT_EQ(flushedRecords(), (std::vector<std::string>{c.answer}));
    }
    // The refused double after the valid integer left the length unchanged.
    EXPECT_EQ(session.bufferLength(), 4096u);

    class Other : public TelemetryCommandHandler {
        bool handle(TelemetryCommandCall&) override { return true; }
    } other;
    // A name that is already taken is refused, so a later handler can't replace a built-in
    // command; an unused name is accepted.
    EXPECT_FALSE(session.registerCommand(".metric.enable", other)) << "the first registration stays";
    EXPECT_TRUE(session.registerCommand(".custom", other));
}

TEST_F(TelemetrySessionTest, ALostConnectionEndsTheSessionForGood)
{
    flushedRecords();
    advanceMicros(100);
    // The session answers the loss by calling disconnect() once. From then on sending and ticking
    // write nothing, the buffer length is 0, and metrics count as disabled even with a default of
    // true.
    transport.listener->onDisconnected();
    EXPECT_FALSE(session.connected());
    EXPECT_EQ(transport.disconnects, 1);
    session.sendInt(".after", 1);
    session.tick();
    EXPECT_TRUE(records().empty());
    // The clock keeps running from the first start: the 100 microseconds from before the loss are
    // still there.
    EXPECT_EQ(session.now(), 100u) << "the old start still counts";
    EXPECT_EQ(session.bufferLength(), 0u);
    EXPECT_FALSE(session.isMetricEnabled(".x", true));
}

// A peer that does not read: past the bound the connection holds, whole
// records are dropped and counted, and the stream stays readable.
TEST_F(TelemetrySessionTest, RecordsAreDroppedWholeWhileThePeerReadsNothing)
{
    flushedRecords();
    // Exactly at the bound is already too much. Both a plain value and a time marker are dropped,
    // and each adds one to the count.
    transport.queued = Telemetry::kMaxQueuedBytes;
    session.sendInt(".dropped", 1);
    session.sendTime(".alsoDropped");
    EXPECT_EQ(session.droppedRecords(), 2u);
    // Once the queue is empty, records are accepted again. Only .kept arrives, and it can be read
    // because no part of the dropped records got into the stream.
    transport.queued = 0;
    session.sendInt(".kept", 2);
    EXPECT_EQ(flushedRecords(), (std::vector<std::string>{".value{name=\".kept\",value=2}"}));
}

TEST_F(TelemetrySessionTest, MemoryOverheadCountsTheSessionsParts)
{
    size_t transportBytes = 0;
    const size_t overhead = session.memoryOverhead(&transportBytes);
    // The out parameter receives what the transport's memorySize() returns, fixed at 100 in
    // RecordingTransport.
    EXPECT_EQ(transportBytes, 100u);
    // The objects, the buffer and the ring, the filter's root and base.
    EXPECT_GE(overhead, 456u + 1024u + 1024u + 33u + 80u + 100u + 6u * 18u);
}

} // namespace
} // namespace coreplayer
