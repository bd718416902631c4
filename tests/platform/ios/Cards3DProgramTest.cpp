// The main program plays the 3-D cards demo headless in software: each
// card in a written frame must be the flat card mapped through the quad its
// corners project to, the projection worked out here from the stage size,
// the field of view and the card's turn, by a plane map solved in double.
// The opaque bitmap and the shape of rectangles show where they were put.
// Drawn by the GPU, each card's picture in perspective from the surface the
// renderer kept, the frames show the software frames within the GPU
// comparison's bounds.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/ios/Cards3DDemo.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/platform/ios/ProgramFrames.h"
#include "tests/platform/ios/WrittenFrame.h"
#include "tools/scene/ScenePictures.h"

namespace vyr::cards3dtest {
namespace {

constexpr double kStageWidth = 320;
constexpr double kStageHeight = 240;
constexpr double kRootFieldOfView = 55;
constexpr uint32_t kWhite = 0xffffffff;

uint32_t pixelAt(const scene::Picture& picture, int32_t x, int32_t y)
{
    return picture.pixels[size_t(y) * size_t(picture.width) + size_t(x)];
}

int32_t channel(uint32_t word, int32_t ch)
{
    return int32_t(word >> (8 * ch) & 0xff);
}

// A card as the demo places it: its origin on the stage, its turn about
// x or y (degrees), and the perspective it is seen through.
struct Card {
    const char* name;
    double x, y;
    int32_t axis; // 0 x, 1 y
    double degreesPerFrame;
    uint32_t colour;
    double fieldOfView;
    double centreX, centreY;
};

// Where a point of the card (its pixels about its origin) lands on the
// stage: turned about its axis, the eye a focal length before the screen
// over the projection centre, the focal length making the stage's half
// width the field of view's half angle.
std::array<double, 2> project(const Card& card, double degrees, double lx, double ly)
{
    const double t = degrees * M_PI / 180;
    double x = lx, y = ly, z = 0;
    if (card.axis == 1) {
        x = lx * std::cos(t);
        z = -lx * std::sin(t);
    } else {
        y = ly * std::cos(t);
        z = ly * std::sin(t);
    }
    const double focal = kStageWidth / 2 / std::tan(card.fieldOfView * M_PI / 360);
    const double s = focal / (focal + z);
    return {card.centreX + (card.x + x - card.centreX) * s, card.centreY + (card.y + y - card.centreY) * s};
}

// (u, v) card pixels to (X, Y) stage pixels through four correspondences.
struct PlaneMap {
    double h[9];

    static PlaneMap through(const std::array<std::array<double, 4>, 4>& pairs)
    {
        double a[8][9] = {};
        for (int32_t i = 0; i < 4; ++i) {
            const auto [u, v, X, Y] = pairs[i];
            const double r0[9] = {u, v, 1, 0, 0, 0, -u * X, -v * X, X};
            const double r1[9] = {0, 0, 0, u, v, 1, -u * Y, -v * Y, Y};
            std::copy(r0, r0 + 9, a[2 * i]);
            std::copy(r1, r1 + 9, a[2 * i + 1]);
        }
        for (int32_t col = 0; col < 8; ++col) {
            int32_t pivot = col;
            for (int32_t r = col + 1; r < 8; ++r)
                if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
                    pivot = r;
            std::swap(a[col], a[pivot]);
            for (int32_t r = 0; r < 8; ++r) {
                if (r == col)
                    continue;
                const double f = a[r][col] / a[col][col];
                for (int32_t k = col; k < 9; ++k)
                    a[r][k] -= f * a[col][k];
            }
        }
        PlaneMap map{};
        for (int32_t i = 0; i < 8; ++i)
            map.h[i] = a[i][8] / a[i][i];
        map.h[8] = 1;
        return map;
    }

    void back(double X, double Y, double& u, double& v) const
    {
        const double m[3][3] = {{h[0], h[1], h[2]}, {h[3], h[4], h[5]}, {h[6], h[7], h[8]}};
        double inv[3][3];
        for (int32_t r = 0; r < 3; ++r)
            for (int32_t c = 0; c < 3; ++c)
                inv[c][r] = m[(r + 1) % 3][(c + 1) % 3] * m[(r + 2) % 3][(c + 2) % 3]
                            - m[(r + 1) % 3][(c + 2) % 3] * m[(r + 2) % 3][(c + 1) % 3];
        const double w = inv[2][0] * X + inv[2][1] * Y + inv[2][2];
        u = (inv[0][0] * X + inv[0][1] * Y + inv[0][2]) / w;
        v = (inv[1][0] * X + inv[1][1] * Y + inv[1][2]) / w;
    }
};

// The flat card at (u, v) about its origin: its colour with a white band
// across its top, nothing outside it.
std::optional<uint32_t> flatCard(const Card& card, double u, double v)
{
    const double w = kCards3DCardWidth / 2, h = kCards3DCardHeight / 2;
    if (u < -w || u > w || v < -h || v > h)
        return std::nullopt;
    if (u >= -w + 8 && u <= w - 8 && v >= -h + 8 && v <= -h + 16)
        return kWhite;
    return 0xff000000u | card.colour;
}

// Every pixel of the card's neighbourhood against the flat card mapped
// through its projected quad: within 2 levels of the colours the reference
// shows at the corners of the pixels about it, so one colour where that is
// one colour, and the stage's white off the card. The pixels about it are
// 5 × 5 rather than 3 × 3: the surface is sampled smoothly between its
// texels and its quad's corners are its corner texels' centres, which
// moves a side by up to a texel from the crisp card. A card drawn flat, or
// seen from the wrong centre, misses by more.
int32_t wrongPixels(const scene::Picture& frame, const Card& card, double degrees)
{
    const double w = kCards3DCardWidth / 2, h = kCards3DCardHeight / 2;
    const std::array<std::array<double, 2>, 4> local = {{{-w, -h}, {w, -h}, {w, h}, {-w, h}}};
    std::array<std::array<double, 4>, 4> pairs{};
    double xmin = 1e9, xmax = -1e9, ymin = 1e9, ymax = -1e9;
    for (int32_t i = 0; i < 4; ++i) {
        const auto [X, Y] = project(card, degrees, local[i][0], local[i][1]);
        pairs[i] = {local[i][0], local[i][1], X, Y};
        xmin = std::min(xmin, X), xmax = std::max(xmax, X), ymin = std::min(ymin, Y), ymax = std::max(ymax, Y);
    }
    const PlaneMap map = PlaneMap::through(pairs);
    const auto reference = [&](int32_t X, int32_t Y) {
        double u, v;
        map.back(X, Y, u, v);
        return flatCard(card, u, v).value_or(kWhite);
    };
    int32_t wrong = 0;
    for (int32_t y = int32_t(ymin) - 3; y <= int32_t(ymax) + 3; ++y) {
        for (int32_t x = int32_t(xmin) - 3; x <= int32_t(xmax) + 3; ++x) {
            std::array<int32_t, 4> lo{255, 255, 255, 255}, hi{0, 0, 0, 0};
            const uint32_t first = reference(x, y);
            for (int32_t dy = -2; dy <= 3; ++dy)
                for (int32_t dx = -2; dx <= 3; ++dx) {
                    const uint32_t r = reference(x + dx, y + dy);
                    for (int32_t ch = 0; ch < 4; ++ch) {
                        lo[ch] = std::min(lo[ch], channel(r, ch));
                        hi[ch] = std::max(hi[ch], channel(r, ch));
                    }
                }
            const uint32_t painted = pixelAt(frame, x, y);
            bool ok = true;
            for (int32_t ch = 0; ch < 4; ++ch)
                ok = ok && channel(painted, ch) >= lo[ch] - 2 && channel(painted, ch) <= hi[ch] + 2;
            if (!ok && ++wrong <= 3)
                ADD_FAILURE() << card.name << ": pixel (" << x << ", " << y << ") painted " << std::hex << painted
                              << " for " << first;
        }
    }
    return wrong;
}

// The frames the program wrote for the demo in the render mode, in order,
// into a folder of their own.
std::vector<std::filesystem::path> playDemo(const std::filesystem::path& folder, const std::string& mode)
{
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string log = (folder / "vyr.log").string();
    const std::string command = std::string(VYR_PROGRAM) + " --headless --frames 21 --render-mode " + mode + " --png " +
                                folder.string() + " " + VYR_CARDS3D_DEMO + " >" + log + " 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command << "; see " << log;
    return stagetest::framesInOrder(folder);
}

std::filesystem::path framesFolder(const std::string& mode)
{
    return std::filesystem::path(testing::TempDir()) / ("cards-3d-" + mode + "-" + std::to_string(getpid()));
}

// The software frames, played once for both judges.
class Cards3DProgramTest : public testing::Test {
protected:
    static void SetUpTestSuite() { software = new std::vector<std::filesystem::path>(playDemo(framesFolder("cpu"), "cpu")); }
    static void TearDownTestSuite()
    {
        delete software;
        software = nullptr;
        std::filesystem::remove_all(framesFolder("cpu"));
    }
    static std::vector<std::filesystem::path>* software;
};

std::vector<std::filesystem::path>* Cards3DProgramTest::software = nullptr;

TEST_F(Cards3DProgramTest, SoftwareFramesShowEachCardAsTheFlatCardMappedThroughItsProjectedQuad)
{
    const std::vector<std::filesystem::path>& shown = *software;
    ASSERT_GE(shown.size(), 8u);

    const double centreX = kStageWidth / 2, centreY = kStageHeight / 2;
    const Card cards[] = {
        {"about y", kCards3DAboutYX, kCards3DCardsY, 1, kCards3DStepY, uint32_t(kCards3DAboutYColor), kRootFieldOfView,
         centreX, centreY},
        {"about x", kCards3DAboutXX, kCards3DCardsY, 0, kCards3DStepX, uint32_t(kCards3DAboutXColor), kRootFieldOfView,
         centreX, centreY},
        {"own perspective", kCards3DOwnX, kCards3DOwnY, 1, kCards3DStepY, uint32_t(kCards3DOwnColor),
         kCards3DOwnFieldOfView, kCards3DOwnX, kCards3DOwnY},
        {"driven by its matrix", kCards3DDrivenX, kCards3DDrivenY, 1, kCards3DDrivenStep,
         uint32_t(kCards3DDrivenColor), kRootFieldOfView, centreX, centreY},
    };
    // The k-th frame shown comes after k ticks of the movie.
    for (const size_t index : {size_t(3), shown.size() - 1}) {
        SCOPED_TRACE(shown[index].filename().string());
        const std::optional<scene::Picture> frame = stagetest::readFramePng(shown[index].string());
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->width, int32_t(kStageWidth));
        ASSERT_EQ(frame->height, int32_t(kStageHeight));
        for (const Card& card : cards)
            EXPECT_EQ(wrongPixels(*frame, card, double(index) * card.degreesPerFrame), 0) << card.name;
        const uint32_t bitmap = 0xff000000u | uint32_t(kCards3DBitmapColor);
        EXPECT_EQ(pixelAt(*frame, kCards3DBitmapX, kCards3DBitmapY), bitmap);
        EXPECT_EQ(pixelAt(*frame, kCards3DBitmapX + kCards3DBitmapWidth - 1, kCards3DBitmapY + kCards3DBitmapHeight - 1),
                  bitmap);
        EXPECT_EQ(pixelAt(*frame, kCards3DBitmapX - 1, kCards3DBitmapY), kWhite);
        EXPECT_EQ(pixelAt(*frame, 215, 210), 0xff8c1e78u) << "the shape of rectangles";
        EXPECT_EQ(pixelAt(*frame, 235, 210), kWhite) << "between its rectangles";
    }
}

// A card's picture is drawn by the renderer into a surface without
// multisampling, so the frames are judged by the cached surfaces' bounds;
// a card drawn flat misses its turned sides by whole steps of colour.
TEST_F(Cards3DProgramTest, GpuFramesShowTheSoftwareFramesWithinTheComparisonBounds)
{
    const std::filesystem::path gpuFolder = framesFolder("gpu");
    const std::vector<std::filesystem::path> gpu = playDemo(gpuFolder, "gpu");
    ASSERT_GE(software->size(), 8u);
    ASSERT_EQ(gpu.size(), software->size());
    const gpu_comparison::FrameBounds& bounds = gpu_comparison::kCachedSurfaceBounds;
    for (size_t index = 0; index < gpu.size(); ++index) {
        SCOPED_TRACE(gpu[index].filename().string());
        const std::optional<scene::Picture> ours = stagetest::readFramePng(gpu[index].string());
        const std::optional<scene::Picture> reference = stagetest::readFramePng((*software)[index].string());
        ASSERT_TRUE(ours && reference);
        ASSERT_EQ(ours->width, reference->width);
        ASSERT_EQ(ours->height, reference->height);
        const gpu_comparison::FrameMeasure m = gpu_comparison::measureFrame(
            *ours, *reference, *reference, {0, 0, reference->width, reference->height}, bounds);
        EXPECT_TRUE(gpu_comparison::withinBounds(m, bounds))
            << "interior " << m.interiorMax << " at " << m.interiorX << "," << m.interiorY << "; edge " << m.edgeMax
            << " at " << m.edgeX << "," << m.edgeY << ", mean " << m.edgeMean << "; sums " << m.channelSumMax;
    }
    std::filesystem::remove_all(gpuFolder);
}

} // namespace
} // namespace vyr::cards3dtest
