#pragma once

// The game as the program runs it, on the virtual clock: the shell's player
// with the game's block and the camera extension's library among its
// compiled blocks, the camera extension loaded from the folder the bundle
// carries (over the fake torch), the store in a temporary container, the
// game's movie on a headless stage, and the script's traces collected.
// Tests drive the player's ticks, touch the stage and press keys through the
// shell's input, hand the accelerometer its readings, choose what
// Math.random answers, and read what was played and lit, and reach the main
// timeline's fields by name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "api/media/SoundPlayObserver.h"
#include "game/extensions/camera/CameraScripts.h"
#include "game/extensions/camera/CameraTorch.h"
#include "game/library/GameBindings.h"
#include "host/audioqueue/AudioQueueFactory.h"
#include "host/bundle/Bundle.h"
#include "host/container/ApplicationContainer.h"
#include "host/motion/MotionProvider.h"
#include "host/uikit/Application.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/UITouch.h"
#include "platform/ios/ShellStageInput.h"
#include "platform/ios/app/CTExtensionDescriptor.h"
#include "platform/ios/extensions/CTNativeExtensionLoader.h"
#include "platform/ios/extensions/ExtensionEntryPoints.h"
#include "platform/ios/media/CTSoundOutput.h"
#include "platform/ios/stage/TouchScript.h"
#include "player/core/player/PlayerSoundMixer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/sensors/DeviceServices.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/PlayerCodeContext.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptPlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RichEdit.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/media/sound/SoundMix.h"
#include "player/media/sound/SoundMixPlayerLink.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/text/field/RichEditField.h"
#include "tests/game/tween/VirtualWallClock.h"
#include "tests/platform/ios/StageTestSupport.h"
#include "tests/vm/core/StringConsole.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/builtins/RandomValues.h"
#include "vm/core/ExceptionRecord.h"
#include "vm/core/Multiname.h"
#include "vm/core/NamespaceSet.h"
#include "vm/core/StringUtf8View.h"
#include "vm/core/TryFrame.h"
#include "vm/core/VmObject.h"

namespace vyr::game::test {

// The store's folder: a temporary one per test.
class TemporaryContainer : public host::ApplicationContainer {
public:
    explicit TemporaryContainer(std::filesystem::path root) : m_root(std::move(root)) {}
    bool rootFolder(std::string& path) const override
    {
        path = m_root.string();
        return true;
    }

private:
    std::filesystem::path m_root;
};

// Each sound a script started, by its class, at the virtual clock's time.
struct PlayedSound {
    std::string name;
    double seconds = 0;
};

// The paced sound sink's turn at each turn of the shell's loop.
class WavPump final : public vyr::ShellEvents {
public:
    void pumpEvents() override
    {
        if (error.empty())
            host::AudioQueueFactory::pumpWav(error);
    }
    std::string error;
};

class SoundRecorder final : public coreplayer::api::SoundPlayObserver {
public:
    explicit SoundRecorder(const host::VirtualClock& clock) : m_clock(clock) {}
    void soundStarted(const std::string& className) override
    {
        played.push_back({className, double(m_clock.nowMs()) / 1000});
    }
    // The names since the last call, in order.
    std::vector<std::string> take()
    {
        std::vector<std::string> names;
        for (const PlayedSound& sound : played)
            names.push_back(sound.name);
        played.clear();
        return names;
    }
    std::vector<PlayedSound> played;

private:
    const host::VirtualClock& m_clock;
};

// What Math.random answers: the values in turn, over again once they ran out.
class RandomSequence final : public razuvez::RandomValues {
public:
    double next() override
    {
        if (values.empty())
            return 0;
        const double value = values[m_next % values.size()];
        ++m_next;
        return value;
    }
    void set(std::vector<double> sequence)
    {
        values = std::move(sequence);
        m_next = 0;
    }
    std::vector<double> values;

private:
    size_t m_next = 0;
};

class GameFixture : public stagetest::StageFixture {
protected:
    void SetUp() override
    {
        // Before the player, which starts its script clock from it.
        razuvez::WallClock::install(&wallClock);
        host::Application::install(&application);
        device.screenWidth = 768;
        device.screenHeight = 1024;
        device.scale = device.nativeScale = 1;
        host::DeviceProfile::install(&device);
        StageFixture::SetUp();
        // The movie's text fields get their engine, as the program's globals give it.
        coreplayer::RichEdit::installFactory(coreplayer::RichEditField::createFor);
        coreplayer::api::SoundPlayObserver::install(&sounds);
        bundle.emplace(std::string(GAME_MOVIE_DIR) + "/bundle");
        host::Bundle::install(&*bundle);
        camera::CameraTorch::instance().reset();
        folder = std::filesystem::temp_directory_path() / ("game-" + runName() + "-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        container.emplace(folder);
        host::ApplicationContainer::install(&*container);
        coreplayer::SoundMix::shutdownProcessMixer();
        coreplayer::SoundMix::installOutputFactory(CTSoundOutput::make);
        // Paced: the sink takes the mixer's audio at each turn of the shell's
        // loop, up to the virtual clock, as a headless run of the program does.
        host::AudioQueueFactory::setWavPath((folder / "sink.wav").string(), true);
        host::AudioQueueFactory::startWavClock();
        shellEvents = &wavPump;
        coreplayer::PlayerSoundMixer::install(&coreplayer::SoundMixPlayerLink::instance());
        records = {bindGameScripts(), camera::bindCameraScripts()};
        razuvez::kCompiledAbcRecords = {records.data(), records.size()};
        ExtensionEntryPoints::install(kLinkedExtensionEntryPoints);
        runtimeHost.emplace(std::string(GAME_MOVIE_DIR) + "/bundle", (folder / "storage").string());
        core = new coreplayer::PlayerVmCore(player, false);
        core->setAppHost(&*runtimeHost);
        player->setVmCore(core);
        core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
        ASSERT_TRUE(inCore([&] { core->initPlayerToplevel(); })) << "the player's toplevel did not start";
        scriptHost.emplace(player);
        stage.emplace(*player, window, *scriptHost);
        std::string error;
        ASSERT_TRUE(stage->setPaintsFrames(paintsFrames, error)) << error;
        frames.emplace(*stage);
    }

    void TearDown() override
    {
        razuvez::RandomValues::install(nullptr);
        coreplayer::api::SoundPlayObserver::install(nullptr);
        heldTouches.clear();
        input.reset();
        if (stageViewAttached)
            player->detachStageView();
        frames.reset();
        stage.reset();
        scriptHost.reset();
        core->setConsoleStream(nullptr);
        player->setVmCore(nullptr);
        delete core;
        coreplayer::SoundMix::shutdownProcessMixer();
        // Sounds that ended as the mixer stopped are handed to the player,
        // which lets them go only through the installed link.
        player->stopSounds();
        coreplayer::PlayerSoundMixer::install(nullptr);
        host::AudioQueueFactory::setWavPath("");
        coreplayer::SoundMix::installOutputFactory(nullptr);
        runtimeHost.reset();
        ExtensionEntryPoints::install(nullptr);
        razuvez::kCompiledAbcRecords = {};
        host::ApplicationContainer::install(nullptr);
        container.reset();
        std::filesystem::remove_all(folder);
        camera::CameraTorch::instance().reset();
        host::Bundle::install(nullptr);
        bundle.reset();
        coreplayer::RichEdit::installFactory(nullptr);
        StageFixture::TearDown();
        host::DeviceProfile::install(nullptr);
        host::Application::install(nullptr);
        razuvez::WallClock::install(nullptr);
    }

    // The running test's name; a benchmark's scene runs outside any test.
    static std::string runName()
    {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        return test ? test->name() : "bench";
    }

    // The camera extension, then the game's movie from the bundle, in the
    // application's sandbox as the program plays it, its first frame run.
    void startGame(bool withCamera = true)
    {
        if (withCamera) {
            ASSERT_TRUE(loadCamera());
        }
        // The view the shell's input hands touches and keys to, as the
        // application's window host gives the player.
        player->attachStageView(&*stageView);
        stageViewAttached = true;
        std::string error;
        ASSERT_TRUE(stage->load("app:/game.swf", error)) << error;
        input.emplace(*player, window, loop, nullptr);
    }

    bool loadCamera()
    {
        const std::string extension = VYR_CAMERA_EXTENSION_FOLDER;
        const auto descriptor = CTExtensionDescriptor::readFile(extension + "/META-INF/QNE/extension.xml");
        if (!descriptor || descriptor->platformInfoArray().empty())
            return false;
        const CTExtensionPlatform entry = descriptor->platformInfoArray().front();
        const coreplayer::NativeExtensionLoad load{camera::kExtensionId, extension, "file://" + extension + "/",
                                                   entry.platformName, false, entry.nativeLibrary,
                                                   entry.initializerName, entry.finalizerName};
        bool loaded = false;
        EXPECT_TRUE(inCore([&] { loaded = CTNativeExtensionLoader::load(*player, *scriptHost, load) != nullptr; }));
        return loaded;
    }

    // A tick is a frame at the game's 60 frames a second.
    // A negative count would leave the shell's loop without a frame limit, running until the suite's timeout.
    void runFrames(int64_t count)
    {
        ASSERT_GE(count, 0) << "ticks to run";
        ASSERT_EQ(runTicks(*frames, count), ShellLoop::Stop::Frames) << frames->error;
        ASSERT_EQ(wavPump.error, "") << "the sound sink";
    }

    // How the value down the path moves over the next frames, timed from now:
    // when it first left its present value and when it then came to each
    // of the stops in turn (-1 where it never did).
    struct Motion {
        double started = -1;
        std::vector<double> reached;
    };

    Motion follow(const std::string& path, const std::vector<double>& stops, double seconds, double within = 0.01)
    {
        const auto clockSeconds = [this] { return double(clock.nowMs()) / 1000; };
        Motion motion;
        const double start = clockSeconds();
        const double from = number(path);
        size_t next = 0;
        for (int64_t frame = 0; frame < int64_t(std::lround(seconds * 60)) && next < stops.size(); ++frame) {
            runFrames(1);
            const double at = number(path);
            if (motion.started < 0 && std::abs(at - from) > within)
                motion.started = clockSeconds() - start;
            if (motion.started >= 0 && std::abs(at - stops[next]) <= within) {
                motion.reached.push_back(clockSeconds() - start);
                ++next;
            }
        }
        motion.reached.resize(stops.size(), -1);
        return motion;
    }

    // The main timeline: the root of the movie at level 0.
    razuvez::Atom root()
    {
        coreplayer::SObject* level = stage->displayList()->rootNode()->firstChild();
        if (!level || !level->scriptObject())
            return razuvez::undefinedAtom;
        razuvez::VmObject* object = static_cast<coreplayer::api::EventDispatcherObject*>(level->scriptObject());
        return object->toAtom();
    }

    // The public name as the game's code writes it: in the public
    // namespace of the version its movie was loaded at, which sees the
    // game's own members.
    razuvez::Multiname publicName(const char* name)
    {
        coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&stage->displayList()->rootMovie()->scriptSide());
        return razuvez::Multiname(core->publicNamespaces()->at(env->codeContext()->apiVersion()),
                                  core->internStringObject(core->newStringFromUtf8CString(name)));
    }

    razuvez::Atom read(razuvez::Atom object, const char* name)
    {
        const razuvez::Multiname multiname = publicName(name);
        coreplayer::PlayerToplevel* toplevel = core->playerToplevel();
        return toplevel->readProperty(object, &multiname, toplevel->toDispatchTable(object));
    }

    void write(razuvez::Atom object, const char* name, razuvez::Atom stored)
    {
        const razuvez::Multiname multiname = publicName(name);
        coreplayer::PlayerToplevel* toplevel = core->playerToplevel();
        toplevel->writeProperty(object, &multiname, stored, toplevel->toDispatchTable(object));
    }

    // A property of the main timeline, or down a path of public names from
    // it ("stage.orientation"); undefined when the path cannot be followed.
    razuvez::Atom value(const std::string& path)
    {
        razuvez::Atom found = root();
        size_t start = 0;
        while (start <= path.size()) {
            const size_t end = std::min(path.find('.', start), path.size());
            const std::string name = path.substr(start, end - start);
            if (!razuvez::isObjectAtom(found) || razuvez::isNull(found))
                return razuvez::undefinedAtom;
            found = read(found, name.c_str());
            start = end + 1;
        }
        return found;
    }

    // The value down the path as text, or the error raised.
    std::string get(const std::string& path)
    {
        std::string answer;
        const bool ran = inCore([&] { answer = text(value(path)); });
        return ran ? answer : raisedText;
    }

    // The value down the path as a number.
    double number(const std::string& path)
    {
        double answer = 0;
        EXPECT_TRUE(inCore([&] { answer = core->convertToNumber(value(path)); })) << path << ": " << raisedText;
        return answer;
    }

    // A key of the store's data set, as a test's earlier run would have left it.
    void store(const char* key, razuvez::Atom stored)
    {
        EXPECT_TRUE(inCore([&] {
            write(value("mySharedObject.data"), key, stored);
        })) << raisedText;
    }

    void set(const char* name, razuvez::Atom value)
    {
        EXPECT_TRUE(inCore([&] {
            write(root(), name, value);
        })) << raisedText;
    }

    // The call made with the receiver and the arguments copied onto the
    // stack: the collector's reaper pins what the stack and the registers
    // hold, so an object a test passes only in the vector's heap block could
    // be reaped while the call allocates.
    template <typename Call>
    static razuvez::Atom onTheStack(razuvez::Atom receiver, const std::vector<razuvez::Atom>& arguments, Call call)
    {
        constexpr size_t kMostArguments = 15;
        razuvez::Atom argv[kMostArguments + 1] = {receiver};
        EXPECT_LE(arguments.size(), kMostArguments) << "arguments a test passes";
        const size_t count = std::min(arguments.size(), kMostArguments);
        std::copy_n(arguments.begin(), count, argv + 1);
        return call(int32_t(count), argv);
    }

    // The method of the object down the path ("" for the main timeline)
    // called with the arguments: its answer as text, or the error raised.
    std::string callOn(const std::string& path, const char* name, std::vector<razuvez::Atom> arguments = {})
    {
        std::string answer;
        const bool ran = inCore([&] {
            const razuvez::Atom object = path.empty() ? root() : value(path);
            const razuvez::Atom method = read(object, name);
            answer = text(onTheStack(object, arguments, [&](int32_t argc, razuvez::Atom* argv) {
                return razuvez::atomObject(method)->call(argc, argv);
            }));
        });
        return ran ? answer : raisedText;
    }

    // The object's method's answer (undefined when it raised).
    razuvez::Atom callOnValue(razuvez::Atom object, const char* name)
    {
        razuvez::Atom answer = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom method = read(object, name);
            answer = razuvez::atomObject(method)->call(0, &object);
        })) << name << ": " << raisedText;
        return answer;
    }

    std::string call(const char* name, std::vector<razuvez::Atom> arguments = {})
    {
        return callOn("", name, std::move(arguments));
    }

    // A new object of the class the game's movie names ("zephyl.events::Event").
    razuvez::Atom construct(const char* qualifiedName, std::vector<razuvez::Atom> arguments = {})
    {
        razuvez::Atom made = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom classObject = lookUp(qualifiedName);
            made = onTheStack(razuvez::nullObjectAtom, arguments, [&](int32_t argc, razuvez::Atom* argv) {
                return razuvez::atomObject(classObject)->construct(argc, argv);
            });
        })) << qualifiedName << ": " << raisedText;
        return made;
    }

    // The definition the game's movie sees by the qualified name
    // ("zephyl.desktop::NativeApplication", "trace").
    razuvez::Atom definitionOf(const char* qualifiedName)
    {
        razuvez::Atom found = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] { found = lookUp(qualifiedName); })) << qualifiedName << ": " << raisedText;
        return found;
    }

    razuvez::Atom lookUp(const char* qualifiedName)
    {
        coreplayer::MovieScriptEnv* env = core->movieScriptEnv(&stage->displayList()->rootMovie()->scriptSide());
        return core->playerToplevel()->getDefinition(env->codeContext(), core->internLatin1(qualifiedName));
    }

    // The object's property (undefined when reading it raised).
    razuvez::Atom propertyOf(razuvez::Atom object, const char* name)
    {
        razuvez::Atom found = razuvez::undefinedAtom;
        EXPECT_TRUE(inCore([&] { found = read(object, name); })) << name << ": " << raisedText;
        return found;
    }

    // The object's method called with the arguments: its answer as text, or
    // the error raised.
    std::string invoke(razuvez::Atom object, const char* name, std::vector<razuvez::Atom> arguments = {})
    {
        std::string answer;
        const bool ran = inCore([&] {
            const razuvez::Atom method = read(object, name);
            answer = text(onTheStack(object, arguments, [&](int32_t argc, razuvez::Atom* argv) {
                return razuvez::atomObject(method)->call(argc, argv);
            }));
        });
        return ran ? answer : raisedText;
    }

    // A finger at a stage point (script's stage coordinates), through the
    // shell's input as the device's touches come: the point goes to the
    // view through the stage's own placing on it, so that a touch lands on
    // what the script sees there whatever the stage's scale and margins.
    void touchBegin(int32_t id, double x, double y) { touch(id, host::UITouch::kBegan, x, y); }
    void touchMove(int32_t id, double x, double y) { touch(id, host::UITouch::kMoved, x, y); }
    void touchEnd(int32_t id, double x, double y) { touch(id, host::UITouch::kEnded, x, y); }

    // The view point, in the window's pixels (one a point), that shows the stage point.
    std::pair<double, double> viewPoint(double stageX, double stageY)
    {
        constexpr double kTwipsPerPixel = 20;
        coreplayer::MATRIX toDevice;
        stage->displayList()->deviceMatrixFromStage(toDevice);
        const coreplayer::SPOINT twips{int32_t(std::lround(stageX * kTwipsPerPixel)),
                                       int32_t(std::lround(stageY * kTwipsPerPixel))};
        coreplayer::SPOINT device;
        coreplayer::MATRIX::transformPoint(toDevice, twips, device);
        const double perPoint = ShellStageInput::pixelsPerPoint();
        return {device.x / perPoint, device.y / perPoint};
    }

    void touch(int32_t id, host::UITouch::Phase phase, double stageX, double stageY)
    {
        const auto [x, y] = viewPoint(stageX, stageY);
        std::shared_ptr<host::UITouch>& held = heldTouches[id];
        if (phase == host::UITouch::kBegan)
            held = std::make_shared<host::UITouch>();
        ASSERT_TRUE(held) << "touch " << id << " is not down";
        held->phase = phase;
        held->timestamp = double(clock.nowMs()) / 1000;
        held->x = x;
        held->y = y;
        const host::UITouchList list{held};
        host::WindowInput& stageInput = input->windowInput();
        switch (phase) {
        case host::UITouch::kBegan:
            stageInput.touchesBegan(list, heldTouches.size());
            break;
        case host::UITouch::kMoved:
        case host::UITouch::kStationary:
            stageInput.touchesMoved(list);
            break;
        case host::UITouch::kEnded:
        case host::UITouch::kCancelled:
            if (phase == host::UITouch::kEnded)
                stageInput.touchesEnded(list);
            else
                stageInput.touchesCancelled(list);
            heldTouches.erase(id);
            break;
        }
    }

    // The touches and keys of a touch file as the program's --touches
    // reads them, timed from now: each reaches the stage before the first
    // tick at or after its time on the virtual clock.
    void playTouches(const std::string& path)
    {
        std::string error;
        std::unique_ptr<TouchScript> script = TouchScript::load(path, &error);
        ASSERT_TRUE(script) << error;
        input.reset();
        input.emplace(*player, window, loop, std::move(script));
    }

    // A key by a touch file's name ("Back", "Menu", "Search", "Enter", "a"),
    // which the application object hears.
    void key(bool down, const char* name)
    {
        uint32_t code = 0;
        bool special = false;
        ASSERT_TRUE(TouchScript::keyForName(name, code, special)) << name;
        if (down)
            input->windowInput().keyDown(code, special);
        else
            input->windowInput().keyUp(code, special);
    }

    // Text typed on the shell's keyboard: a key press a character.
    void type(const std::string& typed)
    {
        for (const char character : typed)
            input->windowInput().keyPress(uint8_t(character));
    }

    // A reading of the device's accelerometer, in the platform's axes and
    // units of gravity, stamped with the virtual clock; the sensor objects
    // get it at their next delivery.
    void accelerate(double x, double y, double z)
    {
        host::MotionSample sample;
        sample.kind = host::MotionSample::kAcceleration;
        sample.seconds = double(clock.nowMs()) / 1000;
        sample.values[0] = x;
        sample.values[1] = y;
        sample.values[2] = z;
        host::MotionProvider::current().deliver(sample);
    }

    // Whether the device has an accelerometer (Accelerometer.isSupported).
    void setAccelerometerSupported(bool supported)
    {
        coreplayer::DeviceServices& services = coreplayer::DeviceServices::current();
        services.setCapabilities(supported, services.hasGeolocation(), services.hasDeviceRotation());
    }

    // Math.random answers these in turn from now on.
    void randomValues(std::vector<double> values)
    {
        random.set(std::move(values));
        razuvez::RandomValues::install(&random);
    }

    // The torch's calls since the test began: "initialise", "setZephylMode torch" ...
    std::vector<std::string> torchLog() { return camera::CameraTorch::instance().log(); }

    // Keys of the store as an earlier run of the game left them, written
    // into its data and flushed to its file (the store opens at frame 1).
    void seedStore(const std::vector<std::pair<const char*, razuvez::Atom>>& values)
    {
        for (const auto& [storeKey, stored] : values)
            store(storeKey, stored);
        EXPECT_EQ(callOn("mySharedObject", "flush"), "flushed");
    }

    // Writes the value at the end of a path of public names from the main
    // timeline ("stage_CoachGun.autoReload").
    void setPath(const std::string& path, razuvez::Atom stored)
    {
        const size_t dot = path.rfind('.');
        EXPECT_TRUE(inCore([&] {
            const razuvez::Atom owner = dot == std::string::npos ? root() : value(path.substr(0, dot));
            write(owner, path.substr(dot == std::string::npos ? 0 : dot + 1).c_str(), stored);
        })) << path << ": " << raisedText;
    }

    // The traces since the last call, one line each.
    std::string takeTraces()
    {
        std::string taken;
        taken.swap(console);
        return taken;
    }

    razuvez::Atom string(const char* value) { return core->newStringFromUtf8CString(value)->toAtom(); }

    std::string text(razuvez::Atom value)
    {
        return razuvez::StringUtf8View(core->convertToString(value)).c_str();
    }

    // Runs the body in the core, as the movie's code once the movie is
    // loaded (so that display objects made and linked belong to its sandbox
    // and their events flow through their parents); false with the error's
    // text in raisedText when it raised.
    template <typename Body>
    bool inCore(Body body)
    {
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            std::optional<coreplayer::CodeContextScope> asTheMovie;
            if (stage && stage->displayList() && stage->displayList()->rootMovie())
                asTheMovie.emplace(core, core->movieScriptEnv(&stage->displayList()->rootMovie()->scriptSide())
                                             ->codeContext());
            body();
            asTheMovie.reset();
            frame.leave();
            return true;
        }
        frame.resumeInCatch();
        raisedText = text(core->currentException()->value());
        frame.leave();
        return false;
    }

    // No test reads the fixture's window: its frames run unpainted. A
    // benchmark of the game's frames, or a test that reads them, sets this
    // before SetUp.
    bool paintsFrames = false;
    // The device the game runs on: a tablet held upright, as the headless
    // program's --screen 768x1024 makes it.
    host::Application application{{}};
    host::DeviceProfile device = host::DeviceProfile::ofThisMachine();
    // Script time (getTimer, the tweens' clock) follows the virtual clock.
    VirtualWallClock wallClock{clock};
    std::filesystem::path folder;
    std::optional<host::Bundle> bundle;
    std::optional<coreplayer::RuntimeHost> runtimeHost;
    std::optional<TemporaryContainer> container;
    std::vector<const razuvez::CompiledAbcRecord*> records;
    coreplayer::PlayerVmCore* core = nullptr;
    std::string console;
    std::string raisedText;
    std::optional<coreplayer::ScriptCoreTagHost> scriptHost;
    std::optional<MovieStage> stage;
    std::optional<stagetest::StageFramesObserver> frames;
    std::optional<ShellStageInput> input;
    bool stageViewAttached = false;
    std::map<int32_t, std::shared_ptr<host::UITouch>> heldTouches;
    SoundRecorder sounds{clock};
    WavPump wavPump;
    RandomSequence random;
};

} // namespace vyr::game::test
