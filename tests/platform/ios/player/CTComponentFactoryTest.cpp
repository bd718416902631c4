#include <gtest/gtest.h>

#include <memory>

#include "platform/ios/player/CTComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/OwnedGCFixture.h"

namespace vyr {
namespace {

class FactoryTestGlobals : public coreplayer::PlatformGlobals {
public:
    coreplayer::CorePlayer* createPlatformPlayer(TVgc::GC*) override { return nullptr; }
};

class CTComponentFactoryTest : public TVgc::OwnedGCFixture {};

TEST_F(CTComponentFactoryTest, ThePlayersDragManagerSupportsNoDragAndNoDropAction)
{
    TVgc::GCThreadScope scope(gc);
    FactoryTestGlobals globals;
    std::unique_ptr<coreplayer::CorePlayer> player(new coreplayer::CorePlayer(&globals, gc, nullptr));
    player->setComponentFactory(new CTComponentFactory());
    coreplayer::DragManager* manager = player->dragManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->draggingSupported());
    manager->setAllowedActions(coreplayer::kDragActionCopy | coreplayer::kDragActionMove);
    manager->acceptDragDrop(coreplayer::kDragActionCopy);
    EXPECT_EQ(manager->dropAction(), coreplayer::kDragActionNone);
}

} // namespace
} // namespace vyr
