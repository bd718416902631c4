// 16 MiB written and read through the engine of a synchronous FileStream in
// 1-byte, 100-byte and 64 KiB steps, against fwrite and fread of the same
// steps on the same file, in the same program. The engine is called as the
// natives call it, without the script call around it; each run opens and
// closes the file, whose close writes the last block. Goals: at least 0.5
// times the yardstick's throughput for 1-byte steps and 0.9 times for 64 KiB
// steps.
//
// The file lives in /dev/shm where there is one: the engine synchronises
// the file after every block it writes, as the device keeps data safe, and
// on a disk that would measure the disk rather than the engine.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/ApiIndices.h"
#include "api/filesystem/FileStreamObject.h"
#include "api/filesystem/SyncFileStreamEngine.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/SandboxedTestMovie.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr size_t kFileBytes = size_t(16) << 20;
constexpr uint32_t kWriteFlags = FileStreamEngine::kWrite | FileStreamEngine::kCreate | FileStreamEngine::kTruncate;

std::string g_path;

class FileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

// A FileStream of the application's code, whose engines the cases drive.
class FileStreamScene : public bench::ApplicationHeapScene<ApiCallFixture> {
public:
    using ApiCallFixture::raised;

    bool start()
    {
        SetUp();
        appHost = std::make_unique<RuntimeHost>("/nonexistent/app", "/nonexistent/storage");
        core->setAppHost(appHost.get());
        return !raised([&] {
                    CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
                    razuvez::VmObject* streamClass = toplevel->apiClass(classes::zephyl_filesystem_FileStream);
                    razuvez::Atom argv[1] = {streamClass->toAtom()};
                    stream = static_cast<FileStreamObject*>(
                        hold(razuvez::atomObject(streamClass->construct(0, argv))));
                }).raised;
    }

    void stop()
    {
        core->setAppHost(nullptr);
        TearDown();
    }

    // An engine of the stream on the benchmark's file; null when it did not open.
    SyncFileStreamEngine* open(uint32_t flags)
    {
        auto* engine = new SyncFileStreamEngine(player, stream);
        int32_t error = 0;
        if (engine->open(*player->fileManager(), g_path.c_str(), flags, error))
            return engine;
        engine->release();
        return nullptr;
    }

    // The engine closed and let go; the queue's turn drops its flush notice.
    void finish(SyncFileStreamEngine* engine)
    {
        engine->close();
        engine->release();
        player->serviceAsync(0);
    }

protected:
    CorePlayer* makePlayer() override { return fileGlobals.createPlatformPlayer(gc); }

private:
    FileGlobals fileGlobals;
    std::unique_ptr<RuntimeHost> appHost;
    SandboxedTestMovie movie{"app:/bench.swf"};
    FileStreamObject* stream = nullptr;
};

FileStreamScene* g_scene = nullptr;

void BM_EngineWrite(benchmark::State& state, int64_t stepBytes)
{
    const size_t step = size_t(stepBytes);
    const std::vector<uint8_t> chunk(step, 'w');
    for (auto _ : state) {
        SyncFileStreamEngine* engine = g_scene->open(kWriteFlags);
        if (!engine) {
            state.SkipWithError("the file did not open");
            return;
        }
        for (size_t at = 0; at < kFileBytes; at += step)
            engine->write(chunk.data(), uint32_t(step));
        g_scene->finish(engine);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void BM_YardstickWrite(benchmark::State& state, int64_t stepBytes)
{
    const size_t step = size_t(stepBytes);
    const std::vector<uint8_t> chunk(step, 'w');
    for (auto _ : state) {
        FILE* file = std::fopen(g_path.c_str(), "wb");
        if (!file) {
            state.SkipWithError("the file did not open");
            return;
        }
        bool written = true;
        for (size_t at = 0; at < kFileBytes && written; at += step)
            written = std::fwrite(chunk.data(), 1, step, file) == step;
        if (std::fclose(file) != 0 || !written) {
            state.SkipWithError("the file was not written");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void BM_EngineRead(benchmark::State& state, int64_t stepBytes)
{
    const size_t step = size_t(stepBytes);
    std::vector<uint8_t> chunk(step);
    for (auto _ : state) {
        SyncFileStreamEngine* engine = g_scene->open(FileStreamEngine::kRead);
        if (!engine) {
            state.SkipWithError("the file did not open");
            return;
        }
        for (size_t at = 0; at < kFileBytes; at += step)
            engine->read(chunk.data(), uint32_t(step));
        benchmark::DoNotOptimize(chunk.data());
        g_scene->finish(engine);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void BM_YardstickRead(benchmark::State& state, int64_t stepBytes)
{
    const size_t step = size_t(stepBytes);
    std::vector<uint8_t> chunk(step);
    for (auto _ : state) {
        FILE* file = std::fopen(g_path.c_str(), "rb");
        if (!file) {
            state.SkipWithError("the file did not open");
            return;
        }
        bool read = true;
        for (size_t at = 0; at < kFileBytes && read; at += step)
            read = std::fread(chunk.data(), 1, step, file) == step;
        benchmark::DoNotOptimize(chunk.data());
        std::fclose(file);
        if (!read) {
            state.SkipWithError("the file was not read whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

// The file the reads read, whatever the writes ran.
bool writeWholeFile()
{
    FILE* file = std::fopen(g_path.c_str(), "wb");
    if (!file)
        return false;
    const std::vector<char> block(1 << 20, 'r');
    bool written = true;
    for (size_t at = 0; at < kFileBytes && written; at += block.size())
        written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    return std::fclose(file) == 0 && written;
}

std::string benchFolder()
{
    std::error_code error;
    return std::filesystem::is_directory("/dev/shm", error) ? "/dev/shm" : "/tmp";
}

} // namespace

int main(int argc, char** argv)
{
    g_path = benchFolder() + "/bench-file-stream-" + std::to_string(getpid()) + ".bin";
    if (!writeWholeFile()) {
        std::fprintf(stderr, "%s could not be written\n", g_path.c_str());
        return 1;
    }
    const int status = bench::runInScene(argc, argv, g_scene, "file stream", [] {
        for (const int64_t step : {1, 100, 65536}) {
            // Appended, not inserted at the front: gcc's release build warns of the latter.
            std::string size = "/";
            size += std::to_string(step);
            bench::registerPair("BM_EngineWrite" + size, BM_EngineWrite, "BM_YardstickWrite" + size,
                                BM_YardstickWrite, 0, step);
            bench::registerPair("BM_EngineRead" + size, BM_EngineRead, "BM_YardstickRead" + size, BM_YardstickRead,
                                0, step);
        }
        bench::runWithRatios({"Engine", "Yardstick",
                              "time against the yardstick (goals: /1 <= 2.0, i.e. >= 0.5x its throughput; "
                              "/65536 <= 1.11, i.e. >= 0.9x)",
                              false, 28, nullptr});
    });
    std::remove(g_path.c_str());
    return status;
}
