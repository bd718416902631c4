// 64 MiB through a script URLStream loaded as the code of a movie, its bytes
// read in 64 KiB readBytes steps as they arrive, the player's messages
// served in between as its thread would:
//
// - over loopback HTTP (the platform's provider over libcurl) against a bare
//   libcurl transfer of the same response into memory, from the same server
//   in the same program. Goal: at least 0.7 times the yardstick's throughput.
// - from a local file (the provider's file thread) against read(2) in
//   64 KiB chunks with one memcpy of each chunk. Goal: at least 0.5 times
//   the yardstick's throughput.
//
// The scene is the event tests' movie set-up with the shell's loader host;
// the listeners are the tests' compiled ones.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/net/URLStreamLoadRequest.h"
#include "api/net/URLStreamObject.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/player/CTLoaderHost.h"
#include "tests/LoopbackHttpServer.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/net/security/SecurityContextTable.h"
#include "tests/api/EventTestSupport.h"
#include "tests/api/SandboxCallerFixture.h"
#include "vm/builtins/BuiltinIndices.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr size_t kBodyBytes = size_t(64) << 20;
constexpr uint32_t kStepBytes = 64 * 1024;
constexpr long kCurlBufferBytes = 256 * 1024;
// The player's message service between reads, as a tick's budget.
constexpr int32_t kServiceBudgetMs = 10;

vyr::LoopbackHttpServer* g_server = nullptr;
std::string g_filePath;

// The shell's file manager, so that local files are read.
class FileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class StreamScene : public bench::ApplicationHeapScene<EventApiFixture> {
public:
    using EventApiFixture::raised;

    bool start()
    {
        SetUp();
        loaderHost = std::make_unique<vyr::CTLoaderHost>(*player);
        player->loading().loaderHost = loaderHost.get();
        web = sandbox(g_server->url("/"), kSandboxRemote);
        local = sandbox("file://" + g_filePath, kSandboxLocalWithFile);
        bool made = false;
        showTree();
        const bool raisedOnStart = raised([&] {
            razuvez::VmObject* streamClass = toplevel->apiClass(classes::zephyl_net_URLStream);
            razuvez::Atom streamArgv[1] = {streamClass->toAtom()};
            stream = hold(razuvez::atomObject(streamClass->construct(0, streamArgv)))->toAtom();
            razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
            razuvez::Atom bytesArgv[1] = {bytesClass->toAtom()};
            chunk = hold(razuvez::atomObject(bytesClass->construct(0, bytesArgv)))->toAtom();
            // A script's listeners: each delivery's progress reads the whole
            // steps that arrived, the end what is left.
            add(stream, "progress", listener("progress", [this](EventObject*) { readSteps(false); }));
            add(stream, "complete", listener("complete", [this](EventObject*) { readSteps(true); }));
            made = true;
        }).raised;
        return made && !raisedOnStart;
    }

    void stop()
    {
        object()->closeTransfer();
        player->loading().loaderHost = nullptr;
        loaderHost.reset();
        TearDown();
    }

    // One load as the code of a movie of the caller's sandbox, served until
    // it ends; the bytes its listeners read, 0 when the load raised.
    uint64_t readWhole(SecurityContext* caller, const std::string& url)
    {
        URLStreamLoadRequest request;
        request.url = url;
        CallerMovie movieOfCaller(caller);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &movieOfCaller);
        m_read = 0;
        const bool refused = raised([&] {
            CodeContextScope scope(core, code);
            object()->load(request, {});
        }).raised;
        if (refused)
            return 0;
        while (!object()->completePending() && object()->consumer()) {
            const uint64_t before = m_read;
            player->urlStreams().drain(*player, globals->asyncTasks(), false, nullptr);
            player->serviceAsync(kServiceBudgetMs);
            if (m_read == before)
                std::this_thread::yield();
        }
        journal.clear();
        return m_read;
    }

    SecurityContext* web = nullptr;
    SecurityContext* local = nullptr;

protected:
    CorePlayer* makePlayer() override
    {
        globals = std::make_unique<FileGlobals>();
        return ApiCallFixture::makePlayer();
    }

private:
    URLStreamObject* object() const { return static_cast<URLStreamObject*>(razuvez::atomObject(stream)); }

    SecurityContext* sandbox(const std::string& url, int32_t sandboxType)
    {
        return hold(player->securityContexts().createContext(UrlResolution::fromString(url.c_str(), nullptr),
                                                             sandboxType, 10, true, false));
    }

    void readSteps(bool ended)
    {
        URLStreamBuffer* buffer = object()->buffer();
        uint32_t available = buffer ? buffer->available() : 0;
        while (available >= kStepBytes || (ended && available > 0)) {
            const uint32_t step = std::min(available, kStepBytes);
            call(stream, "readBytes", {chunk, razuvez::intAtom(0), razuvez::VmCore::atomFromUint32(step)});
            m_read += step;
            available -= step;
        }
    }

    std::unique_ptr<vyr::CTLoaderHost> loaderHost;
    razuvez::Atom stream = razuvez::undefinedAtom;
    razuvez::Atom chunk = razuvez::undefinedAtom;
    uint64_t m_read = 0;
};

StreamScene* g_scene = nullptr;

void readThroughStream(benchmark::State& state, SecurityContext* caller, const std::string& url)
{
    for (auto _ : state) {
        if (g_scene->readWhole(caller, url) != kBodyBytes) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}

void BM_StreamHttp(benchmark::State& state)
{
    readThroughStream(state, g_scene->web, g_server->url("/body"));
}

size_t appendToString(char* bytes, size_t size, size_t count, void* into)
{
    static_cast<std::string*>(into)->append(bytes, size * count);
    return size * count;
}

// The transfer reads as the player's transport does, 256 KiB at a time, into
// a body that has its room from the start: the fastest plain use of libcurl.
// The body's memory is touched once, before the timing: faulting 64 MiB of
// fresh pages in on every transfer would cost more than the transfer itself
// on a virtual machine, and measure the kernel, not libcurl.
void BM_YardstickHttp(benchmark::State& state)
{
    const std::string url = g_server->url("/body");
    std::string body(kBodyBytes, '\0');
    for (auto _ : state) {
        body.clear();
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
        curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, kCurlBufferBytes);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &appendToString);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(handle);
        curl_easy_cleanup(handle);
        if (result != CURLE_OK || body.size() != kBodyBytes) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}

void BM_StreamFile(benchmark::State& state)
{
    readThroughStream(state, g_scene->local, "file://" + g_filePath);
}

void BM_YardstickFile(benchmark::State& state)
{
    std::vector<uint8_t> chunk(kStepBytes);
    std::vector<uint8_t> kept(kStepBytes);
    for (auto _ : state) {
        const int fd = ::open(g_filePath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            state.SkipWithError("the file did not open");
            return;
        }
        size_t total = 0;
        ssize_t got = 0;
        while ((got = ::read(fd, chunk.data(), chunk.size())) > 0) {
            std::memcpy(kept.data(), chunk.data(), size_t(got));
            total += size_t(got);
        }
        benchmark::DoNotOptimize(kept.data());
        ::close(fd);
        if (got < 0 || total != kBodyBytes) {
            state.SkipWithError("the file was not read whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}

bool writeBodyFile(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const std::vector<char> block(1 << 20, 'f');
    bool written = true;
    for (size_t at = 0; at < kBodyBytes && written; at += block.size())
        written = std::fwrite(block.data(), 1, block.size(), file) == block.size();
    return std::fclose(file) == 0 && written;
}

} // namespace

int main(int argc, char** argv)
{
    vyr::LoopbackHttpServer server;
    server.respondAlways(vyr::LoopbackHttpServer::response(200, std::string(kBodyBytes, 'd')));
    g_server = &server;
    g_filePath = "/tmp/bench-url-stream-" + std::to_string(getpid()) + ".bin";
    if (!writeBodyFile(g_filePath)) {
        std::fprintf(stderr, "%s could not be written\n", g_filePath.c_str());
        return 1;
    }
    const int status = bench::runInScene(argc, argv, g_scene, "URL stream", [] {
        bench::registerPair("BM_StreamHttp", BM_StreamHttp, "BM_YardstickHttp", BM_YardstickHttp, 0);
        bench::registerPair("BM_StreamFile", BM_StreamFile, "BM_YardstickFile", BM_YardstickFile, 0);
        bench::runWithRatios({"Stream", "Yardstick",
                              "time against the yardstick (goals: Http <= 1.43, i.e. >= 0.7x its throughput; "
                              "File <= 2.0, i.e. >= 0.5x)",
                              false, 24, nullptr});
    });
    std::remove(g_filePath.c_str());
    return status;
}
