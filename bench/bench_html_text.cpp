// A text field's HTML import of 100 KB of styled HTML (every element of the
// field's subset) into a non-wrapping SWF 10 field, against libxml2's HTML
// parser reading the same bytes into a tree; and the field's export of the
// result against libxml2 writing that tree back. Goals: the import at most
// twice libxml2's reading, the export at least as fast as its writing.

#include <benchmark/benchmark.h>

#include <libxml/HTMLparser.h>
#include <libxml/HTMLtree.h>

#include <string>
#include <vector>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/text/field/RichEditField.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

using coreplayer::RichEditField;

// An upper bound: styledHtml stays below 102,400 bytes.
constexpr size_t kHtmlBytes = 100 * 1024;

// Stands in for a script core: script blocks are ignored, class bindings are reported as done and
// nothing is pending, as the benchmark's movie holds just a text field.
class FieldHost : public coreplayer::TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    void handleAbcBlock(const uint8_t*, int32_t, coreplayer::ScriptPlayer*, bool) override {}
    bool bindSymbolClass(coreplayer::ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
};

// Both are set in main before the benchmarks run, and newField depends on them.
coreplayer::CorePlayer* g_player = nullptr;
FieldHost* g_host = nullptr;

std::string styledHtml()
{
    const std::string paragraph =
        "<textformat leftmargin='4' tabstops='20,40'><p align='left'><font face='Sans' size='12' color='#202020'>"
        "Plain words, <b>bold words</b>, <i>italic</i> and <u>underlined</u> ones,<br>a break, "
        "<a href='http://example.invalid/a?b=1&amp;c=2' target='_blank'>a link</a>,<tab>a tab &amp; "
        "<font size='+2' letterspacing='1' kerning='1'>larger &lt;text&gt;</font>.</font></p></textformat>"
        "<li>an item with <span class='x'>a span</span></li>";
    std::string html;
    // Only whole paragraphs are appended, so no tag or entity is cut in half; the loop ends once
    // another copy would reach the limit.
    while (html.size() + paragraph.size() < kHtmlBytes)
        html += paragraph;
    return html;
}

// Builds a new movie around one text field and returns an editor for it, which the caller must
// delete.
RichEditField* newField()
{
    // Static, so the movie is described and written on the first call and later calls reuse its
    // bytes.
    static const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build("bench.swfd",
                                          "movie version 10\nedit_text 2 bounds 0 8000 0 4000 html multiline\nplace 2 depth 1\nframe\n", ".")
            .movie);
    auto* movie = new (g_player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(g_player);
    movie->setTagHost(g_host);
    movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
    // The display list must be in place before the seek, which puts the field on it; the field is
    // then the movie's first child, as the description places nothing else.
    movie->setDisplayList(coreplayer::DisplayList::create(g_player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    return new RichEditField(movie->displayNode()->firstChild());
}

void BM_ImportHtmlText(benchmark::State& state)
{
    const std::string html = styledHtml();
    for (auto _ : state) {
        // Every iteration imports into a fresh field, so no text from an earlier import affects
        // it. Building and deleting the field happen with the timer paused.
        state.PauseTiming();
        RichEditField* field = newField();
        state.ResumeTiming();
        benchmark::DoNotOptimize(field->importHtmlText(html.c_str(), true));
        state.PauseTiming();
        delete field;
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}

void BM_LibxmlHtmlRead(benchmark::State& state)
{
    const std::string html = styledHtml();
    for (auto _ : state) {
        // The flags silence the parser's messages, since elements such as textformat and tab are
        // not HTML and would be reported for each paragraph, and forbid network access.
        htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), "bench.html", "UTF-8",
                                        HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
        benchmark::DoNotOptimize(doc);
        // The tree belongs to the caller; without this each iteration would leave one behind.
        xmlFreeDoc(doc);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(html.size()));
}

void BM_ExportHtmlText(benchmark::State& state)
{
    RichEditField* field = newField();
    // One import before the loop is enough, because every iteration exports the same full range of
    // text. The temporary string lives until the call returns.
    field->importHtmlText(styledHtml().c_str(), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(field->exportHtmlText(0, field->textLength()));
    state.counters["characters"] = double(field->textLength());
    delete field;
}

void BM_LibxmlHtmlWrite(benchmark::State& state)
{
    const std::string html = styledHtml();
    htmlDocPtr doc = htmlReadMemory(html.data(), int(html.size()), "bench.html", "UTF-8",
                                    HTML_PARSE_NOERROR | HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
    for (auto _ : state) {
        // htmlDocDumpMemory allocates a new buffer on each call and hands it over, so it is freed
        // with xmlFree in every iteration, while the document is kept until the loop is done.
        xmlChar* out = nullptr;
        int length = 0;
        htmlDocDumpMemory(doc, &out, &length);
        benchmark::DoNotOptimize(out);
        xmlFree(out);
    }
    xmlFreeDoc(doc);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        // The host is built on the player, so it is created after it and deleted before it.
        g_host = new FieldHost(g_player);
        // Registered by hand inside the callback, once the player and host exist; newField reads
        // both as soon as a benchmark starts.
        benchmark::RegisterBenchmark("BM_ImportHtmlText", BM_ImportHtmlText)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LibxmlHtmlRead", BM_LibxmlHtmlRead)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_ExportHtmlText", BM_ExportHtmlText)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_LibxmlHtmlWrite", BM_LibxmlHtmlWrite)->Unit(benchmark::kMillisecond);
        benchmark::RunSpecifiedBenchmarks();
        delete g_host;
        delete g_player;
        return 0;
    });
}
