// A cached object's filter list run by the GPU renderer's passes on Mesa
// against the same list run by the software kernels through the cache's
// chain and composited at its place: every kind alone and in lists of two,
// the GPU frame within the bounds a GPU frame keeps to its software frame.
// Each frame is judged over black, where colour shows, and over white,
// where what the filters did to alpha shows.

#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/eagl/EaglContext.h"
#include "player/core/PlayerFixture.h"
#include "player/display/RenderTarget.h"
#include "player/gpu/GlTableSource.h"
#include "player/gpu/renderer/GLRenderer.h"
#include "player/render/bitmap/BitmapCache.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/cache/CacheSurfaceHost.h"
#include "player/render/cache/CacheValidationHost.h"
#include "player/render/filters/BitmapFilter.h"
#include "player/render/surface/HeapBitmapSurface.h"
#include "player/render/surface/SurfaceLock.h"
#include "tests/platform/ios/GpuFrameComparison.h"
#include "tests/player/gpu/filters/FilterFixture.h"
#include "tests/player/gpu/renderer/RendererDoubles.h"

namespace coreplayer {
namespace {

using vyr::gpu_comparison::FrameBounds;
using vyr::gpu_comparison::FrameMeasure;
using vyr::gpu_comparison::PixelArea;

constexpr int32_t kScreen = 160;
constexpr int32_t kChainSide = 64;
// Where the object's surface lies on the screen.
constexpr int32_t kPlace = 48;
// The angle of a shadow 3 pixels across and 4 down at distance 5.
constexpr double kThreeAcrossFourDown = 0.927295218;

class SoftwareHosts final : public CacheSurfaceHost, public CacheValidationHost {
public:
    std::unique_ptr<PlatformBitmap> createCacheSurface(int32_t width, int32_t height, uint32_t format,
                                                       uint32_t flags) override
    {
        auto surface = std::make_unique<HeapBitmapSurface>(sharedSurfaceLock(), width, height, format, flags | 0x100);
        return surface->createContext() ? std::move(surface) : nullptr;
    }
    BitmapCache* bitmapCache() override { return &cache; }
    bool drawsWithGpu() const override { return false; }
    bool bitmapSizeAllowed(int32_t width, int32_t height) override { return width >= 0 && height >= 0; }
    int32_t swfVersion() override { return 10; }
    void sendWarning(int32_t, const char*, const char*) override {}

    BitmapCache cache;
};

std::vector<uint32_t> surfacePixels(PlatformBitmap& surface)
{
    std::vector<uint32_t> out;
    EXPECT_TRUE(surface.lock(nullptr));
    for (int32_t y = 0; y < surface.height(); ++y)
        for (int32_t x = 0; x < surface.width(); ++x)
            out.push_back(*reinterpret_cast<uint32_t*>(surface.mappedAddress(x, y)));
    surface.unlock(false);
    return out;
}

// The kinds by id, each with parameters that reach past the object and
// change what lies inside it. Offsets fall on whole pixels (3 across and 4
// down), where the GPU places them; the software samples between pixels
// for any other.
std::vector<FilterRecord> everyKind(BitmapDataCore* map)
{
    std::vector<FilterRecord> kinds(9);
    kinds[0].kind = FilterRecord::kDropShadow;
    kinds[0].color = 0xff000080;
    kinds[0].distance = 5.0;
    kinds[0].angle = kThreeAcrossFourDown;
    kinds[0].blurX = kinds[0].blurY = 6.0;
    kinds[1].kind = FilterRecord::kBlur;
    kinds[1].blurX = 8.0;
    kinds[1].blurY = 3.0;
    kinds[2].kind = FilterRecord::kGlow;
    kinds[2].color = 0xffff0000;
    kinds[2].inner = true;
    kinds[3].kind = FilterRecord::kBevel;
    kinds[3].highlightColor = 0xffffffff;
    kinds[3].color = 0xff000000;
    kinds[3].distance = 5.0;
    kinds[3].angle = kThreeAcrossFourDown;
    kinds[3].twoSided = true;
    kinds[3].inner = true;
    for (int32_t i : {4, 7}) {
        FilterRecord& gradient = kinds[size_t(i)];
        gradient.kind = i == 4 ? FilterRecord::kGradientGlow : FilterRecord::kGradientBevel;
        gradient.twoSided = i == 7;
        gradient.distance = 5.0;
        gradient.angle = kThreeAcrossFourDown;
        gradient.gradientCount = 3;
        gradient.gradientRatios = {0, 128, 255};
        // The glow fades out where it ends; the bevel leaves flat areas.
        gradient.gradientColors = i == 4 ? std::array<uint32_t, FilterRecord::kMaxGradientEntries>{0, 0x80ff0000, 0xffffff00}
                                         : std::array<uint32_t, FilterRecord::kMaxGradientEntries>{0xff000000, 0, 0xffffff00};
    }
    kinds[5].kind = FilterRecord::kConvolution;
    kinds[5].matrixX = kinds[5].matrixY = 3;
    // Weighted towards the right and down, so that a turned kernel shows.
    kinds[5].matrix = {0, 1, 0, 1, 2, 2, 0, 1, 1};
    kinds[5].divisor = 8.0f;
    kinds[6].kind = FilterRecord::kColorMatrix;
    kinds[6].colorMatrix = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 1, 0};
    kinds[8].kind = FilterRecord::kDisplacementMap;
    kinds[8].map = map;
    kinds[8].componentX = FilterRecord::kRed;
    kinds[8].componentY = FilterRecord::kGreen;
    kinds[8].scaleX = kinds[8].scaleY = 12.0f;
    kinds[8].mode = FilterRecord::kClamp;
    return kinds;
}

class GpuFilterChainTest : public PlayerFixture, public GlTableSource {
public:
    const host::GlApi& gl() override { return context->gl(); }

protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        host::GraphicsError error;
        context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        ASSERT_TRUE(host::EaglContext::setCurrent(context.get(), &error));
        screen.emplace(context->gl(), kScreen, kScreen);
        display.layer = &*screen;
        renderer = std::make_unique<GLRenderer>(display);
        ASSERT_TRUE(renderer->initialize());
        renderer->setSuperSampling(1);
        parent = RenderTarget::create(nullptr, 0);
        map = new BitmapDataCore(*player, kChainSide, kChainSide, false, 0xff40c0a0, true);
        // The map moves the right half of the object one way and the left
        // half the other.
        PlatformBitmap::fillRect(map->surface(), SRECT{kChainSide / 2, kChainSide, 0, kChainSide}, 0xffc060a0);
    }
    void TearDown() override
    {
        if (target)
            target->release();
        if (parent)
            parent->release();
        if (map)
            map->removeBinding(nullptr);
        renderer.reset();
        screen.reset();
        if (context) {
            host::GraphicsError error;
            host::EaglContext::setCurrent(nullptr, &error);
        }
        PlayerFixture::TearDown();
    }

    // The object's cache at the screen's place, its unfiltered surface a
    // square and a half-transparent band on transparency, the list's
    // filters in order.
    void cacheObject(const std::vector<FilterRecord>& list)
    {
        if (target)
            target->release();
        target = BitmapCacheTarget::create(nullptr, &hosts, nullptr, false);
        for (const FilterRecord& filter : list)
            target->filterList().append(BitmapFilter::create(filter));
        BitmapCacheTarget::CacheParameters p;
        p.flags = RenderTarget::kCacheAsBitmap | RenderTarget::kFilters;
        target->setParameters(p);
        BitmapCacheTarget::RenderRecord record;
        record.matrix.tx = record.matrix.ty = kPlace;
        SRECT bounds{kPlace, kPlace + kChainSide, kPlace, kPlace + kChainSide};
        target->computeCacheBounds(record, bounds, 1, 10, 1.0, 1.0);
        BitmapCacheTarget::Validation v{hosts, *parent};
        target->validate(v, record);
        ASSERT_TRUE(target->ensureSurfaces(*parent, 2, false, true, true, 0x4101, 0x2101));
        PlatformBitmap* unfiltered = target->unfilteredSurface();
        PlatformBitmap::fillRect(unfiltered, SRECT{0, kChainSide, 0, kChainSide}, 0);
        PlatformBitmap::fillRect(unfiltered, SRECT{14, 46, 10, 42}, 0xffc04020);
        PlatformBitmap::fillRect(unfiltered, SRECT{6, 58, 48, 56}, 0x80402010);
    }

    // The software frame: the chain's surface composited at its place
    // over the background, as 0xffRRGGBB.
    scene::Picture softwareFrame(uint32_t background)
    {
        HeapBitmapSurface frame(sharedSurfaceLock(), kScreen, kScreen, kPlatformPremultiplied32, 0x100);
        EXPECT_TRUE(frame.createContext());
        PlatformBitmap::fillRect(&frame, SRECT{0, kScreen, 0, kScreen}, background);
        EXPECT_TRUE(target->applyFilters(*player, 1.0, 1.0));
        EXPECT_TRUE(target->compositeByCopy(frame, SRECT{0, kScreen, 0, kScreen}, 1));
        return scene::Picture{kScreen, kScreen, surfacePixels(frame)};
    }

    // The GPU frame: the renderer's passes over the unfiltered surface,
    // the last drawn at the object's place over the background.
    scene::Picture gpuFrame(uint32_t background)
    {
        const SRECT all{0, kScreen, 0, kScreen};
        EXPECT_TRUE(renderer->beginFrameAndClear(&all, 1, background));
        // Uploaded as a drawn target holds it: the last row first.
        FilterImage unfiltered{kChainSide, kChainSide, surfacePixels(*target->unfilteredSurface())};
        for (int32_t y = 0; y < kChainSide / 2; ++y)
            std::swap_ranges(unfiltered.pixels.begin() + y * kChainSide, unfiltered.pixels.begin() + (y + 1) * kChainSide,
                             unfiltered.pixels.end() - (y + 1) * kChainSide);
        FilterInputTexture source(*renderer, unfiltered);
        EXPECT_TRUE(renderer->applyFilters(source, SRECT{0, kChainSide, 0, kChainSide},
                                           SRECT{kPlace, kPlace + kChainSide, kPlace, kPlace + kChainSide},
                                           target->filterList(), nullptr, 1.0f, 1.0f));
        renderer->endFrame();
        const std::vector<uint32_t> rows = screen->pixels();
        scene::Picture picture{kScreen, kScreen, {}};
        for (int32_t y = kScreen - 1; y >= 0; --y)
            for (int32_t x = 0; x < kScreen; ++x)
                picture.pixels.push_back(0xff000000 | rows[size_t(y * kScreen + x)] >> 8);
        return picture;
    }

    // Both frames over both backgrounds within the bounds.
    void expectAlike(const std::string& name, const FrameBounds& bounds)
    {
        SCOPED_TRACE(name);
        for (uint32_t background : {0xff000000u, 0xffffffffu}) {
            const scene::Picture software = softwareFrame(background);
            const scene::Picture gpu = gpuFrame(background);
            const FrameMeasure m = vyr::gpu_comparison::measureFrame(gpu, software, software,
                                                                     PixelArea{0, 0, kScreen, kScreen}, bounds);
            EXPECT_TRUE(vyr::gpu_comparison::withinBounds(m, bounds))
                << std::hex << "over " << background << std::dec << ": interior " << m.interiorMax << " at "
                << m.interiorX << "," << m.interiorY << ", edge " << m.edgeMax << " at " << m.edgeX << ","
                << m.edgeY << ", mean " << m.edgeMean << ", sums " << m.channelSumMax;
        }
    }

    std::shared_ptr<host::EaglContext> context;
    std::vector<std::string> log;
    RecordingRendererHost display{*this, log};
    std::optional<ScreenLayer> screen;
    std::unique_ptr<GLRenderer> renderer;
    SoftwareHosts hosts;
    RenderTarget* parent = nullptr;
    BitmapCacheTarget* target = nullptr;
    BitmapDataCore* map = nullptr;
};

TEST_F(GpuFilterChainTest, EveryKindAloneDrawsItsSoftwareFrame)
{
    for (const FilterRecord& kind : everyKind(map)) {
        cacheObject({kind});
        expectAlike("kind " + std::to_string(kind.kind), vyr::gpu_comparison::kFilterBounds);
    }
}

// Each kind first, the next kind by id after it, so that every kind reads
// another's output once and is read once.
TEST_F(GpuFilterChainTest, ListsOfTwoDrawTheirSoftwareFrames)
{
    const std::vector<FilterRecord> kinds = everyKind(map);
    for (size_t i = 0; i < kinds.size(); ++i) {
        const FilterRecord& second = kinds[(i + 1) % kinds.size()];
        cacheObject({kinds[i], second});
        expectAlike("kinds " + std::to_string(kinds[i].kind) + " then " + std::to_string(second.kind),
                    vyr::gpu_comparison::kFilterBounds);
    }
}

// A convolution over an object that fills its surface to the edges reads
// beyond them: the edge's own pixels where it clamps, else its colour,
// and sums the ring it grows the object by the same way, as the software
// does.
TEST_F(GpuFilterChainTest, AConvolutionReadsBeyondItsObjectsEdgesAsTheSoftwareDoes)
{
    struct Case {
        const char* name;
        bool clamp;
        uint32_t colour;
        bool preserveAlpha;
        float bias;
    };
    const Case cases[] = {
        {"clamped", true, 0, true, 0.0f},
        {"clamped, alpha summed, biased", true, 0, false, 8.0f},
        {"opaque blue beyond", false, 0xff0000ff, true, 0.0f},
        {"opaque blue beyond, alpha summed", false, 0xff0000ff, false, 0.0f},
        {"transparent beyond, biased", false, 0, false, 8.0f},
    };
    for (const Case& c : cases) {
        FilterRecord record;
        record.kind = FilterRecord::kConvolution;
        record.matrixX = record.matrixY = 3;
        record.matrix = {0, 1, 0, 1, 2, 2, 0, 1, 1};
        record.divisor = 8.0f;
        record.clamp = c.clamp;
        record.defaultColor = c.colour;
        record.preserveAlpha = c.preserveAlpha;
        record.bias = c.bias;
        cacheObject({record});
        PlatformBitmap* unfiltered = target->unfilteredSurface();
        PlatformBitmap::fillRect(unfiltered, SRECT{0, kChainSide, 0, kChainSide}, 0xffc04020);
        PlatformBitmap::fillRect(unfiltered, SRECT{0, kChainSide, 0, 8}, 0x80402010);
        PlatformBitmap::fillRect(unfiltered, SRECT{kChainSide - 8, kChainSide, 0, kChainSide}, 0xff20a040);
        expectAlike(c.name, vyr::gpu_comparison::kFilterBounds);
    }
}

// The blur, the drop shadow and the glow at qualities 2 and 3, narrow to
// wide, within the bounds of the GPU's Gaussian curve.
TEST_F(GpuFilterChainTest, HigherQualitiesBlurAsGaussiansDo)
{
    for (int32_t kind : {FilterRecord::kBlur, FilterRecord::kDropShadow, FilterRecord::kGlow}) {
        for (int32_t quality : {2, 3}) {
            for (double blur : {5.0, 20.0}) {
                FilterRecord record;
                record.kind = kind;
                record.quality = quality;
                record.blurX = blur;
                record.blurY = blur / 2;
                record.color = 0xff000080;
                record.distance = kind == FilterRecord::kDropShadow ? 5.0 : 0.0;
                record.angle = kThreeAcrossFourDown;
                cacheObject({record});
                expectAlike("kind " + std::to_string(kind) + ", quality " + std::to_string(quality) + ", blur " +
                                std::to_string(int(blur)),
                            vyr::gpu_comparison::kGaussianBlurBounds);
            }
        }
    }
}

} // namespace
} // namespace coreplayer
