// Microphone as script sees it over a fake pair of devices: the permission
// check of every member but setSilenceLevel, muted, name and
// requestPermission; two script objects sharing one instance, its events
// going to the newer; the codec texts; the enhanced microphone's version
// rule and the switch back; the raw samples a "sampleData" listener gets;
// the sound transform; the permission request.

#include <memory>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/media/MicrophoneObject.h"
#include "host/permissions/PermissionBackend.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerMovie.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerCompatibilityFlags.h"
#include "player/core/sensors/PermissionManager.h"
#include "player/media/live/EnhancedMicrophoneManager.h"
#include "player/media/microphone/MicrophoneInstanceManager.h"
#include "player/media/microphone/MicrophoneManager.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/MicrophoneApiDoubles.h"
#include "tests/player/media/microphone/MicrophoneDoubles.h"
#include "vm/builtins/bytes/ByteArrayObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using mictest::FixedPermissions;
using mictest::MicrophoneFactory;

// Two devices; an input plays the packets the test scripts.
class TwoDevices final : public MicrophonePlatform {
public:
    // Two devices make 0 and 1 the valid indices, so getMicrophone(2) below is the first index
    // past the end and must give null.
    int32_t count() override { return 2; }
    int32_t defaultIndex() override { return 0; }
    std::string nameOf(int32_t index) override { return index == 0 ? "Built-in Microphone" : "Headset"; }
    // With makeInput unset a device gets no input at all, which suits the tests that look at
    // settings and not at sound. The index is ignored, so both devices would play the same script.
    std::unique_ptr<PlatformMicrophone> createInput(int32_t) override { return makeInput ? makeInput() : nullptr; }

    // Set it before the capture runs. The function may hold references to a test's locals, so it
    // must not be called once that test's body has ended.
    std::function<std::unique_ptr<PlatformMicrophone>()> makeInput;
};

// Binds a player to the fake devices and the fixed permission backend. The helpers run script
// calls through outcome(), which gives a result or a thrown error as text, so a test compares both
// in the same way. Listeners from recorder() put their events in heard.
class MicrophoneApiTest : public RecordingFixture<ApiCallFixture> {
protected:
    void SetUp() override
    {
        // The base goes first because the lines after it use the player.
        RecordingFixture<ApiCallFixture>::SetUp();
        host::PermissionBackend::install(&permissions);
        // The factory keeps the address of devices and a reference to the player, so both must
        // stay alive while the player can still ask it for microphones.
        player->setComponentFactory(new MicrophoneFactory(*player, &devices));
    }
    void TearDown() override
    {
        // The microphones go while the fixture's devices and platform still exist, and before the
        // base takes down the player.
        player->clearMicrophones();
        // The enhanced mode belongs to the process and not to the player. A test that ends early
        // in that mode would otherwise hand it on to the next test.
        EnhancedMicrophoneManager::process().setEnhanced(false);
        // The backend is a member of this fixture, so the installed pointer must be dropped before
        // the fixture is destroyed.
        host::PermissionBackend::install(nullptr);
        RecordingFixture<ApiCallFixture>::TearDown();
    }

    Atom microphoneClass() { return toplevel->apiClass(classes::zephyl_media_Microphone)->toAtom(); }
    Atom str(const char* value) { return core->newStringFromUtf8CString(value)->toAtom(); }
    Atom number(double x) { return core->atomFromDouble(x); }
    // Calls a static method of the class, named by how, and returns the Microphone or null. The
    // object is held because the test's local Atoms must remain usable across later script calls.
    Atom obtain(const char* how, std::initializer_list<Atom> arguments = {})
    {
        // Stays undefined if the call throws. The check below then fails with the error's text,
        // but the test goes on, so a caller that needs the instance asserts it first.
        Atom made = razuvez::undefinedAtom;
        const std::string answer = outcome([&] { return made = call(microphoneClass(), how, arguments); });
        if (!razuvez::isNullOrUndefined(made))
            hold(razuvez::atomObject(made));
        EXPECT_TRUE(answer == "[object Microphone]" || answer == "null") << answer;
        return made;
    }
    Atom getMicrophone() { return obtain("getMicrophone"); }
    // Gives the property's value as text, or the text of the error its getter throws.
    std::string member(Atom object, const char* name)
    {
        return outcome([&] { return get(object, name); });
    }
    // The lambda returns undefined, so "undefined" means that the setter threw nothing. It does
    // not mean that the value was kept: codec "aac" gives "undefined" too and leaves the codec as
    // it was, so the tests read the property back.
    std::string assign(Atom object, const char* name, Atom value)
    {
        return outcome([&] {
            toplevel->setPublicProperty(object, core->internLatin1(name), value);
            return razuvez::undefinedAtom;
        });
    }
    std::string invoke(Atom object, const char* name, std::initializer_list<Atom> arguments)
    {
        return outcome([&] { return call(object, name, arguments); });
    }
    // The listener, for its removal.
    Atom listen(Atom microphone, const char* type)
    {
        // The same Atom has to go to removeEventListener later, since a new recorder would be a
        // different listener.
        const Atom listener = recorder();
        EXPECT_EQ(invoke(microphone, "addEventListener", {str(type), listener}), "undefined");
        return listener;
    }
    // Reaches behind the script object to the shared native instance. The result is null after the
    // instance was retired, and for a Microphone that has none.
    MicrophoneInstance* instanceOf(Atom microphone)
    {
        // The cast is unchecked, so the Atom must be a real Microphone and not the null that
        // obtain() may return.
        return static_cast<MicrophoneObject*>(razuvez::atomObject(microphone))->instance();
    }
    void denyPermission()
    {
        // Both steps are needed. Below this version the permission manager grants the content
        // whatever the backend answers, so a denial alone would change nothing.
        player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion;
        permissions.decision = host::PermissionBackend::kDenied;
    }

    FixedPermissions permissions;
    // Declared before devices, which is built on a reference to it. Members are destroyed in
    // reverse order, so the platform also outlives the manager.
    TwoDevices platform;
    MicrophoneManager devices{platform};
};

TEST_F(MicrophoneApiTest, EveryMemberButSilenceLevelMutedNameAndRequestPermissionNeedsThePermission)
{
    // The microphone is fetched while permission is still granted, so the refusals below come from
    // its members and not from getMicrophone.
    Atom microphone = getMicrophone();
    denyPermission();
    const char* readers[] = {"activityLevel", "codec",  "enableVAD", "encodeQuality", "enhancedOptions",
                             "framesPerPacket", "gain", "index",     "noiseSuppressionLevel", "rate",
                             "silenceLevel", "silenceTimeout", "soundTransform", "useEchoSuppression"};
    for (const char* name : readers)
        EXPECT_EQ(member(microphone, name), "PermissionError: 'Error #3800'") << name;
    // The null soundTransform is deliberate: with permission it is a TypeError, as a later test
    // shows, so a PermissionError here proves that permission is checked before the argument.
    const struct {
        const char* name;
        Atom value;
    } writers[] = {{"codec", str("speex")}, {"enableVAD", razuvez::trueAtom}, {"encodeQuality", number(3)},
                   {"framesPerPacket", number(2)}, {"gain", number(10)}, {"noiseSuppressionLevel", number(-10)},
                   {"rate", number(16)}, {"soundTransform", razuvez::nullObjectAtom}};
    for (const auto& w : writers)
        EXPECT_EQ(assign(microphone, w.name, w.value), "PermissionError: 'Error #3800'") << w.name;
    EXPECT_EQ(invoke(microphone, "setUseEchoSuppression", {razuvez::trueAtom}), "PermissionError: 'Error #3800'");
    // No movie is calling here, which with permission would be a SecurityError. The permission
    // check therefore comes before the search for the calling movie.
    EXPECT_EQ(invoke(microphone, "setLoopBack", {razuvez::trueAtom}), "PermissionError: 'Error #3800'");
    // The refused setLoopBack must not have left a demand on the shared instance.
    EXPECT_EQ(instanceOf(microphone)->demand(), 0);

    // These need none.
    EXPECT_EQ(invoke(microphone, "setSilenceLevel", {number(30), number(400)}), "undefined");
    // Read from the device, because the script's silenceLevel getter is itself refused at this
    // point.
    EXPECT_EQ(instanceOf(microphone)->device().silenceLevel(), 30);
    EXPECT_EQ(member(microphone, "muted"), "false");
    EXPECT_EQ(member(microphone, "name"), "Built-in Microphone");
    EXPECT_EQ(invoke(microphone, "requestPermission", {}), "undefined");
    // Reading enhancedOptions is refused above while writing it is not, so the getter and the
    // setter follow different rules.
    EXPECT_EQ(assign(microphone, "enhancedOptions", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(member(microphoneClass(), "permissionStatus"), "denied");
    // One of the refused writers asked for 10. The device still has its initial 50, so the check
    // ran before the value was passed on.
    EXPECT_EQ(instanceOf(microphone)->device().gain(), 50) << "a refused setter changed nothing";
}

TEST_F(MicrophoneApiTest, TheDeviceAnswersItsSettingsAndTheClassItsDevices)
{
    EXPECT_EQ(member(microphoneClass(), "names"), "Built-in Microphone,Headset");
    EXPECT_EQ(member(microphoneClass(), "isSupported"), "true");
    // The backend's answer is still kNotDetermined. "granted" comes from the permission manager's
    // rule for older content.
    EXPECT_EQ(member(microphoneClass(), "permissionStatus"), "granted");
    Atom microphone = getMicrophone();
    EXPECT_EQ(member(microphone, "index"), "0");
    EXPECT_EQ(member(microphone, "gain"), "50");
    EXPECT_EQ(member(microphone, "rate"), "8");
    EXPECT_EQ(member(microphone, "codec"), "nellymoser");
    // Nothing has been captured yet, and -1 tells that apart from a measured level of 0.
    EXPECT_EQ(member(microphone, "activityLevel"), "-1");
    EXPECT_EQ(member(microphone, "useEchoSuppression"), "false");

    EXPECT_EQ(assign(microphone, "rate", number(22)), "undefined");
    EXPECT_EQ(member(microphone, "rate"), "22");
    // The codec is still nellymoser, so the write is dropped without an error. The same write
    // takes effect once the codec is speex, which is why the order of these steps matters.
    EXPECT_EQ(assign(microphone, "enableVAD", razuvez::falseAtom), "undefined");
    EXPECT_EQ(member(microphone, "enableVAD"), "true") << "only Speex takes it";
    EXPECT_EQ(assign(microphone, "codec", str("speex")), "undefined");
    EXPECT_EQ(assign(microphone, "enableVAD", razuvez::falseAtom), "undefined");
    EXPECT_EQ(member(microphone, "enableVAD"), "false");
    EXPECT_EQ(invoke(microphone, "setUseEchoSuppression", {razuvez::trueAtom}), "undefined");
    EXPECT_EQ(member(microphone, "useEchoSuppression"), "true");
    // The second argument is left out, so the timeout read below is the method's default and not a
    // value set here.
    EXPECT_EQ(invoke(microphone, "setSilenceLevel", {number(15)}), "undefined");
    EXPECT_EQ(member(microphone, "silenceLevel"), "15");
    EXPECT_EQ(member(microphone, "silenceTimeout"), "2000") << "the default timeout";

    Atom headset = obtain("getMicrophone", {number(1)});
    EXPECT_EQ(member(headset, "index"), "1");
    EXPECT_EQ(member(headset, "name"), "Headset");
    // An index past the last device gives null and no exception.
    EXPECT_EQ(obtain("getMicrophone", {number(2)}), razuvez::nullObjectAtom);

    // A Microphone no getMicrophone made answers nothing and takes nothing.
    Atom plain = razuvez::undefinedAtom;
    EXPECT_EQ(outcome([&] {
                  // Slot 0 holds the receiver, which the count passed to construct leaves out: 0
                  // means no arguments although the array has one entry.
                  Atom argv[1] = {microphoneClass()};
                  plain = razuvez::atomObject(microphoneClass())->construct(0, argv);
                  hold(razuvez::atomObject(plain));
                  return plain;
              }),
              "[object Microphone]");
    // With no instance behind it a numeric getter falls back to 0 and a text getter to null, and
    // the setter below returns without throwing.
    EXPECT_EQ(member(plain, "gain"), "0");
    EXPECT_EQ(member(plain, "name"), "null");
    EXPECT_EQ(member(plain, "codec"), "null");
    EXPECT_EQ(assign(plain, "gain", number(80)), "undefined");
}

TEST_F(MicrophoneApiTest, TwoGetMicrophoneCallsShareOneDeviceAndTheNewerHearsTheEvents)
{
    Atom first = getMicrophone();
    Atom second = getMicrophone();
    // The script objects differ but the instance is one, so a gain set through the first reads
    // back through the second.
    EXPECT_NE(first, second);
    ASSERT_NE(instanceOf(first), nullptr);
    EXPECT_EQ(instanceOf(first), instanceOf(second));
    EXPECT_EQ(assign(first, "gain", number(70)), "undefined");
    EXPECT_EQ(member(second, "gain"), "70");
    listen(first, "activity");
    listen(second, "activity");
    // Marking only records the change. The event goes out on the player's tick.
    instanceOf(first)->markActivityChanged();
    player->tickMicrophones();
    // Both objects have a listener, yet one event arrives, with the second object as its target.
    // An event sent to each would make this 2.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "type")), "activity");
    EXPECT_EQ(get(heard[0]->toAtom(), "target"), second);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "activating")), "false") << "nothing was heard";
}

TEST_F(MicrophoneApiTest, CodecTextsInAnyCaseSelectTheCodecAndAnUnknownOneDispatchesAnError)
{
    Atom microphone = getMicrophone();
    listen(microphone, "error");
    EXPECT_EQ(assign(microphone, "codec", str("PCMA")), "undefined");
    EXPECT_EQ(member(microphone, "codec"), "pcma");
    // The format code sits in the upper four bits, so 0x70 is code 7. The mask drops the lower
    // four bits, which this test does not examine.
    EXPECT_EQ(instanceOf(microphone)->device().pendingFormat() & 0xF0, 0x70) << "G.711 A-law";
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(assign(microphone, "codec", str("aac")), "undefined");
    EXPECT_EQ(member(microphone, "codec"), "pcma");
    // No tick was run, so the error event is dispatched from within the setter. The codec set
    // before stays in force.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "type")), "error");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "text")), "The codec string was unknown.");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "errorID")), "0");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "bubbles")), "false");
    // Null is treated differently from an unknown text: it throws and does not dispatch an event.
    EXPECT_EQ(assign(microphone, "codec", razuvez::nullObjectAtom),
              "TypeError: Error #2007");
}

TEST_F(MicrophoneApiTest, TheEnhancedMicrophoneNeedsLevel55AndLeavingItRetiresItsInstance)
{
    movie.version = 12;
    // 54 is the last level below the limit and 55 the first that passes, so the two calls pin the
    // boundary from both sides.
    player->versions().apiVersion = 54;
    EXPECT_EQ(obtain("getEnhancedMicrophone"), razuvez::nullObjectAtom);
    EXPECT_FALSE(EnhancedMicrophoneManager::process().enhanced()) << "the mode stays";

    player->versions().apiVersion = 55;
    Atom enhanced = obtain("getEnhancedMicrophone");
    ASSERT_NE(instanceOf(enhanced), nullptr);
    EXPECT_TRUE(EnhancedMicrophoneManager::process().enhanced());
    // The listener must be there before the switch back, or the notice of the retirement would go
    // unrecorded.
    listen(enhanced, "status");
    // The mode changes inside this call, but the old instance lives on until the next tick, which
    // sends its status event and then detaches it.
    Atom regular = getMicrophone();
    EXPECT_FALSE(EnhancedMicrophoneManager::process().enhanced());
    ASSERT_NE(instanceOf(regular), nullptr);
    EXPECT_TRUE(heard.empty()) << "only the tick tells";
    player->tickMicrophones();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "code")), "Microphone.Unavailable");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "level")), "status");
    EXPECT_EQ(instanceOf(enhanced), nullptr) << "gone that tick";
    // A second tick must not repeat the notice.
    player->tickMicrophones();
    EXPECT_EQ(heard.size(), 1u);
    EXPECT_NE(instanceOf(regular), nullptr);

    EXPECT_EQ(assign(regular, "enhancedOptions", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(member(regular, "enhancedOptions"), "null");
}

TEST_F(MicrophoneApiTest, ASampleDataListenerGetsTheRawSamplesAsFloatsWithTheirPositions)
{
    // Every event carries the same ByteArray: what it holds is read as
    // each event arrives.
    struct Delivery {
        std::string position;
        std::string length;
        std::string bytePosition;
        std::vector<std::string> floats;
    };
    std::vector<Delivery> deliveries;
    const auto tickAndRead = [&] {
        // Remembering the old size lets each call read just the events its own tick added.
        const size_t before = heard.size();
        player->tickMicrophones();
        for (size_t k = before; k < heard.size(); ++k) {
            Delivery delivery;
            EXPECT_EQ(text(get(heard[k]->toAtom(), "type")), "sampleData");
            delivery.position = text(get(heard[k]->toAtom(), "position"));
            const Atom data = get(heard[k]->toAtom(), "data");
            delivery.length = text(get(data, "length"));
            // Read before the loop below, which moves the array's position.
            delivery.bytePosition = text(get(data, "position"));
            // The first two samples and the last of a packet. Index 255 starts at byte 1020, and
            // its four bytes end exactly at the length of 1024.
            for (uint32_t i : {0u, 1u, 255u}) {
                static_cast<razuvez::ByteArrayObject*>(razuvez::atomObject(data))->byteArray().setPosition(i * 4);
                delivery.floats.push_back(text(call(data, "readFloat", {})));
            }
            deliveries.push_back(delivery);
        }
    };
    mictest::ScriptedInput::Record record;
    platform.makeInput = [&]() -> std::unique_ptr<PlatformMicrophone> {
        // Loud samples: silence is not handed to script.
        auto made = std::make_unique<mictest::ScriptedInput>(record, nullptr, 4, [](int32_t packet, int16_t* samples,
                                                                                   int32_t count) {
            // Each packet has its own range, so a mixed-up or repeated packet shows. Packet 0
            // starts at 8000, and packet 2 runs from 24000 to 24255, still within int16_t.
            for (int32_t i = 0; i < count; ++i)
                samples[i] = int16_t((packet + 1) * 8000 + i);
        });
        // This runs on the test's own thread from inside captureLoop, so the tick falls between
        // two packets. Each one is read before the next can overwrite the shared ByteArray.
        made->onRead = [&](int32_t packet) {
            if (packet > 0)
                tickAndRead();
        };
        return made;
    };
    Atom microphone = getMicrophone();
    CoreMicrophone& device = instanceOf(microphone)->device();
    EXPECT_FALSE(device.sampleDataWanted());
    const Atom listener = listen(microphone, "sampleData");
    EXPECT_TRUE(device.sampleDataWanted()) << "the listener asks for samples";
    EXPECT_FALSE(device.capturing()) << "without the host's consent no thread starts";
    // The capture runs here: a tick after each packet but the first; the
    // last packet goes with the stopped capture.
    device.captureLoop();
    tickAndRead();
    ASSERT_EQ(deliveries.size(), 3u);
    for (size_t k = 0; k < deliveries.size(); ++k) {
        SCOPED_TRACE(k);
        // Positions count samples, not bytes: 0, 256 and 512, while each packet is 256 * 4 = 1024
        // bytes long.
        EXPECT_EQ(deliveries[k].position, std::to_string(k * 256));
        EXPECT_EQ(deliveries[k].length, "1024");
        EXPECT_EQ(deliveries[k].bytePosition, "0");
        const int32_t first = (int32_t(k) + 1) * 8000;
        // A 16-bit sample divided by 32768 fits a float exactly, for example 8000 / 32768 =
        // 0.244140625, so the texts can be compared without a tolerance.
        EXPECT_EQ(deliveries[k].floats, (std::vector<std::string>{text(number(first / 32768.0)),
                                                                  text(number((first + 1) / 32768.0)),
                                                                  text(number((first + 255) / 32768.0))}));
    }

    EXPECT_EQ(invoke(microphone, "removeEventListener", {str("sampleData"), listener}), "undefined");
    EXPECT_FALSE(device.sampleDataWanted()) << "the last listener gone";
}

TEST_F(MicrophoneApiTest, TheSoundTransformIsTheInstancesOwn)
{
    Atom microphone = getMicrophone();
    Atom transform = razuvez::undefinedAtom;
    EXPECT_EQ(outcome([&] {
                  razuvez::VmObject* soundTransform = toplevel->apiClass(classes::zephyl_media_SoundTransform);
                  // Volume 0.5 and pan -1 after the receiver, hence a count of 2 for three slots.
                  Atom argv[3] = {soundTransform->toAtom(), number(0.5), number(-1)};
                  transform = soundTransform->construct(2, argv);
                  hold(razuvez::atomObject(transform));
                  return transform;
              }),
              "[object SoundTransform]");
    EXPECT_EQ(assign(microphone, "soundTransform", transform), "undefined");
    const SoundXform kept = instanceOf(microphone)->soundTransform();
    // The instance keeps the volume in hundredths: 0.5 is stored as 50 and reads back as 0.5
    // below.
    EXPECT_EQ(kept.volume, 50);
    EXPECT_EQ(kept.rightToRight, 0) << "panned left";
    Atom read = razuvez::undefinedAtom;
    EXPECT_EQ(outcome([&] { return read = get(microphone, "soundTransform"); }), "[object SoundTransform]");
    EXPECT_NE(read, transform) << "a new object each time";
    EXPECT_EQ(text(get(read, "volume")), "0.5");
    EXPECT_EQ(assign(microphone, "soundTransform", razuvez::nullObjectAtom),
              "TypeError: Error #2007");
}

TEST_F(MicrophoneApiTest, SetLoopBackPlaysTheMicrophoneThroughTheCallingMovie)
{
    // The script of a loaded movie calls.
    class CallingMovie final : public PlayerMovie {
    public:
        explicit CallingMovie(ScriptPlayer* movie) : m_movie(movie) {}
        bool isLoaded() const override { return true; }
        void unload() override {}
        const char* url() const override { return nullptr; }
        SecurityContext* securityContext() const override { return nullptr; }
        void release() override {}
        ScriptPlayer* loadedMovie() override { return m_movie; }

    private:
        ScriptPlayer* m_movie;
    };
    // Hides the fixture's own movie. It is declared before caller, which keeps a pointer to it.
    ScriptPlayer movie(player);
    CallingMovie caller(&movie);
    PlayerCodeContext* code = hold(PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                             PlayerCompatibilityFlags::create(gc, 29), &caller));
    auto loopBack = [&](Atom microphone, std::initializer_list<Atom> arguments) {
        return outcome([&] {
            // The scope must surround the call, because setLoopBack finds the movie to play
            // through from the code context that is current at that moment.
            CodeContextScope scope(core, code);
            return call(microphone, "setLoopBack", arguments);
        });
    };

    Atom microphone = getMicrophone();
    MicrophoneInstance* instance = instanceOf(microphone);
    EXPECT_EQ(loopBack(microphone, {}), "undefined");
    EXPECT_EQ(movie.loopbackSource(), instance) << "on by default";
    EXPECT_EQ(instance->demand(), 1);
    // Asking again for what is already on must not count twice, or the single switch-off below
    // would leave a demand of 1.
    EXPECT_EQ(loopBack(microphone, {razuvez::trueAtom}), "undefined");
    EXPECT_EQ(instance->demand(), 1);
    EXPECT_EQ(loopBack(microphone, {razuvez::falseAtom}), "undefined");
    EXPECT_EQ(movie.loopbackSource(), nullptr);
    EXPECT_EQ(instance->demand(), 0);
    // invoke() enters no code context of a movie, unlike loopBack above.
    EXPECT_EQ(invoke(microphone, "setLoopBack", {}), "SecurityError: Error #2000") << "code of no movie is refused";
}

TEST_F(MicrophoneApiTest, EnhancedOptionsKeepOnlyTheModesAndEchoPathsTheEnhancedMicrophoneKnows)
{
    const Atom modes = toplevel->apiClass(classes::zephyl_media_MicrophoneEnhancedMode)->toAtom();
    EXPECT_EQ(member(modes, "FULL_DUPLEX"), "fullDuplex");
    EXPECT_EQ(member(modes, "HALF_DUPLEX"), "halfDuplex");
    EXPECT_EQ(member(modes, "HEADSET"), "headset");
    EXPECT_EQ(member(modes, "SPEAKER_MUTE"), "speakerMute");
    EXPECT_EQ(member(modes, "OFF"), "off");

    Atom options = razuvez::undefinedAtom;
    EXPECT_EQ(outcome([&] {
                  Atom argv[1] = {toplevel->apiClass(classes::zephyl_media_MicrophoneEnhancedOptions)->toAtom()};
                  return options = razuvez::atomObject(argv[0])->construct(0, argv);
              }),
              "[object MicrophoneEnhancedOptions]");
    hold(razuvez::atomObject(options));
    EXPECT_EQ(member(options, "mode"), "fullDuplex");
    EXPECT_EQ(member(options, "echoPath"), "128");
    EXPECT_EQ(member(options, "nonLinearProcessing"), "true");
    EXPECT_EQ(member(options, "isVoiceDetected"), "-1");
    EXPECT_EQ(member(options, "autoGain"), "false");

    // The rows run in order on one object, and a refused value shows what the row before left:
    // "loud" still reads "headset", and echoPath 512 still reads 256. Reordering them changes the
    // expected texts.
    const struct {
        const char* name;
        Atom value;
        const char* reads;
    } sets[] = {{"mode", str("headset"), "headset"},     {"mode", str("Headset"), "headset"},
                {"mode", str("loud"), "headset"},        {"mode", razuvez::nullStringAtom, "headset"},
                {"echoPath", number(256), "256"},        {"echoPath", number(512), "256"},
                {"echoPath", number(128), "128"},        {"nonLinearProcessing", razuvez::falseAtom, "false"},
                {"isVoiceDetected", number(1), "1"},     {"autoGain", razuvez::trueAtom, "false"}};
    for (const auto& set : sets) {
        EXPECT_EQ(assign(options, set.name, set.value), "undefined") << set.name;
        EXPECT_EQ(member(options, set.name), set.reads) << set.name;
    }

    Atom microphone = getMicrophone();
    EXPECT_EQ(assign(microphone, "enhancedOptions", options), "undefined");
    // The regular microphone takes the options without an error but does not hand them back.
    EXPECT_EQ(member(microphone, "enhancedOptions"), "null");
}

TEST_F(MicrophoneApiTest, RequestPermissionAnswersTheNewestMicrophoneWithTheStatus)
{
    // From this version on the backend's decision counts. Without it both requests would report
    // "granted".
    player->versions().swfVersionLimit = PermissionManager::kFirstAskingVersion;
    Atom microphone = getMicrophone();
    listen(microphone, "permissionStatus");
    for (int32_t decision : {host::PermissionBackend::kDenied, host::PermissionBackend::kAuthorized}) {
        permissions.decision = decision;
        EXPECT_EQ(invoke(microphone, "requestPermission", {}), "undefined");
    }
    // One event for each request, and no tick in between: a decision that is already made is
    // reported during the call.
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(text(get(heard[0]->toAtom(), "type")), "permissionStatus");
    EXPECT_EQ(text(get(heard[0]->toAtom(), "status")), "denied");
    EXPECT_EQ(text(get(heard[1]->toAtom(), "status")), "granted");
}

} // namespace
} // namespace coreplayer::api
