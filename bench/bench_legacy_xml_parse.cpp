// The older engine's XML parse of a 1 MB document into its node tree,
// against libxml2's xmlReadMemory of the same UTF-8 bytes, and the tree
// written back as text (MB/s of the text written). The document and the
// text live in collector roots: the parse allocates enough for the
// collector to run between and during the timed rounds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "BenchPlayer.h"
#include "XmlCatalogBench.h"
#include "player/core/legacy/xml/XMLDocumentRecord.h"
#include "player/core/util/ZephylString16.h"
#include "vm/gc/GCRoot.h"

namespace {

using coreplayer::CorePlayer;
using coreplayer::StringRep16;
using coreplayer::XMLDocumentRecord;

constexpr size_t kSize = 1 << 20;
CorePlayer* g_player = nullptr;

const std::string& documentBytes()
{
    static const std::string bytes = bench::xmlCatalog(kSize);
    return bytes;
}

StringRep16* documentText()
{
    return coreplayer::ZephylString16::fromCString(*g_player, documentBytes().c_str(), 8).body();
}

void legacyParse(benchmark::State& state)
{
    void* words[2] = {documentText(), nullptr};
    TVgc::GCRoot root(g_player->gc(), words, sizeof words);
    for (auto _ : state) {
        words[1] = XMLDocumentRecord::create(*g_player, static_cast<StringRep16*>(words[0]), nullptr);
        if (static_cast<XMLDocumentRecord*>(words[1])->status() != XMLDocumentRecord::kParsed)
            state.SkipWithError("the document did not parse");
        words[1] = nullptr;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(documentBytes().size()));
}

void libxml2Parse(benchmark::State& state) { bench::libxml2ParseOf(state, documentBytes()); }

void legacyWrite(benchmark::State& state)
{
    void* words[2] = {documentText(), nullptr};
    TVgc::GCRoot root(g_player->gc(), words, sizeof words);
    words[1] = XMLDocumentRecord::create(*g_player, static_cast<StringRep16*>(words[0]), nullptr);
    auto* document = static_cast<XMLDocumentRecord*>(words[1]);
    size_t written = 0;
    for (auto _ : state) {
        std::u16string out;
        document->writeDocument(out);
        written = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    // Bytes of UTF-16 text written.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(written * 2));
}

BENCHMARK(legacyParse)->Unit(benchmark::kMillisecond);
BENCHMARK(libxml2Parse)->Unit(benchmark::kMillisecond);
BENCHMARK(legacyWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        benchmark::RunSpecifiedBenchmarks();
        delete g_player;
        xmlCleanupParser();
        return 0;
    });
}
