// Replaying recorded lines against walking the same lines, both to a sink
// that counts its calls, over 1,000-character paragraphs cut into lines of 60
// elements (glyphs of equal advance stand in for shaping). Goal: replay at
// least 3x faster. The recordings' bytes per glyph are reported.

#include <cstdlib>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FontEngineBenchSupport.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/LineWalk.h"
#include "player/text/fontengine/layout/TextAnalysis.h"

namespace {

using namespace fontengine;


// Compares two ways of sending the same lines to a CountingSink. Both loops start from
// placedParagraph, which analyses the text and then overwrites the elements with uniform glyphs.
// walked goes through the buffer again for each line in every iteration; replayed records all
// lines before timing and then only plays the recordings back. The sink's totals run on across
// iterations and serve to keep the calls from being optimised away.
FontEngineClientCallbacks gClient = {bench::allocateBlock, bench::reallocateBlock, bench::freeBlock,
                                     bench::everyOptionOn};

constexpr int32_t kLineLength = 60;

// LineSink holds plain function pointers, so the callbacks are static and get the sink as their
// first argument. The cast in of() is valid only for a sink that really is a CountingSink. Every
// callback counts its call; glyph and atom also add arguments to sum, so those values have to be
// delivered.
struct CountingSink : LineSink {
    int64_t calls = 0;
    // Apart from the count: side by side the compiler updates both with one
    // 16-byte load and store, which stalls behind the previous call's 8-byte
    // store of the count and costs more than everything else in a replay.
    alignas(64) int64_t sum = 0;
    // The initialisers are matched to the fields of LineSink by position, so the order here must
    // follow the order of its members.
    CountingSink() : LineSink{&glyph, &object, &groupBegin, &groupEnd, &mark, &atom} {}
    static CountingSink& of(LineSink* s) { return *static_cast<CountingSink*>(s); }
    static void glyph(LineSink* s, FontObject*, uint32_t id, int32_t, const uint8_t*, int32_t x, int32_t, int32_t)
    {
        ++of(s).calls;
        of(s).sum += id + x;
    }
    static void object(LineSink* s, uint32_t, const uint8_t*, int32_t, int32_t, int32_t) { ++of(s).calls; }
    static void groupBegin(LineSink* s, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { ++of(s).calls; }
    static void groupEnd(LineSink* s) { ++of(s).calls; }
    static void mark(LineSink* s, int32_t) { ++of(s).calls; }
    static void atom(LineSink* s, int32_t l, int32_t, int32_t r, int32_t, int32_t, int32_t, int32_t, int32_t)
    {
        ++of(s).calls;
        of(s).sum += r - l;
    }
};

// The caller owns the returned buffer and must destroy it. Analysis comes before the loop because
// it works on the characters, which the loop then replaces with glyph codes.
LayoutBuffer* placedParagraph(const std::u16string& text)
{
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(&gClient, &error, -1);
    buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
    analyzeText(buffer, 0, buffer->count());
    for (int32_t i = 0; i < buffer->count(); ++i) {
        LayoutElement& e = buffer->element(i);
        // Only the kind bits are replaced; the other flags left by the analysis stay in place.
        e.flags = (e.flags & ~element_flags::kKindMask) | kElementGlyph;
        // Codes run from 3 to 302 and then repeat: element 299 gets 302 and element 300 gets 3.
        e.code = 3 + uint32_t(i % 300);
        // Advance and right extent are equal, and half the font size set below.
        e.advance = 12 * kLayoutUnit;
        e.rightExtent = 12 * kLayoutUnit;
        e.fontSize = 24 * kLayoutUnit;
    }
    return buffer;
}

// Adds up the size of a recording from its code bytes, which end at a zero byte. The number of
// 8-byte values that belongs to each code is written out here, so a change to the recording format
// has to be repeated in this function or the reported figure will be off.
int64_t recordingBytes(const LineRecording* recording)
{
    int64_t bytes = 0;
    for (const uint8_t* code = recording->codes; *code; ++code) {
        const uint8_t c = *code;
        // Codes 12 and 18 count two values, 13 counts four, 14 to 17 none, and all others one. The
        // codes 12, 14, 1, 0 therefore give 17 + 1 + 9, plus 1 for the final zero: 28 bytes.
        bytes += 1 + 8 * (c == 12 || c == 18 ? 2 : c == 13 ? 4 : c >= 14 && c <= 17 ? 0 : 1);
    }
    return bytes + 1;
}

void walked(benchmark::State& state, const std::u16string* text)
{
    LayoutBuffer* buffer = placedParagraph(*text);
    CountingSink sink;
    for (auto _ : state) {
        for (int32_t start = 0; start < buffer->count(); start += kLineLength) {
            // The last line may be shorter: 1,000 elements make 16 lines of 60 and one of 40.
            const int32_t end = std::min(start + kLineLength, buffer->count());
            // Content end and next line start are the same position, so no element is left out
            // between two lines.
            walkLine(buffer, start, end, end, &sink);
        }
        benchmark::DoNotOptimize(sink.sum);
    }
    destroyLayoutBuffer(buffer);
    state.SetItemsProcessed(int64_t(state.iterations() * text->size()));
}

void replayed(benchmark::State& state, const std::u16string* text)
{
    LayoutBuffer* buffer = placedParagraph(*text);
    std::vector<LineRecording*> recordings;
    const int32_t values[2] = {0, 0};
    int64_t bytes = 0;
    for (int32_t start = 0; start < buffer->count(); start += kLineLength) {
        const int32_t end = std::min(start + kLineLength, buffer->count());
        // Recording happens outside the timed loop. The recordings belong to this function until
        // it frees them below.
        recordings.push_back(recordLine(buffer, start, end, end, values));
        bytes += recordingBytes(recordings.back());
    }
    CountingSink sink;
    for (auto _ : state) {
        for (const LineRecording* recording : recordings)
            replayLine(recording, &sink);
        benchmark::DoNotOptimize(sink.sum);
    }
    // placedParagraph made every element a glyph, so the element count is also the glyph count.
    state.counters["bytes/glyph"] = double(bytes) / buffer->count();
    // Freed through gClient, the client the buffer was created with.
    for (LineRecording* recording : recordings)
        freeRecording(&gClient, recording);
    destroyLayoutBuffer(buffer);
    state.SetItemsProcessed(int64_t(state.iterations() * text->size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    const bench::SampleParagraph cases[] = {{"latin", &bench::latinParagraph()},
                                            {"arabic+latin", &bench::arabicAndLatinParagraph()},
                                            {"japanese", &bench::japaneseParagraph()}};
    for (const auto& c : cases)
        bench::registerPair(std::string(c.name) + "/replay", replayed, std::string(c.name) + "/walk", walked, 0,
                            c.text);
    // The ratio is walk time over replay time, so a walk of 300 ns against a replay of 100 ns
    // shows as 3, which just meets the goal.
    bench::runWithRatios({"/replay", "/walk", "walk time / replay time (replayLine against walkLine, same lines)",
                          true, 24, "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
