#include "platform/ios/player/CTComponentFactory.h"

#include <gtest/gtest.h>

#include <memory>

#include "WindowTestSupport.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/player/CTWindow.h"
#include "player/core/player/DisplayContext.h"
#include "player/core/player/DragManager.h"
#include "player/view/View.h"
#include "player/view/ViewClient.h"

namespace vyr {
namespace {

class CTComponentFactoryTest : public windowtest::WindowFixture {
protected:
    static void windowClosedForFactory(coreplayer::Window*) {}

    void SetUp() override
    {
        WindowFixture::SetUp();
        factory = new CTComponentFactory();
        player->setComponentFactory(factory);
    }

    // The player owns it.
    CTComponentFactory* factory = nullptr;
    coreplayer::View view{nullptr, nullptr};
};

TEST_F(CTComponentFactoryTest, ThePlayersDragManagerSupportsNoDragAndNoDropAction)
{
    coreplayer::DragManager* manager = player->dragManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->draggingSupported());
    manager->setAllowedActions(coreplayer::kDragActionCopy | coreplayer::kDragActionMove);
    manager->acceptDragDrop(coreplayer::kDragActionCopy);
    EXPECT_EQ(manager->dropAction(), coreplayer::kDragActionNone);
}

TEST_F(CTComponentFactoryTest, NativeWindowsAreStageWindowsGivenTheInstalledCloseCallback)
{
    factory->setWindowClosedCallback(&CTComponentFactoryTest::windowClosedForFactory);
    EXPECT_EQ(factory->makeNativeWindow(*player, &view), nullptr) << "no application around the windows yet";
    factory->setWindowHost(&*host);
    coreplayer::Window* window = factory->makeNativeWindow(*player, &view);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->view(), &view);
    EXPECT_EQ(window->closeCallback(), &CTComponentFactoryTest::windowClosedForFactory);
    EXPECT_EQ(window->player(), player);
}

TEST_F(CTComponentFactoryTest, AWorkersFactoryDrawsInMemoryOnlyWhenTheRenderModeAsItStoodIsNotGpu)
{
    struct Case {
        const char* renderMode;
        bool draws;
    };
    const Case cases[] = {{"cpu", true}, {"auto", true}, {"gpu", false}, {"direct", false}};
    for (const Case& c : cases) {
        CTPlayerConfiguration::overrideRenderMode(c.renderMode);
        std::unique_ptr<coreplayer::ComponentFactory> workerFactory(factory->createWorkerFactory());
        // A later change of the mode is not the worker's.
        CTPlayerConfiguration::overrideRenderMode(c.draws ? "gpu" : "cpu");
        ASSERT_NE(workerFactory, nullptr);
        coreplayer::View workerView{player, nullptr};
        coreplayer::Window* window = workerFactory->makeNativeWindow(*player, &workerView);
        ASSERT_NE(window, nullptr) << c.renderMode;
        window->open(coreplayer::WindowOptions{});
        std::unique_ptr<coreplayer::DisplayContext> context = workerView.client().createDisplayContext(
            0, 0, coreplayer::SRECT{0, 16, 0, 16}, coreplayer::SRECT{0, 16, 0, 16});
        EXPECT_EQ(context != nullptr, c.draws) << c.renderMode;
        if (context)
            EXPECT_EQ(context->surface()->format(), uint32_t(CTPlayerConfiguration::pixelFormat()));
    }
    CTPlayerConfiguration::overrideRenderMode("");
}

} // namespace
} // namespace vyr
