// The accelerometer turns its axes with the stage: a turn of the stage
// reaches the window showing it, whose rotation notice has the source read
// the first player's stage orientation again.

#include <gtest/gtest.h>

#include "host/foundation/NotificationCenter.h"
#include "host/view/HeadlessView.h"
#include "platform/ios/CTStageView.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "platform/ios/sensors/CTAccelerometerEventSource.h"
#include "platform/ios/stage/CTUtilities.h"
#include "player/display/DisplayList.h"
#include "tests/player/core/sensors/SensorSourceFixture.h"
#include "vm/gc/SpinLock.h"

namespace vyr {
namespace {

TVgc::SpinLock g_turningViewLock;

class StageOrientationTest : public CTPlayerTest {};

TEST_F(StageOrientationTest, TheAccelerometerFollowsTheFirstPlayersStageOnTheViewsRotationNotice)
{
    int32_t notices = 0;
    host::NotificationCenter& center = host::NotificationCenter::current();
    const int32_t observer = center.addObserver(
        CTUtilities::kViewDidRotateNotification, [](void* count, const void*) { ++*static_cast<int32_t*>(count); },
        &notices);
    auto* source =
        static_cast<CTAccelerometerEventSource*>(coreplayer::DeviceServices::current().getAccelerometerSource());
    EXPECT_EQ(source->orientation(), 1) << "no stage shown: the default";
    host::HeadlessView window;
    window.resize(64, 32);
    CTStageView view(window, g_turningViewLock);
    coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
    list->attachView(&view);
    player->setMainDisplayList(list);
    coreplayer::FakeSensorObject object(100, player);
    source->addSensorObject(&object, coreplayer::SensorEventSource::Registration::kCounted);
    const struct {
        int32_t stage;
        int32_t notices;
    } cases[] = {{3, 1}, {3, 1}, {4, 2}, {2, 3}, {0, 4}, {1, 5}};
    for (const auto& c : cases) {
        view.setStageOrientation(c.stage);
        EXPECT_EQ(source->orientation(), c.stage);
        EXPECT_EQ(notices, c.notices) << "the same orientation again tells nothing: " << c.stage;
    }
    source->removeSensorObject(&object);
    player->setMainDisplayList(nullptr);
    list->attachView(nullptr);
    center.removeObserver(observer);
}

// The root view's size reaches the player in points: a size that exchanges
// the last one's sides turns the window showing the main display list, and
// the stage's view with it; any other size leaves the window as it is.
TEST_F(StageOrientationTest, AViewSizeThatTurnsTheLastOneTurnsTheWindow)
{
    host::HeadlessView window;
    window.resize(64, 32);
    CTStageView view(window, g_turningViewLock);
    coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
    list->attachView(&view);
    player->setMainDisplayList(list);
    const struct {
        int32_t width;
        int32_t height;
        int32_t windowWidth;
        int32_t windowHeight;
    } cases[] = {
        {667, 375, 64, 32}, // the first size: the layout's
        {375, 667, 32, 64}, // a quarter turn
        {375, 667, 32, 64}, // the same size again
        {667, 375, 64, 32}, // back
        {400, 300, 64, 32}, // another shape
        {300, 300, 64, 32}, // a square turns nothing
    };
    for (const auto& c : cases) {
        player->setViewSize(c.width, c.height);
        EXPECT_EQ(window.width(), c.windowWidth) << c.width << "x" << c.height;
        EXPECT_EQ(window.height(), c.windowHeight) << c.width << "x" << c.height;
        const coreplayer::SRECT content = view.contentRect();
        EXPECT_EQ(content.xmax - content.xmin, c.windowWidth) << "the stage's view follows its window";
    }
    player->setMainDisplayList(nullptr);
    list->attachView(nullptr);
}

} // namespace
} // namespace vyr
