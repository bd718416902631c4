// The player's cameras over a fake device list: one instance per device,
// domain and way of asking, the default camera and its setting, the names
// and the rescan that keeps a used camera as "-1", the older object behind
// each instance, and the pump that makes an instance a user of its device
// while a video shows it, measures activity and tells "onActivity".

#include "FakeCameraManager.h"

#include "host/permissions/PermissionBackend.h"
#include "player/core/PlayerFixture.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/media/camera/CameraInstance.h"
#include "player/media/camera/CameraInstanceManager.h"
#include "player/storage/settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <vector>

namespace coreplayer::test {
namespace {

std::vector<bool> g_activity;

void heardActivity(NativeCallInfo* call)
{
    g_activity.push_back(call->argc == 1 && call->args[0] == ScriptAtom::fromBool(true));
}

// The user allowed every medium.
class GrantingPermissions : public host::PermissionBackend {
public:
    int32_t authorizationStatus(Medium) override { return kAuthorized; }
    bool requestAccess(Medium, Answer) override { return false; }
};

class CameraFactory final : public ComponentFactory {
public:
    explicit CameraFactory(PlatformCameraManager* cameras) : m_cameras(cameras) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    PlatformCameraManager* cameraManager() override { return m_cameras; }

private:
    PlatformCameraManager* m_cameras;
};

// A player whose clock the test moves.
class ClockPlayer final : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    int32_t getTimer() override { return now; }
    int32_t now = 10000;
};

class CameraInstanceTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override
    {
        auto* made = new ClockPlayer(globals.get(), gc, nullptr);
        clock = made;
        return made;
    }
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_activity.clear();
        host::PermissionBackend::install(&granting);
        player->setComponentFactory(new CameraFactory(&devices));
    }
    void TearDown() override
    {
        consumer.disconnect();
        for (ScriptAtom& slot : kept)
            slot.clear();
        PlayerFixture::TearDown();
        host::PermissionBackend::install(nullptr);
    }

    CameraInstanceManager& cameras() { return player->cameras(); }
    CameraInstance* instanceOf(ScriptObject* object) { return cameras().instanceForObject(object); }
    // A device frame at the device's clock, then a pump at the player's.
    bool frameAndPump(CameraInstance& instance, int64_t deviceMs)
    {
        instance.core().frameArrived(true, deviceMs);
        return instance.pump();
    }

    GrantingPermissions granting;
    FakeCameraManager devices{{"Front Camera", "Back Camera"}};
    ClockPlayer* clock = nullptr;
    VideoConsumer consumer;
    std::vector<ScriptAtom> kept;
    int domainA = 0;
    int domainB = 0;
};

TEST_F(CameraInstanceTest, OneInstancePerDeviceDomainAndWayOfAsking)
{
    ScriptObject* first = cameras().getCamera(nullptr, &domainA);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cameras().getCamera(nullptr, &domainA), first);
    ScriptObject* other = cameras().getCamera(nullptr, &domainB);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, first);
    EXPECT_EQ(&instanceOf(other)->core(), &instanceOf(first)->core());

    // The default is device 0 here; asking for it by name is another instance.
    ScriptObject* named = cameras().getCamera("0", &domainA);
    EXPECT_NE(named, first);
    EXPECT_EQ(&instanceOf(named)->core(), &devices.core(0));
    EXPECT_EQ(&instanceOf(cameras().getCamera("1", &domainA))->core(), &devices.core(1));
    EXPECT_EQ(cameras().getCamera("2", &domainA), nullptr);
    EXPECT_EQ(cameras().getCamera("", &domainA), nullptr);
    EXPECT_EQ(cameras().instanceCount(), 4u);
}

TEST_F(CameraInstanceTest, APlayerWithoutCamerasGivesNone)
{
    player->setComponentFactory(nullptr);
    player->clearCameras();
    EXPECT_EQ(cameras().getCamera(nullptr, &domainA), nullptr);
    EXPECT_TRUE(cameras().names().empty());
    cameras().rescan();
    EXPECT_FALSE(cameras().pumpAll());
}

TEST_F(CameraInstanceTest, TheDefaultCameraSkipsCaptureDriversAndIsRemembered)
{
    const struct {
        std::vector<std::string> names;
        const char* setting;
        const char* index;
        const char* settingAfter;
    } cases[] = {
        {{"VFW Capture", "Back Camera"}, "", "1", "Back Camera"},
        {{"ATI TV Wonder", "Front Camera"}, "", "1", "Front Camera"},
        {{"Back Camera", "Front Camera"}, "Front Camera", "1", "Front Camera"},
        // A setting naming no device picks none; the lookup answers 0.
        {{"Back Camera"}, "Gone Camera", "0", "Gone Camera"},
        {{"vfw one", "Radiation"}, "", "0", ""},
        {{}, "", "0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index + std::string(" ") + c.setting);
        FakeCameraManager list(c.names);
        player->setComponentFactory(new CameraFactory(&list));
        player->clearCameras();
        SettingsManager& settings = SettingsManager::of(*player);
        settings.setValue("defaultcamera", SettingValue::of(c.setting));
        EXPECT_EQ(cameras().defaultCameraIndex(), c.index);
        EXPECT_EQ(settings.getString("defaultcamera"), c.settingAfter);
        player->clearCameras();
    }
    player->setComponentFactory(new CameraFactory(&devices));
}

TEST_F(CameraInstanceTest, ARescanKeepsAUsedCameraAsRetiredAndNamesOmitIt)
{
    EXPECT_EQ(cameras().names(), (std::vector<std::string>{"Front Camera", "Back Camera"}));
    CameraInstance* back = instanceOf(cameras().getCamera("1", &domainA));
    ASSERT_NE(back, nullptr);
    CoreCamera* backCore = &back->core();

    devices.setNames({"Side Camera", "Front Camera"});
    cameras().rescan();
    EXPECT_EQ(backCore->name(), "-1");
    EXPECT_EQ(&back->core(), backCore);
    EXPECT_EQ(cameras().names(), (std::vector<std::string>{"Side Camera", "Front Camera"}));
    EXPECT_EQ(devices.core(1).name(), "1");
    EXPECT_EQ(devices.device(1).name, "Front Camera");
    // The retired camera is still the instance's; "-1" finds it.
    EXPECT_EQ(cameras().getCamera("-1", &domainA), back->object());

    // A camera nobody holds goes with its device.
    devices.setNames({"Side Camera"});
    cameras().rescan();
    EXPECT_EQ(devices.devices.size(), 2u);
    EXPECT_EQ(cameras().names(), (std::vector<std::string>{"Side Camera"}));
}

TEST_F(CameraInstanceTest, TheOlderObjectIsACameraOnlyWhileItsInstanceLives)
{
    ScriptObject* object = cameras().getCamera(nullptr, &domainA);
    // The instance alone keeps its object through a collection.
    collectNow();
    ASSERT_EQ(cameras().instanceCount(), 1u);
    EXPECT_EQ(object->kind(), ScriptObject::kCameraKind);
    EXPECT_EQ(object->nativeData(), instanceOf(object));
    EXPECT_EQ(cameras().instanceForObject(ScriptAtom::fromObject(object)), instanceOf(object));
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(object);

    ScriptObject* plain = ScriptObject::create(*player, 0);
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(plain);
    EXPECT_EQ(instanceOf(plain), nullptr);
    plain->setKind(ScriptObject::kCameraKind);
    EXPECT_EQ(instanceOf(plain), nullptr);

    player->clearCameras();
    EXPECT_EQ(object->kind(), ScriptObject::kObjectKind);
    EXPECT_EQ(object->nativeData(), nullptr);
    EXPECT_EQ(cameras().instanceForObject(object), nullptr);
}

TEST_F(CameraInstanceTest, AShownCameraCapturesUntilItsLastVideoGoes)
{
    CameraInstance& instance = *instanceOf(cameras().getCamera(nullptr, &domainA));
    CoreCamera& core = instance.core();
    EXPECT_FALSE(instance.pump());
    EXPECT_FALSE(instance.active());
    EXPECT_EQ(core.users(), 0);

    consumer.connect(&instance, false);
    EXPECT_EQ(instance.displayCount(), 1u);
    EXPECT_EQ(consumer.surface.sourceWidth, 160);
    EXPECT_EQ(consumer.surface.sourceHeight, 120);
    instance.pump();
    EXPECT_TRUE(instance.active());
    EXPECT_EQ(core.users(), 1);
    EXPECT_TRUE(core.capturing());

    // A new mode stops capture; the next pump takes the camera up again.
    core.setMode(320, 240, 15, true);
    EXPECT_FALSE(core.capturing());
    instance.pump();
    EXPECT_EQ(core.users(), 1);
    EXPECT_TRUE(core.capturing());

    consumer.disconnect();
    EXPECT_EQ(instance.displayCount(), 0u);
    instance.pump();
    EXPECT_FALSE(instance.active());
    EXPECT_EQ(core.users(), 0);
    EXPECT_FALSE(core.capturing());
}

TEST_F(CameraInstanceTest, ActivityGoesOnAtOnceAndOffAfterTheTimeout)
{
    ScriptObject* object = cameras().getCamera(nullptr, &domainA);
    CameraInstance& instance = *instanceOf(object);
    ScriptObject* handler = ScriptObject::create(*player, 0);
    handler->setCallHandler(heardActivity);
    object->setVariable(player->internAtom("onActivity"), ScriptAtom::fromObject(handler), 0);
    consumer.connect(&instance, false);
    instance.pump();
    EXPECT_EQ(instance.activityLevel(), -1);

    // Without an encoder no similarity is measured: every frame is motion.
    frameAndPump(instance, 1000);
    EXPECT_EQ(instance.activityLevel(), 100);
    EXPECT_TRUE(instance.activityOn());
    EXPECT_EQ(g_activity, std::vector<bool>{true});
    frameAndPump(instance, 1100);
    EXPECT_EQ(g_activity.size(), 1u);

    // Off only once the timeout passed without motion.
    instance.core().setMotionLevel(100, 500);
    clock->now += 400;
    instance.deliverActivity(false);
    EXPECT_TRUE(instance.activityOn());
    clock->now += 100;
    instance.deliverActivity(false);
    EXPECT_FALSE(instance.activityOn());
    EXPECT_EQ(g_activity, (std::vector<bool>{true, false}));

    // Motion level 100 measures nothing and reports no state.
    const CameraInstance::PumpResult quiet = (instance.core().frameArrived(true, 1200), instance.processFrame());
    EXPECT_FALSE(quiet.activity.has_value());
    EXPECT_EQ(g_activity.size(), 2u);
}

TEST_F(CameraInstanceTest, DeactivationEndsActivityOnceTheTimeoutPassed)
{
    ScriptObject* object = cameras().getCamera(nullptr, &domainA);
    CameraInstance& instance = *instanceOf(object);
    ScriptObject* handler = ScriptObject::create(*player, 0);
    handler->setCallHandler(heardActivity);
    object->setVariable(player->internAtom("onActivity"), ScriptAtom::fromObject(handler), 0);
    consumer.connect(&instance, false);
    instance.pump();
    frameAndPump(instance, 1000);
    ASSERT_TRUE(instance.activityOn());

    consumer.disconnect();
    instance.pump();
    EXPECT_FALSE(instance.active());
    EXPECT_EQ(instance.activityLevel(), -1);
    EXPECT_FALSE(instance.activityOn());
    EXPECT_EQ(g_activity, (std::vector<bool>{true, false}));
}

TEST_F(CameraInstanceTest, TheProcessedRateIsCutToOneDecimal)
{
    CameraInstance& instance = *instanceOf(cameras().getCamera(nullptr, &domainA));
    consumer.connect(&instance, false);
    instance.pump();
    for (int i = 1; i <= 4; ++i) {
        clock->now += 300;
        frameAndPump(instance, 1000 + 300 * i);
    }
    EXPECT_EQ(instance.currentFps(), 3.3);
}

} // namespace
} // namespace coreplayer::test
