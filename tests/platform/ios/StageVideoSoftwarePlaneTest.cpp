// Sorenson frames fed to the first stage video's placeholder reach the
// stage's pixels through the software plane: the script stage hands out its
// view's StageVideo, script sets its viewport, the decoding component asks
// the placeholder's view for a plane and attaches it to the stage video, the
// view places it, and the display list painted in software shows each
// picture in the viewport as ffmpeg decodes it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/display/ScriptStageRoutes.h"
#include "api/library/ApiScriptSupport.h"
#include "api/display/StageVideoObject.h"
#include "api/geom/RectangleObject.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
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
#include "tests/player/media/component/ComponentDoubles.h"
#include "tests/player/media/video/VideoFixtures.h"
#include "tests/platform/ios/StageVideoPlaceholder.h"
#include "vm/gc/SpinLock.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Static storage, so the lock outlives each fixture's stage view, which is built on it.
TVgc::SpinLock g_stageVideoPlaneLock;

// The script's viewport has the same 72 by 40 size as the picture, so one picture pixel falls on
// one window pixel and the two can be compared without scaling.
constexpr int32_t kPictureWidth = 72;
constexpr int32_t kPictureHeight = 40;
constexpr int32_t kStageWidth = 550;
constexpr int32_t kStageHeight = 400;
// The blue of the forced software video marker, as the window shows it.
constexpr uint32_t kMarkerBlue = 0xff0000ffu;
// Where script puts the stage video, in stage pixels.
constexpr SRECT kViewport{40, 40 + kPictureWidth, 30, 30 + kPictureHeight};

class WindowClient : public NullViewClient {
public:
    using NullViewClient::NullViewClient;
    // SRECT lists xmin, xmax, ymin, ymax; the size reported here has to agree with the
    // window.resize call in SetUp.
    void getContentPixelSize(SRECT& out) override { out = SRECT{0, kStageWidth, 0, kStageHeight}; }
};

// Joins two views over one display list: stageView paints the list into the headless window, while
// playerView serves script's stage videos and makes the planes.
class StageVideoSoftwarePlaneTest : public SandboxedTreeFixture {
protected:
    void SetUp() override
    {
        SandboxedTreeFixture::SetUp();
        SorensonKit::install(&kit);
        loadTreeMovie();
        movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
        ASSERT_NO_FATAL_FAILURE(showLoadedTree());
        list = movie->displayList();
        list->setRootMovie(movie);
        window.resize(kStageWidth, kStageHeight);
        stageView.emplace(window, g_stageVideoPlaneLock);
        list->attachView(&*stageView);
        list->applyViewResize(DisplayList::kResizeOnly);
        // Loading the movie may already have made the stage object; it is reused then, and created
        // over the same display list otherwise.
        razuvez::VmObject* made = core->stage();
        stage = (made ? made : hold(core->createStageObject(treeCode(), list)))->toAtom();
        // Brings up the blue marker that the test looks for; TearDown clears the flag again.
        globals->forceSoftwareVideo = true;
        playerView.emplace(player, list);
        playerView->setViewClient(std::make_unique<WindowClient>(&*playerView));
        playerView->setStageEventRoutes(&ScriptStageRoutes::instance());
        scriptWindow = new (player->gc()) Window(player, &*playerView, nullptr);
    }
    void TearDown() override
    {
        // Still null when the test stopped before making the component. The display is released
        // first, while the plane, the view and the output it refers to all exist.
        if (component) {
            component->releaseDisplay(&placeholder);
            placeholder.core.setPixelSource(nullptr);
        }
        if (playerView) {
            playerView->clearStageVideos();
            playerView->setStageEventRoutes(nullptr);
            // The window is allocated on the player's collector and can outlast the view, so it
            // must drop its pointer before the view is destroyed.
            scriptWindow->forgetView();
            playerView.reset();
        }
        // The list came with the movie and would otherwise keep a pointer to stageView, a member
        // of this fixture.
        list->attachView(nullptr);
        globals->forceSoftwareVideo = false;
        SorensonKit::install(nullptr);
        SandboxedTreeFixture::TearDown();
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    SorensonSparkKit kit;
    host::HeadlessView window;
    std::optional<vyr::CTStageView> stageView;
    DisplayList* list = nullptr;
    Atom stage = razuvez::nullObjectAtom;
    // Optional so that TearDown can destroy the view before the base fixture takes down the player
    // it was built on.
    std::optional<View> playerView;
    Window* scriptWindow = nullptr;
    OutputLog log;
    // Made once the stage video is known; they outlive the component.
    std::optional<StageVideoOutput<SoftwareVideoPlane>> output;
    std::optional<PlaceholderView<SoftwareVideoPlane>> placeholderView;
    RecordingDisplay placeholder;
    SorensonComponent* component = nullptr;
};

TEST_F(StageVideoSoftwarePlaneTest, SorensonFramesShowInTheViewportAsFfmpegDecodesThem)
{
    const Atom first = get(get(stage, "stageVideos"), "0");
    auto* video = static_cast<StageVideoObject*>(razuvez::atomObject(first));
    ASSERT_NE(video, nullptr);
    ASSERT_NE(video->placeholder, nullptr);
    {
        // Makes the movie's code the current caller while the rectangle is built and assigned, as
        // if its own script did so.
        CodeContextScope scope(core, treeCode());
        // Building a rectangle needs a calling frame; this one borrows the environment of a Stage
        // getter, which is not itself called.
        razuvez::CompiledFrame frame(ownMethodEnv(toplevel, classes::zephyl_display_Stage,
                                                  methods::zephyl_display_Stage_fullScreenSourceRect_get));
        // Takes x, y, width and height, here 40, 30, 72, 40, whereas kViewport holds edges: 40 to
        // 112 across and 30 to 70 down.
        const Atom viewport = RectangleObject::construct(frame, kViewport.xmin, kViewport.ymin, kPictureWidth,
                                                         kPictureHeight);
        toplevel->setPublicProperty(first, core->internCString("viewPort"), viewport);
    }

    // The output comes first because the placeholder's view stores its address as its one entry.
    output.emplace(*video);
    placeholderView.emplace(log, *playerView, *output);
    component = new SorensonComponent(player);
    placeholder.core.setPixelSource(component);
    placeholder.width = kPictureWidth;
    placeholder.height = kPictureHeight;
    placeholder.stageVideo = true;
    // Plane requests reach playerView through this view's createPlane, so the plane the component
    // gets is one that playerView itself made.
    placeholder.viewOf = &*placeholderView;

    const std::vector<testing::FlvVideoTag> frames = testing::flvVideoTags("sorenson-72x40.flv");
    const std::vector<uint32_t> expected =
        videotest::referencePictures(testing::readFixture("sorenson-72x40.yuv"), kPictureWidth, kPictureHeight);
    // One reference picture of 72 * 40 = 2880 pixels for each tag; this also keeps the indexing
    // into expected below within bounds.
    ASSERT_EQ(expected.size(), frames.size() * kPictureWidth * kPictureHeight);
    // The order matters: Sorenson inter frames are predicted from the picture before them, so no
    // tag can be skipped or decoded alone.
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& body = frames[i].body;
        // The first byte of an FLV video tag's body holds the frame type and codec id; the decoder
        // is given only what follows it.
        ASSERT_TRUE(component->decodeFrame(&placeholder, body.data() + 1, int32_t(body.size() - 1)));
        ASSERT_NE(video->plane, nullptr) << "the component's plane shows the stage video";
        playerView->updateStageVideos();
        EXPECT_EQ(playerView->keptVideoPlane(), video->plane) << "kept by the view, no context taking it";
        // Starts at the origin and reaches past the stage's far edges, so every pass repaints the
        // viewport whatever the list holds to be changed.
        list->invalidateRegion(SRECT{0, kStageWidth * 4, 0, kStageHeight * 4});
        list->renderFrame();

        // Rows 1 to 4 carry the marker of forced software video; the
        // picture is judged on the others.
        EXPECT_EQ(window.pixel(kViewport.xmin + 1, kViewport.ymin + 1), kMarkerBlue);
        // xmax is exclusive: 112 - 2 is picture column 70. With the check above, this samples the
        // marker's first and last rows near opposite ends.
        EXPECT_EQ(window.pixel(kViewport.xmax - 2, kViewport.ymin + 4), kMarkerBlue);
        std::vector<uint32_t> shown;
        std::vector<uint32_t> decoded;
        for (int32_t row = 0; row < kPictureHeight; ++row) {
            if (row >= 1 && row <= 4)
                continue;
            for (int32_t column = 0; column < kPictureWidth; ++column) {
                shown.push_back(window.pixel(kViewport.xmin + column, kViewport.ymin + row));
                // The reference pictures lie end to end. For frame 1, row 5, column 3 the index is
                // (1 * 40 + 5) * 72 + 3 = 3243.
                decoded.push_back(expected[(i * kPictureHeight + size_t(row)) * kPictureWidth + size_t(column)]);
            }
        }
        // Compares 36 rows of 72, or 2592 pixels, for each frame separately, so a bad frame cannot
        // hide in an average over the clip.
        const double measured = videotest::psnr(shown.data(), decoded.data(), shown.size());
        RecordProperty("psnr_" + std::to_string(i), std::to_string(measured));
        // Leaves room for small decoding and colour differences: with a peak of 255, 35 dB is a
        // root mean square error of about 4.5 levels.
        EXPECT_GE(measured, 35.0);
    }
}

} // namespace
} // namespace coreplayer::api
