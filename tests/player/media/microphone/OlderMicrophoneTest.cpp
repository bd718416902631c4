// The player's microphones as the older engine sees them: get and names as
// class functions, one older object per device, domain and way of asking,
// the methods by id changing the device and the twelve properties reading
// it back, "onActivity" at the tick, and nothing for an object that is no
// microphone of the player.

#include "host/permissions/PermissionBackend.h"
#include "player/core/PlayerFixture.h"
#include "player/core/legacy/LegacyConversions.h"
#include "player/core/legacy/LegacyPlayerState.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/media/microphone/CoreMicrophone.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/media/microphone/MicrophoneManager.h"
#include "player/media/microphone/OlderMicrophone.h"
#include "player/media/microphone/OlderMicrophoneNatives.h"
#include "player/storage/settings/SettingsManager.h"
#include "vm/gc/SystemAlloc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace coreplayer::test {
namespace {

// A call handler is a plain function with no access to the fixture, so what it hears is kept here.
// SetUp empties it for each test.
std::vector<bool> g_activity;

void heardActivity(NativeCallInfo* call)
{
    // Records true only for exactly one argument equal to true. A false argument or another
    // argument count is recorded as false.
    g_activity.push_back(call->argc == 1 && call->args[0] == ScriptAtom::fromBool(true));
}

// Devices whose inputs are never opened here: nothing asks to capture.
class TwoMicrophones final : public MicrophonePlatform {
public:
    // Follows the list of names, so a test plugs and unplugs devices by assigning names and then
    // causing a rescan.
    int32_t count() override { return int32_t(names.size()); }
    int32_t defaultIndex() override { return 0; }
    // There is no range check: the index has to be between 0 and count() - 1.
    std::string nameOf(int32_t index) override { return names[size_t(index)]; }
    std::unique_ptr<PlatformMicrophone> createInput(int32_t) override { return nullptr; }

    std::vector<std::string> names{"Built-in Microphone", "Headset"};
};

class MicrophoneFactory final : public ComponentFactory {
public:
    explicit MicrophoneFactory(MicrophoneManager* devices) : m_devices(devices) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    MicrophoneManager* microphoneManager() override { return m_devices; }

private:
    // Not owned. The fixture holds the device manager as a member, so it outlasts the base
    // TearDown.
    MicrophoneManager* m_devices;
};

class OlderMicrophoneTest : public PlayerFixture {
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        g_activity.clear();
        // Comes after the base SetUp, which provides the player, and before any test asks for a
        // microphone, since the player finds its devices through this factory.
        player->setComponentFactory(new MicrophoneFactory(&devices));
    }
    void TearDown() override
    {
        // Lets go of the script objects while the player they belong to still exists, then drops
        // the microphones, and only then tears down the player.
        for (ScriptAtom& slot : kept)
            slot.clear();
        player->clearMicrophones();
        PlayerFixture::TearDown();
    }

    ScriptAtom call(ScriptAtom self, uint32_t method, std::vector<ScriptAtom> arguments = {})
    {
        NativeCallInfo info{};
        info.player = player;
        info.argc = int32_t(arguments.size());
        // Points into the by-value vector, which lives until this function returns, so the
        // arguments stay valid for the whole dispatch.
        info.args = arguments.data();
        // Starts as undefined, so a method that sets no result reads as undefined. The tests with
        // objects that are no microphone depend on this.
        info.result = ScriptAtom::undefined();
        info.thisValue = self;
        info.methodIndex = method;
        OlderMicrophoneNatives::dispatch(&info);
        return info.result;
    }
    ScriptAtom get(std::vector<ScriptAtom> arguments = {})
    {
        return call(ScriptAtom::undefined(), OlderMicrophoneNatives::kGet, std::move(arguments));
    }
    ScriptAtom number(double x) { return ScriptAtom::fromDouble(*player, x); }
    ScriptAtom string(const char* text) { return ScriptAtom::fromUtf8(*player, text, 10); }
    std::string shown(ScriptAtom value)
    {
        if (value.isUndefined())
            return "(undefined)";
        // The converted text belongs to the caller, so it is copied before systemFree. A null
        // result becomes an empty string, while undefined was given its own marker above.
        char* text = LegacyConversions::valueToCString(*player, value);
        std::string copy = text ? text : "";
        TVgc::systemFree(text);
        return copy;
    }
    std::string property(ScriptAtom microphone, const char* name)
    {
        // The order has to match the property ids, as the position is added to kFirstProperty:
        // "gain" is at 6 and "useEchoSuppression" at 7, the offsets some tests use directly.
        static const char* names[] = {"index", "activityLevel", "name",  "silenceLevel", "silenceTimeout",  "rate",
                                      "gain",  "useEchoSuppression", "muted", "codec", "framesPerPacket",
                                      "encodeQuality"};
        for (uint32_t i = 0; i < std::size(names); ++i) {
            if (std::string(names[i]) == name)
                return shown(call(microphone, OlderMicrophoneNatives::kFirstProperty + i));
        }
        // A misspelt name fails the test here instead of passing as an empty value.
        ADD_FAILURE() << name;
        return {};
    }
    MicrophoneInstance* instanceOf(ScriptAtom value) { return OlderMicrophone::instanceOf(*player, value); }

    TwoMicrophones platform;
    MicrophoneManager devices{platform};
    // Holds script objects that a test still uses after their other holders may have let them go.
    std::vector<ScriptAtom> kept;
};

TEST_F(OlderMicrophoneTest, GetSharesTheDefaultAndNamesListsTheDevices)
{
    const ScriptAtom first = get();
    ASSERT_NE(instanceOf(first), nullptr);
    EXPECT_EQ(get({ScriptAtom::undefined()}), first) << "undefined asks for the default";
    const ScriptAtom explicitly = get({number(0)});
    ASSERT_NE(instanceOf(explicitly), nullptr);
    EXPECT_NE(explicitly, first) << "the default's own index is another instance";
    EXPECT_EQ(&instanceOf(explicitly)->device(), &instanceOf(first)->device());
    EXPECT_EQ(instanceOf(get({number(1)}))->device().index(), 1);
    // With two devices the explicit indexes are 0 and 1. Both 2 and -2 give undefined and not the
    // default microphone.
    EXPECT_TRUE(get({number(2)}).isUndefined());
    EXPECT_TRUE(get({number(-2)}).isUndefined());

    const ScriptAtom list = call(ScriptAtom::undefined(), OlderMicrophoneNatives::kNames);
    ASSERT_NE(list.asObject(), nullptr);
    EXPECT_EQ(shown(list.asObject()->getAt(0)), "Built-in Microphone");
    EXPECT_EQ(shown(list.asObject()->getAt(1)), "Headset");
    EXPECT_TRUE(list.asObject()->getAt(2).isUndefined());
}

TEST_F(OlderMicrophoneTest, TheDefaultMicrophoneSettingNamesTheDefaultDevice)
{
    // Set before the first get(). The platform still reports index 0 as its default, but the
    // setting's name matches the device at index 1 and wins.
    SettingsManager::of(*player).setValue("defaultmicrophone", SettingValue::of(std::string("Headset")));
    EXPECT_EQ(instanceOf(get())->device().index(), 1);
    EXPECT_EQ(property(get(), "name"), "Headset");
}

TEST_F(OlderMicrophoneTest, MethodsByIdChangeTheDeviceAndThePropertiesReadItBack)
{
    const ScriptAtom microphone = get();
    EXPECT_EQ(property(microphone, "index"), "0");
    EXPECT_EQ(property(microphone, "name"), "Built-in Microphone");
    EXPECT_EQ(property(microphone, "gain"), "50");
    EXPECT_EQ(property(microphone, "muted"), "false");
    EXPECT_EQ(property(microphone, "activityLevel"), "-1") << "nothing measured yet";

    call(microphone, OlderMicrophoneNatives::kSetSilenceLevel, {number(20), number(700)});
    EXPECT_EQ(property(microphone, "silenceLevel"), "20");
    EXPECT_EQ(property(microphone, "silenceTimeout"), "700");
    // The second argument is left out, and the 700 set before does not survive: the timeout goes
    // back to 2000.
    call(microphone, OlderMicrophoneNatives::kSetSilenceLevel, {number(5)});
    EXPECT_EQ(property(microphone, "silenceTimeout"), "2000") << "no timeout is the default one";
    call(microphone, OlderMicrophoneNatives::kSetRate, {number(22)});
    EXPECT_EQ(property(microphone, "rate"), "22");
    // A string is converted to a number here, unlike the codec below, which takes no number in
    // place of a string.
    call(microphone, OlderMicrophoneNatives::kSetGain, {string("80")});
    EXPECT_EQ(property(microphone, "gain"), "80");

    call(microphone, OlderMicrophoneNatives::kSetUseEchoSuppression, {ScriptAtom::fromBool(true)});
    // Read by id and not through property(), because the type of the value is checked as well as
    // its text.
    const ScriptAtom echo = call(microphone, OlderMicrophoneNatives::kFirstProperty + 7);
    EXPECT_TRUE(echo.isNumeric()) << "a number, not a boolean";
    EXPECT_EQ(shown(echo), "1");
    call(microphone, OlderMicrophoneNatives::kSetUseEchoSuppression, {ScriptAtom::fromBool(false)});
    EXPECT_EQ(property(microphone, "useEchoSuppression"), "0");

    call(microphone, OlderMicrophoneNatives::kSetCodec, {string("Speex")});
    // The name was given as "Speex", so matching ignores case and the property returns the
    // lower-case form.
    EXPECT_EQ(property(microphone, "codec"), "speex");
    call(microphone, OlderMicrophoneNatives::kSetCodec, {string("aac")});
    EXPECT_EQ(property(microphone, "codec"), "speex") << "an unknown codec changes nothing";
    call(microphone, OlderMicrophoneNatives::kSetCodec, {number(5)});
    EXPECT_EQ(property(microphone, "codec"), "speex") << "only a string is a codec";
    call(microphone, OlderMicrophoneNatives::kSetFramesPerPacket, {number(4)});
    EXPECT_EQ(property(microphone, "framesPerPacket"), "4");
    call(microphone, OlderMicrophoneNatives::kSetEncodeQuality, {number(9)});
    EXPECT_EQ(property(microphone, "encodeQuality"), "9");

    // A device a rescan found gone has index -1, which reads unsigned.
    instanceOf(microphone)->device().setIndex(-1);
    // -1 read as an unsigned 32-bit number is 4294967296 - 1 = 4294967295.
    EXPECT_EQ(property(microphone, "index"), "4294967295");
}

TEST_F(OlderMicrophoneTest, AnObjectThatIsNoMicrophoneOfThePlayerChangesAndReadsNothing)
{
    const ScriptAtom microphone = get();
    ScriptObject* plain = ScriptObject::create(*player, 0);
    kept.emplace_back(ScriptAtom::undefined());
    kept.back().setObject(plain);
    call(ScriptAtom::fromObject(plain), OlderMicrophoneNatives::kSetGain, {number(10)});
    // The call with 10 was dropped altogether. It did not fall back to the default microphone,
    // whose gain is still 50.
    EXPECT_EQ(property(microphone, "gain"), "50");
    EXPECT_TRUE(call(ScriptAtom::fromObject(plain), OlderMicrophoneNatives::kFirstProperty + 6).isUndefined());

    // Once the player's microphones go, their older objects are plain ones.
    kept.emplace_back(ScriptAtom::undefined());
    // Keeps the object alive through clearMicrophones(), so that its kind can be read afterwards.
    kept.back().setObject(microphone.asObject());
    player->clearMicrophones();
    // The change of kind cuts the object off from its destroyed instance, so the property read
    // below finds no microphone and returns undefined.
    EXPECT_EQ(microphone.asObject()->kind(), ScriptObject::kObjectKind);
    EXPECT_TRUE(call(microphone, OlderMicrophoneNatives::kFirstProperty + 6).isUndefined());
}

TEST_F(OlderMicrophoneTest, ActivityChangesCallOnActivityAtTheTick)
{
    const ScriptAtom microphone = get();
    ScriptObject* handler = ScriptObject::create(*player, 0);
    handler->setCallHandler(heardActivity);
    // The handler is set on the microphone object itself under the name the tick looks up.
    microphone.asObject()->setVariable(player->internAtom("onActivity"), ScriptAtom::fromObject(handler), 0);
    MicrophoneInstance& instance = *instanceOf(microphone);
    // Only leaves a mark on the instance. The first tick calls the handler and uses the mark up,
    // so the second tick finds nothing to tell.
    instance.markActivityChanged();
    EXPECT_TRUE(g_activity.empty()) << "only the tick tells";
    player->tickMicrophones();
    EXPECT_EQ(g_activity, std::vector<bool>{false}) << "a device that heard nothing is silent";
    player->tickMicrophones();
    EXPECT_EQ(g_activity.size(), 1u);
}

TEST_F(OlderMicrophoneTest, ARescanKeepsDevicesByNameAndAVanishedOneInUseReadsIndexMinusOne)
{
    const ScriptAtom builtIn = get({number(0)});
    const ScriptAtom headset = get({number(1)});
    // Remembered to show later that the rescan kept this very device object and did not build an
    // equal one.
    CoreMicrophone* headsetDevice = &instanceOf(headset)->device();
    platform.names = {"Headset", "USB Microphone"};
    // Assigning the names changes nothing by itself. Asking for the list is what rescans the
    // platform.
    const ScriptAtom list = call(ScriptAtom::undefined(), OlderMicrophoneNatives::kNames);
    EXPECT_EQ(shown(list.asObject()->getAt(0)), "Headset");
    EXPECT_EQ(shown(list.asObject()->getAt(1)), "USB Microphone");

    EXPECT_EQ(&instanceOf(headset)->device(), headsetDevice) << "the same device under its new index";
    // Headset moved from index 1 to 0 and is matched by its name. Matching by index would have
    // turned it into the USB device.
    EXPECT_EQ(property(headset, "index"), "0");
    EXPECT_EQ(property(builtIn, "index"), "4294967295") << "gone from the platform, kept for its instance";
    EXPECT_EQ(property(builtIn, "gain"), "50") << "and still answering";
    const ScriptAtom usb = get({number(1)});
    EXPECT_EQ(property(usb, "name"), "USB Microphone");
    EXPECT_NE(&instanceOf(usb)->device(), headsetDevice);

    // At the rescan that misses them, a device no instance uses goes, one
    // in use stays.
    platform.names = {"Headset", "Spare"};
    // "Spare" takes index 1 from the USB microphone, which stays with index -1 because the object
    // in usb still uses it.
    player->microphones().refreshDevices();
    ASSERT_NE(devices.find(1), nullptr);
    EXPECT_EQ(devices.find(1)->name(), "Spare");
    EXPECT_EQ(property(usb, "index"), "4294967295");
    platform.names = {"Headset"};
    player->microphones().refreshDevices();
    // No instance was ever made for "Spare", so missing it in this rescan removes it, while the
    // USB microphone outlives a second rescan without being found.
    EXPECT_EQ(devices.find(1), nullptr);
    EXPECT_EQ(property(usb, "index"), "4294967295");
    EXPECT_EQ(property(headset, "index"), "0");
}

ScriptObject* g_global = nullptr;
// The lookup is a plain function pointer and can capture nothing, so the current global object is
// passed through g_global.
ScriptObject* globalOf(CorePlayer&) { return g_global; }

TEST_F(OlderMicrophoneTest, PropertiesAreRegisteredOnceOnTheClassPrototypeTheEncodingOnesFromVersion10)
{
    player->legacy().setGlobalLookup(globalOf);
    for (int32_t version : {9, 10}) {
        SCOPED_TRACE(version);
        // Set before get(), since the version decides which properties are registered. 9 and 10
        // lie on either side of the limit.
        movie.version = version;
        // The global's Microphone class, as the older engine's global object gives it.
        ScriptObject* global = ScriptObject::create(*player, 0);
        ScriptObject* constructor = ScriptObject::create(*player, 0);
        ScriptObject* prototype = ScriptObject::create(*player, 0);
        for (ScriptObject* object : {global, constructor, prototype}) {
            kept.emplace_back(ScriptAtom::undefined());
            kept.back().setObject(object);
        }
        // Builds the path Microphone, then prototype, from the global object, which get() follows
        // to find where the properties belong.
        constructor->setVariable(player->internAtom("prototype"), ScriptAtom::fromObject(prototype), 0);
        global->setVariable(player->internAtom("Microphone"), ScriptAtom::fromObject(constructor), 0);
        g_global = global;

        const ScriptAtom microphone = get();
        ASSERT_EQ(microphone.asObject()->getPrototype(), prototype);
        EXPECT_EQ(microphone.asObject()->kind(), ScriptObject::kMicrophoneKind);
        for (const char* name : {"index", "activityLevel", "name", "silenceLevel", "silenceTimeout", "rate", "gain",
                                 "useEchoSuppression", "muted"})
            EXPECT_NE(prototype->findPropertyEntry(player->internAtom(name)), nullptr) << name;
        // Compares presence with the expected answer, so one line checks that the three are
        // missing for version 9 and there for version 10.
        for (const char* name : {"codec", "framesPerPacket", "encodeQuality"})
            EXPECT_EQ(prototype->findPropertyEntry(player->internAtom(name)) != nullptr, version >= 10) << name;
        EXPECT_EQ(microphone.asObject()->findPropertyEntry(player->internAtom("gain")), nullptr)
            << "on the prototype only";
        EXPECT_EQ(get({number(1)}).asObject()->getPrototype(), prototype);
        // Without this the next round's get() would return the object made under the old
        // prototype, and nothing would be registered on the new one.
        player->clearMicrophones();
    }
    // The lookup is removed before g_global is cleared, and both before TearDown lets go of the
    // objects, so no pointer to a released global is left behind.
    player->legacy().setGlobalLookup(nullptr);
    g_global = nullptr;
}

} // namespace
} // namespace coreplayer::test
