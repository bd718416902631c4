// The codec of a script-owned connection's messages (ScriptAmfWriter and
// ScriptAmfReader, for an owner of encoding 3 and of encoding 0) against
// the VM's own AMF3 writer and reader (Amf3Writer, Amf3ReadSession) on the
// same script values, in the same program: a connect command's properties,
// an onMetaData object, an array of 10,000 records and an object nested 200
// deep. Figures: values per second and bytes of each codec's own encoding
// per second; the AMF0 writer's traits records against the objects it
// wrote give the traits cache's hit rate. Goal: the connection codec at
// least 0.7 of the VM's AMF3 either way.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/ScriptAmfReader.h"
#include "player/core/vm/ScriptAmfWriter.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/bytes/Amf3ReadSession.h"
#include "vm/builtins/bytes/Amf3Session.h"
#include "vm/builtins/bytes/Amf3Writer.h"
#include "vm/builtins/bytes/DataInput.h"
#include "vm/builtins/bytes/DataOutput.h"
#include "vm/core/String.h"
#include "vm/gc/GCRoot.h"

namespace {

using razuvez::Atom;

constexpr int32_t kRecords = 10000;
constexpr int32_t kDepth = 200;
// These numbers index g_values and kValueNames and are also the argument of every registered case,
// so the orders must agree. A fifth value needs a slot, a name, its count in objectsIn and a new
// upper bound for the loop in main.
enum Value : int64_t { kConnect = 0, kMetaData = 1, kArray = 2, kDeep = 3 };
const char* const kValueNames[] = {"connect", "onMetaData", "10k array", "deep 200"};

class CodecScene : public bench::ApplicationHeapScene<coreplayer::api::ApiCallFixture> {
public:
    using ApiCallFixture::hold;
    using ApiCallFixture::player;
    using ApiCallFixture::raised;
    using ApiCallFixture::toplevel;

    bool start()
    {
        SetUp();
        return true;
    }
    void stop() { TearDown(); }
};

CodecScene* g_scene = nullptr;
coreplayer::PlayerToplevel* g_toplevel = nullptr;
// The four values, held for the run.
void* g_values[4] = {};

// Gathers what Amf3Writer emits in a growing vector. The write case makes a new one in each pass,
// so bytes holds a single encoding and the vector's growth is part of the time.
class VectorOutput final : public razuvez::DataOutput {
public:
    explicit VectorOutput(razuvez::Toplevel* toplevel) : m_toplevel(toplevel) {}
    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    void write(const void* source, uint32_t count) override
    {
        bytes.insert(bytes.end(), static_cast<const uint8_t*>(source), static_cast<const uint8_t*>(source) + count);
    }
    std::vector<uint8_t> bytes;

private:
    razuvez::Toplevel* m_toplevel;
};

// Feeds Amf3ReadSession from a vector it only refers to, which must outlive it unchanged. The
// position moves forward only, so each pass needs a reader of its own.
class SpanReader final : public razuvez::DataInput {
public:
    SpanReader(razuvez::Toplevel* toplevel, const std::vector<uint8_t>& bytes) : m_toplevel(toplevel), m_bytes(bytes) {}
    razuvez::Toplevel* streamToplevel() const override { return m_toplevel; }
    uint32_t available() override { return uint32_t(m_bytes.size() - m_at); }
    void read(void* destination, uint32_t count) override
    {
        // Has to precede the copy: memcpy has no bound of its own, and with m_at past the end the
        // subtraction in available would wrap to a huge count.
        checkAvailable(count);
        std::memcpy(destination, m_bytes.data() + m_at, count);
        m_at += count;
    }

private:
    razuvez::Toplevel* m_toplevel;
    const std::vector<uint8_t>& m_bytes;
    size_t m_at = 0;
};

Atom newObject()
{
    razuvez::VmObject* objectClass = g_toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    // The class itself goes in as the receiver and is not counted as an argument, hence one slot
    // beside a count of 0.
    Atom argv[1] = {objectClass->toAtom()};
    return objectClass->construct(0, argv);
}

Atom text(const std::string& s) { return g_toplevel->core()->newStringFromUtf8(s.data(), int32_t(s.size()))->toAtom(); }

void set(Atom object, const char* name, Atom value)
{
    g_toplevel->setPublicProperty(object, g_toplevel->core()->internCString(name), value);
}

Atom number(double value) { return g_toplevel->core()->atomFromDouble(value); }

Atom buildConnect()
{
    const Atom command = newObject();
    set(command, "app", text("live/stream"));
    set(command, "zephylVer", text("IOS 27,0,0,129"));
    set(command, "tcUrl", text("rtmp://media.example/live/stream"));
    set(command, "zqad", razuvez::falseAtom);
    set(command, "capabilities", number(232));
    set(command, "audioCodecs", number(2551));
    set(command, "videoCodecs", number(124));
    set(command, "videoFunction", number(1));
    set(command, "objectEncoding", number(3));
    return command;
}

Atom buildMetaData()
{
    const Atom data = newObject();
    const char* numbers[] = {"duration", "width", "height", "videodatarate", "framerate", "videocodecid",
                             "audiodatarate", "audiosamplerate", "audiosamplesize", "audiocodecid", "filesize"};
    // Raised before each use: duration gets 8.75, width 16 and the eleventh name, filesize, 81.25,
    // so both whole and fractional numbers occur.
    double value = 1.5;
    for (const char* name : numbers)
        set(data, name, number(value += 7.25));
    set(data, "stereo", razuvez::trueAtom);
    set(data, "encoder", text("Lavf60.3.100"));
    set(data, "major_brand", text("isom"));
    return data;
}

Atom buildArray()
{
    razuvez::ArrayObject* array = razuvez::ArrayClass::of(g_toplevel)->newArray(0);
    // Put in the rooted slot before the first record is made, because filling the array allocates.
    g_values[kArray] = array;
    for (int32_t i = 0; i < kRecords; ++i) {
        const Atom record = newObject();
        // The record joins the array before its members are made, so it is reachable meanwhile.
        // Names repeat every 100 records, which lets AMF3 send later ones as references; ids end
        // in .5, so none is a whole number.
        array->setByIndex(uint32_t(i), record);
        set(record, "id", number(i + 0.5));
        set(record, "name", text("record " + std::to_string(i % 100)));
        set(record, "on", i % 2 ? razuvez::trueAtom : razuvez::falseAtom);
    }
    return array->toAtom();
}

// Grows the chain from the outside in, so that each new object hangs from the rooted outermost
// one. The first object and 199 turns make 200; levels run from 0 to 198, and the innermost object
// stays empty.
Atom buildDeep()
{
    Atom outer = newObject();
    g_values[kDeep] = razuvez::atomObject(outer);
    Atom inner = outer;
    for (int32_t i = 0; i < kDepth - 1; ++i) {
        const Atom next = newObject();
        set(inner, "child", next);
        set(inner, "level", number(i));
        inner = next;
    }
    return outer;
}

// Makes the atom anew from the rooted pointer, so it works only between the filling of the slots
// and their clearing at the end of main.
Atom valueOf(int64_t which) { return static_cast<razuvez::VmObject*>(g_values[which])->toAtom(); }

// Every object a value holds, each once: what the AMF0 writer asks its traits cache for.
int64_t objectsIn(int64_t which)
{
    // The array counts itself beside its records, 10001 in all. These figures mirror the builders
    // by hand: an object nested in another value there has to be added here, or the hit rate comes
    // out wrong.
    switch (which) {
    case kArray: return kRecords + 1;
    case kDeep: return kDepth;
    default: return 1;
    }
}

// Encodes a value once, outside any timed loop, as input for the read cases or to learn how many
// traits records the writer produced.
std::vector<uint8_t> connectionBytes(int64_t which, uint32_t encoding, uint32_t* traitsRecords = nullptr)
{
    coreplayer::ScriptAmfWriter writer(g_toplevel, encoding, false, 10);
    writer.writeValue(valueOf(which));
    if (traitsRecords)
        *traitsRecords = writer.amf0TraitsRecords();
    return writer.bytes();
}

std::vector<uint8_t> vmBytes(int64_t which)
{
    VectorOutput output(g_toplevel);
    razuvez::Amf3Session session(g_toplevel);
    razuvez::Amf3Writer(session, output).writeValue(valueOf(which));
    return output.bytes;
}

void report(benchmark::State& state, size_t bytes)
{
    // Every pass handles the same value, so one encoding's size times the passes is the total: 200
    // passes of 5000 bytes make 1000000. An item is a whole value, so the 10,000 records count as
    // one.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.SetItemsProcessed(int64_t(state.iterations()));
    state.SetLabel(kValueNames[state.range(0)]);
}

void collectIfLarge(benchmark::State& state)
{
    // This test is timed in every pass; below 256 MiB in use it returns before PauseTiming, which
    // has a cost of its own.
    if (g_scene->player->gc()->allocatorBytesInUse() < (uint64_t(256) << 20))
        return;
    state.PauseTiming();
    g_scene->player->gc()->collect(false, true);
    // Finishes the sweep while the clock is stopped, so that none of it is left for later timed
    // passes.
    g_scene->player->gc()->finishLazySweep();
    state.ResumeTiming();
}

void BM_ConnectionWrite(benchmark::State& state, uint32_t encoding)
{
    size_t bytes = 0;
    for (auto _ : state) {
        // A new writer for each pass, so bytes covers just this value; its construction is timed
        // too.
        coreplayer::ScriptAmfWriter writer(g_toplevel, encoding, false, 10);
        if (!writer.writeValue(valueOf(state.range(0))))
            state.SkipWithError("the writer failed");
        bytes = writer.bytes().size();
        collectIfLarge(state);
    }
    report(state, bytes);
    if (encoding == 0) {
        uint32_t records = 0;
        connectionBytes(state.range(0), 0, &records);
        // If the array's 10001 objects took 2 records, the rate would be 1 - 2/10001, about
        // 0.9998. A value of one object that took one record gives 0.
        state.counters["traits_hit_rate"] = 1.0 - double(records) / double(objectsIn(state.range(0)));
    }
}

void BM_ConnectionRead(benchmark::State& state, uint32_t encoding)
{
    // Encoded once before the loop. The readers are given a pointer into this vector, so it stays
    // untouched until the last pass.
    const std::vector<uint8_t> bytes = connectionBytes(state.range(0), encoding);
    for (auto _ : state) {
        coreplayer::ScriptAmfReader reader(g_toplevel, bytes.data(), uint32_t(bytes.size()), encoding, 10);
        Atom value = razuvez::undefinedAtom;
        // All four values are objects, so a read that reports success but yields another kind of
        // value counts as a failure too.
        if (!reader.readValue(value) || !razuvez::isObjectAtom(value))
            state.SkipWithError("the reader failed");
        collectIfLarge(state);
    }
    report(state, bytes.size());
}

void BM_VmAmf3Write(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state) {
        VectorOutput output(g_toplevel);
        // New in each pass, since AMF3 refers back to strings, objects and traits already sent,
        // and later passes must not shrink to such references.
        razuvez::Amf3Session session(g_toplevel);
        razuvez::Amf3Writer(session, output).writeValue(valueOf(state.range(0)));
        bytes = output.bytes.size();
        collectIfLarge(state);
    }
    report(state, bytes);
}

void BM_VmAmf3Read(benchmark::State& state)
{
    const std::vector<uint8_t> bytes = vmBytes(state.range(0));
    for (auto _ : state) {
        SpanReader input(g_toplevel, bytes);
        razuvez::Amf3Session session(g_toplevel);
        // Prepares the new session before Amf3ReadSession uses it; the write cases have no such
        // step.
        session.initForReading();
        if (!razuvez::isObjectAtom(razuvez::Amf3ReadSession(session, input).readValue()))
            state.SkipWithError("the reader failed");
        collectIfLarge(state);
    }
    report(state, bytes.size());
}

// These wrappers fix the encoding, which leaves the single argument free for the value's index
// that valueOf and report need.
void BM_Amf3ConnectionWrite(benchmark::State& state) { BM_ConnectionWrite(state, 3); }
void BM_Amf0ConnectionWrite(benchmark::State& state) { BM_ConnectionWrite(state, 0); }
void BM_Amf3ConnectionRead(benchmark::State& state) { BM_ConnectionRead(state, 3); }
void BM_Amf0ConnectionRead(benchmark::State& state) { BM_ConnectionRead(state, 0); }

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "AMF codec", [] {
        g_toplevel = coreplayer::PlayerToplevel::from(g_scene->toplevel);
        // Registered before anything is built, as buildArray and buildDeep fill objects that are
        // already in their slots and count on the collector seeing them.
        TVgc::GCRoot root(g_scene->player->gc(), g_values, sizeof g_values);
        g_values[kConnect] = g_scene->hold(razuvez::atomObject(buildConnect()));
        g_values[kMetaData] = g_scene->hold(razuvez::atomObject(buildMetaData()));
        // The result of hold is not stored here or for the next value, because both builders have
        // already set their slots.
        g_scene->hold(razuvez::atomObject(buildArray()));
        g_scene->hold(razuvez::atomObject(buildDeep()));
        // Registering value by value, 24 cases in all, keeps the VM's and the connection's figures
        // for one value next to each other.
        for (int64_t which = kConnect; which <= kDeep; ++which) {
            benchmark::RegisterBenchmark("BM_VmAmf3Write", BM_VmAmf3Write)->Arg(which);
            benchmark::RegisterBenchmark("BM_Amf3ConnectionWrite", BM_Amf3ConnectionWrite)->Arg(which);
            benchmark::RegisterBenchmark("BM_Amf0ConnectionWrite", BM_Amf0ConnectionWrite)->Arg(which);
            benchmark::RegisterBenchmark("BM_VmAmf3Read", BM_VmAmf3Read)->Arg(which);
            benchmark::RegisterBenchmark("BM_Amf3ConnectionRead", BM_Amf3ConnectionRead)->Arg(which);
            benchmark::RegisterBenchmark("BM_Amf0ConnectionRead", BM_Amf0ConnectionRead)->Arg(which);
        }
        benchmark::RunSpecifiedBenchmarks();
        for (void*& value : g_values)
            value = nullptr;
    });
}
