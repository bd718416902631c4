// A local shared object's flush as a script makes it, with 10, 100 and 1000
// properties in AMF0 and in AMF3, one property changed before each flush:
// the change detection, the serialisation and the atomic save (temporary
// file, fsync, rename, folder fsync). Yardstick: the same bytes written the
// same way with bare system calls in the same program. Goal: at most 1.5
// times the yardstick's time. An unchanged flush, which only detects that
// nothing changed, is reported beside them.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/ApiIndices.h"
#include "api/net/ScriptSharedObjectCore.h"
#include "api/net/SharedObjectObject.h"
#include "host/container/ApplicationContainer.h"
#include "platform/ios/CTFileManager.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/core/VmCore.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// Times a shared object's flush against writing the same bytes with bare system calls. The
// container gives the application a temporary root folder of its own, named after the process so
// that parallel runs stay apart, and uninstalls itself before deleting it. FlushScene creates the
// objects through the script class's getLocal, while the timed loops call the flush on the
// object's core directly. The yardstick lets one real flush make the file, reads it back and saves
// those bytes again with bareSave(). All cases reach the scene through g_scene.
class BenchContainer : public host::ApplicationContainer {
public:
    BenchContainer() : root(std::filesystem::temp_directory_path() / ("bench-so-" + std::to_string(getpid())))
    {
        std::filesystem::create_directories(root);
        host::ApplicationContainer::install(this);
    }
    ~BenchContainer() override
    {
        host::ApplicationContainer::install(nullptr);
        std::filesystem::remove_all(root);
    }
    bool rootFolder(std::string& path) const override
    {
        path = root.string();
        return true;
    }
    std::filesystem::path root;
};

class FileGlobals : public TestGlobals {
public:
    // The platform's file manager makes the flush work on real files, which the comparison with
    // bareSave() needs.
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class FlushScene : public bench::ApplicationHeapScene<SandboxCallerFixture> {
public:
    using SandboxCallerFixture::raised;

    CorePlayer* makePlayer() override { return hostPlayer = new HostPagePlayer(&fileGlobals, gc, nullptr); }

    bool start()
    {
        SetUp();
        web = sandbox("http://bench.example/m.swf", kSandboxRemote);
        return true;
    }
    void stop() { TearDown(); }

    // An object of the encoding holding count properties of numbers and texts.
    SharedObjectObject* objectWith(int count, uint32_t encoding)
    {
        // Each count and encoding has its own name, such as bench100-3. Cases with the same pair
        // use the same name, so objectWith() sets the properties afresh.
        const std::string name = "bench" + std::to_string(count) + "-" + std::to_string(encoding);
        SharedObjectObject* object = nullptr;
        asCallerIn(web, [&] {
            // The first slot is the receiver, the class itself, and is not counted in the 1 passed
            // to call().
            razuvez::Atom argv[2] = {apiClassAtom(classes::zephyl_net_SharedObject), str(name.c_str())};
            const razuvez::Atom made = razuvez::atomObject(get(argv[0], "getLocal"))->call(1, argv);
            // Held because the raw pointer stays in use across the collections between flushes.
            object = hold(static_cast<SharedObjectObject*>(razuvez::atomObject(made)));
            object->setEncoding(encoding);
            razuvez::VmObject* data = object->dataObject();
            for (int i = 0; i < count; ++i) {
                const std::string key = "option" + std::to_string(i);
                // Odd properties are numbers and even ones texts: option3 is 21, option2 is "value
                // of option 2".
                const razuvez::Atom value = i % 2 ? razuvez::VmCore::atomFromInt32(i * 7)
                                                  : str(("value of option " + std::to_string(i)).c_str());
                data->setByAtom(core->internCString(key.c_str())->toAtom(), value);
            }
            return razuvez::undefinedAtom;
        });
        return object;
    }

    void change(SharedObjectObject* object, int round)
    {
        // Callers must pass a value other than the last one, or the flush would find nothing
        // changed.
        object->dataObject()->setByAtom(str("option0"), razuvez::VmCore::atomFromInt32(round));
    }

    std::string fileOf(SharedObjectObject* object) { return object->core()->places().secondPath; }

    BenchContainer container;
    FileGlobals fileGlobals;
    SecurityContext* web = nullptr;
};

FlushScene* g_scene = nullptr;

void BM_Flush(benchmark::State& state, uint32_t encoding)
{
    SharedObjectObject* object = g_scene->objectWith(int(state.range(0)), encoding);
    // Counting from 1 in each run still changes the object at the first flush, since objectWith()
    // has just set option0 back to a text.
    int round = 0;
    for (auto _ : state) {
        g_scene->change(object, ++round);
        if (!object->core()->flush(false, 0))
            state.SkipWithError("the flush failed");
        // Garbage from the changes is collected outside the measured time.
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
}

void BM_UnchangedFlush(benchmark::State& state, uint32_t encoding)
{
    SharedObjectObject* object = g_scene->objectWith(int(state.range(0)), encoding);
    // Saves what objectWith() set, so that the flushes in the loop find nothing new.
    object->core()->flush(false, 0);
    for (auto _ : state) {
        if (!object->core()->flush(false, 0))
            state.SkipWithError("the flush failed");
        state.PauseTiming();
        g_scene->collectIfLarge();
        state.ResumeTiming();
    }
}

// Writes a temporary file, syncs it, renames it over the target and syncs the folder. Any failing
// step makes the result false, but both descriptors are closed all the same.
bool bareSave(const std::string& target, const std::string& bytes)
{
    // The last two characters are replaced, so "a.sol" becomes "a.sxx". Staying in the target's
    // folder keeps the rename within one file system, where it replaces the target in one step.
    const std::string temporary = target.substr(0, target.size() - 2) + "xx";
    const int file = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0)
        return false;
    // A short write counts as a failure. The sync comes before the rename so that the target's
    // name does not come to stand for data not yet on disk.
    bool saved = write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && fsync(file) == 0;
    // close() stands first in the condition so that it also runs when the write failed.
    saved = close(file) == 0 && saved && std::rename(temporary.c_str(), target.c_str()) == 0;
    const int folder = open(std::filesystem::path(target).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The rename is an entry in the folder, so the folder needs a sync of its own to make it last.
    saved = saved && folder >= 0 && fsync(folder) == 0;
    return folder >= 0 && close(folder) == 0 && saved;
}

void BM_YardstickSave(benchmark::State& state, uint32_t encoding)
{
    SharedObjectObject* object = g_scene->objectWith(int(state.range(0)), encoding);
    // Makes option0 a number, as it is in the objects BM_Flush saves, so that the bytes read back
    // are of the same kind.
    g_scene->change(object, 1);
    object->core()->flush(false, 0);
    const std::string target = g_scene->fileOf(object);
    std::ifstream in(target, std::ios::binary);
    // Read once before the loop, which leaves the save alone in the measured time.
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    for (auto _ : state) {
        if (!bareSave(target, bytes))
            state.SkipWithError("the save failed");
    }
}

void registerCases()
{
    // The label goes into the case name and the number to setEncoding(). With the argument added,
    // a full name is BM_Flush/Amf3/100.
    for (const auto& [label, encoding] : {std::pair{"Amf0", 0u}, std::pair{"Amf3", 3u}}) {
        const std::string suffix = std::string("/") + label;
        for (benchmark::internal::Benchmark* b :
            {benchmark::RegisterBenchmark(("BM_Flush" + suffix).c_str(), BM_Flush, encoding),
                benchmark::RegisterBenchmark(("BM_YardstickSave" + suffix).c_str(), BM_YardstickSave, encoding),
                benchmark::RegisterBenchmark(("BM_UnchangedFlush" + suffix).c_str(), BM_UnchangedFlush, encoding)})
            b->Arg(10)->Arg(100)->Arg(1000)->Repetitions(3)->DisplayAggregatesOnly(true);
    }
    bench::runWithRatios({"Flush", "YardstickSave", "time against the bare save (goal <= 1.5)", false, 28, nullptr});
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "shared-object flush", registerCases);
}
