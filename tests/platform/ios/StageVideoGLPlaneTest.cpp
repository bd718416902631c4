// Sorenson frames fed to the first stage video's placeholder reach the
// screen through the GL display contexts on Mesa. In the direct render
// mode the context offers its one plane: the script stage hands out the
// view's StageVideo, script sets its viewport, the decoding component asks
// the placeholder's view for a plane and gets the context's, the view gives
// it back to the context, which draws it below the stage, and the stage's
// background leaves its rectangle clear; each presented frame shows the
// picture in the viewport as ffmpeg decodes it, its chroma interpolated.
// In the gpu render mode the context draws its plane into the renderer's
// frame after the clear; with software video forced the view keeps a
// software plane, which the GPU renderer draws under the stage.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/display/ScriptStageRoutes.h"
#include "api/display/StageVideoObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "host/eagl/EaglContext.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/GLContextStage.h"
#include "platform/ios/GLDirectDisplayContext.h"
#include "platform/ios/GLGpuDisplayContext.h"
#include "platform/ios/GLQueuedVideoPlane.h"
#include "platform/ios/gl/EAGLPlatform.h"
#include "platform/ios/media/SorensonSparkKit.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/media/component/SorensonComponent.h"
#include "player/view/NullViewClient.h"
#include "player/view/SoftwareVideoPlane.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "tests/VideoPictureCompare.h"
#include "tests/api/SandboxedTreeFixture.h"
#include "tests/platform/ios/GLStageDoubles.h"
#include "tests/platform/ios/StageVideoPlaceholder.h"
#include "tests/player/media/video/VideoFixtures.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer::api::gl_plane_test {
namespace {

using razuvez::Atom;

TVgc::SpinLock g_glPlaneLock;

constexpr int32_t kPictureWidth = 72;
constexpr int32_t kPictureHeight = 40;
constexpr int32_t kStageWidth = 550;
constexpr int32_t kStageHeight = 400;
constexpr uint32_t kStageColour = 0x336699;
// Where script puts the stage video, in stage pixels.
constexpr SRECT kViewport{40, 40 + kPictureWidth, 30, 30 + kPictureHeight};

// The presented frames' pixels as 0xAARRGGBB words, the first row first.
class PresentedFrames : public host::EaglFrameSink {
public:
    void frameReady(const uint32_t* pixels, int32_t width, int32_t height) override
    {
        last.assign(pixels, pixels + size_t(width) * size_t(height));
        this->width = width;
        ++count;
    }
    uint32_t at(int32_t x, int32_t y) const { return last[size_t(y) * size_t(width) + size_t(x)]; }

    std::vector<uint32_t> last;
    int32_t width = 0;
    int32_t count = 0;
};

// The display host of the stage: the player's view places the planes.
class PlaneHost : public vyr::gl_stage::StageHost {
public:
    VideoPlaneOwner* videoPlaneOwner() override { return owner; }
    VideoPlaneOwner* owner = nullptr;
};

// The stage view's client as the shell's is in the direct and gpu render
// modes: one GL context of the mode drawing the stage view through the
// context's stage.
class DirectClient : public NullViewClient {
public:
    DirectClient(View* view, CorePlayer* player, vyr::CTStageView& stageView, vyr::GLDisplayHost& host,
                 vyr::EAGLSurfaceSource& surfaces)
        : NullViewClient(view), m_player(player), m_host(host), m_surfaces(surfaces), m_glStage(stageView)
    {
    }
    bool canPaint() override { return true; }
    bool paintFinished() override { return true; }
    void getContentPixelSize(SRECT& out) override { out = SRECT{0, kStageWidth, 0, kStageHeight}; }
    void getDisplayPixelSize(SRECT& out) override { out = SRECT{0, kStageWidth, 0, kStageHeight}; }
    std::unique_ptr<DisplayContext> createDisplayContext(int32_t, uint32_t, const SRECT& size, const SRECT&) override
    {
        auto platform = std::make_unique<vyr::EAGLPlatform>(m_player, m_surfaces);
        std::unique_ptr<vyr::GLDisplayContext> made;
        if (gpu)
            made = std::make_unique<vyr::GLGpuDisplayContext>(m_host, std::move(platform), size.xmax - size.xmin,
                                                              size.ymax - size.ymin);
        else
            made = std::make_unique<vyr::GLDirectDisplayContext>(m_host, std::move(platform), size.xmax - size.xmin,
                                                                 size.ymax - size.ymin, &m_glStage);
        if (!made->setUp())
            return nullptr;
        made->setStageView(&m_glStage);
        m_glStage.setContext(made.get());
        return made;
    }
    void displayContextGoing(DisplayContext* context) override
    {
        if (context == static_cast<DisplayContext*>(m_glStage.context()))
            m_glStage.setContext(nullptr);
    }

    // The gpu render mode's context, else the direct one's.
    bool gpu = false;

private:
    CorePlayer* m_player;
    vyr::GLDisplayHost& m_host;
    vyr::EAGLSurfaceSource& m_surfaces;
    vyr::GLContextStage m_glStage;
};

class StageVideoGLPlaneTest : public SandboxedTreeFixture {
protected:
    CorePlayer* makePlayer() override { return stagePlayer = new vyr::gl_stage::StagePlayer(globals.get(), gc, nullptr); }
    void SetUp() override
    {
        SandboxedTreeFixture::SetUp();
        host::GraphicsError error;
        surfaces.context = host::EaglContext::create(host::EaglContext::Api::kGles2, &error);
        if (!surfaces.context)
            GTEST_SKIP() << "EGL cannot make an OpenGL ES 2 context";
        surfaces.layer.setFrameSink(&frames);
        GLDrawableConfig& surface = stagePlayer->surface;
        surface.width = kStageWidth;
        surface.height = kStageHeight;
        surface.visible = true;
        surface.redBits = surface.greenBits = surface.blueBits = surface.alphaBits = 8;
        displayHost.background = kStageColour;
        SorensonKit::install(&kit);
        loadTreeMovie();
        movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
        ASSERT_NO_FATAL_FAILURE(showLoadedTree());
        list = movie->displayList();
        list->setRootMovie(movie);
        list->setBackgroundColor(int32_t(kStageColour), DisplayList::kAnyPriority);
        window.resize(kStageWidth, kStageHeight);
        stageView.emplace(window, g_glPlaneLock);
        razuvez::VmObject* made = core->stage();
        stage = (made ? made : hold(core->createStageObject(treeCode(), list)))->toAtom();
        player->setRenderMode(CorePlayer::kRenderDirect);
        playerView.emplace(player, list);
        displayHost.owner = &*playerView;
        auto madeClient = std::make_unique<DirectClient>(&*playerView, player, *stageView, displayHost, surfaces);
        client = madeClient.get();
        playerView->setViewClient(std::move(madeClient));
        playerView->setStageEventRoutes(&ScriptStageRoutes::instance());
        scriptWindow = new (player->gc()) Window(player, &*playerView, nullptr);
    }
    void TearDown() override
    {
        if (component) {
            component->releaseDisplay(&placeholder);
            placeholder.core.setPixelSource(nullptr);
        }
        if (playerView) {
            playerView->clearStageVideos();
            playerView->setStageEventRoutes(nullptr);
            scriptWindow->forgetView();
            playerView.reset();
        }
        if (list)
            list->attachView(nullptr);
        SorensonKit::install(nullptr);
        globals->forceSoftwareVideo = false;
        host::GraphicsError error;
        host::EaglContext::setCurrent(nullptr, &error);
        SandboxedTreeFixture::TearDown();
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // The first stage video over the viewport, and the Sorenson component
    // feeding its placeholder; after the view's first frame.
    template <class Plane>
    StageVideoObject* feedFirstStageVideo()
    {
        const Atom first = get(get(stage, "stageVideos"), "0");
        auto* video = static_cast<StageVideoObject*>(razuvez::atomObject(first));
        if (!video || !video->placeholder)
            return nullptr;
        {
            CodeContextScope scope(core, treeCode());
            razuvez::CompiledFrame frame(ownMethodEnv(toplevel, classes::zephyl_display_Stage,
                                                      methods::zephyl_display_Stage_fullScreenSourceRect_get));
            const Atom viewport = RectangleObject::construct(frame, kViewport.xmin, kViewport.ymin, kPictureWidth,
                                                             kPictureHeight);
            toplevel->setPublicProperty(first, core->internCString("viewPort"), viewport);
        }
        output = std::make_unique<StageVideoOutput<Plane>>(*video);
        placeholderView = std::make_unique<PlaceholderView<Plane>>(log, *playerView, *output);
        component = new SorensonComponent(player);
        placeholder.core.setPixelSource(component);
        placeholder.width = kPictureWidth;
        placeholder.height = kPictureHeight;
        placeholder.stageVideo = true;
        placeholder.viewOf = placeholderView.get();
        return video;
    }
    // The presented frame's pixels in the viewport, rows 1 to 4 left out
    // when skipMarker, and the judge's of the same rows.
    double viewportPsnr(const std::vector<uint32_t>& expected, size_t picture, bool skipMarker)
    {
        std::vector<uint32_t> shown;
        std::vector<uint32_t> judged;
        for (int32_t row = 0; row < kPictureHeight; ++row) {
            if (skipMarker && row >= 1 && row <= 4)
                continue;
            for (int32_t column = 0; column < kPictureWidth; ++column) {
                shown.push_back(frames.at(kViewport.xmin + column, kViewport.ymin + row));
                judged.push_back(expected[(picture * kPictureHeight + size_t(row)) * kPictureWidth + size_t(column)]);
            }
        }
        return videotest::psnr(shown.data(), judged.data(), shown.size());
    }

    vyr::gl_stage::StagePlayer* stagePlayer = nullptr;
    PlaneHost displayHost;
    vyr::gl_stage::StageSurfaces surfaces{kStageWidth, kStageHeight};
    PresentedFrames frames;
    SorensonSparkKit kit;
    host::HeadlessView window;
    std::optional<vyr::CTStageView> stageView;
    DisplayList* list = nullptr;
    Atom stage = razuvez::nullObjectAtom;
    std::optional<View> playerView;
    Window* scriptWindow = nullptr;
    OutputLog log;
    DirectClient* client = nullptr;
    // Made once the stage video is known; they outlive the component.
    std::unique_ptr<StageVideoEntry> output;
    std::unique_ptr<RecordingView> placeholderView;
    RecordingDisplay placeholder;
    SorensonComponent* component = nullptr;
};

TEST_F(StageVideoGLPlaneTest, SorensonFramesShowBelowTheStageThroughTheContextsPlane)
{
    playerView->render();
    ASSERT_NE(playerView->displayContext(), nullptr);
    ASSERT_EQ(playerView->stageVideoPlaneLimit(), 1) << "the direct context's one plane";
    StageVideoObject* video = feedFirstStageVideo<vyr::GLQueuedVideoPlane>();
    ASSERT_NE(video, nullptr);

    const std::vector<testing::FlvVideoTag> tags = testing::flvVideoTags("sorenson-72x40.flv");
    // The plane's chroma texture is sampled bilinearly: ffmpeg's decoding
    // with its chroma interpolated so is the judge.
    const std::vector<uint32_t> expected = videotest::referencePictures444(
        testing::readFixture("sorenson-72x40-444.yuv"), kPictureWidth, kPictureHeight);
    ASSERT_EQ(expected.size(), tags.size() * kPictureWidth * kPictureHeight);
    for (size_t i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& body = tags[i].body;
        ASSERT_TRUE(component->decodeFrame(&placeholder, body.data() + 1, int32_t(body.size() - 1)));
        ASSERT_NE(video->plane, nullptr) << "the component's plane shows the stage video";
        const int32_t presented = frames.count;
        list->invalidateStage();
        ASSERT_TRUE(playerView->render());
        EXPECT_EQ(playerView->keptVideoPlane(), nullptr) << "the context took it";
        ASSERT_GT(frames.count, presented);
        EXPECT_EQ(frames.at(kViewport.xmin - 1, kViewport.ymin), 0xff000000 | kStageColour) << "the stage around it";
        EXPECT_EQ(frames.at(kViewport.xmax, kViewport.ymax - 1), 0xff000000 | kStageColour);
        const double measured = viewportPsnr(expected, i, false);
        RecordProperty("psnr_" + std::to_string(i), std::to_string(measured));
        EXPECT_GE(measured, 35.0);
    }
}

// The gpu render mode's context offers its plane too, and draws it into the
// renderer's frame after the clear, the stage drawn over it.
TEST_F(StageVideoGLPlaneTest, SorensonFramesShowThroughTheGpuContextsPlaneInTheRenderersFrame)
{
    client->gpu = true;
    player->setRenderMode(CorePlayer::kRenderGpu);
    playerView->render();
    ASSERT_NE(playerView->displayContext(), nullptr);
    ASSERT_NE(list->getGPURenderer(), nullptr);
    ASSERT_EQ(playerView->stageVideoPlaneLimit(), 1);
    StageVideoObject* video = feedFirstStageVideo<vyr::GLQueuedVideoPlane>();
    ASSERT_NE(video, nullptr);

    const std::vector<testing::FlvVideoTag> tags = testing::flvVideoTags("sorenson-72x40.flv");
    const std::vector<uint32_t> expected = videotest::referencePictures444(
        testing::readFixture("sorenson-72x40-444.yuv"), kPictureWidth, kPictureHeight);
    for (size_t i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& body = tags[i].body;
        ASSERT_TRUE(component->decodeFrame(&placeholder, body.data() + 1, int32_t(body.size() - 1)));
        ASSERT_NE(video->plane, nullptr);
        const int32_t presented = frames.count;
        list->invalidateStage();
        ASSERT_TRUE(playerView->render());
        EXPECT_EQ(playerView->keptVideoPlane(), nullptr) << "the context took it";
        ASSERT_GT(frames.count, presented);
        EXPECT_EQ(frames.at(kViewport.xmin - 1, kViewport.ymin), 0xff000000 | kStageColour) << "the stage around it";
        const double measured = viewportPsnr(expected, i, false);
        RecordProperty("gpu_plane_psnr_" + std::to_string(i), std::to_string(measured));
        EXPECT_GE(measured, 35.0);
    }
}

// With software video forced
// the view keeps the software plane, and the GPU renderer draws its picture
// under the stage, the forced video's marker in rows 1 to 4.
TEST_F(StageVideoGLPlaneTest, SorensonFramesShowThroughTheSoftwarePlaneTheGpuRendererDraws)
{
    globals->forceSoftwareVideo = true;
    client->gpu = true;
    player->setRenderMode(CorePlayer::kRenderGpu);
    playerView->render();
    ASSERT_NE(playerView->displayContext(), nullptr);
    ASSERT_NE(list->getGPURenderer(), nullptr);
    StageVideoObject* video = feedFirstStageVideo<SoftwareVideoPlane>();
    ASSERT_NE(video, nullptr);

    const std::vector<testing::FlvVideoTag> tags = testing::flvVideoTags("sorenson-72x40.flv");
    const std::vector<uint32_t> expected =
        videotest::referencePictures(testing::readFixture("sorenson-72x40.yuv"), kPictureWidth, kPictureHeight);
    for (size_t i = 0; i < tags.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& body = tags[i].body;
        ASSERT_TRUE(component->decodeFrame(&placeholder, body.data() + 1, int32_t(body.size() - 1)));
        ASSERT_NE(video->plane, nullptr);
        const int32_t presented = frames.count;
        list->invalidateStage();
        ASSERT_TRUE(playerView->render());
        EXPECT_EQ(playerView->keptVideoPlane(), video->plane) << "kept by the view";
        ASSERT_GT(frames.count, presented);
        EXPECT_EQ(frames.at(kViewport.xmin + 1, kViewport.ymin + 1), 0xff0000ffu) << "the forced video's marker";
        EXPECT_EQ(frames.at(kViewport.xmin - 1, kViewport.ymin), 0xff000000 | kStageColour) << "the stage around it";
        const double measured = viewportPsnr(expected, i, true);
        RecordProperty("gpu_psnr_" + std::to_string(i), std::to_string(measured));
        EXPECT_GE(measured, 35.0);
    }
}

} // namespace
} // namespace coreplayer::api::gl_plane_test
