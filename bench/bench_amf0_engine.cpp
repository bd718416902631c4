// The older engine's AMF0 codec over its own values, writing and reading
// shared-object-sized graphs (about 1 KB, 64 KB, 1 MB and 10 MB of AMF0),
// against the script VM's AMF3 (a ByteArray's writeObject and readObject)
// on the same graph made of script values, in the same program. Each graph
// is a list of records (a number, a text, a truth value, a small array)
// that also name one of a few shared owner objects, so both codecs write
// references. The figure is bytes of each codec's own encoding per second;
// AMF3 sends repeated texts once, so it writes fewer bytes for the same
// graph. Goal: AMF0 at least 0.7 of AMF3's bytes per second, both ways.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/legacy/amf/AmfZeroStream.h"
#include "player/core/util/ZephylString16.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/core/String.h"
#include "vm/gc/GCRoot.h"

namespace {

using coreplayer::AmfZeroStream;
using coreplayer::CorePlayer;
using coreplayer::ScriptAtom;
using coreplayer::ScriptObject;

constexpr int32_t kOwners = 16;
// Records per graph: about 1 KB, 64 KB, 1 MB and 10 MB of AMF0.
constexpr int64_t kSizes[] = {12, 750, 12000, 120000};

CorePlayer* g_player = nullptr;
razuvez::Toplevel* g_toplevel = nullptr;
// The graphs are rebuilt only when the size changes; their roots stay
// reachable for the collector between cases: the toplevel, the script
// graph's root, the older engine's and the ByteArray of the AMF3 cases.
void* g_roots[4] = {};
ScriptAtom g_legacyRoot = ScriptAtom::undefined();
int64_t g_builtRecords = -1;

// The player and script VM of the API tests, on the application's heap.
class AmfScene : public bench::ApplicationHeapScene<coreplayer::api::ApiCallFixture> {
public:
    using ApiCallFixture::call;
    using ApiCallFixture::get;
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

AmfScene* g_scene = nullptr;

std::string nameOf(int32_t i) { return "record " + std::to_string(i); }

// The older engine's graph: {owners: [...], records: [{id, name, on, tags,
// owner}, ...]}.
void buildLegacy(int64_t records)
{
    CorePlayer& player = *g_player;
    const auto text = [&](const std::string& s) {
        return ScriptAtom::fromStringChars(coreplayer::ZephylString16::fromCString(player, s.c_str(), 8));
    };
    const auto set = [&](ScriptObject* object, const char* name, ScriptAtom value) {
        object->setVariable(player.internAtom(name), value, 0);
    };
    g_legacyRoot.clear();
    g_legacyRoot.assign(ScriptAtom::newObject(player));
    ScriptObject* root = g_legacyRoot.asObject();
    g_roots[2] = root;
    ScriptAtom owners = ScriptAtom::newArray(player);
    set(root, "owners", owners);
    std::vector<ScriptObject*> ownerObjects;
    for (int32_t i = 0; i < kOwners; ++i) {
        ScriptAtom owner = ScriptAtom::newObject(player);
        owners.asObject()->push(owner, 0);
        set(owner.asObject(), "name", text("owner " + std::to_string(i)));
        set(owner.asObject(), "level", ScriptAtom::fromInt(i));
        ownerObjects.push_back(owner.asObject());
    }
    ScriptAtom list = ScriptAtom::newArray(player);
    set(root, "records", list);
    for (int32_t i = 0; i < int32_t(records); ++i) {
        ScriptAtom record = ScriptAtom::newObject(player);
        list.asObject()->push(record, 0);
        ScriptObject* r = record.asObject();
        set(r, "id", ScriptAtom::fromDouble(player, i + 0.5));
        set(r, "name", text(nameOf(i)));
        set(r, "on", ScriptAtom::fromBool(i % 2 == 0));
        ScriptAtom tags = ScriptAtom::newArray(player);
        set(r, "tags", tags);
        tags.asObject()->push(ScriptAtom::fromInt(i % 7), 0);
        tags.asObject()->push(text("t" + std::to_string(i % 5)), 0);
        set(r, "owner", ownerObjects[size_t(i % kOwners)]->toAtom());
    }
}

// A new script Object.
razuvez::Atom newScriptObject()
{
    razuvez::VmObject* objectClass = g_toplevel->builtinClass(razuvez::Toplevel::kObjectClassId);
    razuvez::Atom argv[1] = {objectClass->toAtom()};
    return razuvez::atomObject(objectClass->construct(0, argv))->toAtom();
}

razuvez::Atom scriptRoot() { return static_cast<razuvez::VmObject*>(g_roots[1])->toAtom(); }

// The same graph in script values, as the members of the held root: the
// previous graph becomes garbage. Each object is reachable from the root
// before the next allocation, so no collection's reap frees it.
void buildScript(int64_t records)
{
    razuvez::Toplevel* toplevel = g_toplevel;
    razuvez::VmCore* core = toplevel->core();
    const auto text = [&](const std::string& s) {
        return core->newStringFromUtf8(s.data(), int32_t(s.size()))->toAtom();
    };
    const auto set = [&](razuvez::Atom target, const char* name, razuvez::Atom value) {
        toplevel->setPublicProperty(target, core->internCString(name), value);
    };
    const auto array = [&](razuvez::Atom target, const char* name) {
        const razuvez::Atom made = razuvez::ArrayClass::of(toplevel)->newArrayFromValues(nullptr, 0)->toAtom();
        set(target, name, made);
        return static_cast<razuvez::ArrayObject*>(razuvez::atomObject(made));
    };
    const auto push = [](razuvez::ArrayObject* target, razuvez::Atom value) { target->push(&value, 1); };
    const razuvez::Atom root = scriptRoot();
    razuvez::ArrayObject* ownersArray = array(root, "owners");
    std::vector<razuvez::Atom> owners;
    for (int32_t i = 0; i < kOwners; ++i) {
        owners.push_back(newScriptObject());
        push(ownersArray, owners.back());
        set(owners.back(), "name", text("owner " + std::to_string(i)));
        set(owners.back(), "level", core->atomFromInt32(i));
    }
    razuvez::ArrayObject* listObject = array(root, "records");
    for (int32_t i = 0; i < int32_t(records); ++i) {
        const razuvez::Atom record = newScriptObject();
        listObject->setByIndex(uint32_t(i), record);
        set(record, "id", core->atomFromDouble(i + 0.5));
        set(record, "name", text(nameOf(i)));
        set(record, "on", i % 2 == 0 ? razuvez::trueAtom : razuvez::falseAtom);
        razuvez::ArrayObject* tags = array(record, "tags");
        push(tags, core->atomFromInt32(i % 7));
        push(tags, text("t" + std::to_string(i % 5)));
        set(record, "owner", owners[size_t(i % kOwners)]);
    }
}

void buildGraphs(int64_t records)
{
    if (records == g_builtRecords)
        return;
    g_roots[2] = nullptr;
    buildLegacy(records);
    buildScript(records);
    g_builtRecords = records;
    g_player->gc()->collect(false, true);
    g_player->gc()->finishLazySweep();
}

std::vector<uint8_t> amf0Bytes()
{
    AmfZeroStream writer(*g_player, false);
    writer.writeValue(g_legacyRoot, true);
    return std::vector<uint8_t>(writer.stream().data(), writer.stream().data() + writer.stream().position());
}

// The ByteArray the AMF3 cases write into and read from.
razuvez::Atom byteArray() { return static_cast<razuvez::VmObject*>(g_roots[3])->toAtom(); }

// The script graph written into the ByteArray; its length.
size_t writeAmf3()
{
    g_scene->call(byteArray(), "clear", {});
    g_scene->call(byteArray(), "writeObject", {scriptRoot()});
    // Lengths of these sizes are integer atoms.
    return size_t(razuvez::atomInt(g_scene->get(byteArray(), "length")));
}

// What a run leaves for the collector is collected outside the timing.
void collectIfLarge(benchmark::State& state)
{
    if (g_player->gc()->allocatorBytesInUse() < (uint64_t(256) << 20))
        return;
    state.PauseTiming();
    g_player->gc()->collect(false, true);
    g_player->gc()->finishLazySweep();
    state.ResumeTiming();
}

void reportSize(benchmark::State& state, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["encoded_bytes"] = double(bytes);
}

void BM_Amf0Write(benchmark::State& state)
{
    buildGraphs(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        AmfZeroStream writer(*g_player, false);
        writer.writeValue(g_legacyRoot, true);
        if (writer.error())
            state.SkipWithError("the writer failed");
        bytes = size_t(writer.stream().position());
        collectIfLarge(state);
    }
    reportSize(state, bytes);
}

void BM_Amf0Read(benchmark::State& state)
{
    buildGraphs(state.range(0));
    const std::vector<uint8_t> bytes = amf0Bytes();
    for (auto _ : state) {
        ScriptAtom value = ScriptAtom::undefined();
        {
            // The reader's numbered objects forget their numbers as it goes,
            // before the value that holds them is let go.
            AmfZeroStream reader(*g_player, bytes.data(), int32_t(bytes.size()), false);
            reader.readValue(value);
            if (reader.error() || !value.asObject())
                state.SkipWithError("the reader failed");
        }
        value.clear();
        collectIfLarge(state);
    }
    reportSize(state, bytes.size());
}

void BM_Amf3Write(benchmark::State& state)
{
    buildGraphs(state.range(0));
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = writeAmf3();
        collectIfLarge(state);
    }
    reportSize(state, bytes);
}

void BM_Amf3Read(benchmark::State& state)
{
    buildGraphs(state.range(0));
    const size_t bytes = writeAmf3();
    for (auto _ : state) {
        g_toplevel->setPublicProperty(byteArray(), g_toplevel->core()->internCString("position"), razuvez::intAtom(0));
        if (!razuvez::isObjectAtom(g_scene->call(byteArray(), "readObject", {})))
            state.SkipWithError("the reader failed");
        collectIfLarge(state);
    }
    reportSize(state, bytes);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "AMF", [] {
        g_player = g_scene->player;
        g_toplevel = g_scene->toplevel;
        g_roots[0] = g_toplevel;
        razuvez::VmObject* bytesClass = g_toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        razuvez::Atom argv[1] = {bytesClass->toAtom()};
        g_roots[3] = g_scene->hold(razuvez::atomObject(bytesClass->construct(0, argv)));
        // The script graph's root, held for the whole run; a rebuild replaces its members.
        g_roots[1] = g_scene->hold(razuvez::atomObject(newScriptObject()));
        TVgc::GCRoot root(g_player->gc(), g_roots, sizeof g_roots);
        // The four cases of a size run one after the other, so that its
        // graphs are built once.
        for (const int64_t records : kSizes) {
            for (auto [name, run] : {std::pair{"BM_Amf0Write", &BM_Amf0Write}, std::pair{"BM_Amf3Write", &BM_Amf3Write},
                                     std::pair{"BM_Amf0Read", &BM_Amf0Read}, std::pair{"BM_Amf3Read", &BM_Amf3Read}})
                benchmark::RegisterBenchmark(name, run)->Arg(records)->Unit(benchmark::kMillisecond);
        }
        benchmark::RunSpecifiedBenchmarks();
        g_legacyRoot.clear();
        g_roots[1] = g_roots[2] = g_roots[3] = nullptr;
    });
}
