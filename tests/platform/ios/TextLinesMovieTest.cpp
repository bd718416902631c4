// The text-lines demo movie on a stage: its document class's block of
// Latin, Arabic and Japanese in the device's fonts and of FreeSans embedded
// as a DefineFont4 font breaks into lines 300 pixels wide, and each line's
// glyphs, as the dump the class traces lists them, are the glyphs HarfBuzz
// shapes the line's text into in the font the dump names, at the advances
// HarfBuzz gives them, and at the positions the font engine's own layout
// of the same text at the same width gives them; the main program, run
// headless, draws the lines.

#include <gtest/gtest.h>

#include <hb-ot.h>
#include <hb.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/ios/TextLinesDemo.h"
#include "player/text/FontEngineHost.h"
#include "player/text/engine/TextEngineDump.h"
#include "player/text/fontengine/font/FontObject.h"
#include "player/text/fontengine/font/FontSource.h"
#include "player/text/fontengine/font/MemoryFontSource.h"
#include "player/text/fontengine/font/unicode/LanguageRecords.h"
#include "player/text/fontengine/font/unicode/Utf16.h"
#include "player/text/fontengine/layout/BreakAnalysis.h"
#include "player/text/fontengine/layout/JustifierRules.h"
#include "player/text/fontengine/layout/LayoutBuffer.h"
#include "player/text/fontengine/layout/LineBreaking.h"
#include "player/text/fontengine/layout/LineRecording.h"
#include "player/text/fontengine/layout/TextAnalysis.h"
#include "player/text/fontengine/layout/shaping/GlyphPlacement.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "tests/StreamBytes.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/vm/core/StringConsole.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/core/TryFrame.h"

namespace vyr {
namespace {

// The files the dump's font names stand for (the device's Helvetica, Geeza
// Pro and Hiragino Kaku Gothic ProN show these), and the face in each.
struct FontFile {
    const char* path;
    unsigned faceIndex;
};
const std::map<std::string, FontFile> kFontFiles = {
    {"Liberation Sans", {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf", 0}},
    {"Noto Naskh Arabic", {"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf", 0}},
    {"Noto Sans CJK JP", {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 0}},
    {"FreeSans", {"/usr/share/fonts/opentype/freefont/FreeSans.otf", 0}},
};

struct DumpedGlyph {
    std::string fontName;
    uint32_t gid = 0;
    double x = 0;
};

struct TracedLine {
    int32_t begin = 0;
    int32_t length = 0;
    std::vector<DumpedGlyph> glyphs;
    bool parsed = false;
};

void collectGlyphs(xmlNode* node, std::vector<DumpedGlyph>& out)
{
    for (; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE)
            continue;
        if (std::strcmp(reinterpret_cast<const char*>(node->name), "glyph") == 0) {
            const auto attribute = [&](const char* name) {
                xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
                std::string text = value ? reinterpret_cast<const char*>(value) : "";
                xmlFree(value);
                return text;
            };
            out.push_back({attribute("fontName"), uint32_t(std::stoul(attribute("gid"))), std::stod(attribute("x"))});
        }
        collectGlyphs(node->children, out);
    }
}

// The glyphs of a line's dump in document order (its visual order).
std::vector<DumpedGlyph> glyphsOf(const std::string& dump, bool& parsed)
{
    std::vector<DumpedGlyph> out;
    xmlDoc* doc = xmlReadMemory(dump.data(), int(dump.size()), "line.xml", nullptr, XML_PARSE_NONET);
    parsed = doc != nullptr;
    if (doc)
        collectGlyphs(xmlDocGetRootElement(doc), out);
    xmlFreeDoc(doc);
    return out;
}

// The program's trace: "line <begin> <length>", then the line's dump.
std::vector<TracedLine> tracedLines(const std::string& log)
{
    std::vector<TracedLine> lines;
    std::istringstream in(log);
    std::string row, dump;
    const auto finish = [&] {
        if (!lines.empty() && !dump.empty())
            lines.back().glyphs = glyphsOf(dump, lines.back().parsed);
        dump.clear();
    };
    while (std::getline(in, row)) {
        int32_t begin = 0, length = 0;
        if (std::sscanf(row.c_str(), "line %d %d", &begin, &length) == 2) {
            finish();
            lines.push_back({begin, length, {}, false});
        } else if (!lines.empty() && (row.rfind("<?xml", 0) == 0 || !dump.empty())) {
            dump += row + "\n";
        }
    }
    finish();
    return lines;
}

// HarfBuzz's glyphs and advances (pixels) of the text at the demo's size,
// without the glyphs of white space and of the paragraph separator.
struct Shaped {
    std::vector<uint32_t> gids;
    std::vector<double> pens;
};

Shaped shape(const FontFile& file, const std::u16string& text)
{
    Shaped out;
    hb_blob_t* blob = hb_blob_create_from_file(file.path);
    hb_face_t* face = hb_face_create(blob, file.faceIndex);
    hb_font_t* font = hb_font_create(face);
    const double scale = kTextLinesFontSize / hb_face_get_upem(face);
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        const char16_t c = text[infos[i].cluster];
        if (c != u' ' && c != u'\u2029' && c != u'\u3000') {
            out.gids.push_back(infos[i].codepoint);
            out.pens.push_back(pen + positions[i].x_offset * scale);
        }
        pen += positions[i].x_advance * scale;
    }
    hb_buffer_destroy(buffer);
    hb_font_destroy(font);
    hb_face_destroy(face);
    hb_blob_destroy(blob);
    return out;
}

// The font engine's own road for the demo's text, in the same binary: one
// paragraph with each run in its font file at the demo's size, broken at
// the demo's width and recorded, each line's glyphs as the dump lists them.
struct EngineLayout {
    std::vector<std::vector<uint8_t>> bytes;
    std::vector<fontengine::FontSource*> sources;
    std::vector<fontengine::FontObject*> fonts;

    ~EngineLayout()
    {
        for (fontengine::FontObject* font : fonts)
            fontengine::destroyFontObject(font);
        for (fontengine::FontSource* source : sources)
            fontengine::destroyFontSource(source);
    }

    std::vector<std::vector<DumpedGlyph>> lines(const std::u16string& whole)
    {
        using namespace fontengine;
        FontEngineClientCallbacks* client = coreplayer::FontEngineHost::lastingClient();
        // The files of the runs' fonts, in the runs' order.
        const char* families[kTextLinesRunCount] = {"Liberation Sans", "Noto Naskh Arabic", "Noto Sans CJK JP",
                                                    "FreeSans"};
        int32_t error = 0;
        for (const char* family : families) {
            const FontFile& file = kFontFiles.at(family);
            std::ifstream in(file.path, std::ios::binary);
            bytes.push_back(vyr::test::streamBytes(in));
            const bool device = std::strcmp(family, "FreeSans") != 0;
            sources.push_back(createMemoryFontSource(client, &error, bytes.back().data(), int64_t(bytes.back().size()),
                                                     device ? FontSource::kDevice : FontSource::kMemory));
            fonts.push_back(sources.back() ? openFontObject(client, &error, sources.back(), int32_t(file.faceIndex))
                                           : nullptr);
            if (!fonts.back())
                return {};
        }
        LayoutBuffer* buffer = createLayoutBuffer(client, &error, 0);
        buffer->appendText(reinterpret_cast<const uint16_t*>(whole.data()), 0, int32_t(whole.size()), decodeUtf16, 0);
        int32_t unit = 0;
        for (int32_t run = 0; run < kTextLinesRunCount; ++run) {
            for (size_t k = 0; k < std::u16string(kTextLinesRuns[run].text).size(); ++k, ++unit) {
                buffer->element(unit).fontOrGroupBox = fonts[size_t(run)];
                buffer->element(unit).fontSize = int32_t(kTextLinesFontSize * kLayoutUnit);
            }
        }
        // The demo's formats' defaults: common ligatures, kerning on.
        namespace bits = boundary_bits;
        for (int32_t i = 0; i <= buffer->count(); ++i)
            buffer->boundary(i) = (buffer->boundary(i) & ~(bits::kLigatureMask | bits::kKerningMask))
                                  | uint64_t(3) << bits::kLigatureShift | uint64_t(1) << bits::kKerningShift;
        analyzeText(buffer, 0, buffer->count());
        // A block's justifier for "en": spaces, lines left unjustified.
        JustifierRules* rules = createSpaceJustifierRules(client, &error, parseLanguageTag("en", 2));
        setLineJustification(rules, kUnjustified);
        analyzeBreaks(buffer, 0, buffer->count(), rules);
        int32_t end = placeGlyphs(buffer, 0, buffer->count(), nullptr, 0);
        std::vector<std::vector<DumpedGlyph>> out;
        const int32_t values[2] = {0, 0};
        for (int32_t start = 0; start < end && buffer->error() == 0;) {
            LineBreakResult line{};
            end = breakLine(buffer, start, end, int32_t(kTextLinesWidth) * kLayoutUnit, false, 0, rules, nullptr,
                            nullptr, nullptr, &line);
            if (line.nextLineStart == start)
                break;
            coreplayer::TextLineDumpSource source;
            source.engineLine = recordLine(buffer, start, line.contentEnd, line.nextLineStart, values);
            bool parsed = false;
            out.push_back(glyphsOf(coreplayer::TextEngineDumpWriter::lineDocument(source), parsed));
            freeRecording(client, const_cast<LineRecording*>(source.engineLine));
            start = line.nextLineStart;
        }
        destroyJustifierRules(rules);
        destroyLayoutBuffer(buffer);
        return out;
    }
};

// The pixels of the frame the program wrote that are not the stage's white.
int32_t inkedPixels(const std::filesystem::path& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return -1;
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr))
        return -1;
    int32_t inked = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        inked += rgb[i] < 200 || rgb[i + 1] < 200 || rgb[i + 2] < 200;
    return inked;
}

class TextLinesMovieTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        records[0] = bindTextLinesDemo();
        razuvez::kCompiledAbcRecords = {records, 1};
        core = new coreplayer::PlayerVmCore(player, false);
        player->setVmCore(core);
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            core->initPlayerToplevel();
            frame.leave();
        } else {
            frame.resumeInCatch();
            frame.leave();
            FAIL() << "the player's toplevel did not start";
        }
        scriptHost.emplace(player);
        stage.emplace(*player, window, *scriptHost);
    }
    void TearDown() override
    {
        stage.reset();
        scriptHost.reset();
        core->setConsoleStream(nullptr);
        player->setVmCore(nullptr);
        delete core;
        razuvez::kCompiledAbcRecords = {};
        StageFixture::TearDown();
    }

    const razuvez::CompiledAbcRecord* records[1] = {};
    coreplayer::PlayerVmCore* core = nullptr;
    std::string console;
    std::optional<coreplayer::ScriptCoreTagHost> scriptHost;
    std::optional<MovieStage> stage;
};

TEST_F(TextLinesMovieTest, EachLineHoldsTheGlyphsHarfBuzzShapesItsTextInto)
{
    std::u16string whole;
    for (const TextLinesRun& run : kTextLinesRuns)
        whole += run.text;
    std::string error;
    ASSERT_TRUE(stage->load(VYR_TEXT_LINES_MOVIE, error)) << error;
    const std::vector<TracedLine> lines = tracedLines(console);
    ASSERT_GE(lines.size(), size_t(kTextLinesRunCount)) << console;
    int32_t covered = 0;
    for (const TracedLine& line : lines) {
        SCOPED_TRACE(testing::Message() << "line at " << line.begin << ", " << line.length << " long");
        ASSERT_TRUE(line.parsed);
        ASSERT_FALSE(line.glyphs.empty());
        EXPECT_EQ(line.begin, covered) << "the lines follow each other";
        covered = line.begin + line.length;
        const std::string& fontName = line.glyphs.front().fontName;
        const auto file = kFontFiles.find(fontName);
        ASSERT_NE(file, kFontFiles.end()) << fontName;
        const Shaped judged = shape(file->second, whole.substr(size_t(line.begin), size_t(line.length)));
        std::vector<uint32_t> ours;
        std::vector<double> pens;
        for (const DumpedGlyph& glyph : line.glyphs) {
            EXPECT_EQ(glyph.fontName, fontName) << "one font a line";
            ours.push_back(glyph.gid);
            pens.push_back(glyph.x);
        }
        // White space leaves no glyph in HarfBuzz's list: keep ours alike.
        std::vector<uint32_t> visible;
        std::vector<double> visiblePens;
        for (size_t i = 0; i < ours.size(); ++i) {
            if (std::find(judged.gids.begin(), judged.gids.end(), ours[i]) != judged.gids.end()) {
                visible.push_back(ours[i]);
                visiblePens.push_back(pens[i]);
            }
        }
        EXPECT_EQ(visible, judged.gids);
        if (visible.size() == judged.gids.size() && !visible.empty()) {
            for (size_t i = 0; i < visible.size(); ++i)
                EXPECT_NEAR(visiblePens[i] - visiblePens[0], judged.pens[i] - judged.pens[0], 1.0) << "glyph " << i;
        }
    }
    EXPECT_EQ(covered, int32_t(whole.size())) << "the lines hold the whole text";

    // Glyph for glyph, at the same positions, the lines the font engine
    // itself makes of the same text at the same width.
    EngineLayout engine;
    const std::vector<std::vector<DumpedGlyph>> own = engine.lines(whole);
    ASSERT_EQ(own.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        std::vector<std::pair<uint32_t, double>> ours, theirs;
        for (const DumpedGlyph& glyph : lines[i].glyphs)
            ours.emplace_back(glyph.gid, glyph.x);
        for (const DumpedGlyph& glyph : own[i])
            theirs.emplace_back(glyph.gid, glyph.x);
        EXPECT_EQ(ours, theirs) << "line " << i;
    }
}

// Some 120 glyphs of 20 pixels leave well over a thousand dark pixels.
TEST(TextLinesProgramTest, TheMainProgramDrawsTheLines)
{
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("text-lines-program-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 2 --png " + folder.string() + " "
                                + VYR_TEXT_LINES_MOVIE + " >" + (folder / "vyr.log").string() + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    EXPECT_GT(inkedPixels(folder / "frame-0001.png"), 1000);
    if (!testing::Test::HasFailure())
        std::filesystem::remove_all(folder);
}

} // namespace
} // namespace vyr
