// The nested records as a peer reads them: class names and members in
// order, of their kinds, among them records with no member and records
// carrying a caller's bytes.

#include <gtest/gtest.h>

#include <bit>

#include <string>
#include <vector>

#include "player/core/telemetry/Amf3Array.h"
#include "player/core/telemetry/Amf3CodecContext.h"
#include "player/core/telemetry/Amf3MemoryStream.h"
#include "player/core/telemetry/Amf3ReadTables.h"
#include "player/core/telemetry/Amf3WriteTables.h"
#include "player/core/telemetry/BufferedAmf3Writer.h"
#include "player/core/telemetry/TelemetryNestedRecords.h"
#include "tests/player/core/telemetry/TelemetryStreamText.h"

namespace coreplayer {
namespace {

// Acts as the sink of its own writer: a flush lands in m_bytes, which of() and ofValue() empty
// into the reader. The writer, its tables and the reader live across calls, so the flushed bytes
// must be read completely and in order.
class RecordText : public Amf3ByteSink {
public:
    // The context points at the three tables and the writer refers to the context, so the members
    // must stay declared in that order. m_bytes is constructed after m_writer, so write() must not
    // run before the constructor has finished.
    RecordText() : m_context(&m_write, &m_read, &m_registry), m_writer(m_context, *this, 1024) {}
    void write(const uint8_t* bytes, size_t length) override { m_bytes.insert(m_bytes.end(), bytes, bytes + length); }

    std::vector<std::string> of(Amf3Object& record, const char* name)
    {
        ValueRecord<Amf3Object*> value(name, &record);
        m_writer.writeObject(&value);
        m_writer.flushToSink();
        std::vector<uint8_t> taken;
        // The swap leaves m_bytes empty, so the next call returns its own record alone.
        taken.swap(m_bytes);
        return m_text.read(taken);
    }

    std::vector<std::string> ofValue(const Amf3Value& value, const char* name)
    {
        ValueRecord<const Amf3Value*> record(name, &value);
        m_writer.writeObject(&record);
        m_writer.flushToSink();
        std::vector<uint8_t> taken;
        taken.swap(m_bytes);
        return m_text.read(taken);
    }

private:
    Amf3WriteTables m_write;
    Amf3ReadTables m_read;
    Amf3ClassRegistry m_registry;
    Amf3CodecContext m_context;
    BufferedAmf3Writer m_writer;
    std::vector<uint8_t> m_bytes;
    telemetry_test::StreamText m_text;
};

TEST(TelemetryNestedRecordsTest, RecordsCarryTheirMembersInOrder)
{
    RecordText text;
    // Six bytes fit the upload below: 2 bytes per line times 3 rows. The expected text shows their
    // count, bytes[6].
    const uint8_t pixels[6] = {1, 2, 3, 4, 5, 6};
    Amf3UIntVector stack(2, true);
    stack.set(0, 7);
    stack.set(1, 9);
    RegionRecord region(1, 2, 3, 4, "clip", nullptr, true);
    Context3D_presentRecord present;
    // The integer literals for the colours and the depth are expected back as doubles, marked by
    // the suffix d, while stencil and mask stay integers. A member written as the wrong kind
    // therefore fails even when its number is right.
    Context3D_clearRecord clear(0.5, 0, 1, 1, 1, 0, 7);
    Texture3D_uploadRecord upload(9, TelemetryBytes{pixels, sizeof pixels}, 2, 0, 0, 1, 3, false, 0);
    SamplerSampleRecord sample(100, 2, nullptr, &stack);
    // The id carries the bit pattern of the double 12.0, not the integer 12, and is expected back
    // as 12d.
    MemoryDeallocationRecord freed(5, AddressId{std::bit_cast<uint64_t>(12.0)});
    struct Case {
        Amf3Object* record;
        const char* name;
        std::string text;
    } cases[] = {
        {&region, ".region",
         ".value{name=\".region\",value=.region{xmin=1,xmax=2,ymin=3,ymax=4,name=\"clip\",symbolname=null,modified=true}}"},
        {&present, ".3d.as.Context3D.present", ".value{name=\".3d.as.Context3D.present\",value=Context3D_present{}}"},
        {&clear, ".3d.as.Context3D.clear",
         ".value{name=\".3d.as.Context3D.clear\",value=Context3D_clear{red=0.5d,green=0d,blue=1d,alpha=1d,depth=1d,"
         "stencil=0,mask=7}}"},
        {&upload, ".3d.as.Texture.Upload",
         ".value{name=\".3d.as.Texture.Upload\",value=Texture3D_upload{textureId=9,srcdata=bytes[6],srcbytesperline=2,"
         "srcformat=0,srccompressedformat=0,srcw=1,srch=3,inverted=false,miplevel=0}}"},
        {&sample, ".sampler.sample",
         ".value{name=\".sampler.sample\",value=Sampler_sample{time=100,numticks=2,ticktimes=null,callstack=uints[7,9]}}"},
        {&freed, ".memory.deleteObject", ".value{name=\".memory.deleteObject\",value=.memory.deallocation{time=5,id=12d}}"},
    };
    // All cases share one RecordText, so the later records are written and read with whatever the
    // earlier ones left in the tables on both sides.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text.of(*c.record, c.name), (std::vector<std::string>{c.text}));
    }
}

// An array is kept encoded and written out whole each time it is written:
// the reader of the second record finds every element again.
TEST(TelemetryNestedRecordsTest, AnArrayIsWrittenWholeInEveryTopLevelValue)
{
    RecordText text;
    auto* array = new Amf3Array(nullptr, true);
    array->denseWriter().writeInt(1);
    array->denseWriter().writeString("two");
    Amf3Value held;
    held.setObject(kAmf3Array, array, true);
    // Both rounds send the same value through the same writer and reader. A second round that only
    // referred back to the array of the first would not give the full text.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(text.ofValue(held, ".a"), (std::vector<std::string>{".value{name=\".a\",value=[1,\"two\"]}"}));
    }
}

} // namespace
} // namespace coreplayer
