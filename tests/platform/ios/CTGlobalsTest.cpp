/*
 * Checks the process-wide state present after CTGlobals::install: the globals made by
 * PlatformGlobals::create, the current Nellymoser kit and the sound mixer. The mixer's life
 * follows the holds taken with acquire and release. Because this state outlives a test, the
 * fixture installs it each time and clears the configuration and factory before the heap goes.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/ios/CTGlobals.h"
#include "player/media/sound/NellymoserKit.h"
#include "player/media/sound/SoundMix.h"
#include "vm/gc/HeapFixture.h"

namespace vyr {
namespace {

class CTGlobalsTest : public TVgc::HeapFixture {
protected:
    void SetUp() override
    {
        HeapFixture::SetUp();
        CTGlobals::install();
    }
    void TearDown() override
    {
        CTGlobals::setTestAutomationConfiguration("");
        coreplayer::PlatformGlobals::installFactory(nullptr);
        HeapFixture::TearDown();
    }
};

TEST_F(CTGlobalsTest, GlobalsHoldTheAutomationConfigurationTheShellWasGiven)
{
    // The configuration is taken at creation, so globals made earlier keep the empty text.
    std::unique_ptr<coreplayer::PlatformGlobals> before(coreplayer::PlatformGlobals::create());
    CTGlobals::setTestAutomationConfiguration("{\"run\": 7}");
    std::unique_ptr<coreplayer::PlatformGlobals> after(coreplayer::PlatformGlobals::create());
    EXPECT_EQ(before->testAutomationConfiguration, "");
    EXPECT_EQ(after->testAutomationConfiguration, "{\"run\": 7}");
}

TEST_F(CTGlobalsTest, TheProcessMixerPlaysOnTheDeviceOutputAndEndsWithTheLastHold)
{
    EXPECT_NE(coreplayer::NellymoserKit::current(), nullptr);
    std::unique_ptr<coreplayer::PlatformGlobals> globals(coreplayer::PlatformGlobals::create());
    globals->acquire();
    coreplayer::SoundMix& mixer = coreplayer::SoundMix::ensureAudioOutput();
    ASSERT_NE(mixer.output(), nullptr);
    EXPECT_FALSE(mixer.output()->mayCloseWhenIdle());
    globals->acquire();
    // Two holds less one leaves one, so the mixer stays; the next release ends it.
    globals->release();
    EXPECT_EQ(coreplayer::SoundMix::processMixer(), &mixer);
    globals->release();
    EXPECT_EQ(coreplayer::SoundMix::processMixer(), nullptr);
}

} // namespace
} // namespace vyr
