// The text engine's script classes against what they stand on. Goals:
//
// - the text-engine lock, acquired and released with no other holder (its
//   registration with the thread's heap entry frame included): at most 3x
//   a std::mutex lock and unlock pair;
// - ElementFormat.getFontMetrics 10,000 times from compiled code: at most
//   1.5x the font engine's metric queries of the same font called directly;
// - TextBlock.createTextLine over a 1,000-character English paragraph in
//   DejaVu Sans, 400-pixel lines, a fresh block each time: at most 1.5x the
//   font engine's own layout of the same text and width (analysis, shaping,
//   breaking, recording). Reported beside it: a middle line made again after
//   the first (with the replay of the lines between), and getAtomBounds over
//   every atom of a 200-atom line.
//
// The compiled method is `on` of the event tests' class Listeners, bound
// here to the metrics loop.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/TextEngineLockState.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/text/FontEngineHost.h"
#include "player/text/TextEngineLock.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/device/FontLibraryContext.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "vm/gc/HeapEntryFrame.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

// The script loop and the direct loop both make this many queries per iteration, so their times
// divide into a ratio without scaling.
constexpr int32_t kQueries = 10000;
// Used for the direct font lookup. The script's format spells the family out again as a narrow
// string, and the two must name the same font for the ratios to mean anything.
constexpr const char16_t kFamily[] = u"DejaVu Sans";
// In pixels. The script calls pass it as it is, and the direct layout multiplies it by
// kLayoutUnit.
constexpr double kLineWidth = 400;
constexpr int32_t kParagraphLength = 1000;

using Case = std::function<void(benchmark::State&)>;

// These atoms are set while the scene starts and put back to undefined when it stops. The loops
// read them without a check, so they may run only between the two.
razuvez::Atom g_format = razuvez::undefinedAtom;
razuvez::Atom g_paragraph = razuvez::undefinedAtom;
// The block whose middle line is made again, and the 200-atom line.
razuvez::Atom g_madeBlock = razuvez::undefinedAtom;
razuvez::Atom g_longLine = razuvez::undefinedAtom;

// English prose repeated to the length.
std::u16string englishParagraph()
{
    const std::u16string sentence =
        u"The committee met again on Thursday to weigh the proposal, and after a long and careful discussion "
        u"most of its members agreed that the plan deserved another season of trials. ";
    std::u16string text;
    // Appends whole sentences until the length is reached, then cuts. The sentence has 175
    // characters, so six copies make 1,050 and the cut to 1,000 falls just after "agreed" in the
    // sixth.
    while (int32_t(text.size()) < kParagraphLength)
        text += sentence;
    text.resize(kParagraphLength);
    return text;
}

// Calls the method on the shared format. The name is looked up once, before the loop, so an
// iteration pays for the property calls and not for building the name.
razuvez::Atom metricsLoop(razuvez::CompiledFrame& frame)
{
    const razuvez::Multiname getFontMetrics = frame.publicName("getFontMetrics");
    for (int32_t query = 0; query < kQueries; ++query)
        benchmark::DoNotOptimize(frame.callProperty(getFontMetrics, g_format));
    return razuvez::undefinedAtom;
}

// Every line of a new block over a new element of the paragraph.
razuvez::Atom linesLoop(razuvez::CompiledFrame& frame)
{
    coreplayer::PlayerToplevel* toplevel = coreplayer::PlayerToplevel::from(frame.toplevel());
    // The element and the block are constructed inside the timed method, so their cost is part of
    // the script side of the line ratio.
    const razuvez::Atom element = frame.construct(toplevel->apiClass(classes::zephyl_text_engine_TextElement)->toAtom(),
                                                  g_paragraph, g_format);
    const razuvez::Atom block = frame.construct(toplevel->apiClass(classes::zephyl_text_engine_TextBlock)->toAtom(),
                                                element);
    const razuvez::Multiname createTextLine = frame.publicName("createTextLine");
    // A null previous line asks for the block's first line. Each line returned is then passed back
    // as the previous one, until the call gives null or undefined at the end of the text.
    razuvez::Atom line = razuvez::nullObjectAtom;
    do {
        line = frame.callProperty(createTextLine, block, line, frame.toAtom(kLineWidth));
    } while (!razuvez::isNullOrUndefined(line));
    return block;
}

// The first line made again, then the fourth after the third: the breaker
// runs again over the second and third.
razuvez::Atom middleLineLoop(razuvez::CompiledFrame& frame)
{
    const razuvez::Multiname createTextLine = frame.publicName("createTextLine");
    const razuvez::Multiname nextLine = frame.publicName("nextLine");
    frame.callProperty(createTextLine, g_madeBlock, razuvez::nullObjectAtom, frame.toAtom(kLineWidth));
    // Read back from the block after the call above, so that the walk to the third line starts
    // from the line just made. Two steps of nextLine lead from the first to the third, and passing
    // the third asks for the fourth.
    const razuvez::Atom first = frame.getProperty(frame.publicName("firstLine"), g_madeBlock);
    const razuvez::Atom third = frame.getProperty(nextLine, frame.getProperty(nextLine, first));
    return frame.callProperty(createTextLine, g_madeBlock, third, frame.toAtom(kLineWidth));
}

razuvez::Atom atomBoundsLoop(razuvez::CompiledFrame& frame)
{
    const razuvez::Multiname getAtomBounds = frame.publicName("getAtomBounds");
    // The count comes from the line itself and is read once, so the loop stays within the atoms
    // the line really has.
    const int32_t count = frame.toInt32(frame.getProperty(frame.publicName("atomCount"), g_longLine));
    for (int32_t atom = 0; atom < count; ++atom)
        benchmark::DoNotOptimize(frame.callProperty(getAtomBounds, g_longLine, frame.toAtom(atom)));
    return razuvez::undefinedAtom;
}

// The body that the one bound method runs. Changing this pointer switches the case without binding
// another method. It rests at metricsLoop, which the getFontMetrics case relies on because it
// selects nothing itself.
razuvez::Atom (*g_loop)(razuvez::CompiledFrame&) = &metricsLoop;

// The native entry bound in place of the compiled method. It wraps the method's environment in a
// frame and hands that to the current loop; the two object arguments are not needed.
razuvez::Atom sceneLoop(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    return g_loop(frame);
}

// Owns the script side of the benchmark: it loads a movie, makes the format, the paragraph, the
// block and the long line through the script classes, and finds the same font for the direct
// calls. The cases reach it through g_scene.
class EngineScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::raised;

    EngineScene() : ListenersMovieScene(&sceneLoop) {}

    bool start()
    {
        startScript();
        loadMovie("engine.swfd", "abc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n");
        // The steps run left to right and stop at the first failure. The format has to come before
        // the lines, because each text element made in blockOf takes g_format.
        return showFirstFrame() && makeFormat() && makeMethod("metrics") && findFont() && makeLines();
    }

    void stop()
    {
        // Cleared before the script is stopped, so that no global still names a script object
        // afterwards.
        g_format = razuvez::undefinedAtom;
        g_paragraph = razuvez::undefinedAtom;
        g_madeBlock = razuvez::undefinedAtom;
        g_longLine = razuvez::undefinedAtom;
        stopScript();
    }

    // The loop of the compiled method, for the case about to run.
    void select(razuvez::Atom (*loop)(razuvez::CompiledFrame&)) { g_loop = loop; }

    // Both are filled in by findFont and are null until then. Nothing in this class frees them.
    FontEngineHost* host = nullptr;
    const fontengine::FontObject* font = nullptr;

private:
    bool makeFormat()
    {
        // The result is true when the construction finished without a script error.
        return !raised([&] {
                    // The constructors are called from native code here, so the movie's own code
                    // context is made current for the length of the block.
                    CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
                    razuvez::VmObject* descriptionClass = toplevel->apiClass(classes::zephyl_text_engine_FontDescription);
                    // Slot 0 holds the class itself and the arguments follow. The count given to
                    // construct leaves slot 0 out: two slots here, but a count of 1. The other
                    // argument arrays of this class are laid out the same way.
                    razuvez::Atom description[2] = {descriptionClass->toAtom(),
                                                    core->internCString("DejaVu Sans")->toAtom()};
                    const razuvez::Atom made = descriptionClass->construct(1, description);
                    razuvez::VmObject* formatClass = toplevel->apiClass(classes::zephyl_text_engine_ElementFormat);
                    // Size 24 must agree with the size layOutDirectly sets on its elements, or the
                    // two sides would break different lines.
                    razuvez::Atom format[3] = {formatClass->toAtom(), made, core->atomFromDouble(24)};
                    g_format = hold(razuvez::atomObject(formatClass->construct(2, format)))->toAtom();
                }).raised;
    }

    // A block of the paragraph with all its lines, and a line of 200 atoms.
    bool makeLines()
    {
        const std::u16string text = englishParagraph();
        g_paragraph = hold(core->newStringFromUtf16(text.data(), int32_t(text.size())))->toAtom();
        return !raised([&] {
                    CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
                    g_madeBlock = hold(razuvez::atomObject(blockOf(g_paragraph)))->toAtom();
                    razuvez::Atom line = razuvez::nullObjectAtom;
                    // Makes all lines of the block before any case runs, so middleLineLoop meets a
                    // block that is already broken into lines.
                    do {
                        line = call(g_madeBlock, "createTextLine", {line, core->atomFromDouble(kLineWidth)});
                    } while (!razuvez::isNullOrUndefined(line));
                    // The first 200 characters of the paragraph, which are plain ASCII, so one
                    // code unit is one character.
                    const razuvez::Atom shortText = core->newStringFromUtf16(text.data(), 200)->toAtom();
                    // Called without a width. At kLineWidth the text would wrap and the line would
                    // hold far fewer than 200 atoms.
                    g_longLine = hold(razuvez::atomObject(call(blockOf(shortText), "createTextLine", {})))->toAtom();
                }).raised;
    }

    // Builds a text element from the text and the shared format, then a block over that element.
    // Construction can raise a script error, so both callers run it inside raised.
    razuvez::Atom blockOf(razuvez::Atom text)
    {
        razuvez::VmObject* elementClass = toplevel->apiClass(classes::zephyl_text_engine_TextElement);
        razuvez::Atom elementArguments[3] = {elementClass->toAtom(), text, g_format};
        const razuvez::Atom element = elementClass->construct(2, elementArguments);
        razuvez::VmObject* blockClass = toplevel->apiClass(classes::zephyl_text_engine_TextBlock);
        razuvez::Atom blockArguments[2] = {blockClass->toAtom(), element};
        return blockClass->construct(1, blockArguments);
    }

    // The font getFontMetrics resolves the description to.
    bool findFont()
    {
        // The host is taken for this player's globals, and its library context is what the font is
        // resolved in.
        host = FontEngineHost::instance(*player->globals(), toplevel);
        int32_t error = 0;
        font = fontengine::resolveDeviceFont(
            &error, host->libraryContext(),
            {reinterpret_cast<const uint16_t*>(kFamily), int32_t(std::char_traits<char16_t>::length(kFamily)), 0, 0});
        // If the font cannot be resolved, start fails here and the direct cases never see a null
        // font.
        return font != nullptr;
    }
};

// Passed to runInScene by main. The cases dereference it without a check and so depend on the
// scene being up.
EngineScene* g_scene = nullptr;

void metricsThroughScript(benchmark::State& state) { g_scene->runBatches(state); }

// Asks the engine for each group of metrics without going through script. The font is the one
// findFont resolved.
void metricsDirect(benchmark::State& state)
{
    const fontengine::FontObject* font = g_scene->font;
    for (auto _ : state) {
        for (int32_t query = 0; query < kQueries; ++query) {
            // One slot for each value asked for: 1 for the em, 2 each for strikeout and underline,
            // 4 each for baselines, subscript and superscript, and 3 for the line metrics, 20 in
            // all. Passing the whole array to DoNotOptimize keeps the queries from being dropped.
            int32_t values[20];
            values[0] = int32_t(fontengine::getUnitsPerEm(font));
            fontengine::getStrikeoutMetrics(font, &values[1], &values[2]);
            fontengine::getUnderlineMetrics(font, &values[3], &values[4]);
            fontengine::getBaselines(font, &values[5], &values[6], &values[7], &values[8]);
            fontengine::getSubscriptMetrics(font, &values[9], &values[10], &values[11], &values[12]);
            fontengine::getSuperscriptMetrics(font, &values[13], &values[14], &values[15], &values[16]);
            fontengine::getLineMetrics(font, &values[17], &values[18], &values[19]);
            benchmark::DoNotOptimize(values);
        }
    }
}

// Points the compiled method at the given loop for one case and puts metricsLoop back afterwards,
// so that the order in which cases run does not matter.
void scriptCase(benchmark::State& state, razuvez::Atom (*loop)(razuvez::CompiledFrame&))
{
    g_scene->select(loop);
    g_scene->runBatches(state);
    g_scene->select(&metricsLoop);
}

void linesThroughScript(benchmark::State& state)
{
    scriptCase(state, &linesLoop);
    // Items are characters, 1,000 an iteration, counted as in linesDirect so that the rates
    // compare.
    state.SetItemsProcessed(int64_t(state.iterations()) * kParagraphLength);
}

// The font engine's own road for the same text, font, size and width, with
// the format's defaults (common ligatures, kerning on) as the block sets them.
int32_t layOutDirectly(FontEngineHost* host, fontengine::JustifierRules* rules, const fontengine::FontObject* font,
                       const std::u16string& text)
{
    using namespace fontengine;
    namespace bits = boundary_bits;
    int32_t error = 0;
    // A new buffer for every call, as linesLoop makes a new block for every call, so setup and
    // teardown are timed on both sides.
    LayoutBuffer* buffer = createLayoutBuffer(host->client(), &error, 0);
    buffer->appendText(reinterpret_cast<const uint16_t*>(text.data()), 0, int32_t(text.size()), decodeUtf16, 0);
    // Font and size are set on every element before the analysis and glyph placement below. The
    // size is in layout units, hence 24 times kLayoutUnit.
    for (int32_t i = 0; i < buffer->count(); ++i) {
        buffer->element(i).fontOrGroupBox = const_cast<FontObject*>(font);
        buffer->element(i).fontSize = 24 * kLayoutUnit;
    }
    // There is one boundary more than there are elements, so the loop includes count itself: 3
    // elements have boundaries 0 to 3. The old ligature and kerning bits are masked out first,
    // since or-ing the new values over them could leave a mix, and the other bits stay as they
    // were.
    for (int32_t i = 0; i <= buffer->count(); ++i)
        buffer->boundary(i) = (buffer->boundary(i) & ~(bits::kLigatureMask | bits::kKerningMask))
                              | uint64_t(3) << bits::kLigatureShift | uint64_t(1) << bits::kKerningShift;
    // The order matters: text analysis, then break analysis, then glyph placement, and only then
    // lines. What placeGlyphs returns is the limit up to which the loop below breaks lines.
    analyzeText(buffer, 0, buffer->count());
    analyzeBreaks(buffer, 0, buffer->count(), rules);
    int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
    const int32_t values[2] = {0, 0};
    int32_t lines = 0;
    // Each pass breaks one line and continues at its nextLineStart. The loop also ends as soon as
    // the buffer reports an error.
    for (int32_t start = 0; start < end && buffer->error() == 0; ++lines) {
        LineBreakResult line{};
        end = breakLine(buffer, start, end, int32_t(kLineWidth) * kLayoutUnit, false, 0, rules, nullptr, nullptr,
                        nullptr, &line);
        // A line that takes no text would leave start unchanged and the loop would never end.
        if (line.nextLineStart == start)
            break;
        // Recording is part of the work compared, so each line is recorded, and the recording is
        // freed at once because nobody draws it.
        freeRecording(host->client(), recordLine(buffer, start, line.contentEnd, line.nextLineStart, values));
        start = line.nextLineStart;
    }
    destroyLayoutBuffer(buffer);
    // The caller hands the line count to DoNotOptimize, which gives the layout a result that is
    // used.
    return lines;
}

void linesDirect(benchmark::State& state)
{
    const std::u16string text = englishParagraph();
    FontEngineHost* host = g_scene->host;
    int32_t error = 0;
    // Made once before the timed loop, shared by all the layouts and destroyed after it, so the
    // cost of the rules is in no iteration.
    fontengine::JustifierRules* rules =
        fontengine::createSpaceJustifierRules(host->client(), &error, fontengine::parseLanguageTag("en", 2));
    // A block's justifier for "en" leaves its lines unjustified.
    fontengine::setLineJustification(rules, fontengine::kUnjustified);
    for (auto _ : state)
        benchmark::DoNotOptimize(layOutDirectly(host, rules, g_scene->font, text));
    fontengine::destroyJustifierRules(rules);
    state.SetItemsProcessed(int64_t(state.iterations()) * kParagraphLength);
}

// Each iteration remakes two lines, the first and the fourth, so its time is not that of a single
// line.
void middleLine(benchmark::State& state) { scriptCase(state, &middleLineLoop); }

void atomBounds(benchmark::State& state) { scriptCase(state, &atomBoundsLoop); }

void lockThroughEngine(benchmark::State& state)
{
    // The lock registers with this frame, so the frame has to be on the stack before the first
    // lock and outlive the last. It is entered once, outside the loop; only the registration is
    // timed.
    TVgc::HeapEntryFrame frame;
    TextEngineLockState& lockState = g_scene->host->textEngineLock();
    for (auto _ : state) {
        // Constructed and destroyed in each iteration, so the release at the end of the scope is
        // timed together with the acquire.
        TextEngineLock hold(lockState);
        benchmark::DoNotOptimize(hold.acquire(false));
    }
}

void lockDirect(benchmark::State& state)
{
    std::mutex mutex;
    for (auto _ : state) {
        mutex.lock();
        // A compiler barrier between the two calls, standing where the protected work would be.
        benchmark::ClobberMemory();
        mutex.unlock();
    }
}

void registerCases()
{
    // The name endings matter: main gives "/script" and "/direct" to runWithRatios, which sets the
    // members of each pair against each other.
    bench::registerPair("getFontMetrics10000/script", Case(&metricsThroughScript), "getFontMetrics10000/direct",
                        Case(&metricsDirect), 0);
    bench::registerPair("textEngineLock/script", Case(&lockThroughEngine), "textEngineLock/direct", Case(&lockDirect),
                        0);
    bench::registerPair("createTextLine1000/script", Case(&linesThroughScript), "createTextLine1000/direct",
                        Case(&linesDirect), 0);
    // These two have no direct counterpart, so they are registered alone and only their times are
    // reported.
    benchmark::RegisterBenchmark("recreateMiddleLine", middleLine);
    benchmark::RegisterBenchmark("getAtomBounds200", atomBounds);
}

} // namespace

int main(int argc, char** argv)
{
    // Registration and the run both happen inside the callback given to runInScene, because the
    // cases use g_scene as soon as they start.
    return bench::runInScene(argc, argv, g_scene, "text engine", [] {
        registerCases();
        bench::runWithRatios({"/script", "/direct",
                              "The text engine's classes over the engine's own calls (goals: lock 3, metrics 1.5, lines 1.5)",
                              false, 28, nullptr});
    });
}
