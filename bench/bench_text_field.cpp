// A text field's full reflow of 100 KB of English prose (the GPL's text of
// Debian's base-files, repeated) in a 400-pixel word-wrapped field with
// DejaVu Sans embedded as a DefineFont3, against HarfBuzz's shaping plus
// ICU's line breaking of the same paragraphs with the same font, greedily
// filled into the same width. Goal: the reflow at least as fast. Counters:
// the field's bytes per character (cells, lines and formats), and the
// re-wrap after typing one character into line 2,500 of a 5,000-line field,
// and the same key typed through the field's key handling (p50 and p99 in
// microseconds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <hb.h>
#include <unicode/ubrk.h>

#include "BenchPlayer.h"
#include "BenchSupport.h"
#include "player/core/player/ZephylKey.h"
#include "player/display/DisplayList.h"
#include "player/display/SObject.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/text/field/RichEditField.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"

namespace {

using coreplayer::EChar;
using coreplayer::RichEditField;
using coreplayer::ZephylKey;

constexpr const char* kProse = "/usr/share/common-licenses/GPL-3";
constexpr size_t kTextBytes = 100 * 1024;
constexpr int32_t kFieldWidth = 400 * 20;
constexpr int32_t kFontSize = 240;
constexpr int32_t kTypingLines = 5000;
constexpr int32_t kTypedLine = 2500;

class FieldHost : public coreplayer::TagDispatchHost {
public:
    using TagDispatchHost::TagDispatchHost;
    void handleAbcBlock(const uint8_t*, int32_t, coreplayer::ScriptPlayer*, bool) override {}
    bool bindSymbolClass(coreplayer::ScriptPlayer*, uint16_t, const char*) override { return true; }
    void runPendingScripts() override {}
};

coreplayer::CorePlayer* g_player = nullptr;
FieldHost* g_host = nullptr;

// Paragraphs of the prose: its blank lines part them, its other line ends
// are spaces; repeated to 100 KB.
std::u16string prose()
{
    std::ifstream file(kProse, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    std::u16string once;
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\n') {
            const bool blank = i + 1 < bytes.size() && bytes[i + 1] == '\n';
            once += blank ? u'\r' : u' ';
            i += blank ? 1 : 0;
        } else if (uint8_t(bytes[i]) < 0x80) {
            once += char16_t(bytes[i]);
        }
    }
    std::u16string text;
    while (!once.empty() && text.size() < kTextBytes)
        text += once;
    text.resize(std::min(text.size(), kTextBytes));
    return text;
}

std::string fontChars(const std::u16string& text)
{
    std::string chars;
    for (const char16_t unit : text) {
        if (unit >= 0x20 && unit < 0x7f && unit != '"' && unit != '\\')
            chars += char(unit);
    }
    std::sort(chars.begin(), chars.end());
    chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
    return chars;
}

coreplayer::SObject* placedFieldNode(const std::u16string& text)
{
    static std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
        swfbuild::MovieDescription::build("bench.swfd",
                                          "movie version 10\nfont 1 version 3 name \"Sans\" truetype \"" VYR_BENCH_DEJAVU_SANS
                                          "\" chars \"" + fontChars(text) + "\" layout\n"
                                          "edit_text 2 bounds 0 " + std::to_string(kFieldWidth + 80)
                                              + " 0 4000 font 1 height " + std::to_string(kFontSize)
                                              + " outlines multiline word_wrap\nplace 2 depth 1\nframe\n",
                                          ".")
            .movie);
    auto* movie = new (g_player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(g_player);
    movie->setTagHost(g_host);
    movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
    movie->setDisplayList(coreplayer::DisplayList::create(g_player));
    movie->setLevel(1);
    movie->seekToFrame(0, false);
    return movie->displayNode()->firstChild();
}

// Each paragraph in a line of its own, as the reflow's hard breaks leave
// them, so that what is measured is the wrapping.
void fill(RichEditField& field, const std::u16string& text)
{
    field.setLayoutRect(coreplayer::SRECT{40, 40 + kFieldWidth, 40, 3960});
    const uint16_t charFormat = uint16_t(field.internCharFormat(field.charFormat));
    const uint16_t paraFormat = uint16_t(field.internParaFormat(field.paraFormat));
    std::vector<EChar> cells;
    int32_t line = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        cells.push_back({uint16_t(text[i]), charFormat, paraFormat});
        if (text[i] == u'\r' || i + 1 == text.size()) {
            if (line > 0)
                field.insertLine(line);
            field.line(line++).insertChars(0, cells.data(), int32_t(cells.size()), false);
            cells.clear();
        }
    }
}

double bytesPerCharacter(const RichEditField& field)
{
    double bytes = double(field.lineCapacity()) * sizeof(void*) + double(field.lineCount()) * sizeof(coreplayer::ELine);
    for (int32_t i = 0; i < field.lineCount(); ++i)
        bytes += double(field.line(i).charCapacity()) * sizeof(EChar);
    bytes += double(field.charFormatCount()) * sizeof(coreplayer::ECharFormat)
        + double(field.paraFormatCount()) * sizeof(coreplayer::EParaFormat);
    return bytes / double(std::max<int64_t>(field.textLength(), 1));
}

void BM_FieldReflow(benchmark::State& state)
{
    const std::u16string text = prose();
    coreplayer::SObject* node = placedFieldNode(text);
    double perCharacter = 0;
    int32_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto field = std::make_unique<RichEditField>(node);
        fill(*field, text);
        state.ResumeTiming();
        field->reflow(0, 0);
        state.PauseTiming();
        perCharacter = bytesPerCharacter(*field);
        lines = field->lineCount();
        field.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_char"] = perCharacter;
    state.counters["lines"] = lines;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}

// HarfBuzz shapes each paragraph; ICU's line breaks are filled greedily
// with the glyphs' advances at the field's size.
void BM_HarfBuzzAndIcu(benchmark::State& state)
{
    const std::u16string text = prose();
    hb_blob_t* blob = hb_blob_create_from_file(VYR_BENCH_DEJAVU_SANS);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_font_t* font = hb_font_create(face);
    const double scale = double(kFontSize) / hb_face_get_upem(face);
    int64_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (size_t start = 0; start < text.size();) {
            size_t end = text.find(u'\r', start);
            end = end == std::u16string::npos ? text.size() : end;
            const int32_t length = int32_t(end - start);
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data() + start), length, 0, length);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(font, buffer, nullptr, 0);
            unsigned count = 0;
            const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
            const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
            std::vector<double> advance(size_t(length) + 1, 0);
            for (unsigned g = 0; g < count; ++g)
                advance[infos[g].cluster] += positions[g].x_advance * scale;
            UErrorCode status = U_ZERO_ERROR;
            UBreakIterator* breaks = ubrk_open(UBRK_LINE, "en", reinterpret_cast<const UChar*>(text.data() + start), length, &status);
            double lineWidth = 0;
            double pending = 0;
            int32_t at = 0;
            for (int32_t next = ubrk_next(breaks); next != UBRK_DONE; next = ubrk_next(breaks)) {
                pending = 0;
                for (int32_t i = at; i < next; ++i)
                    pending += advance[size_t(i)];
                if (lineWidth + pending > kFieldWidth && lineWidth > 0) {
                    ++lines;
                    lineWidth = 0;
                }
                lineWidth += pending;
                at = next;
            }
            ++lines;
            ubrk_close(breaks);
            hb_buffer_destroy(buffer);
            start = end + 1;
        }
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
}

// One character typed into the middle of a 5,000-line field, and its
// paragraph wrapped again from the line typed into.
void BM_TypingRewrap(benchmark::State& state)
{
    std::u16string text = prose();
    coreplayer::SObject* node = placedFieldNode(text);
    RichEditField field(node);
    std::u16string many;
    while (int32_t(many.size()) < kTypingLines * 60)
        many += text;
    fill(field, many);
    field.reflow(0, 0);
    while (field.lineCount() > kTypingLines + 1)
        field.removeLines(kTypingLines, field.lineCount() - 1);
    std::vector<double> micros;
    const EChar typed{u'x', 0, 0};
    for (auto _ : state) {
        const auto begun = std::chrono::steady_clock::now();
        field.line(kTypedLine).insertChars(3, &typed, 1, false);
        field.wrapParagraph(kTypedLine, 0);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.counters["lines"] = field.lineCount();
}

// A key typed through the field's own key handling, as the view's key
// press hands it on, at a caret three cells into line 2,500 of a 5,000-line
// field: insertion, the re-wrap of its paragraph and the caret kept in
// view. The character is taken back by a backspace outside the timing, so
// every key meets the same field.
void BM_TypedKey(benchmark::State& state)
{
    std::u16string text = prose();
    coreplayer::SObject* node = placedFieldNode(text);
    RichEditField field(node);
    std::u16string many;
    while (int32_t(many.size()) < kTypingLines * 60)
        many += text;
    fill(field, many);
    field.reflow(0, 0);
    while (field.lineCount() > kTypingLines + 1)
        field.removeLines(kTypingLines, field.lineCount() - 1);
    const int64_t caret = field.charIndexOf(kTypedLine, 3);
    const ZephylKey typed('x', false, false, false, false, false, false, false, true, 0);
    const ZephylKey backspace(8, true, false, false, false, false, false, false, true, 0);
    std::vector<double> micros;
    int64_t missed = 0;
    for (auto _ : state) {
        field.setSelection(caret, caret, true);
        const auto begun = std::chrono::steady_clock::now();
        const bool took = field.handleKeyDown(typed);
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begun).count());
        missed += took ? 0 : 1;
        field.handleKeyDown(backspace);
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["p50_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.counters["lines"] = field.lineCount();
    if (missed)
        state.SkipWithError("the field did not take every key");
}

} // namespace

int main(int argc, char** argv)
{
    return bench::runPlayerBenchmarks(argc, argv, [](auto& globals, const auto& collector) {
        g_player = globals.createPlatformPlayer(collector.gc());
        g_host = new FieldHost(g_player);
        benchmark::RegisterBenchmark("BM_FieldReflow", BM_FieldReflow)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_HarfBuzzAndIcu", BM_HarfBuzzAndIcu)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("BM_TypingRewrap", BM_TypingRewrap)->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark("BM_TypedKey", BM_TypedKey)->Unit(benchmark::kMicrosecond);
        benchmark::RunSpecifiedBenchmarks();
        delete g_host;
        delete g_player;
        return 0;
    });
}
