// NativeApplication, SystemIdleMode and Capabilities reached by name as
// movies of each sandbox reach them: the one application object of the
// core, the idle mode the player keeps, and the capability values the
// older engine's object received, converted by kind.

#include <csetjmp>
#include <functional>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

#include "api/events/EventDispatcherObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/PlayerCapabilities.h"
#include "player/core/runtime/ApplicationRuntime.h"
#include "player/core/runtime/RuntimeHost.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/vm/core/StringConsole.h"
#include "vm/builtins/ArrayClass.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/ErrorObject.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// A device whose values a test writes: they replace the player's own.
class CapabilityFactory : public ComponentFactory {
public:
    // The count goes to an integer of the test, which can then read it without keeping the
    // factory. The integer must live as long as the factory may be asked.
    explicit CapabilityFactory(int32_t* asked) : m_asked(asked) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    void addPlatformCapabilities(CorePlayer&, PlayerCapabilities& values, int32_t) override
    {
        values.setNumber("screenResolutionX", 768);
        values.setNumber("screenResolutionY", 1024);
        values.setText("language", "fr");
        values.setTexts("languages", {"fr-FR", "en-GB"});
        // Two values are written as another kind than their property reads: hasIME as a number and
        // screenDPI as a boolean. They are not converted, so the capabilities test reads them back
        // as "false" and "0".
        values.setNumber("hasIME", 1);
        values.setText("maxLevelIDC", "");
        values.setBoolean("screenDPI", true);
        ++*m_asked;
    }

private:
    int32_t* m_asked;
};

// Gives each test a player with the device values above and a caller in the application sandbox.
// The tests name the caller at each getAs, setAs or callAs, because the same property may answer
// one sandbox and refuse another.
class NativeApplicationApiTest : public SandboxCallerFixture {
protected:
    void SetUp() override
    {
        SandboxCallerFixture::SetUp();
        // Installed before a test's body runs, because the values are asked for when the older
        // engine's global is made and not at each read; a factory set after that would go unasked.
        player->setComponentFactory(new CapabilityFactory(&asked));
        application = sandbox("app:/game.swf", kSandboxApplication);
    }

    Atom applicationClass() { return apiClassAtom(classes::zephyl_desktop_NativeApplication); }

    // The application object as its own content reads it.
    Atom nativeApplication()
    {
        Atom made = razuvez::undefinedAtom;
        asCallerIn(application, [&] { return made = get(applicationClass(), "nativeApplication"); });
        return made;
    }

    std::string capability(const char* name)
    {
        return getAs(application, apiClassAtom(classes::zephyl_system_Capabilities), name);
    }

    // The id of the IllegalOperationError the body raised as application
    // content, 0 for anything else. The errors package's instances carry
    // Error's own name, so the class is told as script's `is` tells it.
    int32_t illegalOperationIdOf(const std::function<void()>& body)
    {
        int32_t id = 0;
        asCallerIn(application, [&] {
            razuvez::TryFrame frame;
            frame.enter(core);
            // An error leaves the body by a jump back to this point. setjmp first answers 0 and
            // the body runs; after an error it answers something else, and control goes on below
            // the block.
            if (setjmp(frame.jmpbuf()) == 0) {
                body();
                // The frame has to be left on this path too, or it would still be the current one
                // after this function has returned.
                frame.leave();
                return razuvez::undefinedAtom;
            }
            const Atom value = core->currentException()->value();
            frame.resumeInCatch();
            frame.leave();
            const Atom illegal = toplevel->builtinClass(razuvez::Toplevel::kIllegalOperationErrorClass)->toAtom();
            const razuvez::ErrorObject* error = razuvez::ErrorObject::fromAtom(value);
            // An error of another class keeps the id at 0, so a test that compares with 2071
            // checks the class and the number in one go.
            if (error && toplevel->instanceOf(value, illegal) == razuvez::trueAtom)
                id = error->errorId();
            return razuvez::undefinedAtom;
        });
        return id;
    }

    int32_t asked = 0;
    SecurityContext* application = nullptr;
};

TEST_F(NativeApplicationApiTest, OnlyApplicationAndRuntimeContentReachTheCoresOneApplicationObject)
{
    const std::string refused = "Error: Only Application content can access the NativeApplication object.";
    EXPECT_EQ(getAs(sandbox("http://127.0.0.1/r.swf", kSandboxRemote), applicationClass(), "nativeApplication"),
              refused);
    // This has to be the first access in the test, since the object stays with the core once a
    // caller that is let in has made it.
    EXPECT_EQ(core->applicationObject(), nullptr) << "a refused caller makes none";
    const struct {
        int32_t sandbox;
        bool reaches;
    } cases[] = {{kSandboxApplication, true},       {kSandboxRuntime, true},        {kSandboxLocalTrusted, false},
                 {kSandboxLocalWithNetwork, false}, {kSandboxLocalWithFile, false}, {kSandboxRemote, false}};
    // The address is the same for each case, so the kind of sandbox alone decides the answer.
    for (const auto& c : cases) {
        const std::string answer = getAs(sandbox("http://127.0.0.1/a.swf", c.sandbox), applicationClass(),
                                         "nativeApplication");
        // Only the refusal has a fixed text, so a case passes when being refused and being let in
        // are opposites; what the object reads as does not matter here.
        EXPECT_EQ(answer == refused, !c.reaches) << c.sandbox << ": " << answer;
    }
    const Atom first = nativeApplication();
    ASSERT_TRUE(razuvez::isObjectAtom(first));
    // The core keeps the same object that script gets, not a second one.
    EXPECT_EQ(razuvez::atomObject(first), core->applicationObject()) << "keyboard events reach it";
    EXPECT_EQ(nativeApplication(), first);
    EXPECT_EQ(getAs(sandbox("http://127.0.0.1/b.swf", kSandboxRuntime), applicationClass(), "nativeApplication"),
              text(first));
}

TEST_F(NativeApplicationApiTest, TheApplicationAnswersThisPlatformsFixedValues)
{
    const Atom app = nativeApplication();
    const std::pair<const char*, const char*> values[] = {
        {"runtimeVersion", "27.0.0.132"}, {"runtimePatchLevel", "132"}, {"isCompiledAOT", "true"},
        {"autoExit", "true"},            {"systemIdleMode", "normal"}, {"publisherID", "null"},
    };
    for (const auto& [name, expected] : values)
        EXPECT_EQ(getAs(application, app, name), expected) << name;
    // These belong to the class and not to the object, so they are read without going through
    // nativeApplication.
    for (const char* name : {"supportsMenu", "supportsDockIcon", "supportsSystemTrayIcon"})
        EXPECT_EQ(getAs(application, applicationClass(), name), "false") << name;
    EXPECT_EQ(getAs(application, apiClassAtom(classes::zephyl_desktop_SystemIdleMode), "NORMAL"), "normal");
    EXPECT_EQ(getAs(application, apiClassAtom(classes::zephyl_desktop_SystemIdleMode), "KEEP_AWAKE"), "keepAwake");
}

// A phone's player: no windows, auto-exit, start at login or default
// applications of its own.
TEST_F(NativeApplicationApiTest, OnAPhoneTheDesktopFeaturesTakeTheirUnsupportedAnswers)
{
    // Switched before the first read, so that all answers below are those of a host without
    // desktop features.
    hostPlayer->desktop = false;
    const Atom app = nativeApplication();
    const std::pair<const char*, const char*> values[] = {
        {"autoExit", "true"},
        {"startAtLogin", "false"},
        {"menu", "[object NativeMenu]"},
        {"icon", "null"},
        {"timeSinceLastUserInput", "-1"},
        {"isCompiledAOT", "true"},
        {"runtimePatchLevel", "132"},
        {"executeInBackground", "false"},
        {"idleThreshold", "300"},
        {"activeWindow", "null"},
        {"openedWindows", ""},
    };
    for (const auto& [name, expected] : values)
        EXPECT_EQ(getAs(application, app, name), expected) << name;
    // The write is accepted without an error and then dropped, so script written for a desktop can
    // go on. startAtLogin behaves the same way.
    EXPECT_EQ(setAs(application, app, "autoExit", razuvez::falseAtom), "undefined");
    EXPECT_EQ(getAs(application, app, "autoExit"), "true") << "the platform ends the application itself";
    EXPECT_EQ(setAs(application, app, "startAtLogin", razuvez::trueAtom), "undefined");
    EXPECT_EQ(getAs(application, app, "startAtLogin"), "false");
    const Atom menuBar = get(app, "menu");
    // Atoms are compared here and not their texts, because any two menus would read alike.
    EXPECT_EQ(get(app, "menu"), menuBar) << "one menu for the menu bar";
    EXPECT_EQ(setAs(application, app, "menu", constructAs(application, classes::zephyl_display_NativeMenu, {})), "undefined");
    EXPECT_EQ(get(app, "menu"), menuBar) << "a menu set is not kept";
    for (const char* name : {"supportsDefaultApplication", "supportsStartAtLogin"})
        EXPECT_EQ(getAs(application, applicationClass(), name), "false") << name;
    // Unlike the properties above, this write has an effect: it lands in the player.
    EXPECT_EQ(setAs(application, app, "executeInBackground", razuvez::trueAtom), "undefined");
    EXPECT_TRUE(player->executeInBackground()) << "the player's own flag";
    for (const char* command : {"copy", "cut", "paste", "clear", "selectAll"})
        EXPECT_EQ(callAs(application, app, command, {}), "false") << command << ": no active window";

    // The host changes in the middle of the test and the answers follow at once, so they are
    // worked out at each read and not stored when the object is made.
    hostPlayer->desktop = true;
    EXPECT_EQ(getAs(application, applicationClass(), "supportsStartAtLogin"), "true");
    // The error's text names no class (IllegalOperationError's name reads "Error").
    EXPECT_EQ(getAs(application, app, "startAtLogin"), "Error: Error #2014: Feature is not available at this time.")
        << "a platform that starts applications finds this one never registered";
}

TEST_F(NativeApplicationApiTest, TheIdleThresholdTakesFiveSecondsToADay)
{
    const Atom app = nativeApplication();
    // Both ends are allowed: 5 and 86400, which is 24 * 60 * 60. The steps share one object and
    // their order matters, since a refused value must leave the one before it: 4 leaves the
    // initial 300, while 86401 and -1 leave 86400.
    const struct {
        int32_t seconds;
        const char* answer;
        const char* kept;
    } steps[] = {
        {4, "ArgumentError: Error #2004: One of the parameters is invalid.", "300"},
        {5, "undefined", "5"},
        {86400, "undefined", "86400"},
        {86401, "ArgumentError: Error #2004: One of the parameters is invalid.", "86400"},
        {-1, "ArgumentError: Error #2004: One of the parameters is invalid.", "86400"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(setAs(application, app, "idleThreshold", razuvez::intAtom(step.seconds)), step.answer)
            << step.seconds;
        EXPECT_EQ(getAs(application, app, "idleThreshold"), step.kept) << step.seconds;
    }
}

// The application object of a worker's core: its player is not its own root.
using WorkerNativeApplicationApiTest = OnWorkerPlayer<NativeApplicationApiTest>;

TEST_F(WorkerNativeApplicationApiTest, AWorkersSettersChangeNothingAndItSupportsNoDesktopFeature)
{
    // The rest means something only on a worker's player, so the test stops here if the fixture
    // did not make one.
    ASSERT_TRUE(player->isWorkerPlayer());
    const Atom app = nativeApplication();
    // "KeepAwake" and 4 raise errors on the main player. Here they answer undefined like the valid
    // values, so a worker's setter does not even check what it is given.
    const struct {
        const char* property;
        Atom value;
        const char* reads;
    } steps[] = {
        {"systemIdleMode", str("keepAwake"), "normal"},
        {"systemIdleMode", str("KeepAwake"), "normal"},
        {"idleThreshold", razuvez::intAtom(4), "300"},
        {"idleThreshold", razuvez::intAtom(60), "300"},
        {"autoExit", razuvez::falseAtom, "true"},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(setAs(application, app, step.property, step.value), "undefined") << step.property;
        EXPECT_EQ(getAs(application, app, step.property), step.reads) << step.property;
    }
    // Read from the player itself, to tell a dropped write from one that is stored but not shown
    // to script.
    EXPECT_EQ(player->displaySettings().systemIdleMode, 0);
    for (const char* name : {"supportsDefaultApplication", "supportsStartAtLogin"})
        EXPECT_EQ(getAs(application, applicationClass(), name), "false") << name << ": the platform supports it";
    // With the desktop features on, the missing windows can only come from being a worker and not
    // from the platform.
    hostPlayer->desktop = true;
    EXPECT_EQ(getAs(application, app, "activeWindow"), "null") << "a worker has no windows";
    EXPECT_EQ(getAs(application, app, "openedWindows"), "");
    std::string refused;
    // A failed construct gives the null atom, and the error's text comes back through the last
    // argument.
    EXPECT_EQ(constructAs(application, classes::zephyl_display_NativeWindow, {razuvez::nullObjectAtom}, &refused),
              razuvez::nullObjectAtom);
    EXPECT_EQ(refused, "Error: Error #3731: This feature is not available within this context.");
}

TEST_F(NativeApplicationApiTest, TheConstantClassesAndTheUpdaterAnswerThisPlatformsValues)
{
    const std::tuple<uint32_t, const char*, const char*> constants[] = {
        {classes::zephyl_desktop_InvokeEventReason, "LOGIN", "login"},
        {classes::zephyl_desktop_InvokeEventReason, "NOTIFICATION", "notification"},
        {classes::zephyl_desktop_InvokeEventReason, "OPEN_URL", "openUrl"},
        {classes::zephyl_desktop_InvokeEventReason, "STANDARD", "standard"},
        {classes::zephyl_desktop_NotificationType, "INFORMATIONAL", "informational"},
        {classes::zephyl_desktop_NotificationType, "CRITICAL", "critical"},
    };
    for (const auto& [classId, name, value] : constants)
        EXPECT_EQ(getAs(application, apiClassAtom(classId), name), value) << name;
    const Atom updater = apiClassAtom(classes::zephyl_desktop_Updater);
    EXPECT_EQ(getAs(application, updater, "isSupported"), "false");
    // An Updater can be made even where isSupported is false; the refusal comes only with the call
    // of update.
    const Atom made = constructAs(application, classes::zephyl_desktop_Updater, {});
    EXPECT_EQ(callAs(application, made, "update", {razuvez::nullObjectAtom, str("2.0")}),
              "Error: This method is not supported in this profile.");
}

TEST_F(NativeApplicationApiTest, AMissingApplicationIdIsTracedAndAnsweredAsItStands)
{
    std::string console;
    // The trace is written to the console, so it is caught in a local string.
    core->setConsoleStream(new (gc) razuvez::StringConsole(&console));
    const Atom app = nativeApplication();
    EXPECT_EQ(getAs(application, app, "applicationID"), "null");
    EXPECT_EQ(console, "Error #2044: Unhandled missing appId:.\n");
    // Three states follow one another: no host at all, a host without ids and a host with ids.
    // Only the first is traced and answers null.
    RuntimeHost host("/bundle", "/storage");
    core->setAppHost(&host);
    EXPECT_EQ(getAs(application, app, "applicationID"), "");
    host.setApplicationIds("com.example.torch", "pub.1");
    // Emptied so that the check below covers only the reads made once the ids are set.
    console.clear();
    EXPECT_EQ(getAs(application, app, "applicationID"), "com.example.torch");
    EXPECT_EQ(getAs(application, app, "publisherID"), "pub.1");
    EXPECT_EQ(console, "");
    // The host and the string are locals, so the core has to let go of both before they end with
    // the test.
    core->setAppHost(nullptr);
    core->setConsoleStream(nullptr);
}

TEST_F(NativeApplicationApiTest, TheIdleModeIsTheApplicationsAndOnlyItsTwoNamesAreTaken)
{
    const Atom app = nativeApplication();
    // The names are matched with their case, so "KeepAwake" is refused. A refused value leaves the
    // mode as it was: after "keepAwake" it stays 1 through both errors, until "normal" sets it to
    // 0.
    const struct {
        Atom mode;
        const char* answer;
        int32_t kept;
    } steps[] = {
        {str("keepAwake"), "undefined", 1},
        {str("KeepAwake"), "ArgumentError: Error #2008: Parameter systemIdleMode must be one of the accepted values.", 1},
        {razuvez::nullObjectAtom, "TypeError: Error #2007: Parameter idleMode must be non-null.", 1},
        {str("normal"), "undefined", 0},
        {str(""), "ArgumentError: Error #2008: Parameter systemIdleMode must be one of the accepted values.", 0},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(setAs(application, app, "systemIdleMode", step.mode), step.answer) << text(step.mode);
        EXPECT_EQ(player->displaySettings().systemIdleMode, step.kept) << text(step.mode);
        EXPECT_EQ(getAs(application, app, "systemIdleMode"), step.kept ? "keepAwake" : "normal");
    }
    const std::string refused = "SecurityError: Error #3205: Only application-sandbox content can access this feature.";
    // This caller gets the object handed to it, past the check in nativeApplication, so the
    // property has to check the caller's sandbox itself, for reading as well as for writing.
    SecurityContext* trusted = sandbox("http://127.0.0.1/c.swf", kSandboxLocalTrusted);
    EXPECT_EQ(setAs(trusted, app, "systemIdleMode", str("keepAwake")), refused);
    EXPECT_EQ(getAs(trusted, app, "systemIdleMode"), refused);
    // The mode was 0 before the refused write of "keepAwake", so a 1 here would mean that the
    // value was stored before the caller was checked.
    EXPECT_EQ(player->displaySettings().systemIdleMode, 0);
}

TEST_F(NativeApplicationApiTest, AutoExitIsKeptWhereThePlatformEndsTheApplicationItself)
{
    const Atom app = nativeApplication();
    // The host's desktop setting is left as the fixture made it. With it off, as in the phone
    // test, the same write is dropped and "true" is read back.
    EXPECT_EQ(setAs(application, app, "autoExit", razuvez::falseAtom), "undefined");
    EXPECT_EQ(getAs(application, app, "autoExit"), "false");
}

// The application's runtime as script's exit reaches it.
class ExitRecorder : public ApplicationRuntime {
public:
    void start(const char16_t*, const char16_t*, bool, bool, const char16_t*) override {}
    void onStarted(bool, bool) override {}
    // Notes the code and returns, so the test runs on after an exit that script has asked for.
    void exitApplication(int32_t code) override { codes.push_back(code); }
    void cancelSystemExit() override {}
    std::vector<int32_t> codes;
};

TEST_F(NativeApplicationApiTest, ExitEndsTheApplicationWithItsCodeThroughTheRuntime)
{
    const Atom app = nativeApplication();
    EXPECT_EQ(callAs(application, app, "exit", {}), "undefined") << "no host: nothing to end";
    // The way to the runtime is built up link by link, core to host and host to runtime, with a
    // call of exit after each step: a missing link makes the call do nothing instead of failing.
    RuntimeHost host("/bundle", "/storage");
    core->setAppHost(&host);
    EXPECT_EQ(callAs(application, app, "exit", {}), "undefined") << "no runtime: nothing to end";
    ExitRecorder recorder;
    host.setApplicationRuntime(&recorder);
    EXPECT_EQ(callAs(application, app, "exit", {}), "undefined");
    EXPECT_EQ(callAs(application, app, "exit", {razuvez::intAtom(3)}), "undefined");
    // Taken off before the host and the recorder, both locals, go out of scope.
    core->setAppHost(nullptr);
    // Only the two calls made with a runtime in place are recorded. The one without an argument
    // gives the code 0.
    EXPECT_EQ(recorder.codes, (std::vector<int32_t>{0, 3}));
}

// The application object is a dispatcher like any, so that the core finds
// its keyboard listeners; its own key-down ones are there from the start.
TEST_F(NativeApplicationApiTest, TheApplicationObjectTakesListenersAsADispatcher)
{
    const Atom app = nativeApplication();
    auto* dispatcher = EventDispatcherObject::fromObject(razuvez::atomObject(app));
    ASSERT_NE(dispatcher, nullptr);
    // Nothing is dispatched in this test, so any function will do as the listener; the toString of
    // a class at hand is taken.
    const Atom listener = apiClassAtom(classes::zephyl_desktop_SystemIdleMode);
    // Asked before a listener is added, so this one comes from the object itself, and "keyUp"
    // shows that not just any type answers true.
    EXPECT_EQ(callAs(application, app, "hasEventListener", {str("keyDown")}), "true");
    EXPECT_EQ(callAs(application, app, "hasEventListener", {str("keyUp")}), "false");
    EXPECT_EQ(callAs(application, app, "addEventListener", {str("keyUp"), get(listener, "toString")}), "undefined");
    EXPECT_EQ(callAs(application, app, "hasEventListener", {str("keyUp")}), "true");
    // The same question put on the native side: a listener added by script is found there under
    // the interned name.
    EXPECT_TRUE(dispatcher->hasListenersFor(core->internCString("keyUp"), false));
}

// An icon keeps the Array it is given, the same object; an interactive
// icon's size and images belong to the platform's kinds of icon, so its
// own refuse them with IllegalOperationError 2071.
TEST_F(NativeApplicationApiTest, AnIconKeepsItsImagesAndAnInteractiveOneLeavesThemToItsKinds)
{
    const Atom icon = constructAs(application, classes::zephyl_desktop_Icon, {});
    EXPECT_EQ(getAs(application, icon, "bitmaps"), "null");
    const Atom images = hold(razuvez::ArrayClass::of(toplevel)->newArray(0))->toAtom();
    EXPECT_EQ(setAs(application, icon, "bitmaps", images), "undefined");
    // The atoms are the same, so script that changes its array afterwards changes the icon's
    // images too.
    EXPECT_EQ(get(icon, "bitmaps"), images) << "kept as given, unchecked";
    const Atom interactive = constructAs(application, classes::zephyl_desktop_InteractiveIcon, {});
    // All three getters are tried, and after them the setter of bitmaps, which must refuse even an
    // Array that a plain Icon takes.
    for (const char* name : {"width", "height", "bitmaps"})
        EXPECT_EQ(illegalOperationIdOf([&] { get(interactive, name); }), 2071) << name;
    EXPECT_EQ(illegalOperationIdOf([&] { toplevel->setPublicProperty(interactive, core->internCString("bitmaps"), images); }),
              2071);
}

TEST_F(NativeApplicationApiTest, CapabilitiesReadTheRecordByKindAndTheDeviceReplacesThePlayersValues)
{
    // The first seven are the ones CapabilityFactory writes; the others come from the player's
    // side. The two languages form an Array, which turns into text with a comma between its items.
    const std::pair<const char*, const char*> values[] = {
        {"screenResolutionX", "768"},    {"screenResolutionY", "1024"},   {"language", "fr"},
        {"languages", "fr-FR,en-GB"},    {"hasIME", "false"},             {"maxLevelIDC", ""},
        {"screenDPI", "0"},              {"version", "IOS 27,0,0,129"},   {"playerType", "Desktop"},
        {"hasAudio", "true"},            {"hasAccessibility", "false"},   {"hasTLS", "true"},
        {"pixelAspectRatio", "1"},       {"screenColor", "color"},        {"manufacturer", "null"},
        {"os", "null"},                  {"isDebugger", "false"},         {"supports64BitProcesses", "false"},
    };
    for (const auto& [name, expected] : values)
        EXPECT_EQ(capability(name), expected) << name;
    EXPECT_EQ(callAs(application, apiClassAtom(classes::zephyl_system_Capabilities), "hasMultiChannelAudio",
                     {str("AC3")}),
              "false");
    // The eighteen reads above and the method call have not raised the count, which shows that
    // they are answered from a stored record.
    EXPECT_EQ(asked, 2) << "asked as the older engine's global is made, for the server string and the object, "
                           "and not at each read";
}

} // namespace
} // namespace coreplayer::api
