// The player's narrow string and UTF-8 decoder against their usual
// yardsticks: byte-wise appends to 1 MB against std::string, a log line
// through appendFormat against snprintf into a std::string, and utf8ToUtf16
// on ASCII, Latin and CJK text against ICU's u_strFromUTF8 (both allocate
// their result). Goal: at most 1.5 times the yardstick's time.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unicode/ustring.h>

#include "BenchSupport.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/util/ZephylString.h"
#include "vm/gc/SystemAlloc.h"

namespace {

constexpr int kMegabyte = 1 << 20;

void BM_PlayerAppendChar(benchmark::State& state)
{
    for (auto _ : state) {
        // Each iteration starts with an empty string, so the growth of its storage up to 1 MB is
        // part of what is timed. The appended characters run from 'a' to 'p' and repeat.
        coreplayer::ZephylString s("");
        for (int i = 0; i < kMegabyte; ++i)
            s.appendChar(char('a' + (i & 15)));
        benchmark::DoNotOptimize(s.text());
    }
}

void BM_StdAppendChar(benchmark::State& state)
{
    for (auto _ : state) {
        std::string s;
        for (int i = 0; i < kMegabyte; ++i)
            s.push_back(char('a' + (i & 15)));
        benchmark::DoNotOptimize(s.data());
    }
}

void BM_PlayerFormatLogLine(benchmark::State& state)
{
    // n changes the digits from line to line, and the mask keeps the milliseconds between 0 and
    // 1023: n = 1500 prints 1500, 476 and 5dc.
    int32_t n = 0;
    for (auto _ : state) {
        coreplayer::ZephylString line;
        line.format("%s: request %d of %s finished with status %d after %d ms (%x)\n", "network", n,
                    "http://example.com/assets/level1.swf", 200, n & 1023, n);
        benchmark::DoNotOptimize(line.text());
        ++n;
    }
}

void BM_StdFormatLogLine(benchmark::State& state)
{
    int32_t n = 0;
    for (auto _ : state) {
        // The line stays under 130 bytes even with the largest n. That matters below, because
        // snprintf returns the full length even when it had to cut the text, and the string is
        // built from that length.
        char buffer[256];
        const int length = std::snprintf(buffer, sizeof buffer, "%s: request %d of %s finished with status %d after %d ms (%x)\n",
                                         "network", n, "http://example.com/assets/level1.swf", 200, n & 1023, n);
        std::string line(buffer, size_t(length));
        benchmark::DoNotOptimize(line.data());
        ++n;
    }
}

std::string sampleText(int kind)
{
    // 0 is ASCII, 1 is Latin and any other kind is CJK. The Latin literal is split before "ade",
    // whose letters would otherwise count as part of the hex escape.
    const char* unit = kind == 0 ? "The quick brown fox jumps over the lazy dog. "
                     : kind == 1 ? "D\xC3\xA9j\xC3\xA0 vu: \xC3\xA9t\xC3\xA9 \xC3\xA0 la pla\xC3\xAF" "ade, s\xC3\xBC\xC3\x9F. "
                                 : "\xE4\xB8\xAD\xE6\x96\x87\xE7\x9A\x84\xE6\x96\x87\xE6\x9C\xAC\xE3\x80\x82\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
    std::string text;
    // Adds whole units and never cuts, so the text ends on a complete character a little past
    // 4,096 bytes: the 27-byte CJK unit is added 152 times and gives 4,104.
    while (text.size() < 4096)
        text += unit;
    return text;
}

void BM_PlayerUtf8ToUtf16(benchmark::State& state)
{
    const std::string text = sampleText(int(state.range(0)));
    for (auto _ : state) {
        // The decoder gets no length and has to find the terminating zero itself, whereas ICU is
        // told the size.
        char16_t* units = coreplayer::utf8ToUtf16(text.c_str());
        benchmark::DoNotOptimize(units);
        // The caller owns the result and gives it back to the system allocator, inside the loop,
        // as the ICU side does with free.
        TVgc::systemFree(units);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void BM_IcuUtf8ToUtf16(benchmark::State& state)
{
    const std::string text = sampleText(int(state.range(0)));
    for (auto _ : state) {
        // One unit for each input byte, plus one for the terminator, is enough for any UTF-8 text.
        // ASCII needs one unit a byte, while the 4,104 CJK bytes become 1,368 units.
        auto* units = static_cast<UChar*>(std::malloc((text.size() + 1) * sizeof(UChar)));
        int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8(units, int32_t(text.size()) + 1, &length, text.c_str(), int32_t(text.size()), &status);
        benchmark::DoNotOptimize(units);
        std::free(units);
    }
    // Counts UTF-8 bytes read, not units written, so the three kinds of text share one measure.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Comes before the benchmarks run, as they are the first to use the player's strings and
    // decoder.
    bench::initApplicationHeap();
    // Yardsticks: std::string, snprintf into a std::string, ICU.
    bench::registerPair("BM_PlayerAppendChar", BM_PlayerAppendChar, "BM_YardstickAppendChar", BM_StdAppendChar, 0);
    bench::registerPair("BM_PlayerFormatLogLine", BM_PlayerFormatLogLine, "BM_YardstickFormatLogLine", BM_StdFormatLogLine, 0);
    // Registered directly because each kind travels as the argument that state.range(0) reads. The
    // suffix gives each kind a readable name of its own, the same on both sides. Three repetitions
    // are run, and the console shows only their aggregates, such as the mean and the median.
    for (int kind = 0; kind < 3; ++kind) {
        const std::string suffix = kind == 0 ? "/ascii" : kind == 1 ? "/latin" : "/cjk";
        benchmark::RegisterBenchmark(("BM_PlayerUtf8ToUtf16" + suffix).c_str(), BM_PlayerUtf8ToUtf16)->Arg(kind)->Repetitions(3)->DisplayAggregatesOnly(true);
        benchmark::RegisterBenchmark(("BM_YardstickUtf8ToUtf16" + suffix).c_str(), BM_IcuUtf8ToUtf16)->Arg(kind)->Repetitions(3)->DisplayAggregatesOnly(true);
    }
    bench::runWithRatios({"Player", "Yardstick", "time against the yardstick (goal <= 1.5)", false, 40, nullptr});
    benchmark::Shutdown();
    return 0;
}
