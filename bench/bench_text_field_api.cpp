// A TextField driven from compiled code against the field's own calls on
// the same field in the same program. Goals:
//
// - `htmlText` set to 10 KB of HTML, then `text` and `htmlText` read back:
//   at most 1.2x importHtmlText, copyText and exportHtmlText;
// - getTextFormat then setTextFormat on each of 1,000 runs: at most 1.5x
//   the format record's readRange and applyToRange on the same runs.
//
// The compiled method is `on` of the event tests' class Listeners, bound
// here to the loop of the case that runs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <string>

#include "ApiSceneBenchSupport.h"
#include "BenchSupport.h"
#include "api/text/TextFieldObject.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/RichEdit.h"
#include "player/text/TextFormatRecord.h"
#include "player/text/field/RichEditField.h"
#include "player/text/field/TextFormatTransfer.h"

namespace {

using namespace coreplayer;
using namespace coreplayer::api;

constexpr size_t kHtmlBytes = 10 * 1024;
constexpr int32_t kRuns = 1000;
constexpr int32_t kRunLength = 2;

using Case = std::function<void(benchmark::State&)>;

enum class Work { Html, Formats };

Work g_work = Work::Html;
razuvez::Atom g_field = razuvez::undefinedAtom;
// Two texts taken in turn: a field ignores the text it already holds.
razuvez::Atom g_html[2] = {razuvez::undefinedAtom, razuvez::undefinedAtom};
int32_t g_turn = 0;

std::string styledHtml(const char* ending)
{
    const std::string paragraph =
        "<p align='left'><font face='Sans' size='12' color='#202020'>Plain words, <b>bold words</b>, "
        "<i>italic</i> and <u>underlined</u> ones, <a href='http://example.invalid/a'>a link</a> and "
        "<font size='14'>larger text</font>.</font></p>";
    std::string html;
    while (html.size() + paragraph.size() < kHtmlBytes)
        html += paragraph;
    return html + ending;
}

void htmlThroughScript(razuvez::CompiledFrame& frame)
{
    g_turn ^= 1;
    frame.setProperty(frame.publicName("htmlText"), g_field, g_html[g_turn]);
    benchmark::DoNotOptimize(frame.getProperty(frame.publicName("text"), g_field));
    benchmark::DoNotOptimize(frame.getProperty(frame.publicName("htmlText"), g_field));
}

void formatsThroughScript(razuvez::CompiledFrame& frame)
{
    const razuvez::Multiname getTextFormat = frame.publicName("getTextFormat");
    const razuvez::Multiname setTextFormat = frame.publicName("setTextFormat");
    for (int32_t run = 0; run < kRuns; ++run) {
        const razuvez::Atom first = frame.toAtom(run * kRunLength);
        const razuvez::Atom end = frame.toAtom((run + 1) * kRunLength);
        const razuvez::Atom format = frame.callProperty(getTextFormat, g_field, first, end);
        frame.callProperty(setTextFormat, g_field, format, first, end);
    }
}

razuvez::Atom scriptLoop(razuvez::VmObject*, razuvez::VmObject*, razuvez::MethodEnv* env)
{
    razuvez::CompiledFrame frame(env);
    if (g_work == Work::Html)
        htmlThroughScript(frame);
    else
        formatsThroughScript(frame);
    return razuvez::undefinedAtom;
}

class FieldScene : public bench::ListenersMovieScene {
public:
    using ApiCallFixture::core;
    using ApiCallFixture::raised;

    FieldScene() : ListenersMovieScene(&scriptLoop) {}

    // The shell installs the field engine for edit texts; the scene does as it does.
    bool start()
    {
        RichEdit::installFactory(RichEditField::createFor);
        startScript();
        loadMovie("text.swfd", "abc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n");
        return showFirstFrame() && makeField() && makeMethod("text") && makeRuns();
    }

    void stop()
    {
        g_field = g_html[0] = g_html[1] = razuvez::undefinedAtom;
        stopScript();
        RichEdit::installFactory(nullptr);
    }

    RichEditField* field() { return static_cast<TextFieldObject*>(razuvez::atomObject(g_field))->field(); }

    const std::string html[2] = {styledHtml("<p>a</p>"), styledHtml("<p>b</p>")};

private:
    bool makeField()
    {
        return !raised([&] {
                    // A field is made in a movie's code, whose movie keeps its record.
                    CodeContextScope scope(core, core->movieScriptEnv(&movie->scriptSide())->codeContext());
                    razuvez::VmObject* fieldClass = toplevel->apiClass(classes::zephyl_text_TextField);
                    razuvez::Atom argv[1] = {fieldClass->toAtom()};
                    g_field = hold(razuvez::atomObject(fieldClass->construct(0, argv)))->toAtom();
                    for (int32_t turn = 0; turn < 2; ++turn)
                        g_html[turn] = hold(core->internCString(html[turn].c_str()))->toAtom();
                }).raised;
    }

    // Every run of the text its own format: bold and plain in turn.
    bool makeRuns()
    {
        RichEditField* made = field();
        if (!made)
            return false;
        RichEditField& edit = *made;
        const std::string text(size_t(kRuns * kRunLength), 'x');
        if (!edit.importHtmlText(text.c_str(), false))
            return false;
        TextFormatRecord bold(player);
        bold.bold = true;
        bold.setMask = TextFormatRecord::kBold;
        for (int32_t run = 0; run < kRuns; run += 2)
            TextFormatTransfer::applyToRange(bold, edit, run * kRunLength, (run + 1) * kRunLength);
        return edit.getFormatRuns(0, edit.textLength()).size() == size_t(kRuns);
    }
};

FieldScene* g_scene = nullptr;

Case scriptCase(Work work)
{
    return [work](benchmark::State& state) {
        g_work = work;
        g_scene->runBatches(state);
    };
}

void htmlDirect(benchmark::State& state)
{
    RichEditField& field = *g_scene->field();
    int32_t turn = 0;
    for (auto _ : state) {
        turn ^= 1;
        field.importHtmlText(g_scene->html[turn].c_str(), true);
        benchmark::DoNotOptimize(field.copyText(0, field.textLength(), u'\r'));
        benchmark::DoNotOptimize(field.exportHtmlText(0, field.textLength()));
    }
}

void formatsDirect(benchmark::State& state)
{
    RichEditField& field = *g_scene->field();
    TextFormatRecord record(field.corePlayer());
    for (auto _ : state) {
        for (int32_t run = 0; run < kRuns; ++run) {
            record.setMask = 0;
            TextFormatTransfer::readRange(record, field, run * kRunLength, (run + 1) * kRunLength);
            TextFormatTransfer::applyToRange(record, field, run * kRunLength, (run + 1) * kRunLength);
        }
    }
}

void registerCases()
{
    // The runs' case first: the HTML case replaces the field's text.
    bench::registerPair("formats1000/script", scriptCase(Work::Formats), "formats1000/direct", Case(&formatsDirect), 0);
    bench::registerPair("htmlText10KB/script", scriptCase(Work::Html), "htmlText10KB/direct", Case(&htmlDirect), 0);
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runInScene(argc, argv, g_scene, "text field", [] {
        registerCases();
        bench::runWithRatios({"/script", "/direct",
                              "A TextField from compiled code over the field's own calls (goals: htmlText 1.2, "
                              "formats 1.5)",
                              false, 24, nullptr});
    });
}
