// The renderer runs a display object's filters on Mesa: each filter gets
// its GPU object once and sits on the renderer's resource list while it
// holds it, the chain reads the object's texture and then the renderer's
// filter targets, and the last filter draws into the current target with
// the object's blend; a filter without a GPU object fails the chain before
// anything is drawn.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "player/gpu/filters/GpuFilter.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/gpu/renderer/GpuDrawState.h"
#include "player/render/filters/NodeList.h"
#include "tests/player/gpu/filters/FilterFixture.h"
#include "tests/player/gpu/glsl/GlslContextFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {

constexpr int32_t kScreenSize = 32;
// 0xRRGGBBAA as read back.
constexpr uint32_t kGreenScreen = 0x00ff00ff;

FilterRecord colourMatrix(std::array<float, 20> matrix)
{
    FilterRecord record;
    record.kind = FilterRecord::kColorMatrix;
    record.colorMatrix = matrix;
    return record;
}

class GLRendererFiltersTest : public GlslContextFixture {
protected:
    void SetUp() override
    {
        GlslContextFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        screen.emplace(context->gl(), kScreenSize, kScreenSize);
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display, draw);
        draw.renderer = renderer.get();
        ASSERT_TRUE(renderer->initialize());
        renderer->setSuperSampling(1);
    }
    void TearDown() override
    {
        records.clear();
        renderer.reset();
        screen.reset();
        GlslContextFixture::TearDown();
    }

    // A frame cleared to green, the filters drawn at (10, 10) from the top.
    bool filterOpaqueRed(const SRECT& sourceRect, const GpuDrawState* context = nullptr)
    {
        const SRECT all{0, kScreenSize, 0, kScreenSize};
        EXPECT_TRUE(renderer->beginFrameAndClear(&all, 1, 0xff00ff00));
        FilterImage red{8, 8, std::vector<uint32_t>(64, 0xffff0000)};
        FilterInputTexture source(*renderer, red);
        const bool applied = renderer->applyFilters(source, sourceRect, SRECT{10, 18, 10, 18}, records, context, 1.0f, 1.0f);
        renderer->endFrame();
        return applied;
    }
    // Column x, row y from the top.
    uint32_t at(int32_t x, int32_t y) const { return screen->pixel(x, kScreenSize - 1 - y); }

    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    PaintingDrawHalf draw{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
    void add(const FilterRecord& parameters) { records.append(BitmapFilter::create(parameters)); }

    NodeList records;
};

TEST_F(GLRendererFiltersTest, TheChainEndsInTheCurrentTargetBlendedOverIt)
{
    // Red and blue exchanged, then half the alpha.
    add(colourMatrix({0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0}));
    add(colourMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0}));
    ASSERT_TRUE(filterOpaqueRed(SRECT{0, 8, 0, 8}));
    const uint32_t blended = at(12, 12);
    EXPECT_EQ(blended >> 24, 0u) << std::hex << blended;
    EXPECT_NEAR(double((blended >> 16) & 0xff), 128.0, 1.0) << std::hex << blended;
    EXPECT_NEAR(double((blended >> 8) & 0xff), 128.0, 1.0) << std::hex << blended;
    for (auto [x, y] : {std::pair{9, 12}, {18, 12}, {12, 9}, {12, 18}})
        EXPECT_EQ(at(x, y), kGreenScreen) << x << "," << y;

    // The filters keep their objects for the next frame.
    const FilterGpuObject* first = records.head()->gpuResource();
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(filterOpaqueRed(SRECT{0, 8, 0, 8}));
    EXPECT_EQ(records.head()->gpuResource(), first);
    EXPECT_NEAR(double((at(12, 12) >> 16) & 0xff), 128.0, 1.0);
}

// A filter holding an object is on the renderer's list; a lost context
// takes the objects and the filters leave the list, to be made again at
// their next use; a filter deleted first leaves the list itself.
TEST_F(GLRendererFiltersTest, FiltersHoldTheirObjectsOnTheRenderersList)
{
    add(colourMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    add(colourMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0.5f, 0}));
    ASSERT_TRUE(filterOpaqueRed(SRECT{0, 8, 0, 8}));
    BitmapFilter* head = records.head();
    BitmapFilter* tail = records.tail();
    EXPECT_EQ(head->list(), renderer.get());
    EXPECT_EQ(tail->list(), renderer.get());

    renderer->releaseAll();
    EXPECT_EQ(head->gpuResource(), nullptr);
    EXPECT_EQ(head->list(), nullptr);
    EXPECT_EQ(tail->list(), nullptr);

    ASSERT_TRUE(filterOpaqueRed(SRECT{0, 8, 0, 8}));
    EXPECT_NE(head->gpuResource(), nullptr);
    EXPECT_NEAR(double((at(12, 12) >> 16) & 0xff), 128.0, 1.0);
    const void* gone[] = {static_cast<GLResourceNode*>(head), static_cast<GLResourceNode*>(tail)};
    records.clear();
    for (const GLResourceNode* node = renderer->head(); node; node = node->next())
        for (const void* filter : gone)
            EXPECT_NE(static_cast<const void*>(node), filter);
}

TEST_F(GLRendererFiltersTest, TheLastPassTakesTheObjectsColourTransform)
{
    struct Case {
        const char* name;
        ColorTransform transform;
        uint32_t expected;
    };
    ColorTransform halfAlpha;
    halfAlpha.flags = 1;
    halfAlpha.alpha.multiplier = 128;
    ColorTransform toBlue;
    toBlue.flags = 3;
    toBlue.red.multiplier = 0;
    toBlue.blue.offset = 255;
    const Case cases[] = {{"alpha only", halfAlpha, 0x808000ff}, {"multipliers and offsets", toBlue, 0x0000feff}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        records.clear();
        add(colourMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
        GpuDrawState context;
        context.colorTransform = c.transform;
        ASSERT_TRUE(filterOpaqueRed(SRECT{0, 8, 0, 8}, &context));
        const uint32_t pixel = at(12, 12);
        for (int32_t shift = 8; shift < 32; shift += 8)
            EXPECT_NEAR(double((pixel >> shift) & 0xff), double((c.expected >> shift) & 0xff), 1.0)
                << std::hex << pixel;
    }
}

TEST_F(GLRendererFiltersTest, AFilterWithoutAGpuObjectFailsTheChain)
{
    auto shader = [] {
        FilterRecord record;
        record.kind = FilterRecord::kShader;
        return record;
    };
    auto identity = [] { return colourMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}); };
    for (bool shaderFirst : {true, false}) {
        records.clear();
        add(shaderFirst ? shader() : identity());
        add(shaderFirst ? identity() : shader());
        EXPECT_FALSE(filterOpaqueRed(SRECT{0, 8, 0, 8})) << shaderFirst;
        EXPECT_EQ(at(12, 12), kGreenScreen) << shaderFirst;
    }
}

TEST_F(GLRendererFiltersTest, AnEmptySourceSucceedsWithoutDrawing)
{
    add(colourMatrix({1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0}));
    EXPECT_TRUE(filterOpaqueRed(SRECT{}));
    EXPECT_EQ(at(12, 12), kGreenScreen);
}

} // namespace
} // namespace coreplayer
