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
#include "player/media/camera/OlderCameraNatives.h"
#include "player/media/camera/SorensonEncoderKit.h"
#include "player/media/camera/CameraVideoView.h"
#include "player/media/video/SorensonKit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "vm/gc/SystemAlloc.h"
#include "player/storage/settings/SettingsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace coreplayer::test {
namespace {

// What the onActivity handler heard, in order. It is global because the handler is a plain
// function with no fixture to reach; SetUp clears it for each test.
std::vector<bool> g_activity;

// Records true only for a call with exactly one argument that is true. A call with another
// argument count is recorded as false, so it shows up as a wrong entry.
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

// Borrows its device list, so the list has to outlive the factory's use. The fixture's list is a
// member; a test that passes a local list must replace the factory again before it ends.
class CameraFactory final : public ComponentFactory {
public:
    explicit CameraFactory(PlatformCameraManager* cameras) : m_cameras(cameras) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    PlatformCameraManager* cameraManager() override { return m_cameras; }

private:
    PlatformCameraManager* m_cameras;
};

// A factory that owns its devices, as the phone's does.
class OwningCameraFactory final : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    PlatformCameraManager* cameraManager() override { return &devices; }
    // A member of the factory, so the devices are destroyed together with it.
    FakeCameraManager devices{{"Own Camera"}};
};

// A player whose clock the test moves.
class ClockPlayer final : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // Time stands still until a test adds to now, which makes the timeouts exact to the
    // millisecond.
    int32_t getTimer() override { return now; }
    int32_t now = 10000;
};

class CameraInstanceTest : public PlayerFixture {
protected:
    // Keeps the player under its own type as well, so that tests can reach now through clock.
    CorePlayer* makePlayer() override
    {
        auto* made = new ClockPlayer(globals.get(), gc, nullptr);
        clock = made;
        return made;
    }
    // The base runs first, because the factory is set on the player it provides.
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_activity.clear();
        host::PermissionBackend::install(&granting);
        player->setComponentFactory(new CameraFactory(&devices));
    }
    void TearDown() override
    {
        // The consumer lets go of its camera and the kept atoms drop their objects while the
        // player still exists. The permission backend is a member of this fixture, so it is
        // uninstalled before the fixture goes.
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
        // The two clocks are separate: deviceMs stamps the frame, while activity timeouts run on
        // ClockPlayer's now. Tests that need both move both.
        instance.core().frameArrived(true, deviceMs);
        return instance.pump();
    }

    GrantingPermissions granting;
    FakeCameraManager devices{{"Front Camera", "Back Camera"}};
    ClockPlayer* clock = nullptr;
    VideoConsumer consumer;
    // Holds script objects a test made itself, so that a collection does not take them.
    std::vector<ScriptAtom> kept;
    // Only the addresses of these two matter: they stand for two different domains.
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
    // Two domains get separate instances and script objects, but share the one core of the device.
    EXPECT_EQ(&instanceOf(other)->core(), &instanceOf(first)->core());

    // The default is device 0 here; asking for it by name is another instance.
    ScriptObject* named = cameras().getCamera("0", &domainA);
    EXPECT_NE(named, first);
    EXPECT_EQ(&instanceOf(named)->core(), &devices.core(0));
    EXPECT_EQ(&instanceOf(cameras().getCamera("1", &domainA))->core(), &devices.core(1));
    EXPECT_EQ(cameras().getCamera("2", &domainA), nullptr);
    EXPECT_EQ(cameras().getCamera("", &domainA), nullptr);
    // The four are the default for each domain, "0" and "1". The repeated default request and the
    // two failed lookups added none.
    EXPECT_EQ(cameras().instanceCount(), 4u);
}

TEST_F(CameraInstanceTest, APlayerWithoutCamerasGivesNone)
{
    player->setComponentFactory(nullptr);
    // Cameras made from the former factory are dropped, so each call below has to cope with having
    // no device list at all.
    player->clearCameras();
    EXPECT_EQ(cameras().getCamera(nullptr, &domainA), nullptr);
    EXPECT_TRUE(cameras().names().empty());
    cameras().rescan();
    EXPECT_FALSE(cameras().pumpAll());
}

TEST_F(CameraInstanceTest, TheDefaultCameraSkipsCaptureDriversAndIsRemembered)
{
    // A driver is recognised whatever its case and also inside a word: "vfw one" and "Radiation"
    // are both passed over, which leaves no default, the answer "0" and an empty setting. A found
    // default is written back by its device name, not by its index.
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
        // Drops what was built from the row before, so that the index is looked up in the new
        // list.
        player->clearCameras();
        SettingsManager& settings = SettingsManager::of(*player);
        settings.setValue("defaultcamera", SettingValue::of(c.setting));
        // Asking for the index is what stores the setting, so this comes before the setting is
        // read.
        EXPECT_EQ(cameras().defaultCameraIndex(), c.index);
        EXPECT_EQ(settings.getString("defaultcamera"), c.settingAfter);
        // The list is local to this round, so the cameras go before it does.
        player->clearCameras();
    }
    // The last factory still points to a list that is gone; the fixture's own list takes its place
    // before teardown.
    player->setComponentFactory(new CameraFactory(&devices));
}

TEST_F(CameraInstanceTest, ARescanKeepsAUsedCameraAsRetiredAndNamesOmitIt)
{
    EXPECT_EQ(cameras().names(), (std::vector<std::string>{"Front Camera", "Back Camera"}));
    CameraInstance* back = instanceOf(cameras().getCamera("1", &domainA));
    ASSERT_NE(back, nullptr);
    // Kept to show below that the rescan renames this very core and does not give the instance a
    // new one.
    CoreCamera* backCore = &back->core();

    devices.setNames({"Side Camera", "Front Camera"});
    cameras().rescan();
    // A core's name is its index as text, while the device carries the readable name. The back
    // camera is no longer listed but has an instance, so its core stays under "-1".
    EXPECT_EQ(backCore->name(), "-1");
    EXPECT_EQ(&back->core(), backCore);
    EXPECT_EQ(cameras().names(), (std::vector<std::string>{"Side Camera", "Front Camera"}));
    // Front Camera moved from index 0 to 1, and its core's name follows the new place.
    EXPECT_EQ(devices.core(1).name(), "1");
    EXPECT_EQ(devices.device(1).name, "Front Camera");
    // The retired camera is still the instance's; "-1" finds it.
    EXPECT_EQ(cameras().getCamera("-1", &domainA), back->object());

    // A camera nobody holds goes with its device.
    devices.setNames({"Side Camera"});
    cameras().rescan();
    // The two left are Side Camera and the retired Back Camera. Front Camera had no instance and
    // is gone. names() counts only the first, as it leaves out retired ones.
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
    // From here the test holds the object too, since clearing the cameras below ends the instance
    // that kept it alive.
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(object);

    ScriptObject* plain = ScriptObject::create(*player, 0);
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(plain);
    EXPECT_EQ(instanceOf(plain), nullptr);
    // The kind alone does not make a camera: without an instance behind the object the lookup
    // still answers null.
    plain->setKind(ScriptObject::kCameraKind);
    EXPECT_EQ(instanceOf(plain), nullptr);

    // The object outlives its instance, so its kind and native pointer are both reset; otherwise
    // it would go on pointing to a destroyed instance.
    player->clearCameras();
    EXPECT_EQ(object->kind(), ScriptObject::kObjectKind);
    EXPECT_EQ(object->nativeData(), nullptr);
    EXPECT_EQ(cameras().instanceForObject(object), nullptr);
}

TEST_F(CameraInstanceTest, AShownCameraCapturesUntilItsLastVideoGoes)
{
    CameraInstance& instance = *instanceOf(cameras().getCamera(nullptr, &domainA));
    CoreCamera& core = instance.core();
    // With no video attached a pump does not make the instance a user of the device.
    EXPECT_FALSE(instance.pump());
    EXPECT_FALSE(instance.active());
    EXPECT_EQ(core.users(), 0);

    consumer.connect(&instance, false);
    EXPECT_EQ(instance.displayCount(), 1u);
    // The consumer learns the size, 160 by 120, on connecting, before any frame has arrived.
    EXPECT_EQ(consumer.surface.sourceWidth, 160);
    EXPECT_EQ(consumer.surface.sourceHeight, 120);
    // Connecting only registers the video; it is the pump that takes the device and starts
    // capture.
    instance.pump();
    EXPECT_TRUE(instance.active());
    EXPECT_EQ(core.users(), 1);
    EXPECT_TRUE(core.capturing());

    // A new mode stops capture; the next pump takes the camera up again.
    core.setMode(320, 240, 15, true);
    EXPECT_FALSE(core.capturing());
    instance.pump();
    // Still 1: taking the camera up again after a mode change does not count the same instance
    // twice.
    EXPECT_EQ(core.users(), 1);
    EXPECT_TRUE(core.capturing());

    // The display count drops at once, but the device is given back only by the next pump.
    consumer.disconnect();
    EXPECT_EQ(instance.displayCount(), 0u);
    instance.pump();
    EXPECT_FALSE(instance.active());
    EXPECT_EQ(core.users(), 0);
    EXPECT_FALSE(core.capturing());
}

// The cameras stop and go before the factory whose devices they use, when
// the factory is replaced and when the player is torn down (under the
// address sanitizer a camera left behind touches a freed device).
TEST_F(CameraInstanceTest, CamerasGoBeforeTheFactoryThatOwnsTheirDevices)
{
    // The second round sets a new factory while the first one's camera is still capturing and
    // connected, which covers the replacement. The teardown after the loop covers the other case.
    for (int round = 0; round < 2; ++round) {
        auto* factory = new OwningCameraFactory();
        player->setComponentFactory(factory);
        CameraInstance* instance = instanceOf(cameras().getCamera(nullptr, &domainA));
        ASSERT_NE(instance, nullptr);
        consumer.connect(instance, false);
        instance->pump();
        EXPECT_TRUE(factory->devices.core(0).capturing());
    }
    // The second factory and its camera go with the player's teardown.
    player->teardown();
    // The consumer was never disconnected by the test; the departing camera cleared its source.
    EXPECT_EQ(consumer.source, nullptr);
}

TEST_F(CameraInstanceTest, ActivityGoesOnAtOnceAndOffAfterTheTimeout)
{
    ScriptObject* object = cameras().getCamera(nullptr, &domainA);
    CameraInstance& instance = *instanceOf(object);
    ScriptObject* handler = ScriptObject::create(*player, 0);
    handler->setCallHandler(heardActivity);
    // The instance finds the handler by this name on the camera's script object.
    object->setVariable(player->internAtom("onActivity"), ScriptAtom::fromObject(handler), 0);
    consumer.connect(&instance, false);
    instance.pump();
    // -1 stands for no measurement yet, as opposed to 0 for a still picture.
    EXPECT_EQ(instance.activityLevel(), -1);

    // Without an encoder no similarity is measured: every frame is motion.
    frameAndPump(instance, 1000);
    EXPECT_EQ(instance.activityLevel(), 100);
    EXPECT_TRUE(instance.activityOn());
    EXPECT_EQ(g_activity, std::vector<bool>{true});
    // Still motion, so the state does not change and the handler is not called again.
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

    // The player's clock has not moved since the motion, so the off below comes from the
    // deactivation and not from elapsed time.
    consumer.disconnect();
    instance.pump();
    EXPECT_FALSE(instance.active());
    // Back to -1, so a level from the last showing is not taken for a current one.
    EXPECT_EQ(instance.activityLevel(), -1);
    EXPECT_FALSE(instance.activityOn());
    EXPECT_EQ(g_activity, (std::vector<bool>{true, false}));
}

// An encoder that writes its frame number into each frame's bytes, or
// makes nothing while told to drop.
class CountingEncoderKit final : public SorensonEncoderKit {
public:
    // Count and drop switch live in the kit and not in the encoder, so the test can change them
    // between frames, and a newly made encoder carries on counting. The kit has to outlive its
    // encoders.
    class Encoder final : public SorensonKitEncoder {
    public:
        explicit Encoder(CountingEncoderKit& kit) : m_kit(kit) {}
        SorensonEncodeOutput encode(const SorensonEncodeInput& input, uint8_t* output, size_t capacity) override
        {
            SorensonEncodeOutput result;
            // Returns the result untouched, which means no frame was made. The capacity test also
            // keeps the 8 bytes below from running past the buffer.
            if (m_kit.drop || capacity < 8)
                return result;
            std::memset(output, 0, 8);
            // Counts before writing, so the first frame carries 1. The cast keeps the low byte
            // only: frame 256 writes 0.
            output[0] = uint8_t(++m_kit.encoded);
            result.encoded = true;
            result.length = 8;
            result.unchanged = 50;
            result.frameType = input.keyFrame ? kSorensonKeyFrame : kSorensonInterFrame;
            return result;
        }

    private:
        CountingEncoderKit& m_kit;
    };

    std::unique_ptr<SorensonKitEncoder> createEncoder(int32_t, int32_t) override
    {
        return std::make_unique<Encoder>(*this);
    }

    bool drop = false;
    int32_t encoded = 0;
};

// Decoders whose picture is flat: white after a picture whose first byte
// is odd, black after an even one; a picture whose first byte is 0 is
// damaged.
class FlatPictureKit final : public SorensonKit {
public:
    class Decoder final : public SorensonKitDecoder {
    public:
        // Every chroma byte is 128, the neutral value, so the picture has no colour and only the
        // luma decides between black and white.
        Decoder(FlatPictureKit& kit, int32_t width, int32_t height)
            : m_kit(kit), m_y(size_t(width) * height), m_chroma(size_t(width) * height, 128), m_width(width)
        {
        }
        int32_t decode(const uint8_t* data, int32_t length) override
        {
            // Noted before the check, so refused pictures count as decodes too.
            m_kit.lengths.push_back(length);
            if (length < 1 || data[0] == 0)
                return kSorensonBadHeader;
            // 235 and 16 are white and black in video range; they come out as 0xFFFFFFFF and
            // 0xFF000000 in the pixel checks.
            std::fill(m_y.begin(), m_y.end(), uint8_t(data[0] % 2 ? 235 : 16));
            return kSorensonOk;
        }
        bool picture(YuvPlanes& planes) const override
        {
            // Both chroma planes can lie in one buffer, one byte apart, because all its bytes are
            // equal.
            planes = {m_y.data(), m_chroma.data() + 1, m_chroma.data(), nullptr, m_width, m_width, 0};
            return true;
        }
        bool setDeblocking(int32_t) override { return true; }

    private:
        FlatPictureKit& m_kit;
        std::vector<uint8_t> m_y, m_chroma;
        int32_t m_width;
    };

    // The installed kit is shared by the whole process, so the former one is remembered and put
    // back by the destructor. Kits nested in one another have to go in reverse order.
    FlatPictureKit() { m_previous = SorensonKit::install(this); }
    ~FlatPictureKit() override { SorensonKit::install(m_previous); }
    SorensonKitDecoder* createDecoder(int32_t width, int32_t height) override
    {
        return new Decoder(*this, width, height);
    }
    void acquireSharedTables() override {}
    void releaseSharedTables() override {}
    int32_t releaseSharedBuffers() override { return 0; }

    std::vector<int32_t> lengths;

private:
    SorensonKit* m_previous;
};

// The first pixel of the picture the camera gave the node.
uint32_t firstPixelOf(SObject& node)
{
    // The cast is unchecked: call this only for a node whose video comes from a camera.
    auto* view = static_cast<CameraVideoView*>(node.video());
    SBitmapCore* picture = view ? view->picture() : nullptr;
    // 0 cannot be mistaken for a drawn pixel here, since the expected ones all have 0xFF in the
    // top byte.
    if (!picture)
        return 0;
    // The pixels are read only between lock and unlock; memcpy reads them without assuming an
    // alignment.
    picture->lockBits(false);
    uint32_t pixel = 0;
    std::memcpy(&pixel, picture->pixels(), 4);
    picture->unlockBits();
    return pixel;
}

// With loopback on a video shows the camera's own encoder's frames decoded
// back: each picture decoded once, without its FLV video byte; a frame the
// rate control drops is delivered and leaves the picture shown; a picture
// that does not decode draws nothing.
TEST_F(CameraInstanceTest, LoopbackShowsTheOwnEncodersFramesDecodedBack)
{
    CountingEncoderKit encoderKit;
    FlatPictureKit decoderKit;
    // The fixture's devices take their encoder from this local kit.
    devices.kit = &encoderKit;
    CameraInstance& instance = *instanceOf(cameras().getCamera(nullptr, &domainA));
    // The node may outlive the test's body until the fixture's collection.
    static SCharacter character;
    character.kind = SCharacter::kVideo;
    SObject* node = hold(SObject::create(player));
    node->setCharacter(&character);
    consumer.display = node;
    consumer.connect(&instance, false);
    instance.pump();

    // Loopback off: the device's own pixels (the fake's grey 0x40).
    EXPECT_TRUE(frameAndPump(instance, 1000));
    EXPECT_EQ(firstPixelOf(*node), 0xFF404040u);
    // With loopback off the encoder is not asked at all.
    EXPECT_EQ(encoderKit.encoded, 0);

    instance.core().setLoopback(true);
    // The pixel follows from the encoder's count: frame 1 is odd and so white, and frame 2 is even
    // and so black. The dropped frame between them does not raise the count or the number of
    // decodes.
    const struct {
        bool drop;
        bool delivered;
        uint32_t pixel;
        size_t decodes;
    } frames[] = {
        {false, true, 0xFFFFFFFFu, 1}, // frame 1
        {true, true, 0xFFFFFFFFu, 1},  // dropped: the picture stays
        {false, true, 0xFF000000u, 2}, // frame 2
    };
    int64_t deviceMs = 1000;
    for (size_t i = 0; i < std::size(frames); ++i) {
        SCOPED_TRACE(i);
        encoderKit.drop = frames[i].drop;
        deviceMs += 100;
        clock->now += 100;
        EXPECT_EQ(frameAndPump(instance, deviceMs), frames[i].delivered);
        EXPECT_EQ(firstPixelOf(*node), frames[i].pixel);
        EXPECT_EQ(decoderKit.lengths.size(), frames[i].decodes);
    }
    // Each encoded picture has 8 bytes. A decoder that was handed the FLV byte as well would have
    // noted 9.
    EXPECT_EQ(decoderKit.lengths, (std::vector<int32_t>{8, 8}));

    // The encoder's count wraps to a first byte of 0 at frame 256, which
    // the decoder refuses: nothing is drawn.
    encoderKit.encoded = 255;
    deviceMs += 100;
    clock->now += 100;
    // Unlike the dropped frame, a refused one makes the pump answer false. The black of frame 2
    // stays.
    EXPECT_FALSE(frameAndPump(instance, deviceMs));
    EXPECT_EQ(firstPixelOf(*node), 0xFF000000u);
    // Done here and not left to TearDown, because the two kits are locals and end with this body.
    consumer.disconnect();
}

TEST_F(CameraInstanceTest, TheProcessedRateIsCutToOneDecimal)
{
    CameraInstance& instance = *instanceOf(cameras().getCamera(nullptr, &domainA));
    consumer.connect(&instance, false);
    instance.pump();
    // One frame every 300 ms on both clocks is 1000 / 300 = 3.33 a second, which leaves 3.3 at one
    // decimal. The comparison is exact, so the value has to be the same double as the literal.
    for (int i = 1; i <= 4; ++i) {
        clock->now += 300;
        frameAndPump(instance, 1000 + 300 * i);
    }
    EXPECT_EQ(instance.currentFps(), 3.3);
}

} // namespace
} // namespace coreplayer::test

namespace coreplayer::test {
namespace {

// Calls the natives the way the older engine does, through a call record and a method number, on
// top of the same player and fake devices.
class OlderCameraTest : public CameraInstanceTest {
protected:
    // The arguments are taken by value, so the array that info.args points to lives until the call
    // returns. The result starts as undefined; a native that sets nothing therefore reads as
    // undefined.
    ScriptAtom call(ScriptAtom self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        info.args = arguments.data();
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        OlderCameraNatives::dispatch(&info);
        return info.result;
    }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    std::string shown(ScriptAtom value)
    {
        // Undefined gets a text of its own, so it cannot be confused with an empty string or with
        // a real value.
        if (value.isUndefined())
            return "(undefined)";
        // The text comes from the system allocator and has to be given back there, after the copy
        // is made.
        char* text = LegacyConversions::valueToCString(*player, value);
        std::string copy = text ? text : "";
        TVgc::systemFree(text);
        return copy;
    }
    // Properties have consecutive method numbers, so index 7 is dispatched as kFirstProperty + 7.
    std::string property(ScriptAtom camera, int32_t index)
    {
        return shown(call(camera, OlderCameraNatives::kFirstProperty + uint32_t(index)));
    }
};

TEST_F(OlderCameraTest, GetFindsTheDefaultOrTheNamedCameraAndNamesListsTheDevices)
{
    const ScriptAtom none = ScriptAtom::undefined();
    const ScriptAtom first = call(none, OlderCameraNatives::kGet);
    ASSERT_NE(instanceOf(first.asObject()), nullptr);
    // An explicit undefined counts as no argument and gives the same object, not a second
    // instance.
    EXPECT_EQ(call(none, OlderCameraNatives::kGet, {ScriptAtom::undefined()}), first);
    // The number is turned into the name "1", which picks the second device.
    const ScriptAtom named = call(none, OlderCameraNatives::kGet, {number(1)});
    EXPECT_EQ(&instanceOf(named.asObject())->core(), &devices.core(1));
    // Null is a name too, and names no camera.
    EXPECT_TRUE(call(none, OlderCameraNatives::kGet, {ScriptAtom::null()}).isUndefined());

    const ScriptAtom list = call(none, OlderCameraNatives::kNames);
    ASSERT_NE(list.asObject(), nullptr);
    EXPECT_EQ(shown(list.asObject()->getAt(0)), "Front Camera");
    EXPECT_EQ(shown(list.asObject()->getAt(1)), "Back Camera");
    EXPECT_TRUE(list.asObject()->getAt(2).isUndefined());
}

TEST_F(OlderCameraTest, MethodsNeedTheirArgumentsAndRoundHalvesAwayFromZero)
{
    const ScriptAtom camera = call(ScriptAtom::undefined(), OlderCameraNatives::kGet);
    CoreCamera& core = instanceOf(camera.asObject())->core();
    // The mode needs three arguments; with two the whole call is ignored and the width stays 160.
    call(camera, OlderCameraNatives::kSetMode, {number(320), number(240)});
    EXPECT_EQ(core.width(), 160);
    // 320.5 becomes 321 and 239.5 becomes 240. The fourth argument is left out and counts as true.
    call(camera, OlderCameraNatives::kSetMode, {number(320.5), number(239.5), number(10)});
    EXPECT_EQ(core.width(), 321);
    EXPECT_EQ(core.height(), 240);
    EXPECT_EQ(core.fps(), 10);
    EXPECT_TRUE(core.favorArea());
    // A frame rate that is not a number becomes 0.
    call(camera, OlderCameraNatives::kSetMode, {number(64), number(48), number(std::nan("")), ScriptAtom::fromBool(false)});
    EXPECT_EQ(core.fps(), 0);
    EXPECT_FALSE(core.favorArea());

    call(camera, OlderCameraNatives::kSetQuality, {number(1000)});
    EXPECT_EQ(core.settings().bandwidth, 16384);
    // -2.5 rounds to -3 and is then raised to the lowest quality, 0. The call above had one
    // argument and left the bandwidth at 16384.
    call(camera, OlderCameraNatives::kSetQuality, {number(1000), number(-2.5)});
    EXPECT_EQ(core.settings().bandwidth, 1000);
    EXPECT_EQ(core.settings().quality, 0);
    // Held to the upper limit: 400 is stored as 300.
    call(camera, OlderCameraNatives::kSetKeyFrameInterval, {number(400)});
    EXPECT_EQ(core.settings().keyFrameInterval, 300);
    call(camera, OlderCameraNatives::kSetMotionLevel, {number(70), number(500)});
    // A left-out timeout goes back to 2000; it does not keep the 500 of the call before.
    call(camera, OlderCameraNatives::kSetMotionLevel, {number(60)});
    EXPECT_EQ(core.settings().motionLevel, 60);
    EXPECT_EQ(core.settings().motionTimeout, 2000);
    call(camera, OlderCameraNatives::kSetLoopback, {ScriptAtom::fromBool(true)});
    EXPECT_TRUE(core.settings().loopback);

    // An object that is no camera of the player changes nothing.
    ScriptObject* plain = ScriptObject::create(*player, 0);
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(plain);
    call(ScriptAtom::fromObject(plain), OlderCameraNatives::kSetKeyFrameInterval, {number(5)});
    EXPECT_EQ(core.settings().keyFrameInterval, 300);
    // Property 7 is the width, which reads 321 or 64 on the real camera but undefined on a plain
    // object.
    EXPECT_TRUE(call(ScriptAtom::fromObject(plain), OlderCameraNatives::kFirstProperty + 7).isUndefined());
}

// The lookup is a plain function pointer, so the global object reaches it through this variable.
ScriptObject* g_global = nullptr;
ScriptObject* globalOf(CorePlayer&) { return g_global; }

TEST_F(OlderCameraTest, FifteenReadOnlyPropertiesAreRegisteredOnceOnTheClassPrototype)
{
    // The global's Camera class, as the older engine's global object gives it.
    ScriptObject* global = ScriptObject::create(*player, 0);
    ScriptObject* constructor = ScriptObject::create(*player, 0);
    ScriptObject* prototype = ScriptObject::create(*player, 0);
    // All three are held, because nothing else is sure to keep them through a collection.
    for (ScriptObject* object : {global, constructor, prototype}) {
        kept.emplace_back(ScriptAtom::undefined());
        kept.back().setObject(object);
    }
    constructor->setVariable(player->internAtom("prototype"), ScriptAtom::fromObject(prototype), 0);
    global->setVariable(player->internAtom("Camera"), ScriptAtom::fromObject(constructor), 0);
    g_global = global;
    // Set before the first camera is made, because the camera's object gets its prototype from the
    // Camera class found through this lookup.
    player->legacy().setGlobalLookup(globalOf);

    const ScriptAtom camera = call(ScriptAtom::undefined(), OlderCameraNatives::kGet);
    ScriptObject* object = prototype;
    ASSERT_EQ(camera.asObject()->getPrototype(), prototype);
    // The order is that of the property indexes in the table below: width is at 7 and index at 14.
    const char* names[] = {"nativeModes", "keyFrameInterval", "bandwidth", "motionLevel", "motionTimeout",
                           "quality", "loopback", "width", "height", "fps",
                           "activityLevel", "muted", "currentFps", "name", "index"};
    for (const char* name : names)
        EXPECT_NE(object->findPropertyEntry(player->internAtom(name)), nullptr) << name;

    const struct {
        int32_t index;
        const char* value;
    } cases[] = {
        {0, "(undefined)"}, {1, "15"},   {2, "16384"}, {3, "50"},  {4, "2000"},         {5, "0"},
        {6, "false"},       {7, "160"},  {8, "120"},   {9, "15"},  {10, "-1"},          {11, "false"},
        {12, "0"},          {14, "0"},   {13, "Front Camera"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(property(camera, c.index), c.value) << c.index;
    // The write id changes nothing.
    call(camera, OlderCameraNatives::kPropertyWrite, {number(1)});
    EXPECT_EQ(property(camera, 1), "15");

    // A second camera shares them: none lands on the object itself.
    const ScriptAtom other = call(ScriptAtom::undefined(), OlderCameraNatives::kGet, {number(1)});
    EXPECT_EQ(other.asObject()->getPrototype(), prototype);
    // The name is missing on the object itself, yet property 14 still answers for this camera, as
    // the value comes from the object the call is made on.
    EXPECT_EQ(other.asObject()->getVariableByName("index"), nullptr);
    EXPECT_EQ(property(other, 14), "1");
    EXPECT_EQ(property(other, 13), "Back Camera");
    // The lookup and the variable outlast this test, so both are reset before the objects go with
    // the player.
    player->legacy().setGlobalLookup(nullptr);
    g_global = nullptr;
}

} // namespace
} // namespace coreplayer::test
