// The text movie played by the main program: every glyph of its frame is
// where FreeType draws the same font file at the same size at the pens the
// runs were drawn at; its fields' runs advance as FreeType advances (the
// movie laid out again here, in the test, as the program lays it out); and
// its HTML, wrapped and mixed-script fields draw what their lines hold.

#include <gtest/gtest.h>

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/png/PremultipliedPng.h"
#include "platform/ios/text/DeviceFonts.h"
#include "player/display/StaticTextBuilder.h"
#include "player/text/device/DrawingContext.h"
#include "player/text/device/StaticTextDrawing.h"
#include "tests/StreamBytes.h"
#include "tests/player/text/field/FieldPaint.h"
#include "tests/player/text/field/FieldTestSupport.h"

namespace coreplayer::test {
namespace {

constexpr int32_t kFrameWidth = 480;
constexpr int32_t kFrameHeight = 320;
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kLiberationSans = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kLiberationSansBold = "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf";
constexpr const char* kLiberationSerif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";
constexpr const char* kNotoSansCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char32_t* kWord = U"Hamburgefonstiv";

// Coverage of a white frame: how far each pixel's green is from white.
struct Frame {
    int32_t width = 0;
    int32_t height = 0;
    std::vector<uint8_t> rgba;

    int32_t ink(int32_t x, int32_t y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return 0;
        return 255 - rgba[size_t(y * width + x) * 4 + 1];
    }
    InkMeasure inkIn(const SRECT& box) const
    {
        InkMeasure out;
        for (int32_t y = box.ymin; y < box.ymax; ++y)
            for (int32_t x = box.xmin; x < box.xmax; ++x)
                out.add(x, y, ink(x, y));
        return out;
    }
};

std::optional<Frame> readFrame(const std::filesystem::path& path)
{
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return std::nullopt;
    image.format = PNG_FORMAT_RGBA;
    Frame out;
    out.width = int32_t(image.width);
    out.height = int32_t(image.height);
    out.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.rgba.data(), 0, nullptr))
        return std::nullopt;
    return out;
}

// One run of the frame as our layout placed it: a pen for each character
// (pixels of the frame), on one baseline.
struct PlacedRun {
    std::string what;
    const char* file = nullptr;
    float size = 0;
    std::u32string text;
    std::vector<float> pens;
    float baseline = 0;
    // How far each glyph's summed coverage may stray from FreeType's.
    double coverageBound = 0;
    // Ideographs come from the fallback font.
    const char* ideographFile = nullptr;
    // Per glyph, when given: the font file, the ink of the glyph's colour
    // (how far its green is from white, 0 to 1), and whether it is judged
    // (underlined glyphs are not: the line is not FreeType's).
    std::vector<const char*> files;
    std::vector<double> inks;
    std::vector<bool> judged;
};

bool isIdeograph(char32_t code) { return code >= 0x3000; }

// The faces of a run's font files, each opened once.
class FaceSet {
public:
    FreeTypeFace& of(const char* file)
    {
        std::unique_ptr<FreeTypeFace>& face = m_faces[file];
        if (!face)
            face = std::make_unique<FreeTypeFace>(file);
        EXPECT_TRUE(face->ready()) << file;
        return *face;
    }

private:
    std::map<std::string, std::unique_ptr<FreeTypeFace>> m_faces;
};

const char* fileOf(const PlacedRun& run, size_t i)
{
    if (i < run.files.size())
        return run.files[i];
    return run.ideographFile && isIdeograph(run.text[i]) ? run.ideographFile : run.file;
}

// FreeType's grey rendering of a run, unhinted, at the run's own pens.
struct JudgedRun {
    Frame frame;
    std::vector<InkMeasure> glyphs;
};

JudgedRun judgedRun(const PlacedRun& run)
{
    JudgedRun out;
    out.frame.width = kFrameWidth;
    out.frame.height = kFrameHeight;
    std::vector<int32_t> coverage(size_t(kFrameWidth * kFrameHeight), 0);
    FaceSet faces;
    for (size_t i = 0; i < run.text.size(); ++i) {
        FreeTypeFace& face = faces.of(fileOf(run, i));
        if (!face.ready())
            break;
        const uint32_t glyph = face.glyphOf(run.text[i]);
        const double ink = i < run.inks.size() ? run.inks[i] : 1.0;
        out.glyphs.push_back(face.glyphInk(glyph, run.size, run.pens[i], run.baseline));
        face.paintGlyph(glyph, run.size, run.pens[i], run.baseline, [&](int32_t x, int32_t y, int32_t value) {
            if (x >= 0 && x < kFrameWidth && y >= 0 && y < kFrameHeight)
                coverage[size_t(y * kFrameWidth + x)] += int32_t(std::lround(value * ink));
        });
    }
    // Green is what a frame's ink is read from.
    out.frame.rgba.assign(coverage.size() * 4, 255);
    for (size_t i = 0; i < coverage.size(); ++i) {
        const uint8_t level = uint8_t(255 - std::min(coverage[i], 255));
        out.frame.rgba[i * 4] = out.frame.rgba[i * 4 + 1] = out.frame.rgba[i * 4 + 2] = level;
    }
    return out;
}

// Ours, FreeType's and their difference (grey where they agree, red where
// ours has more ink, blue where FreeType has more).
void writeComparison(const Frame& ours, const Frame& judged, const std::filesystem::path& stem)
{
    const auto words = [](const Frame& frame, auto&& colour) {
        std::vector<uint32_t> out(size_t(frame.width * frame.height));
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = colour(i);
        return out;
    };
    const auto grey = [](const Frame& frame) {
        return [&frame](size_t i) {
            const uint32_t g = frame.rgba[i * 4 + 1];
            return 0xff000000u | g << 16 | g << 8 | g;
        };
    };
    const auto difference = [&](size_t i) {
        const int32_t delta = int32_t(judged.rgba[i * 4 + 1]) - int32_t(ours.rgba[i * 4 + 1]);
        const uint32_t more = uint32_t(std::min(255, 128 + std::abs(delta)));
        return delta > 0 ? 0xff000000u | more << 16 | 0x8080u : 0xff808000u | more;
    };
    std::string error;
    for (const auto& [name, pixels] : {std::pair{"ours", words(ours, grey(ours))},
                                       std::pair{"freetype", words(judged, grey(judged))},
                                       std::pair{"difference", words(ours, difference)}}) {
        const std::string path = stem.string() + "-" + name + ".png";
        EXPECT_TRUE(host::writePremultipliedPng(reinterpret_cast<const uint8_t*>(pixels.data()), ours.width,
                                                ours.height, size_t(ours.width) * 4, path, error))
            << error;
    }
}

class TextOnScreenTest : public FieldFixture {
protected:
    void SetUp() override
    {
        FieldFixture::SetUp();
        vyr::installDeviceFonts();
        installStaticTextBuilder(StaticTextDrawing::build);
        folder = std::filesystem::temp_directory_path()
                 / ("text-on-screen-" + std::to_string(::getpid()) + "-"
                    + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void TearDown() override
    {
        player->setMainDisplayList(nullptr);
        FieldFixture::TearDown();
        installStaticTextBuilder(nullptr);
        EFont::installFactory(nullptr);
        EDevice::installFactory(nullptr);
        DrawingContext::installFactory(nullptr);
        if (!HasFailure())
            std::filesystem::remove_all(folder);
    }

    // The frame the main program writes; the second frame changes nothing,
    // so only the first is written.
    Frame played()
    {
        const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 2 --png " + folder.string() + " "
                                    + VYR_TEXT_MOVIE + " >" + (folder / "vyr.log").string() + " 2>&1";
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        std::optional<Frame> frame = readFrame(folder / "frame-0001.png");
        EXPECT_TRUE(frame) << "no frame in " << folder;
        if (!frame)
            return Frame{};
        EXPECT_EQ(frame->width, kFrameWidth);
        EXPECT_EQ(frame->height, kFrameHeight);
        return *frame;
    }

    // The movie laid out here as the program lays it out: its node at the
    // depth.
    SObject* laidOut(int32_t depth)
    {
        if (!movie) {
            std::ifstream in(VYR_TEXT_MOVIE, std::ios::binary);
            const Bytes bytes = vyr::test::streamBytes<Bytes>(in);
            list = hold(DisplayList::create(player));
            player->setMainDisplayList(list);
            movie = arrive(bytes);
            movie->setDisplayList(list);
            movie->setLevel(nextLevel++);
            movie->seekToFrame(0, false);
            StagePainter(*list, kFrameWidth, kFrameHeight).paint(player);
        }
        for (SObject* node = movie->displayNode()->firstChild(); node; node = node->nextSibling())
            if (node->depth() == depth)
                return node;
        ADD_FAILURE() << "nothing at depth " << depth;
        return nullptr;
    }

    RichEditField* fieldAt(int32_t depth)
    {
        SObject* node = laidOut(depth);
        return node ? static_cast<RichEditField*>(node->aux().textField) : nullptr;
    }

    // A one-line field's run advances as FreeType's unhinted advances,
    // within a pixel.
    void expectAdvancesLikeFreeType(int32_t depth, const char* file, float size, bool outlines, const char* what)
    {
        RichEditField* field = fieldAt(depth);
        ASSERT_NE(field, nullptr);
        FreeTypeFace face(file);
        ASSERT_TRUE(face.ready()) << file;
        const std::u32string text(kWord);
        double freeTypeWidth = 0;
        for (const char32_t code : text)
            freeTypeWidth += face.advance(face.glyphOf(code), size);
        // Outline fields measure in twips, device fields in pixels.
        const double scale = outlines ? 20.0 : 1.0;
        const double ours =
            double(field->charX(0, int32_t(text.size()), nullptr, false) - field->charX(0, 0, nullptr, false)) / scale;
        EXPECT_NEAR(ours, freeTypeWidth, 1.0) << what;
    }

    // A static text of the word at the depth: each glyph advances by the
    // record's whole pixels.
    PlacedRun staticRun(const char* what, float size, float advance, float x, float baseline, double bound)
    {
        PlacedRun run{what, kDejaVu, size, kWord, {}, baseline, bound};
        for (size_t i = 0; i < run.text.size(); ++i)
            run.pens.push_back(x + advance * float(i));
        return run;
    }

    // A one-line field's run where its layout put it: outline fields lay
    // out in twips of the node, standing at (x, y) pixels, device fields in
    // pixels of the stage.
    PlacedRun fieldRun(const char* what, int32_t depth, const char* file, float size, bool outlines, float x, float y,
                       double bound)
    {
        PlacedRun run{what, file, size, kWord, {}, 0, bound};
        RichEditField* field = fieldAt(depth);
        if (!field) {
            ADD_FAILURE() << what;
            return run;
        }
        const float unit = outlines ? 20.0f : 1.0f;
        field->getLineMetrics(0);
        if (outlines) {
            // The glyph renderer, without grid fitting, draws each glyph from
            // its measured pen's nearest half pixel.
            for (size_t i = 0; i < run.text.size(); ++i) {
                const float pen = x + float(field->charX(0, int32_t(i), nullptr, false)) / unit;
                run.pens.push_back(field->useGlyphfield() ? std::nearbyint(2 * pen) / 2 : pen);
            }
        } else {
            // A device run is drawn from its start with the font's own
            // advances, each glyph at its pen's nearest pixel; the field's
            // positions inside the run are whole pixels.
            FreeTypeFace face(file);
            double pen = field->charX(0, 0, nullptr, false);
            for (const char32_t code : run.text) {
                run.pens.push_back(float(std::lround(pen)));
                pen += face.advance(face.glyphOf(code), size);
            }
        }
        run.baseline = y + float(field->layoutRect().ymin + field->line(0).ascent) / unit;
        return run;
    }

    // A device field's line as the device draws it from the line's start:
    // the font's own advances, the pen after a space moved on to a whole
    // pixel, each glyph on its pen's nearest pixel.
    // Each run of one format is drawn from its own start, bold runs in the
    // bold face.
    PlacedRun deviceLine(const std::string& what, int32_t depth, const char* file, float size, int32_t index,
                         const char* ideographFile = nullptr, const char* boldFile = nullptr)
    {
        PlacedRun run{what, file, size, {}, {}, 0, 0.15, ideographFile};
        RichEditField* field = fieldAt(depth);
        if (!field || index >= field->lineCount()) {
            ADD_FAILURE() << what;
            return run;
        }
        int32_t top = field->layoutRect().ymin;
        for (int32_t i = 0; i < index; ++i) {
            field->getLineMetrics(i);
            top += field->line(i).height;
        }
        field->getLineMetrics(index);
        const ELine& line = field->line(index);
        run.baseline = float(top + line.ascent);
        FaceSet faces;
        // Each stretch in one font is a batch drawn from the whole pixel
        // the previous one ended on.
        double start = 0;
        double width = 0;
        bool inIdeographs = false;
        int32_t runFormat = -1;
        for (int32_t i = 0; i < line.charCount() && !isParagraphEnd(line.chars()[i].code); ++i) {
            const EChar& cell = line.chars()[i];
            const char32_t code = cell.code;
            const ECharFormat* format = field->findCharFormat(cell.charFormat);
            const bool ideograph = ideographFile && isIdeograph(code);
            if (cell.charFormat != runFormat) {
                start = field->charX(index, i, nullptr, false);
                width = 0;
                runFormat = cell.charFormat;
            } else if (ideograph != inIdeographs) {
                start += width;
                width = 0;
            }
            inIdeographs = ideograph;
            const bool bold = boldFile && format && (format->styleFlags & ECharFormat::kBold);
            const char* face = ideograph ? ideographFile : bold ? boldFile : file;
            const uint32_t green = format ? format->color >> 8 & 0xff : 0;
            run.text.push_back(code);
            run.files.push_back(face);
            run.inks.push_back(double(255 - green) / 255.0);
            run.judged.push_back(!format || !(format->styleFlags & ECharFormat::kUnderline));
            run.pens.push_back(float(std::lround(std::trunc(start) + width)));
            FreeTypeFace& metrics = faces.of(face);
            const double advance = metrics.advance(metrics.glyphOf(code), size);
            width += code == U' ' ? std::ceil(double(std::lround(advance)) + width) - width : advance;
        }
        return run;
    }

    // Every glyph of the run against FreeType's run at the same pens: in the
    // pixel around FreeType's ink box of the glyph, the ink box within a
    // pixel and the summed coverage within the run's bound.
    void expectGlyphsLikeFreeType(const Frame& frame, const PlacedRun& run)
    {
        SCOPED_TRACE(run.what);
        const JudgedRun judged = judgedRun(run);
        bool failed = false;
        for (size_t i = 0; i < judged.glyphs.size(); ++i) {
            const InkMeasure& alone = judged.glyphs[i];
            if (!alone.inked || (i < run.judged.size() && !run.judged[i]))
                continue;
            const SRECT around{alone.left - 1, alone.right + 2, alone.top - 1, alone.bottom + 2};
            const InkMeasure ours = frame.inkIn(around);
            const InkMeasure theirs = judged.frame.inkIn(around);
            const std::string glyph = "glyph " + std::to_string(i) + " of code " + std::to_string(uint32_t(run.text[i]));
            ASSERT_TRUE(ours.inked) << glyph;
            const bool boxed = std::abs(ours.left - theirs.left) <= 1 && std::abs(ours.right - theirs.right) <= 1
                               && std::abs(ours.top - theirs.top) <= 1 && std::abs(ours.bottom - theirs.bottom) <= 1;
            const double ratio = double(ours.sum) / double(theirs.sum);
            EXPECT_TRUE(boxed) << glyph << ": ours " << ours.left << ".." << ours.right << " x " << ours.top << ".."
                               << ours.bottom << ", FreeType's " << theirs.left << ".." << theirs.right << " x "
                               << theirs.top << ".." << theirs.bottom;
            EXPECT_NEAR(ratio, 1.0, run.coverageBound) << glyph << ": coverage " << ours.sum << " against " << theirs.sum;
            failed = failed || !boxed || std::abs(ratio - 1.0) > run.coverageBound;
        }
        if (failed) {
            std::string stem = run.what;
            std::replace(stem.begin(), stem.end(), ' ', '-');
            writeComparison(frame, judged.frame, folder / stem);
        }
    }

    std::filesystem::path folder;
    ScriptPlayer* movie = nullptr;
};

TEST_F(TextOnScreenTest, FieldRunsAdvanceAsFreeTypeAdvances)
{
    // Every field of the row is 16 pixels high.
    expectAdvancesLikeFreeType(3, kDejaVu, 16, true, "embedded outlines");
    expectAdvancesLikeFreeType(4, kDejaVu, 16, true, "embedded advanced");
    expectAdvancesLikeFreeType(5, kLiberationSans, 16, false, "device _sans");
    expectAdvancesLikeFreeType(6, kLiberationSerif, 16, false, "device _serif");
}

// The embedded field with advanced anti-aliasing shares its rows with the
// outline field's sloped edges: it draws the same word as tall and as dark.
TEST_F(TextOnScreenTest, EmbeddedFieldsDrawTheWholeWordInEitherAntiAliasing)
{
    const Frame frame = played();
    ASSERT_FALSE(frame.rgba.empty());
    // Both boxes are 220 x 25 pixels, at (10, 80) and (250, 80).
    const InkMeasure outlines = frame.inkIn(SRECT{10, 230, 80, 105});
    const InkMeasure advanced = frame.inkIn(SRECT{250, 470, 80, 105});
    ASSERT_TRUE(outlines.inked);
    ASSERT_TRUE(advanced.inked);
    EXPECT_NEAR(advanced.bottom - advanced.top, outlines.bottom - outlines.top, 2) << "ink height";
    EXPECT_NEAR(advanced.right - advanced.left, outlines.right - outlines.left, 3) << "ink width";
    EXPECT_NEAR(double(advanced.sum) / double(outlines.sum), 1.0, 0.35) << "ink amount";
}

TEST_F(TextOnScreenTest, HtmlWrappedAndMixedScriptFieldsDrawTheirLines)
{
    const Frame frame = played();
    ASSERT_FALSE(frame.rgba.empty());
    // The HTML field: red ink in its first line, and a bullet left of the
    // second paragraph's text.
    RichEditField* html = fieldAt(7);
    ASSERT_NE(html, nullptr);
    ASSERT_GE(html->lineCount(), 2);
    bool red = false;
    for (int32_t y = 140; y < 160 && !red; ++y)
        for (int32_t x = 10; x < 230 && !red; ++x) {
            const uint8_t* p = &frame.rgba[size_t(y * kFrameWidth + x) * 4];
            red = p[0] > 150 && p[1] < 90 && p[2] < 90;
        }
    EXPECT_TRUE(red) << "the red run";
    html->getLineMetrics(1);
    const int32_t secondTop = html->layoutRect().ymin + html->line(0).height;
    const int32_t textX = int32_t(html->charX(1, 0, nullptr, false));
    EXPECT_TRUE(frame.inkIn(SRECT{textX - 18, textX - 1, secondTop, secondTop + html->line(1).height}).inked)
        << "the bullet";

    // The wrapped field keeps within its border.
    RichEditField* wrapped = fieldAt(8);
    ASSERT_NE(wrapped, nullptr);
    EXPECT_GT(wrapped->lineCount(), 2);
    // The node stands at (250, 140), its box 150 x 80 pixels.
    EXPECT_LT(frame.ink(396, 216), 40) << "inside the frame, the background";
    EXPECT_GT(frame.ink(250, 170), 200) << "the border's left side";

    // Latin and Japanese on one line: every character inked.
    RichEditField* mixed = fieldAt(9);
    ASSERT_NE(mixed, nullptr);
    const ELine& line = mixed->line(0);
    mixed->getLineMetrics(0);
    const int32_t top = mixed->layoutRect().ymin, bottom = top + line.ascent + line.descent;
    for (const int32_t at : {0, 10, 11, 12}) {
        const int32_t from = int32_t(mixed->charX(0, at, nullptr, false));
        const int32_t to = int32_t(mixed->charX(0, at + 1, nullptr, false));
        EXPECT_TRUE(frame.inkIn(SRECT{from, std::max(to, from + 1), top, bottom}).inked) << "character " << at;
    }
}

// Each glyph of the frame where FreeType draws it at the pens our layout
// chose: glyph images and device glyphs within 15 % of its coverage, in
// their runs' faces and colours; underlined glyphs are left to the
// underline's own test.
// Outlines are filled at the player's medium quality, two sub-samples a
// pixel each way, so that every edge falls on a half pixel: a 12 pixel
// stem of 1.2 pixels is drawn 1.0 or 1.5 wide, and a glyph's coverage may
// stray by a fifth.
TEST_F(TextOnScreenTest, EveryGlyphDrawsAsFreeTypeDrawsItAtOurPens)
{
    const Frame frame = played();
    ASSERT_FALSE(frame.rgba.empty());
    constexpr double kHalfPixelEdges = 0.2;
    const PlacedRun runs[] = {
        staticRun("static outlines 12 px", 12, 13, 10, 22, kHalfPixelEdges),
        staticRun("static advanced 24 px", 24, 26, 10, 64, 0.15),
        fieldRun("field outlines", 3, kDejaVu, 16, true, 10, 80, kHalfPixelEdges),
        fieldRun("field advanced", 4, kDejaVu, 16, true, 250, 80, 0.15),
        fieldRun("device _sans", 5, kLiberationSans, 16, false, 0, 0, 0.15),
        fieldRun("device _serif", 6, kLiberationSerif, 16, false, 0, 0, 0.15),
    };
    for (const PlacedRun& run : runs)
        expectGlyphsLikeFreeType(frame, run);
    // The wrapped field's lines in 14 pixel "_sans".
    RichEditField* wrapped = fieldAt(8);
    ASSERT_NE(wrapped, nullptr);
    for (int32_t line = 0; line < wrapped->lineCount(); ++line)
        expectGlyphsLikeFreeType(frame, deviceLine("wrapped line " + std::to_string(line), 8, kLiberationSans, 14, line));
    // Latin and Japanese: the ideographs from Noto Sans CJK.
    expectGlyphsLikeFreeType(frame, deviceLine("mixed line", 9, kLiberationSans, 16, 0, kNotoSansCjk));
    // The HTML field's bold, red and plain runs and its bulleted line.
    RichEditField* html = fieldAt(7);
    ASSERT_NE(html, nullptr);
    for (int32_t line = 0; line < html->lineCount(); ++line)
        expectGlyphsLikeFreeType(frame, deviceLine("html line " + std::to_string(line), 7, kLiberationSans, 14, line,
                                                   nullptr, kLiberationSansBold));
}

} // namespace
} // namespace coreplayer::test
