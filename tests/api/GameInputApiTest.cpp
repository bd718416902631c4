// GameInput, GameInputDevice and GameInputControl over the shell's game
// controllers, with pads of SDL's virtual joystick driver: the application's
// code hears the devices come and go, enables them, reads their controls
// and caches their samples, while the test moves the pads and runs the
// frames' ticks on the virtual clock.

#include <SDL2/SDL.h>

#include <optional>
#include <string>
#include <vector>

#include "api/ui/GameInputClass.h"
#include "api/ui/GameInputDeviceObject.h"
#include "host/gamecontroller/GameControllerCenter.h"
#include "host/runloop/VirtualRunLoop.h"
#include "platform/ios/devices/CTGameInputDevice.h"
#include "platform/ios/devices/CTGameInputManager.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/sensors/PermissionManager.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/ScriptProbeFixture.h"
#include "tests/host/ScopedEnvironment.h"
#include "tests/host/VirtualPad.h"
#include "vm/builtins/BuiltinIndices.h"
#include "vm/builtins/bytes/ByteArrayObject.h"
#include "vm/builtins/bytes/ByteArrayStream.h"
#include "vm/builtins/vector/VectorBaseObject.h"
#include "vm/builtins/vector/VectorClass.h"

namespace coreplayer::api {
namespace {

using hosttest::kStandardButtons;
using hosttest::VirtualPad;
using razuvez::Atom;

// The player's controllers are the shell's, over the test's center.
class GameInputFactory : public ComponentFactory {
public:
    // The factory keeps a reference to the center, so the center has to outlive it. Here both
    // belong to the fixture's life: the center is a member and is stopped after the base class has
    // torn the player down.
    explicit GameInputFactory(host::GameControllerCenter& center) : m_center(center) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    GameInput* createGameInput(CorePlayer& player) override
    {
        // nativeDevice() casts the player's GameInput back to CTGameInputManager without a check,
        // so a change of the type made here has to be made there too.
        return new vyr::CTGameInputManager(m_center, &player);
    }

private:
    host::GameControllerCenter& m_center;
};

// A pad's state travels in two steps: the center picks it up from SDL when the virtual clock
// reaches its poll, and the manager's tick then passes it on to script objects. Script steps run
// through asApp(), which returns text, so results and raised errors are compared in the same way.
class GameInputApiTest : public ScriptProbeFixture {
protected:
    void SetUp() override
    {
        // The loop is installed before the center starts, and TearDown() takes it away after the
        // center has stopped. The center's polls are driven by this loop's time, which frame()
        // advances by hand.
        host::RunLoop::installMain(&loop);
        std::string error;
        ASSERT_TRUE(center.start(&error)) << error;
        ScriptProbeFixture::SetUp();
        player->setComponentFactory(new GameInputFactory(center));
        // The version limit decides whether GameInput is supported: with 56 "isSupported" answers
        // true, with 55 it answers false, as the test that lowers the limit shows.
        player->versions().swfVersionLimit = 56;
        texts.emplace(core);
        application = hold(player->securityContexts().createContext(
            UrlResolution::fromString("app:/pads.swf", nullptr), kSandboxApplication, 10, true, false));
    }

    void TearDown() override
    {
        // The texts were built on the core after the base SetUp(), so they are dropped before the
        // base TearDown() runs.
        texts.reset();
        ScriptProbeFixture::TearDown();
        center.stop();
        host::RunLoop::installMain(nullptr);
    }

    // The center's look at SDL and its notices, then the frame's tick.
    void frame()
    {
        // The poll has to come before the tick, or the tick would work on the pad's previous
        // state. The clock moves by one poll interval, enough for one look at SDL.
        loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
        player->gameInput()->tick();
    }

    // Runs the body as if called by content of the application sandbox. The caller and the code
    // context scope live on the stack, so they apply during this call and end with it. The outcome
    // is text either way: "11" for a value, "RangeError: Error #1506: ..." for a raised error.
    std::string asApp(const std::function<Atom()>& body)
    {
        CallerMovie caller(application);
        PlayerCodeContext* code = PlayerCodeContext::create(gc, core->apiDomainEnv(), 29,
                                                            PlayerCompatibilityFlags::create(gc, 29), &caller);
        return outcome([&] {
            CodeContextScope scope(core, code);
            return body();
        });
    }

    Atom classAtom(uint32_t id) { return toplevel->apiClass(id)->toAtom(); }
    Atom gameInputClass() { return classAtom(classes::zephyl_ui_GameInput); }

    Atom newGameInput(const char* name)
    {
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(asApp([&] {
                      // The first slot of argv is the receiver, here the class itself, and it is
                      // not counted in argc. That is why construct() gets 0 with an array of one.
                      Atom argv[1] = {gameInputClass()};
                      return made = razuvez::atomObject(argv[0])->construct(0, argv);
                  }),
                  "[object GameInput]");
        // The name is what the journal prints after the "@", as in "added:2@input".
        names[hold(razuvez::atomObject(made))] = name;
        return made;
    }

    std::string read(Atom object, const char* name) { return asApp([&] { return get(object, name); }); }
    std::string write(Atom object, const char* name, Atom value)
    {
        // Setting a property yields no value, so a write that raised nothing reads "undefined",
        // which is what the tests compare with.
        return asApp([&] {
            toplevel->setPublicProperty(object, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }
    std::string act(Atom object, const char* method, std::initializer_list<Atom> arguments = {})
    {
        return asApp([&] { return call(object, method, arguments); });
    }
    // Like act(), but returns the atom itself for further calls instead of its text. If the call
    // raises, the result stays undefined and the error text is dropped, so use act() where an
    // error is expected. An object result is held, because the test goes on using it after the
    // call.
    Atom answer(Atom object, const char* method, std::initializer_list<Atom> arguments = {})
    {
        Atom made = razuvez::undefinedAtom;
        asApp([&] { return made = call(object, method, arguments); });
        if (razuvez::isObjectAtom(made))
            hold(razuvez::atomObject(made));
        return made;
    }

    Atom ids(std::initializer_list<const char*> texts)
    {
        auto* stringClass = static_cast<razuvez::ClassClosure*>(toplevel->builtinClass(razuvez::Toplevel::kStringClassId));
        // Inside this function "texts" is the parameter, not the fixture's member of that name.
        // The vector is created at its full length and then filled by index; an empty list gives a
        // vector of length 0, which one of the cases needs.
        razuvez::VectorBaseObject* vector =
            razuvez::VectorClass::of(toplevel)->newVector(stringClass, uint32_t(texts.size()));
        uint32_t i = 0;
        for (const char* id : texts)
            vector->setByIndex(i++, str(id));
        return hold(vector)->toAtom();
    }

    razuvez::ByteArrayObject* newBytes()
    {
        razuvez::VmObject* bytesClass = toplevel->builtinClass(razuvez::builtin::classes::zephyl_utils_ByteArray);
        Atom argv[1] = {bytesClass->toAtom()};
        return static_cast<razuvez::ByteArrayObject*>(hold(razuvez::atomObject(bytesClass->construct(0, argv))));
    }

    static std::vector<double> doublesOf(razuvez::ByteArrayObject* bytes)
    {
        std::vector<double> values;
        // Reads from the current position and puts it back afterwards, so looking at the values
        // does not disturb later checks. Each double takes 8 bytes: 80 bytes from position 0 give
        // ten values, and a rest shorter than 8 bytes is left unread.
        const uint32_t start = bytes->byteArray().position();
        while (bytes->byteArray().position() + 8 <= bytes->byteArray().length())
            values.push_back(bytes->stream().readDouble());
        bytes->byteArray().setPosition(start);
        return values;
    }

    // The one device, announced to a GameInput instance and enabled by script.
    Atom enabledDevice(VirtualPad& pad)
    {
        // The GameInput instance has to exist before the frame that announces the pad. A device
        // announced earlier has no script object, and getDeviceAt() would then answer null.
        newGameInput("input");
        frame();
        const Atom device = answer(gameInputClass(), "getDeviceAt", {razuvez::intAtom(0)});
        EXPECT_TRUE(razuvez::isObjectAtom(device));
        EXPECT_EQ(write(device, "enabled", razuvez::trueAtom), "undefined");
        return device;
    }

    vyr::CTGameInputDevice* nativeDevice()
    {
        // Looks at index 0, so it suits tests with a single pad attached.
        return static_cast<vyr::CTGameInputManager*>(player->gameInput())->getDeviceAt(0);
    }

    std::string joined()
    {
        std::string all;
        for (const std::string& line : journal)
            all += (all.empty() ? "" : "; ") + line;
        // Clearing the journal makes each call report what was heard since the last one, so an
        // empty string means that nothing was heard in between.
        journal.clear();
        return all;
    }

    // Declared ahead of the center, so the variable is set before SDL is started and restored
    // after the center is destroyed. The dummy driver lets SDL run without a display.
    hosttest::ScopedEnvironment video{"SDL_VIDEODRIVER", "dummy"};
    host::VirtualRunLoop loop{clock};
    host::GameControllerCenter center;
    std::optional<MessageTexts> texts;
    SecurityContext* application = nullptr;
};

TEST_F(GameInputApiTest, NoDeviceIsCountedBeforeAGameInputExistsAndOneAnnouncedBeforeHasNoScriptObject)
{
    VirtualPad pad("Early Pad", kStandardButtons, 0);
    EXPECT_EQ(read(gameInputClass(), "isSupported"), "true");
    frame();
    EXPECT_EQ(player->gameInput()->numDevices(), 1);
    // The native manager already lists the pad, while script sees a count of 0 until a GameInput
    // has been constructed.
    EXPECT_EQ(read(gameInputClass(), "numDevices"), "0");
    newGameInput("input");
    EXPECT_EQ(read(gameInputClass(), "numDevices"), "1");
    EXPECT_EQ(act(gameInputClass(), "getDeviceAt", {razuvez::intAtom(0)}), "null");
    // With one device the valid index is 0, so -1 and 1 are the nearest indices on either side of
    // the range.
    for (int32_t index : {-1, 1})
        EXPECT_EQ(act(gameInputClass(), "getDeviceAt", {razuvez::intAtom(index)}),
                  "RangeError: Error #1506: The specified range is invalid.")
            << index;
}

TEST_F(GameInputApiTest, ContentBeforeTheControllersVersionIsNotSupported)
{
    player->versions().swfVersionLimit = 55;
    EXPECT_EQ(read(gameInputClass(), "isSupported"), "false");
}

TEST_F(GameInputApiTest, ListenersHearDevicesComeAndGoAndEachChangedControlTellsItsChange)
{
    const Atom input = newGameInput("input");
    // Appends to the journal's last line, so it relies on listener() having written that line
    // before calling this function.
    auto deviceOf = [this](EventObject* e) { journal.back() += " " + text(get(get(e->toAtom(), "device"), "name")); };
    add(input, "deviceAdded", listener("added", deviceOf));
    add(input, "deviceRemoved", listener("removed"));
    // The slash in the name is deliberate: script sees "Pad-One", both as the device's name and at
    // the start of its id.
    VirtualPad pad("Pad/One", kStandardButtons, 0);
    frame();
    EXPECT_EQ(joined(), "added:2@input Pad-One");
    const Atom device = answer(gameInputClass(), "getDeviceAt", {razuvez::intAtom(0)});
    EXPECT_EQ(read(device, "id").rfind("Pad-One_", 0), 0u);
    EXPECT_EQ(read(device, "numControls"), "11");
    EXPECT_EQ(act(device, "getControlAt", {razuvez::intAtom(11)}),
              "RangeError: Error #1506: The specified range is invalid.");
    const Atom up = answer(device, "getControlAt", {razuvez::intAtom(1)});
    const Atom a = answer(device, "getControlAt", {razuvez::intAtom(5)});
    // Equal atoms mean the same script object. The listeners added below depend on this, since the
    // change events have to reach the object the test holds.
    EXPECT_EQ(answer(device, "getControlAt", {razuvez::intAtom(1)}), up) << "made once";
    names[razuvez::atomObject(up)] = "up";
    names[razuvez::atomObject(a)] = "a";
    // Up runs from -1 to 0, so pressing it gives -1 and releasing it 0, whereas button A goes from
    // 0 to 1.
    EXPECT_EQ(read(up, "id") + " " + read(up, "minValue") + " " + read(up, "maxValue"), "DirectionPad Up -1 0");
    EXPECT_EQ(read(up, "device"), "[object GameInputDevice]");
    EXPECT_EQ(read(a, "value"), "Error: Error #2037: Functions called in incorrect sequence, or earlier call was "
                                "unsuccessful.")
        << "a disabled device's values are not read";
    auto valueOf = [this](EventObject* e) { journal.back() += " " + text(get(get(e->toAtom(), "target"), "value")); };
    add(up, "change", listener("change", valueOf));
    add(a, "change", listener("change", valueOf));
    EXPECT_EQ(write(device, "enabled", razuvez::trueAtom), "undefined");
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
    frame();
    EXPECT_EQ(joined(), "change:2@up -1");
    EXPECT_EQ(read(up, "value"), "-1");
    EXPECT_EQ(read(a, "value"), "0");
    frame();
    EXPECT_EQ(joined(), "") << "nothing changed";
    // Two controls change within one frame, and each gets its own event, here in the order of
    // their indices: up is control 1, A is control 5.
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, 0);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    frame();
    EXPECT_EQ(joined(), "change:2@up 0; change:2@a 1");
    pad.detach();
    // Runs the poll half of frame() without the tick, to look at the state in between: the
    // controller is gone but the device is still listed.
    loop.advanceMs(host::GameControllerCenter::kPollIntervalMs);
    // Gone with its controller, listed until the frame's tick.
    EXPECT_EQ(read(gameInputClass(), "numDevices"), "1");
    EXPECT_EQ(read(device, "numControls") + " " + read(device, "enabled"), "0 false");
    EXPECT_EQ(act(gameInputClass(), "getDeviceAt", {razuvez::intAtom(0)}), "[object GameInputDevice]");
    player->gameInput()->tick();
    EXPECT_EQ(joined(), "removed:2@input");
    EXPECT_EQ(read(gameInputClass(), "numDevices"), "0");
    // The script objects outlive their controller, with nothing behind them.
    EXPECT_EQ(read(device, "id") + " " + read(device, "numControls") + " " + read(device, "enabled"), "null 0 false");
    // A control of a disabled device raised an error above, but one whose controller is gone
    // answers 0 for its value instead.
    EXPECT_EQ(read(a, "value") + " " + read(a, "id") + " " + read(a, "device"), "0 null null");
}

TEST_F(GameInputApiTest, TheDeviceChecksItsArgumentsInOrderAndCachesNothingForAnUnknownControl)
{
    VirtualPad pad("Pad", kStandardButtons, 0);
    const Atom device = enabledDevice(pad);
    const std::string notEnabled =
        "Error: Error #2037: Functions called in incorrect sequence, or earlier call was unsuccessful.";
    const std::string tooMany = "Error: Error #2006: The supplied index is out of bounds.";
    const std::string badControls = "ArgumentError: Error #1508: The value specified for argument controls is invalid.";
    struct Case {
        int32_t samples;
        Atom controls;
        std::string answer;
    };
    // The limit applies to samples times controls: 4000 x 1 and 1000 x 4 both make 4000 and pass,
    // while 4001 x 1 and 1001 x 4 = 4004 are refused.
    const Case cases[] = {
        {4, razuvez::nullObjectAtom, badControls},
        {4, ids({}), badControls},
        {0, ids({"Button A"}), "RangeError: Error #1125: The index 0 is out of range 1."},
        {4000, ids({"Button A"}), "undefined"},
        {4001, ids({"Button A"}), tooMany},
        {1000, ids({"Button A", "Button B", "Button X", "Button Y"}), "undefined"},
        {1001, ids({"Button A", "Button B", "Button X", "Button Y"}),
         tooMany},
        {10, ids({"Button A", "Button Z"}), badControls},
    };
    // All rows use the same device and nothing stops the caching between them, so an accepted row
    // also shows that caching may be started again over an earlier start.
    for (const Case& c : cases) {
        EXPECT_EQ(act(device, "startCachingSamples", {razuvez::intAtom(c.samples), c.controls}), c.answer)
            << c.samples << " " << text(c.controls);
    }
    // Earlier rows were accepted, so this also shows that their caching does not survive the
    // refused calls that follow.
    EXPECT_FALSE(nativeDevice()->cache().active()) << "the unknown id left nothing cached";
    razuvez::ByteArrayObject* bytes = newBytes();
    EXPECT_EQ(act(device, "getCachedSamples", {razuvez::nullObjectAtom}),
              "ArgumentError: Error #1508: The value specified for argument data is invalid.");
    EXPECT_EQ(write(device, "sampleInterval", razuvez::intAtom(-1)), "RangeError: Error #1125: The index -1 is out of range 0.");
    EXPECT_EQ(write(device, "sampleInterval", razuvez::intAtom(0)), "undefined");
    EXPECT_EQ(write(device, "enabled", razuvez::falseAtom), "undefined");
    // The arguments from here on are ones an enabled device accepts, so the disabled state is the
    // sole reason for the error.
    EXPECT_EQ(act(device, "getCachedSamples", {bytes->toAtom()}), notEnabled);
    EXPECT_EQ(act(device, "stopCachingSamples"), notEnabled);
    EXPECT_EQ(write(device, "sampleInterval", razuvez::intAtom(5)), notEnabled);
    EXPECT_EQ(act(device, "startCachingSamples", {razuvez::intAtom(4), ids({"Button A"})}), notEnabled);
}

TEST_F(GameInputApiTest, SamplesTakenOncePerFrameAreReadOnceAsDoublesWithTheNewestLast)
{
    VirtualPad pad("Pad", kStandardButtons, 0);
    const Atom device = enabledDevice(pad);
    ASSERT_EQ(act(device, "startCachingSamples", {razuvez::intAtom(3), ids({"Button A", "DirectionPad Left"})}),
              "undefined");
    // The five frames give (A, Left) as (0, 0), (1, 0), (0, 0), (1, -1), (0, -1). The cache holds
    // three samples, so the first two are pushed out and the last three remain, oldest first.
    for (int32_t i = 0; i < 5; ++i) {
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, i % 2);
        SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, i >= 3);
        frame();
    }
    razuvez::ByteArrayObject* bytes = newBytes();
    // One double already in the array puts the position at 8 and shows whether the samples are
    // appended or replace it.
    bytes->stream().writeDouble(99);
    // The answer counts samples, not values: 3 samples of 2 controls add 6 doubles, each sample in
    // the order of the ids given.
    EXPECT_EQ(act(device, "getCachedSamples", {bytes->toAtom(), razuvez::trueAtom}), "3");
    EXPECT_EQ(bytes->byteArray().position(), 8u) << "back at the start of what was appended";
    bytes->byteArray().setPosition(0);
    EXPECT_EQ(doublesOf(bytes), (std::vector<double>{99, 0, 0, 1, -1, 0, -1}));
    // Without the second argument the array is cleared rather than appended to, even when there
    // are no samples to write.
    EXPECT_EQ(act(device, "getCachedSamples", {bytes->toAtom()}), "0") << "nothing changed since";
    EXPECT_EQ(bytes->byteArray().length(), 0u) << "emptied all the same";
}

TEST_F(GameInputApiTest, AnIntervalSamplesOnThePlayersTimerAndStopsWithTheCache)
{
    VirtualPad pad("Pad", kStandardButtons, 0);
    const Atom device = enabledDevice(pad);
    ASSERT_EQ(write(device, "sampleInterval", razuvez::intAtom(10)), "undefined");
    // Room for 100 samples is far more than the 10 expected, so none are pushed out and the count
    // reflects the timer alone.
    ASSERT_EQ(act(device, "startCachingSamples", {razuvez::intAtom(100), ids({"Button A"})}), "undefined");
    ASSERT_NE(nativeDevice()->sampleTimer(), nullptr);
    SDL_JoystickSetVirtualButton(pad.joystick, SDL_CONTROLLER_BUTTON_A, 1);
    // The pad's value reaches the device at the center's next look; the
    // frames' ticks take no samples at an interval.
    for (int32_t ms = 0; ms < 100; ++ms) {
        // The clock moves in steps of 1 ms with a dispatch after each, so the timer is served when
        // it falls due. An interval of 10 ms gives 10 samples in 100 ms.
        loop.advanceMs(1);
        player->intervals().dispatchFast();
    }
    razuvez::ByteArrayObject* bytes = newBytes();
    EXPECT_EQ(act(device, "getCachedSamples", {bytes->toAtom()}), "10");
    // Ten ones also require that the center has looked at the pad before the first sample is
    // taken.
    EXPECT_EQ(doublesOf(bytes), (std::vector<double>{1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(act(device, "stopCachingSamples"), "undefined");
    EXPECT_EQ(nativeDevice()->sampleTimer(), nullptr);
    // A timer still running would have had 50 ms, or five intervals, to take samples; the count of
    // 0 shows that none were.
    loop.advanceMs(50);
    player->intervals().dispatchFast();
    EXPECT_EQ(act(device, "getCachedSamples", {bytes->toAtom()}), "0");
}

// The small classes of the device services, which only answer constants.
class DeviceClassesApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        // The context is passed to getAs() and callAs() as the caller on whose behalf the class is
        // used.
        application = sandbox("app:/devices.swf", kSandboxApplication);
    }

    SecurityContext* application = nullptr;
};

TEST_F(DeviceClassesApiTest, AudioDevicesPermissionStatesAndNotificationStylesAnswerTheirConstants)
{
    const Atom audio = apiClassAtom(classes::zephyl_media_AudioDeviceManager);
    EXPECT_EQ(getAs(application, audio, "isSupported"), "false");
    EXPECT_EQ(callAs(application, audio, "getInstance", {}), "null");
    const Atom status = apiClassAtom(classes::zephyl_permissions_PermissionStatus);
    // This compares atoms, not text, so GRANTED has to be the very string the core keeps at that
    // index. The other states are compared by their text.
    EXPECT_EQ(get(status, "GRANTED"), core->constantString(PermissionManager::kGrantedString)->toAtom());
    EXPECT_EQ(getAs(application, status, "UNKNOWN") + " " + getAs(application, status, "DENIED"), "unknown denied");
    const Atom style = apiClassAtom(classes::zephyl_notifications_NotificationStyle);
    EXPECT_EQ(getAs(application, style, "ALERT") + " " + getAs(application, style, "SOUND") + " " + getAs(application, style, "BADGE"), "alert sound badge");
    EXPECT_EQ(getAs(application, apiClassAtom(classes::zephyl_notifications_RemoteNotifier), "prototype"), "[object Object]");
}

} // namespace
} // namespace coreplayer::api
