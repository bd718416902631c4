// A movie of gradient-filled squares painted by the stage: linear, radial and
// focal gradients with every spread, RGB and linear-RGB interpolation and
// translucent stops, judged against the gradients evaluated here at pixel
// centres, and the player's ramp cache around the frames that paint them.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/gc/SpinLock.h"

namespace vyr {
namespace {

using coreplayer::DisplayList;

TVgc::SpinLock g_gradientMovieLock;

constexpr int32_t kCell = 40;
constexpr int32_t kColumns = 4;
constexpr int32_t kRows = 2;
constexpr uint32_t kWhite = 0xffffff;

enum class Kind { kLinear, kRadial, kFocal };
enum class Spread { kPad, kReflect, kRepeat };

struct Stop {
    int32_t ratio;
    // 0xRRGGBBAA, as the description writes it.
    uint32_t rgba;
};

// A square cell filled with a gradient whose square (+-16384 twips) is
// scaled to `size` pixels and centred in the cell.
struct Cell {
    const char* name;
    Kind kind;
    Spread spread;
    bool linearRgb;
    double focus;
    int32_t size;
    std::vector<Stop> stops;
};

const std::vector<Cell>& cells()
{
    static const std::vector<Cell> all = {
        {"linear pad", Kind::kLinear, Spread::kPad, false, 0, 20, {{0, 0xff0000ff}, {255, 0x0000ffff}}},
        {"linear reflect", Kind::kLinear, Spread::kReflect, false, 0, 16,
         {{0, 0xff0000ff}, {128, 0x00ff00ff}, {255, 0x0000ffff}}},
        {"linear repeat, linear RGB", Kind::kLinear, Spread::kRepeat, true, 0, 24, {{0, 0x000000ff}, {255, 0xffffffff}}},
        {"linear pad, translucent", Kind::kLinear, Spread::kPad, false, 0, 30, {{20, 0xff000040}, {235, 0x0000ffc0}}},
        {"radial pad", Kind::kRadial, Spread::kPad, false, 0, 30, {{0, 0xffff00ff}, {255, 0x0000ffff}}},
        {"radial reflect", Kind::kRadial, Spread::kReflect, false, 0, 20, {{0, 0xff0000ff}, {255, 0x00ff00ff}}},
        {"focal pad", Kind::kFocal, Spread::kPad, false, 0.5, 36, {{0, 0xffffffff}, {255, 0x000000ff}}},
        {"focal repeat, linear RGB, translucent", Kind::kFocal, Spread::kRepeat, true, -0.75, 24,
         {{0, 0x00ff00ff}, {128, 0xff00ff80}, {255, 0x0000ff20}}},
    };
    return all;
}

std::string hex(uint32_t value, int digits)
{
    std::string out(size_t(digits), '0');
    for (int i = digits - 1; i >= 0; --i, value >>= 4)
        out[size_t(i)] = "0123456789abcdef"[value & 15];
    return out;
}

std::string describeFill(const Cell& cell)
{
    static const char* const kinds[] = {"linear", "radial", "focal"};
    static const char* const spreads[] = {"pad", "reflect", "repeat"};
    // The square's 32768 twips become size pixels: size * 20 / 32768 in
    // 16.16 is size * 40 / 65536.
    const std::string scale = std::to_string(cell.size * 40 / 65536.0);
    std::string fill = std::string("  fill ") + kinds[int(cell.kind)] + " spread " + spreads[int(cell.spread)]
                     + " interpolation " + (cell.linearRgb ? "linear" : "normal");
    if (cell.kind == Kind::kFocal)
        fill += " focal_ratio " + std::to_string(cell.focus);
    fill += " matrix scale " + scale + " " + scale + " translate 20px 20px";
    for (const Stop& stop : cell.stops)
        fill += " stop " + std::to_string(stop.ratio) + " #" + hex(stop.rgba, 8);
    return fill + "\n";
}

std::string movieText()
{
    std::string text = "movie version 10 size " + std::to_string(kCell * kColumns) + "px "
                     + std::to_string(kCell * kRows) + "px rate 30\n";
    std::string places;
    for (size_t i = 0; i < cells().size(); ++i) {
        const std::string id = std::to_string(i + 1);
        text += "shape " + id + " version 4\n" + describeFill(cells()[i]);
        text += "  move 0 0\n  fill0 1\n  to 40px 0\n  to 40px 40px\n  to 0 40px\n  to 0 0\nend\n";
        places += "place " + id + " depth " + id + " matrix translate " + std::to_string(int(i) % kColumns * kCell)
                + "px " + std::to_string(int(i) / kColumns * kCell) + "px\n";
    }
    text += places + "frame\n";
    for (size_t i = 0; i < cells().size(); ++i)
        text += "remove depth " + std::to_string(i + 1) + "\n";
    return text + "frame\n";
}

double linearLight(double v)
{
    v /= 255;
    return 255 * (v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4));
}

double srgb(double v)
{
    v /= 255;
    return 255 * (v <= 0.0031308 ? v * 12.92 : 1.055 * std::pow(v, 1 / 2.4) - 0.055);
}

// The position along the ramp, 0..1 before the spread, of a point of the
// gradient square scaled to the unit square.
double rampPosition(const Cell& cell, double x, double y)
{
    if (cell.kind == Kind::kLinear)
        return (x + 1) / 2;
    if (cell.kind == Kind::kRadial)
        return std::hypot(x, y);
    // The focal point F on the x axis; the ray from F through P meets the
    // unit circle at F + t (P - F); the position is 1 / t.
    const double f = cell.focus;
    const double dx = x - f;
    const double dy = y;
    const double dd = dx * dx + dy * dy;
    if (dd == 0)
        return 0;
    const double fd = f * dx;
    const double t = (-fd + std::sqrt(fd * fd - dd * (f * f - 1))) / dd;
    return 1 / t;
}

double spread(Spread mode, double p)
{
    switch (mode) {
    case Spread::kPad:
        return std::clamp(p, 0.0, 1.0);
    case Spread::kRepeat:
        return p - std::floor(p);
    case Spread::kReflect: {
        const double m = std::fmod(std::fabs(p), 2.0);
        return m > 1 ? 2 - m : m;
    }
    }
    return p;
}

// Red, green, blue over the white stage.
std::array<double, 3> gradientColour(const Cell& cell, double x, double y)
{
    const double ratio = spread(cell.spread, rampPosition(cell, x, y)) * 256;
    const std::vector<Stop>& stops = cell.stops;
    size_t hi = 0;
    while (hi < stops.size() && stops[hi].ratio < ratio)
        ++hi;
    const Stop& a = stops[hi == 0 ? 0 : hi - 1];
    const Stop& b = stops[std::min(hi, stops.size() - 1)];
    const double w = b.ratio == a.ratio ? 0 : std::clamp((ratio - a.ratio) / (b.ratio - a.ratio), 0.0, 1.0);
    std::array<double, 3> rgb;
    for (int c = 0; c < 3; ++c) {
        double c0 = double(a.rgba >> (24 - 8 * c) & 0xff);
        double c1 = double(b.rgba >> (24 - 8 * c) & 0xff);
        if (cell.linearRgb) {
            c0 = linearLight(c0);
            c1 = linearLight(c1);
        }
        const double mixed = c0 + (c1 - c0) * w;
        rgb[size_t(c)] = cell.linearRgb ? srgb(mixed) : mixed;
    }
    const double alpha = (double(a.rgba & 0xff) + (double(b.rgba & 0xff) - double(a.rgba & 0xff)) * w) / 255;
    for (double& channel : rgb)
        channel = channel * alpha + 255 * (1 - alpha);
    return rgb;
}

// The colour at a point of the cell (pixels), in the gradient's unit square.
std::array<double, 3> expectedAt(const Cell& cell, double x, double y)
{
    const double half = cell.size / 2.0;
    return gradientColour(cell, (x - kCell / 2.0) / half, (y - kCell / 2.0) / half);
}

class GradientMovieTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        movie.version = 10;
        window.resize(kCell * kColumns, kCell * kRows);
    }

    coreplayer::ScriptPlayer* load(DisplayList* list, CTStageView& view, coreplayer::TagDispatchHost& host)
    {
        const std::vector<uint8_t> bytes =
            swfbuild::MovieWriter::write(swfbuild::MovieDescription::build("gradients.swfd", movieText(), ".").movie);
        auto* loaded = hold(new (player->gc(), coreplayer::ScriptPlayer::kAllocFlags) coreplayer::ScriptPlayer(player));
        loaded->setTagHost(&host);
        loaded->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        loaded->setDisplayList(list);
        coreplayer::StageMatrixRequest request;
        request.frame = loaded->frameRect();
        request.view = view.contentRect();
        list->computeStageMatrix(request);
        list->renderFrame();
        loaded->seekToFrame(0, false);
        return loaded;
    }

    // Pixels whose channels lie outside the range the gradient takes over
    // the pixel's 3 x 3 neighbourhood (sampled every quarter pixel: near a
    // focal point close to the circle a repeating gradient runs through its
    // ramp in a few pixels), widened by a few levels for the ramp's steps
    // and the dither.
    std::vector<std::string> wrongPixels(const Cell& cell, int32_t originX, int32_t originY)
    {
        constexpr double kSlack = 4;
        std::vector<std::string> wrong;
        for (int32_t row = 3; row < kCell - 3; row += 4) {
            for (int32_t column = 3; column < kCell - 3; column += 4) {
                std::array<double, 3> low{255, 255, 255};
                std::array<double, 3> high{0, 0, 0};
                for (int32_t dy = -4; dy <= 4; ++dy) {
                    for (int32_t dx = -4; dx <= 4; ++dx) {
                        const std::array<double, 3> c =
                            expectedAt(cell, column + 0.5 + dx / 4.0, row + 0.5 + dy / 4.0);
                        for (size_t k = 0; k < 3; ++k) {
                            low[k] = std::min(low[k], c[k]);
                            high[k] = std::max(high[k], c[k]);
                        }
                    }
                }
                const uint32_t got = window.pixel(originX + column, originY + row);
                for (size_t k = 0; k < 3; ++k) {
                    const double channel = double(got >> (16 - 8 * k) & 0xff);
                    if (channel < low[k] - kSlack || channel > high[k] + kSlack || got >> 24 != 0xff) {
                        wrong.push_back(std::to_string(column) + "," + std::to_string(row) + " got " + hex(got, 8));
                        break;
                    }
                }
            }
        }
        return wrong;
    }

    host::HeadlessView window;
};

TEST_F(GradientMovieTest, GradientFillsPaintTheirRampsWithEverySpread)
{
    for (const int32_t factor : {4, 8}) {
        SCOPED_TRACE("factor " + std::to_string(factor));
        CTStageView view(window, g_gradientMovieLock);
        DisplayList* list = hold(DisplayList::create(player));
        list->attachView(&view);
        list->stageTarget()->setAntialiasFactor(factor);
        list->setBackgroundColor(int32_t(kWhite), DisplayList::kAnyPriority);
        stagetest::StageTagHost host(player);
        coreplayer::ScriptPlayer* loaded = load(list, view, host);
        list->invalidateStage();
        list->renderFrame();
        for (size_t i = 0; i < cells().size(); ++i) {
            const Cell& cell = cells()[i];
            const std::vector<std::string> wrong =
                wrongPixels(cell, int32_t(i) % kColumns * kCell, int32_t(i) / kColumns * kCell);
            EXPECT_TRUE(wrong.empty()) << cell.name << ": " << wrong.size() << " wrong, first " << wrong.front();
        }
        loaded->release();
        list->attachView(nullptr);
    }
}

// Each of the eight fills has stops of its own, so eight ramps. Painting
// again takes none more; the frame that removes the squares leaves the
// cache empty.
TEST_F(GradientMovieTest, PaintedFramesHoldNoRampsBeyondTheirFills)
{
    CTStageView view(window, g_gradientMovieLock);
    DisplayList* list = hold(DisplayList::create(player));
    list->attachView(&view);
    list->stageTarget()->setAntialiasFactor(4);
    stagetest::StageTagHost host(player);
    coreplayer::ScriptPlayer* loaded = load(list, view, host);
    coreplayer::GradRampHashTable& ramps = player->registries().gradientRamps;
    list->invalidateStage();
    list->renderFrame();
    const int32_t entries = ramps.entryCount();
    EXPECT_EQ(entries, int32_t(cells().size()));
    list->invalidateStage();
    list->renderFrame();
    EXPECT_EQ(ramps.entryCount(), entries);
    loaded->seekToFrame(1, false);
    list->invalidateStage();
    list->renderFrame();
    collectNow();
    EXPECT_EQ(ramps.entryCount(), 0);
    loaded->release();
    list->attachView(nullptr);
}

} // namespace
} // namespace vyr
