#include "platform/ios/player/CTViewClient.h"

#include <gmock/gmock.h>

#include "WindowTestSupport.h"
#include "host/uikit/DeviceProfile.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/View.h"

namespace vyr {
namespace {

using ::testing::ElementsAre;

class CTViewClientTest : public windowtest::WindowFixture {
protected:
    CTViewClient* install()
    {
        auto made = std::make_unique<CTViewClient>(&view, *host, host->stage, host->descriptor());
        CTViewClient* client = made.get();
        view.setViewClient(std::move(made));
        return client;
    }

    coreplayer::View view{nullptr, nullptr};
};

TEST_F(CTViewClientTest, OrientationNamesOfTheStageAndOfTheDeviceTurnOppositeWays)
{
    struct Case {
        int32_t value;
        const char* stage;
        const char* device;
    };
    const Case cases[] = {
        {0, "unknown", "unknown"},           {1, "default", "default"},
        {2, "upsideDown", "upsideDown"},     {3, "rotatedRight", "rotatedLeft"},
        {4, "rotatedLeft", "rotatedRight"},  {5, "default", "default"},
        {-1, "default", "default"},
    };
    CTViewClient* client = install();
    for (const Case& c : cases) {
        host->stage.stageOrientation = c.value;
        host::DeviceProfile device;
        device.deviceOrientation = static_cast<host::DeviceProfile::Orientation>(c.value);
        host::DeviceProfile::install(&device);
        EXPECT_EQ(client->stageOrientationName(), c.stage) << c.value;
        EXPECT_EQ(client->deviceOrientationName(), c.device) << c.value;
        host::DeviceProfile::install(nullptr);
    }
}

TEST_F(CTViewClientTest, OrientationsSetByName)
{
    const std::pair<const char*, int32_t> cases[] = {
        {"default", 1}, {"rotatedLeft", 4}, {"rotatedRight", 3}, {"upsideDown", 2}, {"unknown", 0}, {"Default", 0},
    };
    CTViewClient* client = install();
    host->stage.orientationsSet.clear();
    for (const auto& [name, value] : cases)
        client->setOrientationNamed(name);
    EXPECT_THAT(host->stage.orientationsSet, ElementsAre(1, 4, 3, 2, 0, 0));
    EXPECT_THAT(view.supportedOrientations(), ElementsAre("default", "rotatedLeft", "rotatedRight", "upsideDown"));
}

TEST_F(CTViewClientTest, AnAspectRatioTurnsTheStageUnlessNewerContentAlreadySuitsIt)
{
    struct Case {
        const char* name;
        int32_t versionLimit;
        int32_t pending;
        int32_t aspect;
        std::vector<int32_t> turnedTo;
    };
    const Case cases[] = {
        {"portrait", 20, 1, 1, {1}},  {"portrait", 21, 1, 1, {}},   {"portrait", 21, 2, 1, {}},
        {"portrait", 21, 3, 1, {1}},  {"portrait", 38, 4, 1, {1}},  {"landscape", 20, 3, 2, {3}},
        {"landscape", 21, 3, 2, {}},  {"landscape", 21, 4, 2, {}},  {"landscape", 21, 1, 2, {3}},
        {"landscape", 21, 2, 2, {3}}, {"any", 20, 3, 3, {}},        {"square", 20, 1, 3, {}},
    };
    CTViewClient* client = install();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.name << " " << c.versionLimit << " " << c.pending);
        host->versionLimit = c.versionLimit;
        host->stage.pending = c.pending;
        host->stage.aspectRatios.clear();
        host->stage.orientationsSet.clear();
        client->setAspectRatioNamed(c.name);
        EXPECT_THAT(host->stage.aspectRatios, ElementsAre(c.aspect));
        EXPECT_EQ(host->stage.orientationsSet, c.turnedTo);
    }
}

TEST_F(CTViewClientTest, PasswordMaskingReplacesTheCharacterOfTheFirstEntriesOnly)
{
    CTViewClient* client = install();
    uint16_t entries[] = {u'a', 7, 8, u'b', 9, 10, u'c', 11, 12};
    EXPECT_TRUE(view.client().masksPasswords());
    client->maskPasswordChars(entries, 2);
    const uint16_t expected[] = {0x25CF, 7, 8, 0x25CF, 9, 10, u'c', 11, 12};
    EXPECT_TRUE(std::equal(std::begin(entries), std::end(entries), std::begin(expected)));
}

TEST_F(CTViewClientTest, TheContentRectangleIsTheSourceRectangleOnlyInFullScreen)
{
    struct Case {
        bool fullScreen;
        coreplayer::SRECT source;
        int32_t width;
        int32_t height;
    };
    // 320.7 and 480.3 points at scale 3, truncated.
    const int32_t viewWidth = 962;
    const int32_t viewHeight = 1440;
    const Case cases[] = {
        {false, coreplayer::SRECT(), viewWidth, viewHeight},
        {true, coreplayer::SRECT(), viewWidth, viewHeight},
        {false, coreplayer::SRECT{10, 650, 20, 500}, viewWidth, viewHeight},
        {true, coreplayer::SRECT{10, 650, 20, 500}, 640, 480},
    };
    host->stage.width = 320.7;
    host->stage.height = 480.3;
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.fullScreen << " " << c.source.xmin);
        host->stage.fullScreen = c.fullScreen;
        host->fullScreenSource = c.source;
        coreplayer::SRECT content;
        view.getWindowContentPixelSize(content);
        EXPECT_EQ(content.xmin, 0);
        EXPECT_EQ(content.xmax, c.width);
        EXPECT_EQ(content.ymin, 0);
        EXPECT_EQ(content.ymax, c.height);
    }
}

TEST_F(CTViewClientTest, FullScreenSwitchesTheStageViewOnlyOnAChangeButKeepsTheInteractiveFlag)
{
    CTViewClient* client = install();
    EXPECT_TRUE(client->interactiveFullScreen());
    client->setFullScreen(false, false);
    EXPECT_EQ(host->stage.fullScreenSwitches, 0);
    EXPECT_FALSE(client->interactiveFullScreen());
    client->setFullScreen(true, true);
    client->setFullScreen(true, false);
    EXPECT_EQ(host->stage.fullScreenSwitches, 1);
    EXPECT_TRUE(view.isFullScreen());
    EXPECT_FALSE(client->interactiveFullScreen());
}

TEST_F(CTViewClientTest, TheSoftKeyboardGoesThroughTheStageViewAndLoweringEndsEditing)
{
    install();
    EXPECT_TRUE(view.raiseSoftKeyboard());
    EXPECT_TRUE(view.client().isKeyboardActive());
    EXPECT_FALSE(view.lowerSoftKeyboard());
    EXPECT_THAT(host->stage.keyboardRequests, ElementsAre(true, false));
    EXPECT_EQ(host->stage.editingEnds, 1);
}

TEST_F(CTViewClientTest, OnlyTheFirstPaintIsInitial)
{
    CTViewClient* client = install();
    EXPECT_TRUE(client->needsInitialPaint());
    EXPECT_FALSE(client->needsInitialPaint());
    EXPECT_FALSE(client->needsInitialPaint());
}

TEST_F(CTViewClientTest, TheStageViewsTextEditingFollowsTheStagesTextFields)
{
    install();
    host->stage.needsBounds = true;
    view.onFocusEditText(true);
    view.onEditTextGlobalBoundsChanged(nullptr, coreplayer::SRECT{10, 200, 30, 60}, true);
    EXPECT_TRUE(view.editTextNeedsNewGlobalBounds(nullptr));
    view.onEditTextSelectionChanged(nullptr);
    view.onFocusEditText(false);
    EXPECT_THAT(host->stage.editing,
                ElementsAre("focus", "bounds 10 200 30 60", "needs bounds?", "selection", "blur"));
}

TEST_F(CTViewClientTest, TheFirstPaintMakesTheViewsDisplayContextAndHandsItToTheStageView)
{
    coreplayer::View drawn(player, nullptr);
    drawn.setViewClient(std::make_unique<CTViewClient>(&drawn, *host, host->stage, host->descriptor()));
    player->setRenderMode(coreplayer::CorePlayer::kRenderCpu);
    host->screenScale = 2;
    drawn.client().paintInitial();
    EXPECT_THAT(host->stage.contextsAsked, ElementsAre("750x1334")) << "the content in device pixels";
    EXPECT_EQ(drawn.displayContext(), nullptr) << "the stage view made none";

    host->stage.makesContexts = true;
    drawn.client().paintInitial();
    ASSERT_NE(drawn.displayContext(), nullptr);
    EXPECT_EQ(host->stage.displayContext, drawn.displayContext()) << "the stage view draws through the view's";
    drawn.client().paintInitial();
    EXPECT_EQ(host->stage.contextsAsked.size(), 2u) << "made once";

    drawn.releaseDisplayContext();
    EXPECT_EQ(host->stage.displayContext, nullptr) << "the stage view lets the context go with the view";
}

TEST_F(CTViewClientTest, TheDisplayContextFollowsThePlayersOpenGLESKind)
{
    struct Case {
        int32_t gles;
        int32_t renderMode;
        std::vector<std::string> asked;
    };
    const Case cases[] = {
        {1, coreplayer::CorePlayer::kRenderCpu, {"750x1334"}},
        {1, coreplayer::CorePlayer::kRenderGpu, {"750x1334", "750x1334"}},
        {3, coreplayer::CorePlayer::kRenderGpu, {"GL 3 750x1334", "GL 3 750x1334"}},
        {4, coreplayer::CorePlayer::kRenderGpu, {"GL 4 750x1334", "GL 4 750x1334"}},
        {4, coreplayer::CorePlayer::kRenderCpu, {"GL 4 750x1334"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.gles << " mode " << c.renderMode);
        host->stage.contextsAsked.clear();
        host->gles = c.gles;
        host->screenScale = 2;
        player->setRenderMode(c.renderMode);
        coreplayer::View drawn(player, nullptr);
        drawn.setViewClient(std::make_unique<CTViewClient>(&drawn, *host, host->stage, host->descriptor()));
        drawn.client().paintInitial();
        EXPECT_EQ(host->stage.contextsAsked, c.asked) << "a hardware attempt first on the GPU, then software";
    }
}

TEST_F(CTViewClientTest, AContextThatCannotBeSetUpIsDeletedBeforeTheStageViewSeesIt)
{
    struct Case {
        int32_t gles;
        bool setsUp;
    };
    const Case cases[] = {{1, true}, {1, false}, {3, false}, {4, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.gles << (c.setsUp ? " set up" : " not set up"));
        host->gles = c.gles;
        host->stage.makesContexts = true;
        host->stage.contextsSetUp = c.setsUp;
        host->stage.contextsDestroyed = 0;
        host->stage.displayContext = nullptr;
        host->stage.softwareFormats.clear();
        CTViewClient client(nullptr, *host, host->stage, host->descriptor());
        std::unique_ptr<coreplayer::DisplayContext> made =
            client.createDisplayContext(0, 1, coreplayer::SRECT{0, 64, 0, 32}, coreplayer::SRECT{0, 64, 0, 32});
        EXPECT_EQ(made != nullptr, c.setsUp);
        EXPECT_EQ(host->stage.displayContext, made.get());
        EXPECT_EQ(host->stage.contextsDestroyed, c.setsUp ? 0 : 1);
        if (c.gles == 1) {
            EXPECT_THAT(host->stage.softwareFormats, ElementsAre(CTPlayerConfiguration::pixelFormat()))
                << "software contexts take the configuration's pixel format";
        }
    }
}

TEST_F(CTViewClientTest, SurfacesAreMadeWithTheirOwnPixelsOrNotAtAll)
{
    CTViewClient client(nullptr, *host, host->stage, host->descriptor());
    std::unique_ptr<coreplayer::PlatformBitmap> surface =
        client.createSurface(30, 20, coreplayer::kPlatformPremultiplied32, coreplayer::kSurfaceCpuAddressable);
    ASSERT_NE(surface, nullptr);
    EXPECT_TRUE(surface->isValid());
    EXPECT_EQ(surface->width(), 30);
    EXPECT_EQ(surface->height(), 20);
    EXPECT_EQ(surface->format(), coreplayer::kPlatformPremultiplied32);
    EXPECT_EQ(client.createSurface(40000, 40000, coreplayer::kPlatformPremultiplied32,
                                   coreplayer::kSurfaceCpuAddressable),
              nullptr)
        << "past the pixel block limit";
}

} // namespace
} // namespace vyr
