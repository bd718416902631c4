#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/player/CTPlayerFixture.h"
#include "platform/ios/player/PlatformCapabilities.h"
#include "platform/ios/player/StageSurfaceDescription.h"
#include "platform/ios/stage/CTUtilities.h"
#include "player/core/net/DebuggerConsole.h"
#include "player/core/player/GLDrawableConfig.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/core/player/MouseCursorManager.h"
#include "player/display/DisplayList.h"

namespace vyr {
namespace {

using coreplayer::StageSettings;

class CTPlayerPlatformTest : public CTPlayerTest {
protected:
    // A main display list for the commands that change one.
    coreplayer::DisplayList* makeMainDisplayList()
    {
        coreplayer::DisplayList* list = coreplayer::DisplayList::create(player);
        player->setMainDisplayList(list);
        return list;
    }
};

TEST_F(CTPlayerPlatformTest, ConstantOperationsAnswerAsThePhoneDoes)
{
    host::DeviceProfile pad = host::DeviceProfile::ofThisMachine();
    pad.idiom = host::DeviceProfile::kPad;
    const char* chosenPath = nullptr;
    coreplayer::ArrayList chosenPaths;
    const struct {
        const char* operation;
        std::function<int64_t()> answer;
        int64_t expected;
    } cases[] = {
        {"platformPlayer is the player itself", [&] { return int64_t(player->platformPlayer() == player); }, 1},
        {"createSharedGlContext", [&] { return int64_t(player->createSharedGlContext()); }, 0},
        {"setCursorVisible(false)", [&] { return int64_t(player->setCursorVisible(false)); }, 0},
        {"setCursorVisible(true)", [&] { return int64_t(player->setCursorVisible(true)); }, 0},
        {"dialogsOnThread", [&] { return int64_t(player->dialogsOnThread()); }, 0},
        {"openDialog", [&] { return int64_t(player->openDialog(1, true, "/tmp", "Open")); }, 0},
        {"directoryDialog", [&] { return int64_t(player->directoryDialog("Pick", "/tmp", &chosenPath)); }, 1},
        {"directoryDialog leaves the path", [&] { return int64_t(chosenPath != nullptr); }, 0},
        {"waitForOpenAnswer", [&] { return int64_t(player->waitForOpenAnswer()); }, 1},
        {"openAnswer leaves the paths", [&] { player->openAnswer(1, chosenPaths, true); return int64_t(chosenPaths.count()); }, 0},
        {"saveDialog", [&] { return int64_t(player->saveDialog("a.txt", "/tmp", "Save")); }, 0},
        {"waitForSaveAnswer", [&] { return int64_t(player->waitForSaveAnswer()); }, 0},
        {"saveTarget is none", [&] { return int64_t(player->saveTarget() != nullptr); }, 0},
        {"supportedInputModes", [&] { return int64_t(player->supportedInputModes()); }, 3},
        {"supportsApplicationExit", [&] { return int64_t(player->supportsApplicationExit()); }, 0},
        {"supportsWindows", [&] { return int64_t(player->supportsWindows()); }, 0},
        {"supportsAutoExit", [&] { return int64_t(player->supportsAutoExit()); }, 0},
        {"supportsDefaultApplication", [&] { return int64_t(player->supportsDefaultApplication()); }, 0},
        {"supportsStartAtLogin", [&] { return int64_t(player->supportsStartAtLogin()); }, 0},
        {"supportsFileCreator", [&] { return int64_t(player->supportsFileCreator()); }, 1},
        {"swfVersionLimit before the runtime", [&] { return int64_t(player->swfVersionLimit()); }, 0},
        {"supportsEncryptedLocalStore below SWF 15", [&] { return int64_t(player->supportsEncryptedLocalStore()); }, 0},
        {"supportsBrowseDialogs", [&] { return int64_t(player->supportsBrowseDialogs()); }, 0},
        {"supportsSocketAddresses", [&] { return int64_t(player->supportsSocketAddresses()); }, 1},
        {"supportsCursor", [&] { return int64_t(player->supportsCursor()); }, 0},
        {"allowsFullScreenMouseLock", [&] { return int64_t(player->allowsFullScreenMouseLock()); }, 1},
        {"physicalKeyboardType", [&] { return int64_t(player->physicalKeyboardType()); }, 0},
        {"hasVirtualKeyboard", [&] { return int64_t(player->hasVirtualKeyboard()); }, 1},
        {"mouseCursorKind", [&] { return int64_t(player->mouseCursorKind()); }, 0},
        {"the globals learn the input modes", [&] { return int64_t(globals->supportedInputModes()); }, 3},
        {"the base of relative URLs is \".\"", [&] { return int64_t(player->loading().baseUrlOverride == "."); }, 1},
        {"deviceClass of a phone", [&] { return int64_t(player->deviceClass()); }, 5},
        {"maxTouchPoints of a phone", [&] { return int64_t(player->maxTouchPoints()); }, 5},
        {"maxTouchPoints of a pad",
         [&] {
             host::DeviceProfile::install(&pad);
             const int32_t answer = player->maxTouchPoints();
             host::DeviceProfile::install(nullptr);
             return int64_t(answer);
         },
         11},
        {"escape leaves full screen",
         [&] { return int64_t(player->keyLeavesFullScreen(coreplayer::ZephylKey(19, true, false, false, false, false, false, false, false, 0))); },
         1},
        {"a character 19 does not",
         [&] { return int64_t(player->keyLeavesFullScreen(coreplayer::ZephylKey(19, false, false, false, false, false, false, false, false, 0))); },
         0},
        {"the cursor manager supports no cursor", [&] { return int64_t(player->mouseCursorManager()->supportsCursor()); }, 0},
        {"nor a native one", [&] { return int64_t(player->mouseCursorManager()->supportsNativeCursor()); }, 0},
        {"and takes any name without looking", [&] { return int64_t(player->mouseCursorManager()->setCursor("pointer")); }, 0},
        {"or none", [&] { return int64_t(player->mouseCursorManager()->setCursor(nullptr)); }, 0},
        {"leaving the cursor kind", [&] { return int64_t(player->mouseCursorKind()); }, 0},
        {"deviceClass of a pad",
         [&] {
             host::DeviceProfile::install(&pad);
             const int32_t answer = player->deviceClass();
             host::DeviceProfile::install(nullptr);
             return int64_t(answer);
         },
         11},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.answer(), c.expected) << c.operation;
}

TEST_F(CTPlayerPlatformTest, SandboxRefusalsReachTheConsoleAsTheMessagesNames)
{
    class TextConsole : public coreplayer::DebuggerConsole {
    public:
        void consoleMessage(int32_t, const char* text, const char*, const char*) override { texts.push_back(text ? text : "null"); }
        std::vector<std::string> texts;
    } console;
    player->seams().debuggerConsole = &console;
    player->reportDebuggerTrace("http://a.example/m.swf", "file:///etc/passwd", coreplayer::CorePlayer::kMessageLocalInbound);
    player->reportDebuggerTrace("file:///c/m.swf", "http://a.example/", coreplayer::CorePlayer::kMessageLocalOutbound);
    player->reportDebuggerTrace("http://a.example/m.swf", "javascript:x", coreplayer::CorePlayer::kMessageQuestionableScripting);
    player->seams().debuggerConsole = nullptr;
    EXPECT_EQ((std::vector<std::string>{"IDS_CONSOLE_SANDBOX", "IDS_CONSOLE_NOT_PERMITTED", "IDS_CONSOLE_LOCAL_INBOUND",
                  "IDS_CONSOLE_SANDBOX", "IDS_CONSOLE_NOT_PERMITTED", "IDS_CONSOLE_LOCAL_OUTBOUND", "IDS_CONSOLE_SANDBOX",
                  "IDS_CONSOLE_NOT_PERMITTED", "IDS_CONSOLE_QUESTIONABLE_SCRIPTING"}),
        console.texts);
}

TEST_F(CTPlayerPlatformTest, LocalizedTextsAreTheMessagesIdentifiers)
{
    const struct {
        int32_t id;
        const char* text;
    } cases[] = {
        {1, "IDS_CONSOLE_CASE"},
        {57, "IDS_CONSOLE_PREFIX_OK"},
        {101, "IDS_CONSOLE_USER_ACTION_REQUIRED"},
        {79, "IDS_<?>"},
        {0, "IDS_<?>"},
        {102, "IDS_<?>"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(player->localizedText(c.id), c.text) << c.id;
}

TEST_F(CTPlayerPlatformTest, SupportedGesturesAreMadeOnceInTheDevicesOrder)
{
    EXPECT_FALSE(player->inputState().supportedGestures) << "none before they are asked for";
    const std::vector<std::string> expected{"gestureZoom", "gesturePan", "gestureRotate", "gestureTwoFingerTap",
                                            "gestureSwipe"};
    player->fillSupportedGestures();
    ASSERT_TRUE(player->inputState().supportedGestures);
    EXPECT_EQ(*player->inputState().supportedGestures, expected);
    player->fillSupportedGestures();
    EXPECT_EQ(*player->inputState().supportedGestures, expected) << "a second call adds nothing";
}

TEST_F(CTPlayerPlatformTest, OnlyKeepAwakeDisablesTheIdleTimer)
{
    host::Application application({});
    host::Application::install(&application);
    const struct {
        int32_t mode;
        bool disabled;
    } steps[] = {{1, true}, {0, false}, {1, true}, {1, true}, {2, false}};
    for (const auto& step : steps) {
        player->displaySettings().systemIdleMode = step.mode;
        player->applyIdleMode();
        EXPECT_EQ(application.idleTimerDisabled(), step.disabled) << step.mode;
    }
    host::Application::install(nullptr);
}

// The device's values, through the player's component factory, replace the
// player's own in the record script reads.
TEST_F(CTPlayerPlatformTest, TheCapabilityRecordCarriesTheDevicesScreenInPixels)
{
    host::DeviceProfile tablet;
    tablet.screenWidth = 768;
    tablet.screenHeight = 1024;
    host::DeviceProfile::install(&tablet);
    const coreplayer::PlayerCapabilities values = coreplayer::PlayerCapabilities::of(*player);
    host::DeviceProfile::install(nullptr);
    const double scale = CTUtilities::scale();
    const std::pair<const char*, double> numbers[] = {
        {"screenResolutionX", 768 * scale}, {"screenResolutionY", 1024 * scale}, {"pixelAspectRatio", 1}};
    for (const auto& [name, expected] : numbers) {
        ASSERT_NE(values.find(name), nullptr) << name;
        EXPECT_EQ(values.find(name)->number, expected) << name;
    }
    EXPECT_EQ(values.find("cpuArchitecture")->text, "ARM");
    EXPECT_EQ(values.find("version")->text, "IOS 27,0,0,129") << "the player's own";
    EXPECT_EQ(values.find("screenDPI")->number, displayDensity()) << "the device's, not the player's 72";
}

// The whole server string of the stand-in device: the platform's fields
// follow the version, their blanks escaped and their commas kept.
TEST_F(CTPlayerPlatformTest, TheServerStringOfTheStandInDevice)
{
    // No movie yet: the older maker's name, as for content before SWF 9.
    EXPECT_EQ(player->buildServerString(),
              "A=t&SA=t&SV=t&EV=t&MP3=t&AE=t&VE=t&ACC=f&PR=f&SP=f&SB=f&DEB=f&V=IOS%2027%2C0%2C0%2C129"
              "&M=Tarnavel%20iOS&R=375x667&COL=color&AR=1&OS=iPhone%20OS%2012.0%20x86_64&ARCH=ARM&L=en&IME=false"
              "&PR32=true&PR64=false&LS=en&PT=Desktop&AVD=f&LFD=f&WD=t&TLS=t&ML=5.1&DP=163");
}

TEST_F(CTPlayerPlatformTest, SetActiveKeepsTheRequestAndDeactivatesThePlayer)
{
    coreplayer::DisplayList* list = makeMainDisplayList();
    player->setHasMainDisplayList(true);
    const coreplayer::SRECT shown{0, 200, 0, 100};
    list->showFocusRect(nullptr, shown);
    player->requestActive(true);
    EXPECT_TRUE(player->activeRequest());
    EXPECT_FALSE(list->focusRect().isEmpty()) << "activation keeps the focus";
    player->requestActive(false);
    EXPECT_FALSE(player->activeRequest());
    EXPECT_TRUE(list->focusRect().isEmpty()) << "deactivation puts the focus aside";
    EXPECT_EQ(list->focusRectToRestore().xmax, shown.xmax);
    player->setHasMainDisplayList(false);
    player->setMainDisplayList(nullptr);
}

TEST_F(CTPlayerPlatformTest, HostCommandsNeedThePrefixAndCountAsHandledUnlessTheyQuitOrExecute)
{
    const struct {
        const char* command;
        bool handled;
        bool quits;
    } cases[] = {
        {"VXCommand:quit", false, true},
        {" \tvxcommand:QUIT", false, true},
        {"VXCommand:exec", false, false},
        {"VXCOMMAND:Exec", false, false},
        {"VXCommand:fullscreen", true, false},
        {"VXCommand:trapAllKeys", true, false},
        {"VXCommand:allowscale", true, false},
        {"VXCommand:showmenu", true, false},
        {"VXCommand:launchRockets", true, false},
        {"VXCommand:quit2", true, false},
        {"quit", false, false},
        {"fscommand:quit", false, false},
        {"", false, false},
        {nullptr, false, false},
    };
    for (const auto& c : cases) {
        CTPlayer* fresh = static_cast<CTPlayer*>(globals->createPlatformPlayer(gc));
        const char* shown = c.command ? c.command : "(null)";
        EXPECT_EQ(fresh->handleVXCommand(c.command, "true"), c.handled) << shown;
        EXPECT_EQ(fresh->quitRequested(), c.quits) << shown;
        delete fresh;
    }
}

TEST_F(CTPlayerPlatformTest, AllowScaleAndShowMenuReadTheirArgumentAsABoolean)
{
    coreplayer::DisplayList* list = makeMainDisplayList();
    StageSettings& settings = list->stageSettings();
    settings.stageFlags = StageSettings::kExactFit | StageSettings::kAlignTop;
    const struct {
        const char* arguments;
        bool isTrue;
    } cases[] = {
        {"false", false}, {"1", true},   {"YES", true},   {"yes", true},  {"True", true}, {"0", false},
        {"2.5", true},    {"0.0", false}, {"no", false},  {"", false},    {nullptr, false}, {"1x", false},
    };
    for (const auto& c : cases) {
        const char* shown = c.arguments ? c.arguments : "(null)";
        ASSERT_TRUE(player->handleVXCommand("VXCommand:allowscale", c.arguments)) << shown;
        EXPECT_EQ(settings.stageFlags & StageSettings::kScaleModeMask,
                  c.isTrue ? StageSettings::kShowAll : StageSettings::kNoScale)
            << shown;
        EXPECT_EQ(settings.stageFlags & StageSettings::kAlignTop, StageSettings::kAlignTop) << "alignment kept";
        ASSERT_TRUE(player->handleVXCommand("VXCommand:showmenu", c.arguments)) << shown;
        EXPECT_EQ(settings.showDefaultContextMenu, c.isTrue) << shown;
    }
    player->setMainDisplayList(nullptr);
}

TEST_F(CTPlayerPlatformTest, TouchInputModeTakesAModeSharingABitWithTheSupportedOnes)
{
    const struct {
        int32_t mode;
        bool accepted;
        int32_t after;
    } steps[] = {{2, true, 2}, {4, false, 2}, {0, true, 0}, {1, true, 1}, {8, false, 1}, {5, true, 5}, {3, true, 3}};
    for (const auto& step : steps) {
        EXPECT_EQ(player->setInputMode(step.mode), step.accepted) << step.mode;
        EXPECT_EQ(player->inputMode(), step.after) << step.mode;
    }
}

TEST_F(CTPlayerPlatformTest, OpenedUrlsCarryTheRequestsVariablesOnce)
{
    const struct {
        const char* url;
        const char* data;
        const char* opened;
    } cases[] = {
        {"https://example.org/page", nullptr, "https://example.org/page"},
        {"https://example.org/page", "", "https://example.org/page"},
        {"https://example.org/page", "a=1&b=2", "https://example.org/page?a=1&b=2"},
        {"https://example.org/page?a=1&b=2", "a=1&b=2", "https://example.org/page?a=1&b=2"},
        {" \t\r\nhttp://example.org/", "q=x", "http://example.org/?q=x"},
        {"mailto:someone@example.org", nullptr, "mailto:someone@example.org"},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(player->openUrlInBrowser(c.url, c.data, "_blank")) << c.url;
    std::vector<std::string> expected;
    for (const auto& c : cases)
        expected.emplace_back(c.opened);
    EXPECT_EQ(opener.opened, expected);
}

TEST_F(CTPlayerPlatformTest, UrlsOfOtherSchemesAreNotOpened)
{
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "-display :1", "sms:123", ""})
        EXPECT_FALSE(player->openUrlInBrowser(url, nullptr, nullptr)) << url;
    EXPECT_FALSE(player->openUrlInBrowser(nullptr, "a=1", nullptr));
    EXPECT_TRUE(opener.opened.empty());
}

TEST_F(CTPlayerPlatformTest, RemoteNotificationStylesRegisterTheirTypesAndAnUnknownOneNothing)
{
    host::Application application({});
    host::Application::install(&application);
    EXPECT_EQ(player->supportedNotificationStyles(), (std::vector<std::string>{"alert", "sound", "badge"}));
    const struct {
        std::optional<std::vector<std::string>> styles;
        int32_t types;
    } cases[] = {
        {std::nullopt, 7},
        {std::vector<std::string>{}, 7},
        {std::vector<std::string>{"alert"}, 4},
        {std::vector<std::string>{"sound"}, 2},
        {std::vector<std::string>{"badge"}, 1},
        {std::vector<std::string>{"badge", "sound"}, 3},
        {std::vector<std::string>{"sound", "badge", "alert"}, 7},
        {std::vector<std::string>{"alert", "weather", "sound"}, -1},
        {std::vector<std::string>{"Alert"}, -1},
    };
    int32_t registrations = 0;
    for (const auto& c : cases) {
        // A registration that does not happen leaves the marker standing.
        application.registerUserNotificationSettings(0x55);
        player->subscribeRemoteNotifications(c.styles ? &*c.styles : nullptr);
        const std::string label = c.styles ? std::to_string(c.styles->size()) + " styles" : "null";
        if (c.types < 0) {
            EXPECT_EQ(application.notificationTypes(), 0x55u) << label;
            EXPECT_EQ(application.remoteRegistrations(), registrations) << label;
            continue;
        }
        EXPECT_EQ(application.notificationTypes(), uint32_t(c.types)) << label;
        EXPECT_EQ(application.remoteRegistrations(), ++registrations) << label;
    }
    player->unsubscribeRemoteNotifications();
    EXPECT_EQ(application.notificationTypes(), 0u);
    EXPECT_EQ(application.remoteRegistrations(), ++registrations);

    // A system before version 8 takes the types with the registration.
    host::DeviceProfile older = host::DeviceProfile::ofThisMachine();
    older.systemVersion = "7.1";
    host::DeviceProfile::install(&older);
    const std::vector<std::string> badge{"badge"};
    player->subscribeRemoteNotifications(&badge);
    EXPECT_EQ(application.notificationTypes(), 1u);
    EXPECT_EQ(application.remoteRegistrations(), ++registrations);
    host::DeviceProfile::install(nullptr);
    host::Application::install(nullptr);
}

TEST_F(CTPlayerPlatformTest, TheApplicationRegistersForNotificationsOnce)
{
    EXPECT_FALSE(sink.notificationsRegistered());
    player->registerForNotifications();
    EXPECT_TRUE(sink.notificationsRegistered());
}

TEST(StageSurfaceDescriptionTest, PixelsAreBoundsTimesScaleAndGpuBuffersOnlyForGpuRendering)
{
    const int marker = 0;
    const struct {
        double width, height, scale;
        int32_t renderMode;
        int32_t pixelsWide, pixelsHigh;
        bool gpuBytes;
    } cases[] = {
        {375, 667, 2, coreplayer::CorePlayer::kRenderGpu, 750, 1334, true},
        {414, 736, 3, coreplayer::CorePlayer::kRenderCpu, 1242, 2208, false},
        {320.5, 480.75, 2, coreplayer::CorePlayer::kRenderDirect, 641, 961, false},
        {100.9, 50.4, 1, coreplayer::CorePlayer::kRenderAuto, 100, 50, false},
    };
    for (const auto& c : cases) {
        for (bool given : {false, true}) {
            coreplayer::GLDrawableConfig config;
            config.origin = 77;
            config.forcedChange = true;
            config.depthWanted = config.stencilWanted = config.coverageSampling = given;
            StageSurfaceDescription description;
            description.stageView = &marker;
            description.boundsWidth = c.width;
            description.boundsHeight = c.height;
            description.scale = c.scale;
            description.fullScreen = given;
            description.depthAndStencil = !given;
            description.renderMode = c.renderMode;
            description.fill(config);
            const std::string label = std::to_string(c.width) + " mode " + std::to_string(c.renderMode);
            EXPECT_EQ(config.origin, 0u) << label;
            EXPECT_EQ(config.stageView, &marker) << label;
            EXPECT_EQ(config.width, c.pixelsWide) << label;
            EXPECT_EQ(config.height, c.pixelsHigh) << label;
            EXPECT_TRUE(config.visible) << label;
            EXPECT_EQ(config.fullScreen, given) << label;
            EXPECT_EQ(config.depthAndStencil, !given) << label;
            EXPECT_FALSE(config.forcedChange) << label;
            EXPECT_EQ((std::vector<int32_t>{config.redBits, config.greenBits, config.blueBits, config.alphaBits}),
                      (std::vector<int32_t>{8, 8, 8, 8}))
                << label;
            const bool gpu = c.gpuBytes || given;
            EXPECT_EQ(config.depthWanted, gpu) << label;
            EXPECT_EQ(config.stencilWanted, gpu) << label;
            EXPECT_EQ(config.coverageSampling, gpu) << label;
        }
    }
}

TEST_F(CTPlayerPlatformTest, WithoutAStageViewNoStageSurfaceIsDescribed)
{
    coreplayer::GLDrawableConfig config;
    config.width = -1;
    EXPECT_FALSE(player->describeStageSurface(config));
    EXPECT_EQ(config.width, -1) << "the record as given";
}

TEST_F(CTPlayerPlatformTest, StageContentRectIsTheViewsContentSize)
{
    coreplayer::CorePlayer::StageRect rect{-5, -5, -5, -5};
    player->setViewSize(1024, 768);
    player->stageContentRect(rect);
    EXPECT_EQ((std::vector<int32_t>{rect.xmin, rect.xmax, rect.ymin, rect.ymax}), (std::vector<int32_t>{0, 1024, 0, 768}));
}

} // namespace
} // namespace vyr
