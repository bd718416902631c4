// 64 MiB over loopback through the player's own HTTP client (a streamed
// GET collecting the body) against a bare libcurl transfer of the same
// response into memory, from the same server in the same program. Goal: at
// least 0.8 times the yardstick's throughput.

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>
#include <thread>

#include "BenchSupport.h"
#include "player/net/PlatformHttpRequest.h"
#include "tests/LoopbackHttpServer.h"

namespace {

// 64 shifted left by 20 bits is 67,108,864 bytes. The server's response is built from this
// constant, and both benchmarks compare what they received against it.
constexpr size_t kBodyBytes = size_t(64) << 20;

// Points at the server on main's stack and owns nothing. main sets it before the benchmarks run,
// since both read it first thing.
vyr::LoopbackHttpServer* g_server = nullptr;

void BM_PlayerHttpTransfer(benchmark::State& state)
{
    const std::string url = g_server->url("/body");
    for (auto _ : state) {
        coreplayer::PlatformHttpRequest request(nullptr);
        request.buildRequest(url.c_str(), "", 0, "GET");
        if (request.sendStreamed() != 0) {
            state.SkipWithError("the request did not go off");
            return;
        }
        // The 1 ms sleep bounds how finely the end is noticed, so each timed transfer may include
        // a millisecond or more of waiting after the last byte.
        while (!request.streamEnded())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (request.status() != 200 || request.responseBody().size() != kBodyBytes) {
            state.SkipWithError("the body did not arrive whole");
            return;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBodyBytes));
}

size_t appendToString(char* bytes, size_t size, size_t count, void* into)
{
    static_cast<std::string*>(into)->append(bytes, size * count);
    // libcurl takes any other count as a write error and aborts the transfer.
    return size * count;
}

void BM_YardstickHttpTransfer(benchmark::State& state)
{
    const std::string url = g_server->url("/body");
    for (auto _ : state) {
        std::string body;
        // A new handle for each iteration means connection setup is part of the timing, and the
        // string above also starts empty and grows again.
        CURL* handle = curl_easy_init();
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_PROXY, "");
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

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    vyr::LoopbackHttpServer server;
    server.respondAlways(vyr::LoopbackHttpServer::response(200, std::string(kBodyBytes, 'd')));
    g_server = &server;
    bench::registerPair("BM_PlayerHttpTransfer", BM_PlayerHttpTransfer, "BM_YardstickHttpTransfer",
                        BM_YardstickHttpTransfer, 0);
    // Both sides move the same bytes, so time and throughput are reciprocal: 1.25 times the time
    // is 1 / 1.25 = 0.8 times the throughput.
    bench::runWithRatios({"Player", "Yardstick",
                          "time against the yardstick (goal <= 1.25, i.e. >= 0.8x its throughput)", false, 36,
                          nullptr});
    benchmark::Shutdown();
    return 0;
}
