// The one filter object of every kind: its names by kind, how far each kind
// grows a rectangle, equality and clones of filters and lists, the kernels
// reached through it, and the dispatch word a destroyed filter no longer
// holds.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "player/core/PlayerFixture.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/filters/NodeList.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/PlatformBitmap.h"

namespace coreplayer {
namespace bitmap_filter_test {

FilterRecord ofKind(int32_t kind)
{
    FilterRecord p;
    p.kind = kind;
    return p;
}

FilterRecord blur(double x, double y, int32_t quality)
{
    FilterRecord p = ofKind(FilterRecord::kBlur);
    p.blurX = x;
    p.blurY = y;
    p.quality = quality;
    return p;
}

// Four pixels to the right, blurs of 4: a reach of 2 each way.
FilterRecord shadow(int32_t kind, bool twoSided = false, bool inner = false)
{
    FilterRecord p = ofKind(kind);
    p.distance = kind == FilterRecord::kGlow ? 0.0 : 4.0;
    p.twoSided = twoSided;
    p.inner = inner;
    return p;
}

FilterRecord convolution(int32_t x, int32_t y)
{
    FilterRecord p = ofKind(FilterRecord::kConvolution);
    p.matrixX = x;
    p.matrixY = y;
    p.matrix.assign(size_t(x * y), 1.0f);
    return p;
}

std::unique_ptr<BitmapFilter> make(const FilterRecord& p)
{
    std::unique_ptr<BitmapFilter> filter = BitmapFilter::create(p);
    EXPECT_NE(filter, nullptr) << p.kind;
    return filter;
}

TEST(BitmapFilterTest, KindsByIdTheirScriptKindsAndClasses)
{
    struct Case {
        int32_t id;
        int32_t scriptKind;
        std::string className;
    };
    const Case cases[] = {
        {0, 28, "zephyl.filters.DropShadowFilter"},      {1, 29, "zephyl.filters.BlurFilter"},
        {2, 30, "zephyl.filters.GlowFilter"},            {3, 31, "zephyl.filters.BevelFilter"},
        {4, 32, "zephyl.filters.GradientGlowFilter"},    {5, 34, "zephyl.filters.ConvolutionFilter"},
        {6, 35, "zephyl.filters.ColorMatrixFilter"},     {7, 33, "zephyl.filters.GradientBevelFilter"},
        {8, 36, "zephyl.filters.DisplacementMapFilter"}, {10, 0, "zephyl.filters.ShaderFilter"},
    };
    for (const Case& c : cases) {
        const std::unique_ptr<BitmapFilter> filter = make(ofKind(c.id));
        EXPECT_EQ(filter->filterId(), c.id);
        EXPECT_EQ(filter->scriptKind(), c.scriptKind) << c.id;
        EXPECT_EQ(filter->className(), c.className);
    }
    for (int32_t id : {9, 11, -1, 255})
        EXPECT_EQ(BitmapFilter::create(ofKind(id)), nullptr) << id;
}

TEST(BitmapFilterTest, EveryKindGrowsItsBounds)
{
    struct Case {
        const char* name;
        FilterRecord parameters;
        int32_t unit;
        double scale;
        SRECT grown;
    };
    const SRECT source{0, 100, 0, 50};
    const Case cases[] = {
        // (4 x 1.0 + 1) >> 1 = 2 and (2 x 1.0 + 1) >> 1 = 1, in twips.
        {"blur", blur(4, 2, 1), 20, 1.0, SRECT{-40, 140, -20, 70}},
        // Width (4 - 1) x 2 + 1 = 7: lrint(7 x 2.7 + 1) >> 1 = 10; a blur of 1
        // is width 1 at any scale, lrint(2.7 + 1) >> 1 = 2.
        {"blur, quality 3 at scale 2", blur(4, 1, 3), 1, 2.0, SRECT{-10, 110, -2, 52}},
        // Reach lrint(2.5) = 2; the shadow lies 4 to the right.
        {"drop shadow", shadow(FilterRecord::kDropShadow), 1, 1.0, SRECT{0, 106, -2, 52}},
        {"inner drop shadow", shadow(FilterRecord::kDropShadow, false, true), 1, 1.0, source},
        {"glow", shadow(FilterRecord::kGlow), 1, 1.0, SRECT{-2, 102, -2, 52}},
        {"bevel grows both ways", shadow(FilterRecord::kBevel, true), 1, 1.0, SRECT{-6, 106, -2, 52}},
        {"gradient glow", shadow(FilterRecord::kGradientGlow), 1, 1.0, SRECT{0, 106, -2, 52}},
        {"gradient bevel", shadow(FilterRecord::kGradientBevel, true), 2, 1.0, SRECT{-12, 112, -4, 54}},
        {"convolution 3 x 5", convolution(3, 5), 4, 1.0, SRECT{-4, 104, -8, 58}},
        {"convolution 0 x 3", convolution(0, 3), 1, 1.0, SRECT{0, 100, -1, 51}},
        {"colour matrix", ofKind(FilterRecord::kColorMatrix), 20, 1.0, source},
        {"displacement without a map", ofKind(FilterRecord::kDisplacementMap), 1, 1.0, source},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SRECT grown = make(c.parameters)->growBounds(source, source, c.unit, c.scale, c.scale);
        EXPECT_EQ(grown.xmin, c.grown.xmin);
        EXPECT_EQ(grown.xmax, c.grown.xmax);
        EXPECT_EQ(grown.ymin, c.grown.ymin);
        EXPECT_EQ(grown.ymax, c.grown.ymax);
    }
}

// A list of new filters.
struct ListOf : NodeList {
    ListOf(const std::vector<FilterRecord>& parameters)
    {
        for (const FilterRecord& p : parameters)
            append(make(p));
    }
};

TEST(BitmapFilterTest, ListsAreEqualFilterByFilterInOrder)
{
    const ListOf a({blur(4, 4, 1), convolution(3, 3)});
    const ListOf b({blur(4, 4, 1), convolution(3, 3)});
    const ListOf reversed({convolution(3, 3), blur(4, 4, 1)});
    const ListOf shorter({blur(4, 4, 1)});
    const ListOf otherBlur({blur(4, 5, 1), convolution(3, 3)});
    ListOf otherWeight({blur(4, 4, 1), convolution(3, 3)});
    otherWeight.tail()->parameters().matrix[4] = 2.0f;
    EXPECT_TRUE(NodeList::equals(a, a));
    EXPECT_TRUE(NodeList::equals(a, b));
    EXPECT_FALSE(NodeList::equals(a, reversed));
    EXPECT_FALSE(NodeList::equals(a, shorter));
    EXPECT_FALSE(NodeList::equals(a, otherBlur));
    EXPECT_FALSE(NodeList::equals(a, otherWeight));
    EXPECT_TRUE(NodeList::equals(NodeList(), NodeList()));
}

TEST(BitmapFilterTest, AClonedListIsItsOwn)
{
    const ListOf source({shadow(FilterRecord::kDropShadow), convolution(3, 3)});
    ListOf copy({blur(2, 2, 1)});
    copy.transferTo(source);
    ASSERT_EQ(copy.count(), 2);
    EXPECT_NE(copy.head(), source.head());
    EXPECT_TRUE(NodeList::equals(copy, source));
    EXPECT_EQ(copy.tail()->previousFilter(), copy.head());

    copy.tail()->parameters().matrix[0] = 5.0f;
    copy.head()->parameters().color = 0xff00ff00;
    EXPECT_EQ(source.tail()->parameters().matrix[0], 1.0f);
    EXPECT_EQ(source.head()->parameters().color, 0u);
    EXPECT_FALSE(NodeList::equals(copy, source));

    copy.transferTo(copy);
    EXPECT_EQ(copy.count(), 2);
    copy.clear();
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ(copy.head(), nullptr);
    EXPECT_EQ(copy.tail(), nullptr);
}

// Each kind's software kernel is reached through the filter: a grey square
// filtered into a fresh surface changes the pixels just outside it for the
// kinds that reach beyond their source, and the one inside it for the
// colour kinds; the shader filter has no software kernel here.
class BitmapFilterApplyTest : public PlayerFixture {};

TEST_F(BitmapFilterApplyTest, EveryKindsKernelRunsThroughTheFilter)
{
    constexpr int32_t kSide = 16;
    constexpr uint32_t kGrey = 0xff808080;
    constexpr uint32_t kUntouched = 0x01020304;
    FilterRecord halfAlpha = ofKind(FilterRecord::kColorMatrix);
    halfAlpha.colorMatrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0};
    FilterRecord dropShadow = shadow(FilterRecord::kDropShadow);
    dropShadow.color = 0xff000000;
    FilterRecord glow = shadow(FilterRecord::kGlow);
    glow.color = 0xffff0000;
    // Over the object, so that its edge pixels change.
    FilterRecord bevel = shadow(FilterRecord::kBevel, true);
    bevel.highlightColor = 0xffffffff;
    bevel.color = 0xff000000;
    bevel.onTop = true;
    FilterRecord gradient = shadow(FilterRecord::kGradientGlow);
    gradient.gradientCount = 2;
    gradient.gradientColors = {0x00ff0000, 0xffff0000};
    gradient.gradientRatios = {0, 255};
    struct Case {
        const char* name;
        FilterRecord parameters;
        bool applies;
        // A pixel whose value the filter changes.
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {"blur", blur(4, 4, 1), true, 3, 8},
        {"drop shadow", dropShadow, true, 12, 8},
        {"glow", glow, true, 3, 8},
        {"bevel", bevel, true, 4, 8},
        {"gradient glow", gradient, true, 12, 8},
        {"convolution", convolution(3, 3), true, 4, 8},
        {"colour matrix", halfAlpha, true, 8, 8},
        {"shader", ofKind(FilterRecord::kShader), false, 8, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeapBitmapSurface source(sharedSurfaceLock(), kSide, kSide, kPlatformPremultiplied32, 0x100);
        HeapBitmapSurface destination(sharedSurfaceLock(), kSide, kSide, kPlatformPremultiplied32, 0x100);
        ASSERT_TRUE(source.createContext());
        ASSERT_TRUE(destination.createContext());
        const SRECT whole{0, kSide, 0, kSide};
        PlatformBitmap::fillRect(&source, whole, 0);
        PlatformBitmap::fillRect(&source, SRECT{4, 12, 4, 12}, kGrey);
        PlatformBitmap::fillRect(&destination, whole, kUntouched);
        const std::unique_ptr<BitmapFilter> filter = make(c.parameters);
        EXPECT_EQ(filter->apply(*player, source, whole, destination, whole, whole, 1.0, 1.0), c.applies);
        if (!c.applies)
            continue;
        ASSERT_TRUE(destination.lock(nullptr));
        ASSERT_TRUE(source.lock(nullptr));
        const uint32_t before = *reinterpret_cast<uint32_t*>(source.mappedAddress(c.x, c.y));
        const uint32_t after = *reinterpret_cast<uint32_t*>(destination.mappedAddress(c.x, c.y));
        source.unlock(false);
        destination.unlock(true);
        EXPECT_NE(after, kUntouched) << std::hex << after;
        EXPECT_NE(after, before) << std::hex << after;
    }
}

// A blur spreads its source over the destination rectangle grown by its
// reach: the pixels around the source are drawn, and its alpha is kept but
// for each pass's rounding down. Where the grown area leaves the
// destination, the blur is run whole and the part inside kept.
TEST_F(BitmapFilterApplyTest, ABlurReachesPastItsSourceIntoTheGrownArea)
{
    // A blur of 8 at quality 2 grows by 9 pixels each way; its two passes
    // reach 7.
    constexpr int32_t kReach = 9;
    constexpr int32_t kSource = 8;
    constexpr int32_t kGrown = kSource + 2 * kReach;
    const std::unique_ptr<BitmapFilter> filter = make(blur(8, 8, 2));
    HeapBitmapSurface source(sharedSurfaceLock(), kSource, kSource, kPlatformPremultiplied32, 0x100);
    ASSERT_TRUE(source.createContext());
    const SRECT all{0, kSource, 0, kSource};
    PlatformBitmap::fillRect(&source, all, 0xffffffff);
    const SRECT grownRect = filter->growBounds(all, all, 1, 1.0, 1.0);
    ASSERT_EQ(grownRect.xmin, -kReach);
    ASSERT_EQ(grownRect.xmax, kSource + kReach);

    auto blurredInto = [&](int32_t side, const SRECT& at) {
        HeapBitmapSurface destination(sharedSurfaceLock(), side, side, kPlatformPremultiplied32, 0x100);
        EXPECT_TRUE(destination.createContext());
        PlatformBitmap::fillRect(&destination, SRECT{0, side, 0, side}, 0);
        EXPECT_TRUE(filter->apply(*player, source, all, destination, at, all, 1.0, 1.0));
        std::vector<uint32_t> pixels;
        EXPECT_TRUE(destination.lock(nullptr));
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                pixels.push_back(*reinterpret_cast<uint32_t*>(destination.mappedAddress(x, y)));
        destination.unlock(false);
        return pixels;
    };
    const std::vector<uint32_t> whole = blurredInto(kGrown, SRECT{kReach, kReach + kSource, kReach, kReach + kSource});
    int64_t alpha = 0;
    for (uint32_t pixel : whole)
        alpha += pixel >> 24;
    EXPECT_LE(alpha, int64_t(kSource * kSource) * 255);
    EXPECT_GE(alpha, int64_t(kSource * kSource) * 255 - 2 * 2 * int64_t(kGrown) * kGrown);
    // Beside the source, above it and at its corner.
    for (auto [x, y] : {std::pair{kReach - 3, kGrown / 2}, {kGrown / 2, kReach - 3}, {kReach - 2, kReach - 2}})
        EXPECT_GT(whole[size_t(y * kGrown + x)] >> 24, 0u) << x << "," << y;
    EXPECT_EQ(whole[0], 0u);

    // The source's own rectangle only: the middle of the whole result.
    const std::vector<uint32_t> cut = blurredInto(kSource, all);
    for (int32_t y = 0; y < kSource; ++y)
        for (int32_t x = 0; x < kSource; ++x)
            EXPECT_EQ(cut[size_t(y * kSource + x)], whole[size_t((y + kReach) * kGrown + x + kReach)]) << x << "," << y;
}

// The destructor clears the filter's own dispatch word, and leaves the word
// the language's virtual calls go through, at the start of the object.
TEST(BitmapFilterTest, ADestroyedFilterHoldsNoDispatchWord)
{
    BitmapFilter* filter = make(blur(4, 4, 1)).release();
    auto* bytes = reinterpret_cast<unsigned char*>(filter);
    const size_t at = size_t(static_cast<const unsigned char*>(filter->dispatchWord()) - bytes);
    ASSERT_GE(at, sizeof(void*));
    const auto isZero = [&](size_t from) {
        for (size_t i = from; i < from + sizeof(void*); ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    };
    EXPECT_FALSE(isZero(at));
    filter->~BitmapFilter();
    EXPECT_TRUE(isZero(at));
    EXPECT_FALSE(isZero(0));
    ::operator delete(filter);
}

} // namespace bitmap_filter_test
} // namespace coreplayer
