// 100,000 relative references resolved against one web base into a parsed
// URL: the player's UrlResolution (joined, host normalised, classified)
// against libcurl's URL API (a copy of the parsed base, the reference set on
// it, the joined URL read back). Goal: at most 1.5 times libcurl's time.

#include <benchmark/benchmark.h>

#include <curl/curl.h>

#include <string>
#include <vector>

#include "BenchSupport.h"
#include "player/net/UrlResolution.h"

namespace {

// A multiple of four, so the four reference shapes below get 25,000 strings each.
constexpr int kReferences = 100000;
constexpr const char kBase[] = "http://assets.example.com/games/level3/main.swf?session=42";

const std::vector<std::string>& references()
{
    // Built on the first call and kept, so both benchmarks resolve the same strings; each fetches
    // them before its timed loop.
    static const std::vector<std::string> made = [] {
        std::vector<std::string> out;
        out.reserve(kReferences);
        for (int i = 0; i < kReferences; ++i) {
            // Against the base's directory /games/level3/, i = 0 gives
            // /games/level3/sprites/hero0.png, i = 1 gives /games/shared/sound1.mp3?v=1, i = 2
            // gives /config/level2.xml and i = 3 climbs to the root for /data/3/scores.json. The
            // base's own query drops out of all four.
            switch (i % 4) {
            case 0: out.push_back("sprites/hero" + std::to_string(i) + ".png"); break;
            case 1: out.push_back("../shared/sound" + std::to_string(i) + ".mp3?v=" + std::to_string(i & 7)); break;
            case 2: out.push_back("/config/level" + std::to_string(i) + ".xml"); break;
            default: out.push_back("../../data/" + std::to_string(i) + "/scores.json"); break;
            }
        }
        return out;
    }();
    return made;
}

void BM_PlayerResolveRelative(benchmark::State& state)
{
    const std::vector<std::string>& refs = references();
    // Parsed once outside the timing, as the curl side does with its base.
    const coreplayer::UrlResolution base = coreplayer::UrlResolution::fromString(kBase, nullptr);
    for (auto _ : state) {
        for (const std::string& ref : refs) {
            const coreplayer::UrlResolution resolved = coreplayer::UrlResolution::fromString(ref.c_str(), &base, true);
            benchmark::DoNotOptimize(resolved.url().text());
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kReferences);
}

void BM_CurlResolveRelative(benchmark::State& state)
{
    const std::vector<std::string>& refs = references();
    CURLU* base = curl_url();
    if (!base || curl_url_set(base, CURLUPART_URL, kBase, 0) != CURLUE_OK) {
        // The handle may be null here, which curl_url_cleanup accepts.
        state.SkipWithError("libcurl does not parse the base");
        curl_url_cleanup(base);
        return;
    }
    for (auto _ : state) {
        for (const std::string& ref : refs) {
            // Setting a relative reference replaces the handle's URL with the joined one, so each
            // reference needs its own copy; on a shared handle the second would resolve against
            // the first's result.
            CURLU* url = curl_url_dup(base);
            char* joined = nullptr;
            if (curl_url_set(url, CURLUPART_URL, ref.c_str(), 0) == CURLUE_OK && curl_url_get(url, CURLUPART_URL, &joined, 0) == CURLUE_OK)
                benchmark::DoNotOptimize(joined);
            // The string from curl_url_get belongs to the caller; it is still null if either call
            // failed, and curl_free ignores null.
            curl_free(joined);
            curl_url_cleanup(url);
        }
    }
    curl_url_cleanup(base);
    state.SetItemsProcessed(int64_t(state.iterations()) * kReferences);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    bench::initApplicationHeap();
    // The registered names differ only in Player and Yardstick, the words passed to runWithRatios,
    // so a rename must change both places.
    bench::registerPair("BM_PlayerResolveRelative", BM_PlayerResolveRelative, "BM_YardstickResolveRelative", BM_CurlResolveRelative, 0);
    bench::runWithRatios({"Player", "Yardstick", "time against libcurl's URL API (goal <= 1.5)", false, 40, nullptr});
    benchmark::Shutdown();
    return 0;
}
