// Reading a generated 1 MiB document into an XML value and writing it back
// with toXMLString, against libxml2 reading and dumping the same text.

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <string>

#include "BenchSupport.h"
#include "BenchToplevel.h"
#include "vm/builtins/e4x/XmlObject.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/gc/GCRoot.h"

namespace {

constexpr size_t kDocumentBytes = 1 << 20;

// Benchmark functions receive only their state, so the toplevel reaches them through this global,
// which main fills before any benchmark runs.
razuvez::Toplevel* g_toplevel = nullptr;

// Items are appended until the size is reached, so the text overshoots by at most one item and the
// closing tag. Item 8 gets id 8 and kind k1. The escaped ampersand and less-than sign make both
// sides decode and escape entities.
std::string generatedDocument()
{
    std::string text = "<catalog>";
    for (int i = 0; text.size() < kDocumentBytes; ++i) {
        const std::string n = std::to_string(i);
        text += "<item id=\"" + n + "\" kind=\"k" + std::to_string(i % 7) + "\"><name>Item " + n +
                " &amp; co</name><value>" + n + "</value><note>a &lt; b</note></item>";
    }
    return text + "</catalog>";
}

const std::string& document()
{
    // Built on the first call, which both benchmarks make before their timed loop.
    static const std::string text = generatedDocument();
    return text;
}

void readAndWriteE4x(benchmark::State& state)
{
    razuvez::VmCore* core = g_toplevel->core();
    const std::string& text = document();
    for (auto _ : state) {
        // Making the script string from UTF-8 is inside the timing, and nothing is freed by hand,
        // so any collection triggered here counts too.
        razuvez::String* source = core->newStringFromUtf8(text.data(), int32_t(text.size()));
        razuvez::XmlObject* xml = razuvez::XmlObject::toXml(g_toplevel, source->toAtom());
        benchmark::DoNotOptimize(xml->toXMLString());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

void readAndWriteLibxml2(benchmark::State& state)
{
    const std::string& text = document();
    for (auto _ : state) {
        xmlDocPtr doc = xmlReadMemory(text.data(), int(text.size()), "bench.xml", nullptr, XML_PARSE_NONET);
        xmlChar* dumped = nullptr;
        int length = 0;
        // The final 1 asks for formatted output. The dump is a separate allocation from the
        // document, so each needs its own free in every iteration.
        xmlDocDumpFormatMemory(doc, &dumped, &length, 1);
        benchmark::DoNotOptimize(dumped);
        xmlFree(dumped);
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::BenchCollector collector;
    // Registered while the pointer is still null, so the toplevel is rooted once stored. Being
    // declared after the collector, the root is also destroyed before it.
    TVgc::GCRoot root(collector.gc(), &g_toplevel, sizeof g_toplevel);
    g_toplevel = bench::newBuiltinToplevel(collector.gc());
    bench::registerPair("xml_1MiB/e4x", readAndWriteE4x, "xml_1MiB/libxml2", readAndWriteLibxml2, 0);
    bench::runWithRatios({"/e4x", "/libxml2", "Time of the E4X reader and writer over libxml2's:", false, 24,
                          nullptr});
    benchmark::Shutdown();
    return 0;
}
