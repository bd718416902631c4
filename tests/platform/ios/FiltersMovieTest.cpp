// The filters movie (filters-on-screen.swfd) played on the headless stage
// in software: each filtered copy of its shape shows what the references
// make of cairo's drawing of the shape (or of the bitmap's checks),
// composited over the white stage,
// and nothing beyond the filter's reach. numpy's reference of the shadow
// family judges the drop shadows, glows, bevels and gradient kinds; PIL's
// box blur judges the blurs, a level per pass apart (PIL rounds where the
// kernel rounds down); the first blur is judged again as it widens. Played
// by the main program with the GPU, each piece shows its software frame
// within the GPU comparison's bounds for filtered pictures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cairo.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/MovieStage.h"
#include "player/display/StaticTextBuilder.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/BlurPlan.h"
#include "player/render/filters/FilterRecord.h"
#include "player/text/device/StaticTextDrawing.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tests/player/render/filters/FilterJudge.h"

namespace vyr {
namespace {

using coreplayer::FilterRecord;
using coreplayer::SRECT;

constexpr int32_t kShapeWidth = 24;
constexpr int32_t kShapeHeight = 16;
// 0.785398 as the movie stores it, in 16.16.
constexpr double kAngle = 51472.0 / 65536.0;
constexpr uint32_t kShadow = 0xff202080;
constexpr int32_t kSnapMargin = 2;
// The bitmap's checks, pixels.
constexpr int32_t kCheck = 4;

// One filtered copy of the shape: where the movie places it and the filter
// it is given there, as the player's record.
struct Piece {
    const char* name;
    int32_t x;
    int32_t y;
    FilterRecord filter;
    // The bitmap of checks instead of the shape.
    bool checks = false;
};

FilterRecord blur(double amount, int32_t quality)
{
    FilterRecord r;
    r.kind = FilterRecord::kBlur;
    r.blurX = r.blurY = amount;
    r.quality = quality;
    return r;
}

FilterRecord shadow(int32_t kind, uint32_t colour, double amount, int32_t quality, double distance)
{
    FilterRecord r;
    r.kind = kind;
    r.color = colour;
    r.blurX = r.blurY = amount;
    r.quality = quality;
    r.angle = kAngle;
    r.distance = distance;
    r.twoSided = kind == FilterRecord::kBevel || kind == FilterRecord::kGradientBevel;
    return r;
}

FilterRecord gradient(int32_t kind, std::array<uint32_t, 3> colours, double amount, int32_t quality, double distance)
{
    FilterRecord r = shadow(kind, 0, amount, quality, distance);
    r.gradientCount = 3;
    r.gradientRatios = {0, 128, 255};
    std::copy(colours.begin(), colours.end(), r.gradientColors.begin());
    return r;
}

std::vector<Piece> pieces()
{
    FilterRecord inner = shadow(FilterRecord::kDropShadow, kShadow, 4, 2, 4);
    inner.inner = true;
    FilterRecord knockout = shadow(FilterRecord::kDropShadow, kShadow, 4, 1, 4);
    knockout.knockout = true;
    FilterRecord hiding = shadow(FilterRecord::kDropShadow, kShadow, 4, 3, 4);
    hiding.compositeSource = false;
    FilterRecord glow = shadow(FilterRecord::kGlow, 0xffff8000, 8, 2, 0);
    glow.strength = 512;
    glow.angle = 0;
    FilterRecord innerGlow = shadow(FilterRecord::kGlow, 0xff00a000, 6, 1, 0);
    innerGlow.inner = true;
    innerGlow.angle = 0;
    FilterRecord bevel = shadow(FilterRecord::kBevel, 0xff000000, 4, 1, 3);
    bevel.highlightColor = 0xffffffff;
    FilterRecord gradientGlow = gradient(FilterRecord::kGradientGlow, {0x00000000, 0x80ff0000, 0xffffff00}, 8, 2, 0);
    gradientGlow.angle = 0;
    FilterRecord bitmapGlow = shadow(FilterRecord::kGlow, 0xff4040ff, 6, 2, 0);
    bitmapGlow.angle = 0;
    FilterRecord innerBevel = bevel;
    innerBevel.inner = true;
    return {
        {"blur, quality 1", 28, 30, blur(6, 1)},
        {"blur, quality 2", 108, 30, blur(10, 2)},
        {"blur, quality 3", 188, 30, blur(5, 3)},
        {"drop shadow", 268, 30, shadow(FilterRecord::kDropShadow, kShadow, 4, 1, 4)},
        {"inner drop shadow", 348, 30, inner},
        {"knocked-out drop shadow", 428, 30, knockout},
        {"drop shadow hiding its object", 28, 120, hiding},
        {"glow", 108, 120, glow},
        {"inner glow", 188, 120, innerGlow},
        {"bevel", 268, 120, bevel},
        {"gradient glow", 348, 120, gradientGlow},
        {"gradient bevel", 428, 120,
         gradient(FilterRecord::kGradientBevel, {0xff000000, 0x00000000, 0xffffffff}, 4, 1, 3)},
        {"glow over a bitmap", 108, 170, bitmapGlow, true},
        {"inner bevel over a bitmap", 188, 170, innerBevel, true},
    };
}

void cairoColour(cairo_t* cr, uint32_t rgb, double alpha = 1.0)
{
    cairo_set_source_rgba(cr, (rgb >> 16 & 0xff) / 255.0, (rgb >> 8 & 0xff) / 255.0, (rgb & 0xff) / 255.0, alpha);
}

// Cairo's drawing of the shape, or of the bitmap's checks, at (x, y) of a
// transparent width x height image, as premultiplied words.
std::vector<uint32_t> cairoPiece(bool checks, int32_t width, int32_t height, int32_t x, int32_t y)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    if (checks) {
        for (int32_t row = 0; row < kShapeHeight; row += kCheck)
            for (int32_t column = 0; column < kShapeWidth; column += kCheck) {
                cairoColour(cr, (column / kCheck + row / kCheck) % 2 ? 0x2040d0 : 0xe03020);
                cairo_rectangle(cr, x + column, y + row, kCheck, kCheck);
                cairo_fill(cr);
            }
    } else {
        cairoColour(cr, 0xff0000);
        cairo_rectangle(cr, x, y, kShapeWidth / 2, kShapeHeight);
        cairo_fill(cr);
        cairoColour(cr, 0x0000ff, 0x80 / 255.0);
        cairo_rectangle(cr, x + kShapeWidth / 2, y, kShapeWidth / 2, kShapeHeight);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    std::vector<uint32_t> words;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            words.push_back(reinterpret_cast<const uint32_t*>(data + row * stride)[column]);
    cairo_surface_destroy(surface);
    return words;
}

// The shadow family's reference over the grown area of a source of
// sourceWidth x sourceHeight pixels, given where the growth puts it.
std::vector<uint32_t> shadowJudged(const FilterRecord& r, const SRECT& grown, const std::vector<uint32_t>& source,
                                   int32_t sourceWidth, int32_t sourceHeight)
{
    const int32_t width = grown.xmax - grown.xmin;
    const int32_t height = grown.ymax - grown.ymin;
    coreplayer::ReferenceRequest request;
    request.add(int32_t(1)).add(width).add(height).add(-grown.xmin).add(sourceWidth - grown.xmin);
    request.add(-grown.ymin).add(sourceHeight - grown.ymin).addAll(source);
    request.addAll(std::vector<uint32_t>(source.size(), 0));
    request.add(r.kind).add(r.color).add(r.highlightColor).add(r.blurX).add(r.blurY).add(r.quality);
    request.add(r.strength).add(r.angle).add(r.distance);
    request.add(uint8_t(r.inner)).add(uint8_t(r.knockout)).add(uint8_t(r.compositeSource));
    request.add(uint8_t(r.twoSided)).add(uint8_t(r.onTop)).add(r.gradientCount);
    request.add(r.gradientRatios).add(r.gradientColors);
    return request.answer("shadow_reference.py", source.size());
}

// PIL's box blur of the shape, on a square image holding the grown area
// (PIL's judge takes squares), at the radius the kernel's plan realises.
std::vector<uint32_t> blurJudged(const Piece& piece, const SRECT& grown, const std::filesystem::path& folder)
{
    const FilterRecord& r = piece.filter;
    const int32_t width = grown.xmax - grown.xmin;
    const int32_t height = grown.ymax - grown.ymin;
    const int32_t side = std::max(width, height);
    const std::vector<uint32_t> square = cairoPiece(piece.checks, side, side, -grown.xmin, -grown.ymin);
    std::ofstream(folder / "blur.in", std::ios::binary)
        .write(reinterpret_cast<const char*>(square.data()), std::streamsize(square.size() * 4));
    coreplayer::BlurPlan plan;
    const double radius = coreplayer::BlurPlan::compute(uint32_t(side), plan, r.blurX)
                              ? double(plan.b()) + double(plan.c) / double(plan.a())
                              : 0.0;
    std::ofstream(folder / "jobs.txt") << (folder / "blur.in").string() << ' ' << (folder / "blur.out").string() << ' '
                                       << side << ' ' << radius << ' ' << r.quality << '\n';
    const std::string command = std::string(VYR_FILTER_PYTHON) + " " + VYR_FILTER_REFERENCES + "/box_blur_judge.py "
                                + (folder / "jobs.txt").string();
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::vector<uint32_t> blurred(square.size());
    std::ifstream(folder / "blur.out", std::ios::binary)
        .read(reinterpret_cast<char*>(blurred.data()), std::streamsize(blurred.size() * 4));
    std::vector<uint32_t> area;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            area.push_back(blurred[size_t(row * side + column)]);
    return area;
}

// A premultiplied word over the white stage.
uint32_t overTheWhiteStage(uint32_t word)
{
    const uint32_t a = word >> 24;
    uint32_t out = 0xff000000;
    for (int32_t shift = 0; shift < 24; shift += 8) {
        const uint32_t c = word >> shift & 0xff;
        out |= std::min<uint32_t>(255, c + (255 * (255 - a) + 127) / 255) << shift;
    }
    return out;
}

class FiltersMovieTest : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        StageFixture::SetUp();
        coreplayer::installStaticTextBuilder(coreplayer::StaticTextDrawing::build);
        folder = std::filesystem::temp_directory_path() / ("filters-movie-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        stage.emplace(*player, window, *tagHost);
        std::string error;
        ASSERT_TRUE(stage->load(VYR_FILTERS_MOVIE, error)) << error;
    }
    void TearDown() override
    {
        stage.reset();
        std::filesystem::remove_all(folder);
        coreplayer::installStaticTextBuilder(nullptr);
        StageFixture::TearDown();
    }

    void showFrame(int32_t frame)
    {
        stagetest::StageFramesObserver observer(*stage);
        for (int32_t ticks = 0; stage->framesShown() < frame && ticks < 16; ++ticks)
            ASSERT_EQ(runTicks(observer, 1), ShellLoop::Stop::Frames) << observer.error;
        player->stopMovieTimer();
        ASSERT_EQ(stage->framesShown(), frame);
    }

    static SRECT grownBy(const FilterRecord& r, int32_t width, int32_t height)
    {
        const std::unique_ptr<coreplayer::BitmapFilter> filter = coreplayer::BitmapFilter::create(r);
        const SRECT source{0, width, 0, height};
        return filter->growBounds(source, source, 1, 1.0, 1.0);
    }

    void expectJudged(const Piece& piece, int32_t bound)
    {
        SCOPED_TRACE(piece.name);
        const SRECT grown = grownBy(piece.filter, kShapeWidth, kShapeHeight);
        if (piece.filter.kind == FilterRecord::kBlur) {
            expectShown(piece, grown, blurJudged(piece, grown, folder), bound);
            return;
        }
        const std::vector<uint32_t> source = cairoPiece(piece.checks, grown.xmax - grown.xmin, grown.ymax - grown.ymin,
                                                        -grown.xmin, -grown.ymin);
        expectShown(piece, grown, shadowJudged(piece.filter, grown, source, kShapeWidth, kShapeHeight), bound);
    }

    // The piece's grown area shows the judge's words over white within the
    // bound, and beyond it and the snapping's margin the stage is white.
    void expectShown(const Piece& piece, const SRECT& grown, const std::vector<uint32_t>& judged, int32_t bound)
    {
        const int32_t width = grown.xmax - grown.xmin;
        const int32_t height = grown.ymax - grown.ymin;
        ASSERT_EQ(judged.size(), size_t(width * height));
        int32_t worst = 0, worstX = 0, worstY = 0;
        for (int32_t row = 0; row < height; ++row)
            for (int32_t column = 0; column < width; ++column) {
                const uint32_t want = overTheWhiteStage(judged[size_t(row * width + column)]);
                const int32_t x = piece.x + grown.xmin + column;
                const int32_t y = piece.y + grown.ymin + row;
                const uint32_t got = window.pixel(x, y);
                for (int32_t shift = 0; shift < 24; shift += 8) {
                    const int32_t d = std::abs(int32_t(want >> shift & 0xff) - int32_t(got >> shift & 0xff));
                    if (d > worst) {
                        worst = d;
                        worstX = x;
                        worstY = y;
                    }
                }
            }
        EXPECT_LE(worst, bound) << "at " << worstX << "," << worstY;
        // The filter's surface is its growth snapped out to whole pixels of
        // the cache, which may hold a shadow's fractional spill.
        const int32_t left = piece.x + grown.xmin - 1 - kSnapMargin, right = piece.x + grown.xmax + kSnapMargin;
        const int32_t top = piece.y + grown.ymin - 1 - kSnapMargin, bottom = piece.y + grown.ymax + kSnapMargin;
        for (auto [x, y] : {std::pair{left, piece.y + 8}, {right, piece.y + 8}, {piece.x + 12, top}, {piece.x + 12, bottom}})
            EXPECT_EQ(window.pixel(x, y) & 0xffffff, 0xffffffu) << "beyond the reach at " << x << "," << y;
    }

    std::filesystem::path folder;
    std::optional<MovieStage> stage;
};

// A level for the composite's rounding; a blur's passes a level each.
int32_t boundOf(const FilterRecord& r)
{
    return r.kind == FilterRecord::kBlur ? 1 + 2 * r.quality : 1;
}

TEST_F(FiltersMovieTest, EachFilteredPieceShowsWhatItsReferenceMakesOfCairosDrawing)
{
    showFrame(1);
    for (const Piece& piece : pieces())
        expectJudged(piece, boundOf(piece.filter));
}

// Text under a drop shadow: the reference takes the text as its unfiltered
// twin beside it shows it (black over white, so its alpha is what white it
// takes away), the software's drawing of text being judged elsewhere.
TEST_F(FiltersMovieTest, TextUnderADropShadowShowsWhatTheReferenceMakesOfItsTwin)
{
    constexpr int32_t kTextWidth = 60;
    constexpr int32_t kTextHeight = 20;
    constexpr int32_t kTwinX = 268;
    showFrame(1);
    Piece piece{"text", 348, 170, shadow(FilterRecord::kDropShadow, 0xffff0000, 3, 1, 3)};
    const SRECT grown = grownBy(piece.filter, kTextWidth, kTextHeight);
    std::vector<uint32_t> source;
    for (int32_t row = grown.ymin; row < grown.ymax; ++row)
        for (int32_t column = grown.xmin; column < grown.xmax; ++column) {
            const bool inside = row >= 0 && row < kTextHeight && column >= 0 && column < kTextWidth;
            const uint32_t covered = inside ? 255 - (window.pixel(kTwinX + column, piece.y + row) & 0xff) : 0;
            source.push_back(covered << 24);
        }
    EXPECT_GT(std::count_if(source.begin(), source.end(), [](uint32_t word) { return word >> 24 > 128; }), 40);
    expectShown(piece, grown, shadowJudged(piece.filter, grown, source, kTextWidth, kTextHeight), 1);
}

TEST_F(FiltersMovieTest, AWideningBlurShowsItsReferenceInEachFrame)
{
    const Piece first = pieces().front();
    const double amounts[] = {6, 10, 14};
    for (int32_t frame = 1; frame <= 3; ++frame) {
        showFrame(frame);
        Piece piece = first;
        piece.filter.blurX = piece.filter.blurY = amounts[frame - 1];
        expectJudged(piece, boundOf(piece.filter));
    }
}

// The movie's first frame as the main program writes it in the mode.
std::optional<scene::Picture> programFrame(const std::filesystem::path& folder, const std::string& mode)
{
    const std::filesystem::path frames = folder / mode;
    const std::string log = (folder / (mode + ".log")).string();
    const std::string command = std::string(VYR_PROGRAM) + " --headless --screen 480x200 --frames 1 --render-mode "
                                + mode + " --png " + frames.string() + " " + VYR_FILTERS_MOVIE + " >" + log + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    const std::vector<std::filesystem::path> files = stagetest::framesInOrder(frames);
    if (files.empty())
        return std::nullopt;
    return stagetest::readFramePng(files.front().string());
}

// Blurs of quality 2 and 3, and the shadow family's blurs with them, are
// Gaussian on the GPU.
gpu_comparison::FrameBounds gpuBoundsOf(const FilterRecord& r)
{
    return r.quality >= 2 ? gpu_comparison::kGaussianBlurBounds : gpu_comparison::kFilterBounds;
}

TEST_F(FiltersMovieTest, GpuFramesShowEachPieceAsTheSoftwareDrawsIt)
{
    const std::optional<scene::Picture> software = programFrame(folder, "cpu");
    const std::optional<scene::Picture> gpu = programFrame(folder, "gpu");
    ASSERT_TRUE(software && gpu);
    for (const Piece& piece : pieces()) {
        SCOPED_TRACE(piece.name);
        const SRECT grown = grownBy(piece.filter, kShapeWidth, kShapeHeight);
        const gpu_comparison::PixelArea area{piece.x + grown.xmin - kSnapMargin, piece.y + grown.ymin - kSnapMargin,
                                             piece.x + grown.xmax + kSnapMargin, piece.y + grown.ymax + kSnapMargin};
        const gpu_comparison::FrameBounds bounds = gpuBoundsOf(piece.filter);
        const gpu_comparison::FrameMeasure m = gpu_comparison::measureFrame(*gpu, *software, *software, area, bounds);
        EXPECT_TRUE(gpu_comparison::withinBounds(m, bounds))
            << "interior " << m.interiorMax << " at " << m.interiorX << "," << m.interiorY << "; edge " << m.edgeMax
            << " at " << m.edgeX << "," << m.edgeY << ", mean " << m.edgeMean << "; sums " << m.channelSumMax;
    }
}

} // namespace
} // namespace vyr
