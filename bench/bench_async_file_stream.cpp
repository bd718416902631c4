// 256 MiB read through the engine of a FileStream opened with openAsync, in
// 64 KiB readBytes steps taken as its worker's notices are delivered on the
// player's thread, against a thread that preads the same chunks of the same
// file, in the same program. Reported besides the times: the "progress"
// events per MiB a listener hears, and the time from the open to the first
// of them. Goal: at least 0.6 times the yardstick's throughput.
//
// The file lives in /dev/shm where there is one, so that the disk is not
// what is measured.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/ApiIndices.h"
#include "api/filesystem/AsyncFileStreamEngine.h"
#include "api/filesystem/FileStreamObject.h"
#include "platform/ios/CTFileManager.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxedTestMovie.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr size_t kFileBytes = size_t(256) << 20;
constexpr size_t kStepBytes = 65536;

std::string g_path;

class FileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

// A FileStream of the application's code with a "progress" listener.
class AsyncStreamScene : public bench::ApplicationHeapScene<RecordingFixture<ApiCallFixture>> {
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
                    call(stream->toAtom(), "addEventListener",
                         {core->internCString("progress")->toAtom(), recorder()});
                }).raised;
    }

    void stop()
    {
        core->setAppHost(nullptr);
        TearDown();
    }

    // The whole file in steps; false when it did not open or ended early.
    // The events heard and the time to the first one come back.
    bool readWhole(size_t& events, double& firstProgressMs)
    {
        heard.clear();
        const auto opened = std::chrono::steady_clock::now();
        auto* engine = new AsyncFileStreamEngine(player, stream, g_path, FileStreamEngine::kRead,
                                                 FileStreamObject::kUnlimitedReadAhead);
        engine->start();
        std::vector<uint8_t> step(kStepBytes);
        size_t taken = 0;
        firstProgressMs = -1;
        const auto deadline = opened + std::chrono::seconds(60);
        while (taken < kFileBytes && std::chrono::steady_clock::now() < deadline) {
            player->serviceAsync(20);
            if (firstProgressMs < 0 && !heard.empty())
                firstProgressMs =
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - opened).count();
            while (taken < kFileBytes && engine->bytesAvailable() >= kStepBytes) {
                engine->read(step.data(), uint32_t(kStepBytes));
                taken += kStepBytes;
            }
        }
        benchmark::DoNotOptimize(step.data());
        events = heard.size();
        heard.clear();
        engine->release();
        player->serviceAsync(0);
        return taken == kFileBytes;
    }

protected:
    CorePlayer* makePlayer() override { return fileGlobals.createPlatformPlayer(gc); }

private:
    FileGlobals fileGlobals;
    std::unique_ptr<RuntimeHost> appHost;
    SandboxedTestMovie movie{"app:/bench.swf"};
    FileStreamObject* stream = nullptr;
};

AsyncStreamScene* g_scene = nullptr;

void BM_AsyncRead(benchmark::State& state)
{
    size_t events = 0;
    double firstMs = 0;
    double eventsTotal = 0;
    double firstTotal = 0;
    for (auto _ : state) {
        if (!g_scene->readWhole(events, firstMs)) {
            state.SkipWithError("the file was not read whole");
            return;
        }
        eventsTotal += double(events);
        firstTotal += firstMs;
    }
    const double runs = double(state.iterations());
    state.counters["events_per_MiB"] = eventsTotal / runs / double(kFileBytes >> 20);
    state.counters["first_progress_ms"] = firstTotal / runs;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

void BM_YardstickRead(benchmark::State& state)
{
    for (auto _ : state) {
        bool read = true;
        std::thread reader([&read] {
            const int fd = ::open(g_path.c_str(), O_RDONLY);
            std::vector<uint8_t> step(kStepBytes);
            read = fd >= 0;
            for (size_t at = 0; at < kFileBytes && read; at += kStepBytes)
                read = ::pread(fd, step.data(), kStepBytes, off_t(at)) == ssize_t(kStepBytes);
            benchmark::DoNotOptimize(step.data());
            if (fd >= 0)
                ::close(fd);
        });
        reader.join();
        if (!read) {
            state.SkipWithError("the file was not read whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kFileBytes));
}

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
    g_path = benchFolder() + "/bench-async-file-stream-" + std::to_string(getpid()) + ".bin";
    if (!writeWholeFile()) {
        std::fprintf(stderr, "%s could not be written\n", g_path.c_str());
        std::remove(g_path.c_str());
        return 1;
    }
    const int status = bench::runInScene(argc, argv, g_scene, "async file stream", [] {
        bench::registerPair("BM_AsyncRead", BM_AsyncRead, "BM_YardstickRead", BM_YardstickRead, 0);
        bench::runWithRatios({"Async", "Yardstick",
                              "time against a pread thread (goal <= 1.67, i.e. >= 0.6x its throughput)", false, 20,
                              nullptr});
    });
    std::remove(g_path.c_str());
    return status;
}
