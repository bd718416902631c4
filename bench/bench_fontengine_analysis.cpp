// Text analysis of 1,000-character paragraphs: analyzeText over a filled
// layout buffer (levels, clusters, words, scripts, kerning) against ICU's
// ubidi_setPara plus a character and a word break iteration over the same text.

#include <cstdlib>
#include <string>

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>

#include "BenchSupport.h"
#include "FontEngineBenchSupport.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/TextAnalysis.h"

namespace {

using namespace fontengine;

using bench::paragraphOf;

// Times two loops per sample paragraph that share nothing but the text. Our loop fills one layout
// buffer before timing starts and then repeats analyzeText on it, while the ICU loop opens and
// closes its bidi object and break iterators in every iteration. main registers both loops for
// each paragraph and then runs them, so the paragraphs have to stay alive until the runs are over.
// Both sides count UTF-16 units as items, which keeps their rates comparable.
FontEngineClientCallbacks gClient = {bench::allocateBlock, bench::reallocateBlock, bench::freeBlock,
                                     bench::everyOptionOn};

void ours(benchmark::State& state, const std::u16string* text)
{
    int32_t error = 0;
    LayoutBuffer* buffer = createLayoutBuffer(&gClient, &error, -1);
    // The length given here is in UTF-16 units. After this call the code uses buffer->count() for
    // the range, not the length of the text.
    buffer->appendText(reinterpret_cast<const uint16_t*>(text->data()), 0, int32_t(text->size()), decodeUtf16, 0);
    for (auto _ : state) {
        analyzeText(buffer, 0, buffer->count());
        // Reading one boundary from the middle gives the analysis a visible result, so the
        // compiler cannot discard it.
        benchmark::DoNotOptimize(buffer->boundary(buffer->count() / 2));
    }
    destroyLayoutBuffer(buffer);
    state.SetItemsProcessed(int64_t(state.iterations() * text->size()));
}

int32_t countBreaks(UBreakIteratorType type, const std::u16string& text)
{
    UErrorCode status = U_ZERO_ERROR;
    // ICU functions return without working when the status passed in already holds a failure, so
    // status must start at U_ZERO_ERROR.
    UBreakIterator* iterator =
        ubrk_open(type, "en", reinterpret_cast<const UChar*>(text.data()), int32_t(text.size()), &status);
    int32_t count = 0;
    // ubrk_first returns the boundary at 0, which is counted too: "ab" has character boundaries 0,
    // 1 and 2 and gives 3.
    for (int32_t at = ubrk_first(iterator); at != UBRK_DONE; at = ubrk_next(iterator))
        ++count;
    ubrk_close(iterator);
    return count;
}

void icuAnalysis(benchmark::State& state, const std::u16string* text)
{
    for (auto _ : state) {
        UErrorCode status = U_ZERO_ERROR;
        UBiDi* bidi = ubidi_open();
        // UBIDI_DEFAULT_LTR takes the paragraph direction from the first strong character and
        // falls back to left to right, so the Hebrew sample gets base level 1. ICU keeps a pointer
        // to the text, which must outlive bidi.
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text->data()), int32_t(text->size()), UBIDI_DEFAULT_LTR,
                      nullptr, &status);
        // The levels array belongs to bidi, so it has to be used before ubidi_close.
        benchmark::DoNotOptimize(ubidi_getLevels(bidi, &status));
        ubidi_close(bidi);
        // Adding the two counts makes the result of both iterations used.
        benchmark::DoNotOptimize(countBreaks(UBRK_CHARACTER, *text) + countBreaks(UBRK_WORD, *text));
    }
    state.SetItemsProcessed(int64_t(state.iterations() * text->size()));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows from argv; anything left over ends the program before
    // a benchmark is registered.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Registration passes only the address of each string, so these must exist until runWithRatios
    // returns.
    static const std::u16string hebrew = paragraphOf(u"\u05E9\u05DC\u05D5\u05DD \u05E2\u05D5\u05DC\u05DD, \u05DE\u05D4 \u05E9\u05DC\u05D5\u05DE\u05DA? ");
    static const std::u16string devanagari =
        paragraphOf(u"\u0928\u092E\u0938\u094D\u0924\u0947 \u0926\u0941\u0928\u093F\u092F\u093E \u0915\u094D\u0937\u0924\u094D\u0930\u093F\u092F ");
    const bench::SampleParagraph cases[] = {{"latin", &bench::latinParagraph()},
                                            {"arabic+latin", &bench::arabicAndLatinParagraph()},
                                            {"hebrew", &hebrew},
                                            {"devanagari", &devanagari},
                                            {"japanese", &bench::japaneseParagraph()}};
    for (const auto& c : cases)
        bench::registerPair(std::string(c.name) + "/ours", ours, std::string(c.name) + "/icu", icuAnalysis, 0, c.text);
    bench::runWithRatios({"/ours", "/icu",
                          "ICU time / our time (analyzeText against ubidi_setPara + character and word breaks)", true,
                          24, "Geometric mean"});
    benchmark::Shutdown();
    return 0;
}
