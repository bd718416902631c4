#include "platform/ios/player/CTComponentFactory.h"

#include <gtest/gtest.h>

#include "WindowTestSupport.h"
#include "platform/ios/player/CTWindow.h"
#include "player/core/player/DragManager.h"
#include "player/view/View.h"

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

} // namespace
} // namespace vyr
