// XMLDocument.parseXML of a generated 4 MB document into its node tree (the
// script's parse loop over the pull parser, one XMLNode per element and
// text), against libxml2's xmlReadMemory of the same UTF-8 bytes in the same
// program. Goal: within 3 times libxml2's time.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ApiSceneBenchSupport.h"
#include "XmlCatalogBench.h"
#include "api/ApiIndices.h"
#include "player/core/vm/PlayerToplevel.h"
#include "tests/api/ApiCallFixture.h"
#include "vm/core/String.h"
#include "vm/gc/GCRoot.h"

namespace {

constexpr size_t kSize = 4u << 20;

// The player and script VM of the API tests, on the application's heap.
class XmlScene : public bench::ApplicationHeapScene<coreplayer::api::ApiCallFixture> {
public:
    using ApiCallFixture::call;
    using ApiCallFixture::hold;
    using ApiCallFixture::raised;
    using ApiCallFixture::text;
    using ApiCallFixture::toplevel;

    bool start()
    {
        SetUp();
        return true;
    }
    void stop() { TearDown(); }
};

XmlScene* g_scene = nullptr;
// The document and its source text, kept for the collector between rounds.
void* g_roots[2] = {};

const std::string& documentBytes()
{
    static const std::string bytes = bench::xmlCatalog(kSize);
    return bytes;
}

razuvez::Atom document() { return static_cast<razuvez::VmObject*>(g_roots[0])->toAtom(); }
razuvez::Atom source() { return static_cast<razuvez::String*>(g_roots[1])->toAtom(); }

// What a round leaves for the collector is collected outside the timing.
void collectIfLarge(benchmark::State& state)
{
    state.PauseTiming();
    g_scene->collectIfLarge();
    state.ResumeTiming();
}

void BM_XMLDocumentParse(benchmark::State& state)
{
    for (auto _ : state) {
        g_scene->call(document(), "parseXML", {source()});
        collectIfLarge(state);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(documentBytes().size()));
}

void BM_Libxml2Parse(benchmark::State& state) { bench::libxml2ParseOf(state, documentBytes()); }

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "XMLDocument", [] {
        coreplayer::PlayerToplevel* toplevel = g_scene->toplevel;
        const std::string& bytes = documentBytes();
        g_roots[1] = toplevel->core()->newStringFromUtf8(bytes.data(), int32_t(bytes.size()));
        razuvez::VmObject* documentClass = toplevel->apiClass(coreplayer::api::classes::zephyl_xml_XMLDocument);
        razuvez::Atom argv[1] = {documentClass->toAtom()};
        g_roots[0] = g_scene->hold(razuvez::atomObject(documentClass->construct(0, argv)));
        TVgc::GCRoot root(toplevel->core()->gc(), g_roots, sizeof g_roots);
        // One parse outside the timing checks that the text parses.
        g_scene->call(document(), "parseXML", {source()});
        if (g_scene->text(g_scene->call(document(), "hasChildNodes", {})) != "true")
            std::fprintf(stderr, "the document did not parse\n");
        benchmark::RegisterBenchmark("BM_XMLDocumentParse", BM_XMLDocumentParse)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_Libxml2Parse", BM_Libxml2Parse)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        g_roots[0] = g_roots[1] = nullptr;
    });
}
