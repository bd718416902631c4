// Sorenson frames of a stream shown through a software stage video plane:
// the component of the codec uploads each picture into the plane's ring,
// the view keeps the plane, and the display list painted in software shows
// the picture in the plane's viewport of the window, as ffmpeg decodes it.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/media/SorensonSparkKit.h"
#include "player/core/PlayerFixture.h"
#include "player/display/DisplayList.h"
#include "player/media/component/SorensonComponent.h"
#include "player/render/bitmap/SBitmapCore.h"
#include "player/view/NullViewClient.h"
#include "player/view/SoftwareVideoPlane.h"
#include "player/view/View.h"
#include "tests/VideoPictureCompare.h"
#include "tests/player/media/component/ComponentDoubles.h"
#include "tests/player/media/video/VideoFixtures.h"
#include "vm/gc/SpinLock.h"

namespace vyr {
namespace {

using coreplayer::SRECT;

TVgc::SpinLock g_planeVideoLock;

constexpr int32_t kVideoWidth = 72;
constexpr int32_t kVideoHeight = 40;
constexpr int32_t kStageWidth = 128;
constexpr int32_t kStageHeight = 64;
// Where the stage video's viewport lies in the window.
constexpr SRECT kViewport{20, 20 + kVideoWidth, 12, 12 + kVideoHeight};

// A client whose content fills the window.
class StageClient : public coreplayer::NullViewClient {
public:
    using NullViewClient::NullViewClient;
    void getContentPixelSize(SRECT& out) override { out = SRECT{0, kStageWidth, 0, kStageHeight}; }
};

// The placeholder's view as the component sees it: it has a renderer, so the
// component asks it for a plane, and the view makes a software one.
class PlaneMakingView : public coreplayer::RecordingView {
public:
    using RecordingView::RecordingView;
    coreplayer::VideoPlane* createPlane() override
    {
        made = static_cast<coreplayer::SoftwareVideoPlane*>(view->createVideoPlane());
        return made;
    }
    coreplayer::View* view = nullptr;
    coreplayer::SoftwareVideoPlane* made = nullptr;
};

class SoftwarePlaneVideoTest : public coreplayer::PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        coreplayer::SorensonKit::install(&kit);
        window.resize(kStageWidth, kStageHeight);
        list = hold(coreplayer::DisplayList::create(player));
        list->setBackgroundColor(0x000080, coreplayer::DisplayList::kAnyPriority);
        view = std::make_unique<coreplayer::View>(player, list);
        view->setViewClient(std::make_unique<StageClient>(view.get()));
        placeholderView.view = view.get();
        stageView = std::make_unique<CTStageView>(window, g_planeVideoLock);
        list->attachView(stageView.get());
        component = new coreplayer::SorensonComponent(player);
        display.core.setPixelSource(component);
        display.width = kVideoWidth;
        display.height = kVideoHeight;
        display.stageVideo = true;
        display.viewOf = &placeholderView;
        placeholderView.entries.push_back(&entry);
    }
    void TearDown() override
    {
        component->releaseDisplay(&display);
        display.core.setPixelSource(nullptr);
        list->attachView(nullptr);
        stageView.reset();
        view.reset();
        coreplayer::SorensonKit::install(nullptr);
        PlayerFixture::TearDown();
    }

    coreplayer::SorensonSparkKit kit;
    host::HeadlessView window;
    coreplayer::DisplayList* list = nullptr;
    std::unique_ptr<coreplayer::View> view;
    std::unique_ptr<CTStageView> stageView;
    coreplayer::OutputLog log;
    PlaneMakingView placeholderView{log};
    coreplayer::RecordingEntry entry;
    coreplayer::RecordingDisplay display;
    coreplayer::SorensonComponent* component = nullptr;
};

TEST_F(SoftwarePlaneVideoTest, EachFrameShowsInTheViewportAsFfmpegDecodesIt)
{
    const std::vector<coreplayer::testing::FlvVideoTag> frames = coreplayer::testing::flvVideoTags("sorenson-72x40.flv");
    const std::vector<uint32_t> expected =
        videotest::referencePictures(coreplayer::testing::readFixture("sorenson-72x40.yuv"), kVideoWidth, kVideoHeight);
    ASSERT_EQ(expected.size(), frames.size() * kVideoWidth * kVideoHeight);
    for (size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        const std::vector<uint8_t>& body = frames[i].body;
        ASSERT_TRUE(component->decodeFrame(&display, body.data() + 1, int32_t(body.size() - 1)));
        coreplayer::SoftwareVideoPlane* plane = placeholderView.made;
        ASSERT_NE(plane, nullptr) << "the component asked the view for a plane";
        ASSERT_EQ(entry.plane(), plane) << "and the stage video shows it";
        if (i == 0) {
            // What the view's stage video update does with the entry's plane.
            plane->setViewport(kViewport);
            view->keepVideoPlane(plane);
        }
        plane->updatePlacement(false, true);
        list->invalidateRegion(SRECT{0, kStageWidth * 2, 0, kStageHeight * 2});
        list->renderFrame();

        std::vector<uint32_t> shown;
        for (int32_t y = kViewport.ymin; y < kViewport.ymax; ++y)
            for (int32_t x = kViewport.xmin; x < kViewport.xmax; ++x)
                shown.push_back(window.pixel(x, y));
        const double measured = videotest::psnr(shown.data(), &expected[i * kVideoWidth * kVideoHeight], shown.size());
        RecordProperty("psnr_" + std::to_string(i), std::to_string(measured));
        EXPECT_GE(measured, 35.0);
        EXPECT_EQ(window.pixel(kViewport.xmin - 1, kViewport.ymin), 0xff000080u) << "the stage around it";
        EXPECT_EQ(window.pixel(kViewport.xmax, kViewport.ymax - 1), 0xff000080u);
    }
    view->keepVideoPlane(nullptr);
}

} // namespace
} // namespace vyr
