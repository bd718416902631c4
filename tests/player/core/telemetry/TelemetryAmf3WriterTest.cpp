// The bytes of the telemetry stream: numbers and their boundaries, strings
// and their table, records with their traits spelled out once, the object
// table of one top-level value, containers, and the session's buffer.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3Containers.h"
#include "player/core/telemetry/Amf3Dictionary.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3Value.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/BufferedAmf3Writer.h"
#include "player/core/telemetry/TelemetryRecords.h"
#include "tests/player/core/telemetry/TelemetryBytes.h"

namespace coreplayer {
namespace {

using telemetry_test::Bytes;
using telemetry_test::bytesOf;

using telemetry_test::append;

// Keeps each call apart in `writes`, which shows how the buffer divides its output, and joined in
// `all`, which gives the plain stream.
struct SinkBytes : Amf3ByteSink {
    void write(const uint8_t* data, size_t length) override
    {
        writes.emplace_back(data, data + length);
        all.insert(all.end(), data, data + length);
    }
    std::vector<Bytes> writes;
    Bytes all;
};

// A session's writer over its own tables; `take` gives what was written
// since the last call.
class StreamWriter {
public:
    StreamWriter() : m_context(&m_write, &m_read, &m_registry), writer(m_context, sink, 1024) {}

    // Empties the buffer into the sink first, as bytes may still be waiting there. Only the joined
    // bytes are cleared: the tables go on, so a later value can refer to strings and traits from
    // an earlier take.
    Bytes take()
    {
        writer.flushToSink();
        Bytes taken = sink.all;
        sink.all.clear();
        return taken;
    }

private:
    // These are declared ahead of `sink` and `writer` because the writer's constructor takes the
    // context, which in turn points at the tables.
    Amf3WriteTables m_write;
    Amf3ReadTables m_read;
    Amf3ClassRegistry m_registry;
    Amf3CodecContext m_context;

public:
    SinkBytes sink;
    BufferedAmf3Writer writer;
};

TEST(TelemetryAmf3WriterTest, TheFirstValueRecordSpellsOutItsTraitsAndLaterOnesReferThem)
{
    StreamWriter stream;
    ValueRecord<const char*> version(".tlm.version", "3,2");
    stream.writer.writeObject(&version);
    // 0x23 is an inline object with inline traits, not dynamic, with two sealed members. Each
    // length header is twice the length plus one: 0x0D for the six letters of ".value", 0x19 for
    // the twelve of ".tlm.version".
    Bytes expected = bytesOf({0x0A, 0x23, 0x0D});
    append(expected, ".value");
    expected.push_back(0x09);
    append(expected, "name");
    expected.push_back(0x0B);
    append(expected, "value");
    expected.insert(expected.end(), {0x06, 0x19});
    append(expected, ".tlm.version");
    expected.insert(expected.end(), {0x06, 0x07});
    append(expected, "3,2");
    const Bytes first = stream.take();
    EXPECT_EQ(first.size(), 39u);
    EXPECT_EQ(first, expected);

    // Another kind of value, the same traits; the name is string 3 (after
    // ".value", "name" and "value").
    ValueRecord<int32_t> again(".tlm.version", 7);
    stream.writer.writeObject(&again);
    // 0x01 is an inline object whose traits are reference 0, so class and member names are not
    // repeated. 0x06 0x06 is a reference to string 6 >> 1 = 3.
    EXPECT_EQ(stream.take(), bytesOf({0x0A, 0x01, 0x06, 0x06, 0x04, 0x07}));
    EXPECT_EQ(stream.writer.topLevelCount(), 2);
}

TEST(TelemetryAmf3WriterTest, NumbersAndTheirMarkers)
{
    // The integer form has 29 bits and reaches from -268435456 to 268435455. One more, 268435456,
    // goes out as a double, from signed and unsigned writes alike. The 64-bit writes also choose
    // the integer form where the value fits.
    struct Case {
        const char* what;
        void (*write)(TelemetryAmf3Writer&);
        Bytes bytes;
    } const cases[] = {
        {"int -1", [](TelemetryAmf3Writer& w) { w.writeInt(-1); }, bytesOf({0x04, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"int max", [](TelemetryAmf3Writer& w) { w.writeInt(268435455); }, bytesOf({0x04, 0xBF, 0xFF, 0xFF, 0xFF})},
        {"int min", [](TelemetryAmf3Writer& w) { w.writeInt(-268435456); }, bytesOf({0x04, 0xC0, 0x80, 0x80, 0x00})},
        {"int above", [](TelemetryAmf3Writer& w) { w.writeInt(268435456); },
         bytesOf({0x05, 0x41, 0xB0, 0, 0, 0, 0, 0, 0})},
        {"uint above", [](TelemetryAmf3Writer& w) { w.writeUInt(268435456u); },
         bytesOf({0x05, 0x41, 0xB0, 0, 0, 0, 0, 0, 0})},
        {"uint64 0", [](TelemetryAmf3Writer& w) { w.writeUInt64(0); }, bytesOf({0x04, 0x00})},
        {"int64 -1", [](TelemetryAmf3Writer& w) { w.writeInt64(-1); }, bytesOf({0x04, 0xFF, 0xFF, 0xFF, 0xFF})},
        {"double 1", [](TelemetryAmf3Writer& w) { w.writeDouble(1.0); },
         bytesOf({0x05, 0x3F, 0xF0, 0, 0, 0, 0, 0, 0})},
        {"true", [](TelemetryAmf3Writer& w) { w.writeBoolean(true); }, bytesOf({0x03})},
        {"false", [](TelemetryAmf3Writer& w) { w.writeBoolean(false); }, bytesOf({0x02})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StreamWriter stream;
        c.write(stream.writer);
        EXPECT_EQ(stream.take(), c.bytes);
        EXPECT_EQ(stream.writer.topLevelCount(), 1);
    }
}

TEST(TelemetryAmf3WriterTest, U29Boundaries)
{
    // Each value stands at an edge where the form gains a byte. The first three bytes carry seven
    // bits each and the fourth all eight, so 0x200000 becomes 0x80 0xC0 0x80 0x00, with its one
    // set bit in the second byte.
    const std::pair<uint32_t, Bytes> cases[] = {
        {0x7F, bytesOf({0x7F})},
        {0x80, bytesOf({0x81, 0x00})},
        {0x3FFF, bytesOf({0xFF, 0x7F})},
        {0x4000, bytesOf({0x81, 0x80, 0x00})},
        {0x1FFFFF, bytesOf({0xFF, 0xFF, 0x7F})},
        {0x200000, bytesOf({0x80, 0xC0, 0x80, 0x00})},
        {0x1FFFFFFF, bytesOf({0xFF, 0xFF, 0xFF, 0xFF})},
    };
    for (const auto& [value, bytes] : cases) {
        StreamWriter stream;
        stream.writer.writeU29(value);
        EXPECT_EQ(stream.take(), bytes) << std::hex << value;
        // A bare U29 is only a part of a value and does not count as a top-level one.
        EXPECT_EQ(stream.writer.topLevelCount(), 0);
    }
}

TEST(TelemetryAmf3WriterTest, EmptyAndNullStringsTakeNoIndex)
{
    StreamWriter stream;
    stream.writer.writeString("");
    stream.writer.writeString(nullptr);
    stream.writer.writeString("a");
    stream.writer.writeString("a");
    // The empty string is 0x06 0x01 and the null pointer the null marker 0x01. The first "a"
    // therefore has index 0, and the second is the reference 0x06 0x00.
    EXPECT_EQ(stream.take(), bytesOf({0x06, 0x01, 0x01, 0x06, 0x03, 'a', 0x06, 0x00}));
}

// Past the table's cap new strings go inline, yet take their index, so the
// references of the strings after them stay right.
TEST(TelemetryAmf3WriterTest, StringsPastTheTablesCapAreWrittenInline)
{
    StreamWriter stream;
    // Distinct texts fill the table exactly to its cap, each at the index in its name.
    // `writeStringBody` writes the header and letters without the 0x06 marker.
    for (int32_t i = 0; i < TelemetryAmf3Writer::kMaxTableStrings; ++i)
        stream.writer.writeStringBody(("s" + std::to_string(i)).c_str());
    stream.take();
    stream.writer.writeStringBody("new");
    stream.writer.writeStringBody("new");
    stream.writer.writeStringBody("s1");
    // "new" is spelled out both times because it never entered the table, while "s1" is still
    // found: 0x02 is a reference to index 1.
    EXPECT_EQ(stream.take(), bytesOf({0x07, 'n', 'e', 'w', 0x07, 'n', 'e', 'w', 0x02}));
}

// The record is object 0 of every top-level value: the first nested object
// is 1, and a second occurrence within the value is a reference to it.
TEST(TelemetryAmf3WriterTest, ObjectIndicesRestartWithEveryTopLevelValue)
{
    StreamWriter stream;
    auto* date = new Amf3Date(0.0);
    Amf3Value dateValue;
    dateValue.setObject(kAmf3Date, date, true);
    auto* dictionary = new Amf3Dictionary(0, false);
    Amf3Value key;
    key.setInteger(1);
    dictionary->set(key, dateValue);
    Amf3Value value;
    value.setObject(kAmf3Dictionary, dictionary, true);

    // In the second round the date must again be written in full. If the object table lived on
    // from the first round, references would stand there instead.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ValueRecord<const Amf3Value*> record("d", &value);
        stream.writer.writeObject(&record);
        const Bytes written = stream.take();
        // The dictionary (object 1) holds 1 → the date (object 2).
        const Bytes tail = bytesOf({0x11, 0x03, 0x00, 0x04, 0x01, 0x08, 0x01, 0, 0, 0, 0, 0, 0, 0, 0});
        ASSERT_GE(written.size(), tail.size());
        // Only the end is compared, since the front differs: the first round spells out traits and
        // strings that the second merely refers to.
        EXPECT_EQ(Bytes(written.end() - tail.size(), written.end()), tail);
    }

    // Within one value the second occurrence is a reference to index 2.
    auto* twice = new Amf3Dictionary(0, false);
    Amf3Value other;
    other.setInteger(2);
    twice->set(key, dateValue);
    twice->set(other, dateValue);
    Amf3Value twiceValue;
    twiceValue.setObject(kAmf3Dictionary, twice, true);
    ValueRecord<const Amf3Value*> record("d", &twiceValue);
    stream.writer.writeObject(&record);
    const Bytes written = stream.take();
    // The dictionary is object 1 and the date object 2, so its second occurrence is the date
    // marker with 2 << 1 = 4.
    const Bytes reference = bytesOf({0x08, 0x04});
    EXPECT_NE(std::search(written.begin(), written.end(), reference.begin(), reference.end()), written.end());
}

TEST(TelemetryAmf3WriterTest, AByteArrayOverItsCallersMemoryIsWrittenInFullEachTime)
{
    StreamWriter stream;
    const uint8_t data[3] = {7, 8, 9};
    // The stream is laid over the caller's array. Unlike the date above, the same object met twice
    // is not turned into a reference.
    auto* wrapped = new Amf3MemoryStream(data, sizeof data);
    Amf3Value bytes;
    bytes.setObject(kAmf3ByteArray, wrapped, true);
    auto* dictionary = new Amf3Dictionary(0, false);
    Amf3Value held;
    held.setObject(kAmf3Dictionary, dictionary, true);
    Amf3Value one, two;
    one.setInteger(1);
    two.setInteger(2);
    dictionary->set(one, bytes);
    dictionary->set(two, bytes);
    dictionary->writeEntries(stream.writer);
    const Bytes written = stream.take();
    const Bytes full = bytesOf({0x0C, 0x07, 7, 8, 9});
    const auto first = std::search(written.begin(), written.end(), full.begin(), full.end());
    ASSERT_NE(first, written.end());
    // Searching from one byte past the first match finds a second full copy, wherever the two
    // entries stand.
    EXPECT_NE(std::search(first + 1, written.end(), full.begin(), full.end()), written.end());
}

TEST(TelemetryAmf3WriterTest, NumberVectorsAreBigEndianWithTheirFixedFlag)
{
    StreamWriter stream;
    auto* vector = new Amf3UIntVector(2, true);
    vector->set(0, 1);
    vector->set(1, 0x01020304);
    Amf3Value held;
    held.setObject(kAmf3UIntVector, vector, true);
    stream.writer.writeValue(held);
    // 0x05 is the header for two elements and 0x01 the fixed flag. Each element then takes four
    // bytes, the highest first.
    EXPECT_EQ(stream.take(), bytesOf({0x0E, 0x05, 0x01, 0, 0, 0, 1, 1, 2, 3, 4}));
}

// A chain of objects deeper than the writer's limit ends in null.
class ChainLink : public Amf3Object {
public:
    explicit ChainLink(ChainLink* next) : m_next(next) {}
    const Amf3Traits& traits() const override { return kTraits; }
    // Goes back through the writer for the next link, so each link adds one level to the depth the
    // writer counts.
    void writeSealedMembers(TelemetryAmf3Writer& writer) override { writer.writeObject(m_next); }

private:
    static constexpr const char* kMembers[] = {"next"};
    static inline const StaticTraits kTraits{"Link", kMembers, 1};
    // Not owned: the test's vector keeps the links alive.
    ChainLink* m_next;
};

TEST(TelemetryAmf3WriterTest, ValuesDeeperThanTheLimitAreWrittenAsNull)
{
    std::vector<std::unique_ptr<ChainLink>> links;
    ChainLink* next = nullptr;
    // Built from the tail, so `next` ends as the head of a chain ten links longer than the limit.
    for (int32_t i = 0; i < TelemetryAmf3Writer::kMaxDepth + 10; ++i) {
        links.push_back(std::make_unique<ChainLink>(next));
        next = links.back().get();
    }
    StreamWriter stream;
    stream.writer.setBufferLength(BufferedAmf3Writer::kMaxBufferLength);
    stream.writer.writeObject(next);
    const Bytes written = stream.take();
    int32_t objects = 0;
    // Counting 0x0A bytes counts objects here, because neither the headers nor the letters of
    // "Link" and "next" contain that byte.
    for (uint8_t byte : written)
        objects += byte == 0x0A ? 1 : 0;
    EXPECT_EQ(objects, TelemetryAmf3Writer::kMaxDepth);
    EXPECT_EQ(written.back(), 0x01);
    // The depth has to come back to 0 even though the chain was cut, or later values would have
    // less room. The nested links do not count as top-level values.
    EXPECT_EQ(stream.writer.depth(), 0);
    EXPECT_EQ(stream.writer.topLevelCount(), 1);
}

TEST(TelemetryAmf3WriterTest, TheBufferGathersWritesAndPassesOnWhatDoesNotFit)
{
    StreamWriter stream;
    BufferedAmf3Writer& writer = stream.writer;
    writer.setBufferLength(0);
    // The capacity stays between 256 and 1048576 bytes, while `requestedLength` keeps the 0 that
    // was asked for.
    EXPECT_EQ(writer.capacity(), 256u);
    EXPECT_EQ(writer.requestedLength(), 0u);
    writer.setBufferLength(5000000);
    EXPECT_EQ(writer.capacity(), 1048576u);

    writer.setBufferLength(300);
    const Bytes chunk(200, 0x42);
    writer.writeBytes(chunk.data(), chunk.size());
    // 200 bytes fit into 300, so the sink has seen nothing yet.
    EXPECT_TRUE(stream.sink.writes.empty());
    // Shrinking below the pending bytes hands them on first.
    writer.setBufferLength(100);
    EXPECT_EQ(writer.capacity(), 256u);
    ASSERT_EQ(stream.sink.writes.size(), 0u) << "256 still holds the 200 pending bytes";
    writer.setBufferLength(0);
    // 200 pending bytes and 100 more exceed 256. The pending ones go out as one write, and the new
    // 100 wait in the emptied buffer.
    writer.writeBytes(chunk.data(), 100);
    ASSERT_EQ(stream.sink.writes.size(), 1u);
    EXPECT_EQ(stream.sink.writes[0].size(), 200u);
    EXPECT_EQ(writer.pending(), 100u);

    // A write longer than the whole buffer follows the pending bytes uncopied.
    const Bytes large(1000, 0x43);
    writer.writeBytes(large.data(), large.size());
    // The 100 pending bytes must leave before the large block to keep the stream in order. The
    // block then arrives as a single write of 1000 bytes.
    ASSERT_EQ(stream.sink.writes.size(), 3u);
    EXPECT_EQ(stream.sink.writes[1].size(), 100u);
    EXPECT_EQ(stream.sink.writes[2], large);
    EXPECT_EQ(writer.pending(), 0u);
}

} // namespace
} // namespace coreplayer
