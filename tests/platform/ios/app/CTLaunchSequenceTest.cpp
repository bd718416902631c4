/*
 * Runs the iOS launch sequence against a real bundle folder on disk and a started runtime, then
 * checks what it told the scripts, the player and the alert sink. A test writes Info.plist and its
 * content first, then calls start(), which builds the bundle, descriptor and sequence and runs
 * them inside the player's entry guard. Script calls and exit calls are recorded as strings, so
 * their order can be compared as well as their content. The runtime and the installed hooks are
 * process-wide, so the fixture sets them up before each of its tests and takes them down
 * afterwards. The namespace table at the top needs none of that and runs as a plain test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "api/external/NativeExtension.h"
#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/player/CTComponentFactory.h"
#include "platform/ios/app/CTLaunchSequence.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/ApplicationExitHost.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "tests/platform/ios/app/RecordedScripts.h"
#include "tests/platform/ios/app/TemporaryFolders.h"

namespace vyr {
namespace {

using coreplayer::InvokeArgument;
using coreplayer::InvokeEventData;
using coreplayer::VyrRuntime;

// The table in the first test maps this namespace to API version 65, so with older content it is
// the SWF version that decides the result.
constexpr const char* kNamespace27 = "http://ns.kelvane.com/vyr/application/27.0";

// Gives the runtime a player with the iOS component factory and file manager. The closing test
// later fetches the window-closed callback from that same factory.
class LaunchGlobals : public coreplayer::PlatformGlobals {
public:
    coreplayer::CorePlayer* constructPlatformPlayer(TVgc::GC* gc) override
    {
        auto* player = new coreplayer::CorePlayer(this, gc, nullptr);
        player->setComponentFactory(new CTComponentFactory());
        return player;
    }
    std::unique_ptr<coreplayer::FileManager> createFileManager() override
    {
        return std::make_unique<CTFileManager>();
    }
};

coreplayer::PlatformGlobals* makeLaunchGlobals()
{
    return new LaunchGlobals();
}

// Records exit requests in the order they arrive and carries none of them out, so the test process
// survives a completed exit.
class RecordedExit : public coreplayer::ApplicationExitHost {
public:
    void setExitCode(int32_t code) override { calls.push_back("exit code " + std::to_string(code)); }
    void setInSystemInitiatedExitSequence(bool on) override
    {
        calls.push_back(on ? "system exit on" : "system exit off");
    }
    void endApplication() override { calls.push_back("end"); }
    std::vector<std::string> calls;
};

// A started runtime over a bundle of the test's own, whose Info.plist the
// test writes before the launch reads it.
class CTLaunchSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Gives <temp>/vyr-launch-<test name>-<pid>/Game.app. The test name and process id keep
        // tests running in parallel apart, and the extra parent level leaves room for the
        // container folder beside the bundle.
        folder = std::filesystem::temp_directory_path()
                 / ("vyr-launch-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-"
                    + std::to_string(getpid()))
                 / "Game.app";
        std::filesystem::create_directories(folder / "META-INF" / "VYR");
        // The smallest descriptor a launch accepts. The first test expects this exact text back in
        // its "descriptor" step.
        write(host::Bundle::kDescriptorFile, "<application/>");
        // The globals factory, the container and the alert sink are installed before start(), so
        // they are already in place for anything the runtime creates or reports while starting.
        coreplayer::PlatformGlobals::installFactory(makeLaunchGlobals);
        container.emplace((folder.parent_path() / "container").string());
        host::ApplicationContainer::install(&*container);
        host::AlertSink::install(&sink);
        const std::u16string appFolder = folder.u16string();
        runtime().start(appFolder.c_str(), u"", false, false, nullptr);
        // The runtime is handed the addresses of fixture members here. They must outlive it, which
        // is why TearDown destroys the runtime explicitly and does not leave it to outlast the
        // fixture.
        runtime().installScriptSide(&scripts);
        runtime().installExitHost(&exitHost);
    }

    void TearDown() override
    {
        // Released in the reverse of the order launch() builds them: the sequence was made from
        // the descriptor and the bundle, and the descriptor from the defaults and the bundle.
        sequence.reset();
        descriptor.reset();
        defaults.reset();
        bundle.reset();
        VyrRuntime::destroyInstance();
        // Clears the global hooks, because the container and the sink they point to are destroyed
        // with the fixture.
        coreplayer::PlatformGlobals::installFactory(nullptr);
        host::ApplicationContainer::install(nullptr);
        host::AlertSink::install(nullptr);
        // Removing the parent takes the bundle and the container folder together.
        std::filesystem::remove_all(folder.parent_path());
    }

    static VyrRuntime& runtime() { return VyrRuntime::instance(); }
    coreplayer::CorePlayer& player() { return *runtime().player(); }

    void write(const std::filesystem::path& name, const std::string& text)
    {
        std::filesystem::create_directories((folder / name).parent_path());
        // The stream is a temporary, so the file is flushed and closed when the statement ends and
        // can be read at once. Existing text is replaced.
        std::ofstream(folder / name, std::ios::binary) << text;
    }

    void writeSwf(const std::string& name, uint8_t version)
    {
        // Writes just eight bytes: the signature, the version byte and a length left at zero. That
        // is enough for tests that only need the version read, and there is no movie body to play.
        write(name, std::string("FWS") + char(version) + std::string(4, '\0'));
    }

    // Info.plist from key and string pairs, plus raw entries.
    void writeInfo(const std::vector<std::pair<std::string, std::string>>& strings, const std::string& raw = "")
    {
        std::string dict;
        // Keys and values go in unescaped, so they must not contain characters such as & or <.
        for (const auto& [key, value] : strings)
            dict += "<key>" + key + "</key><string>" + value + "</string>";
        write("Info.plist", "<plist><dict>" + dict + raw + "</dict></plist>");
    }

    // Builds the chain on the first call and returns the same sequence afterwards, so Info.plist
    // must be written before the first call. Resetting only the sequence makes the next call
    // rebuild the bundle, defaults and descriptor as well.
    CTLaunchSequence& launch()
    {
        if (!sequence) {
            bundle.emplace(folder.string());
            defaults = CTAppDescriptor::makeDefaults(&*bundle);
            descriptor = std::make_unique<CTAppDescriptor>(&*bundle, *defaults);
            sequence = std::make_unique<CTLaunchSequence>(*descriptor, *bundle);
        }
        return *sequence;
    }

    // Runs the body as player code and fails the test if the guard reports false. The assertion
    // returns only from this helper, so the calling test carries on to its own checks.
    template <typename F>
    void entered(F body)
    {
        ASSERT_TRUE(coreplayer::PlayerEntryGuard::run(player(), body));
    }

    // The sequence is built before the guard is entered; only startApplication runs inside it. The
    // default arguments hold just a program name.
    void start(std::vector<std::string> args = {"exe"})
    {
        CTLaunchSequence& sequence = launch();
        entered([&] { sequence.startApplication(args, runtime()); });
    }

    std::filesystem::path folder;
    std::optional<TemporaryFolders> container;
    host::AlertSink sink;
    RecordedScripts scripts;
    RecordedExit exitHost;
    std::optional<host::Bundle> bundle;
    std::unique_ptr<CTAppDescriptor> defaults;
    std::unique_ptr<CTAppDescriptor> descriptor;
    std::unique_ptr<CTLaunchSequence> sequence;
};

// Only exact matches count. "2.7" gives 13, while "2.7.0", "2.7 " with a trailing space, the bare
// prefix and the unlisted 5.0 and 28.0 all drop to 1, the same value that 1.0 has by right.
TEST(CTLaunchNamespaces, DescriptorNamespacesGiveTheirApiVersions)
{
    const std::string prefix = "http://ns.kelvane.com/vyr/application/";
    const struct {
        std::string uri;
        int32_t apiVersion;
    } cases[] = {
        {prefix + "1.0", 1},   {prefix + "1.5.1", 4},  {prefix + "1.5.3", 6}, {prefix + "2.7", 13},
        {prefix + "4.0", 35},  {prefix + "13.0", 37},  {prefix + "20.0", 51}, {prefix + "27.0", 65},
        {prefix + "2.7.0", 1}, {prefix + "5.0", 1},    {prefix + "28.0", 1},  {prefix, 1},
        {"", 1},               {"urn:other:2.7", 1},   {prefix + "2.7 ", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CTLaunchSequence::apiVersionForNamespace(c.uri), c.apiVersion) << "'" << c.uri << "'";
}

TEST_F(CTLaunchSequenceTest, StartTellsTheApplicationItselfThenOpensTheWindowAndQueuesTheContent)
{
    writeInfo({{"CFBundleIdentifier", "com.example.game"}, {"CFBundleShortVersionString", "2.5"},
               {"CTInitialWindowContent", "main.swf"}, {"CTInitialWindowTitle", "Game"},
               {"CTNamespaceURI", kNamespace27}, {"CTResolveURLAgainstRootSWF", "YES"}});
    writeSwf("main.swf", 30);
    start({"exe", "a"});
    // The order is part of the check: the application's identity, descriptor, version and
    // directory are all told before the window opens.
    EXPECT_EQ(scripts.steps, (std::vector<std::string>{"application com.example.game '' 27.0.0.132 132",
                                                       "descriptor <application/>", "version 2.5",
                                                       "directory " + folder.string(), "window normal standard Game"}));
    EXPECT_EQ(descriptor->args(), (std::vector<std::string>{"exe", "a"}));
    EXPECT_EQ(runtime().applicationId(), "com.example.game");
    EXPECT_TRUE(player().versions().resolveUrlsAgainstRootMovie);
    // A relative content name is queued as an app:/ URL.
    EXPECT_EQ(player().loading().queuedMovieUrl, "app:/main.swf");
    // The lower limit wins: SWF 30 allows 49 and the namespace 65, so the result is 49.
    EXPECT_EQ(player().versions().apiVersion, 49) << "SWF 30 under a namespace of 65";
    // A nonzero number means the window is open. Other tests expect 0 after a refused start or a
    // close.
    EXPECT_EQ(launch().initialWindow(), 7);
    EXPECT_TRUE(sink.alerts().empty());
}

TEST_F(CTLaunchSequenceTest, StorageUrlsMapIntoTheApplicationsStorageFolderOnceItIsKnown)
{
    writeInfo({{"CFBundleIdentifier", "com.example.game"}, {"CTInitialWindowContent", "main.swf"}});
    writeSwf("main.swf", 30);
    EXPECT_EQ(runtime().host()->toFileUrl("app-storage:/prefs/a.txt"), std::nullopt) << "no application yet";
    start();
    const std::string store =
        folder.parent_path().string() + "/container/Library/Application Support/com.example.game/Local Store";
    // The expected URL escapes just the two spaces in "Application Support" and "Local Store", so
    // it presumes a temporary path with nothing else to escape.
    std::string storeUrl = store;
    storeUrl.replace(storeUrl.find(" Support"), 1, "%20");
    storeUrl.replace(storeUrl.find(" Store"), 1, "%20");
    EXPECT_EQ(runtime().host()->toFileUrl("app-storage:/prefs/a.txt"), "file://" + storeUrl + "/prefs/a.txt");
    // A path that climbs above the storage root gets no URL at all.
    EXPECT_EQ(runtime().host()->toFileUrl("app-storage:/../x"), std::nullopt);
}

// The descriptor's maximum stays 38 throughout.
TEST_F(CTLaunchSequenceTest, ContentNewerThanTheMaximumStopsTheStartUnlessNewerContentIsAllowed)
{
    // The maximum is inclusive: 38 starts and 39 does not. With newer content allowed, 40 starts
    // but is still held to the namespace's 65, while 37 falls below that and gives 63.
    const struct {
        uint8_t swfVersion;
        bool allowNewer;
        bool starts;
        int32_t apiVersion;
    } cases[] = {
        {40, false, false, 66},
        {40, true, true, 65},
        {39, false, false, 66},
        {38, false, true, 65},
        {37, false, true, 63},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "SWF " << int(c.swfVersion) << (c.allowNewer ? ", newer allowed" : ""));
        writeInfo({{"CTInitialWindowContent", "main.swf"}, {"CTNamespaceURI", kNamespace27}});
        writeSwf("main.swf", c.swfVersion);
        runtime().setAllowNewerContent(c.allowNewer);
        // 66 is a marker no successful row produces, so finding it after the start shows that a
        // refusal left the API version untouched.
        player().versions().apiVersion = 66;
        // Empties the queue left by the previous row; otherwise a refused start would seem to have
        // queued its movie.
        player().loading().takeQueuedMovie();
        scripts.steps.clear();
        // Forces a new bundle, descriptor and sequence for the row, so no window number carries
        // over from the last one.
        sequence.reset();
        start();
        EXPECT_EQ(player().versions().apiVersion, c.apiVersion);
        EXPECT_EQ(player().loading().queuedMovieUrl, c.starts ? "app:/main.swf" : "");
        // A refusal comes after the first steps have been told, so the list is not empty and its
        // last entry is something other than a window.
        EXPECT_EQ(scripts.steps.back().starts_with("window"), c.starts);
        EXPECT_EQ(launch().initialWindow(), c.starts ? 7 : 0);
    }
    // Each refusal was told, with the error's number.
    const std::vector<host::AlertSink::Alert> alerts = sink.alerts();
    // The sink is not cleared between rows, so this counts the whole loop: the refused rows are
    // SWF 40 without permission and SWF 39.
    ASSERT_EQ(alerts.size(), 2u);
    for (const auto& alert : alerts) {
        EXPECT_EQ(alert.title, "Kelvane Vyr");
        EXPECT_NE(alert.message.find("The application cannot start: "), std::string::npos) << alert.message;
        EXPECT_NE(alert.message.find("#3311"), std::string::npos) << alert.message;
    }
    EXPECT_EQ(sink.logLines().size(), 2u);
}

TEST_F(CTLaunchSequenceTest, NetworkContentSkipsTheSignatureAndRunsAsTheMaximumVersion)
{
    writeInfo({{"CTInitialWindowContent", "http://example.invalid/main.swf"}, {"CTNamespaceURI", kNamespace27},
               {"CTMaxSWFMajorVersion", "20"}});
    writeSwf("application.xml", 10);
    start();
    // A network URL is queued exactly as written, without the app:/ prefix.
    EXPECT_EQ(player().loading().queuedMovieUrl, "http://example.invalid/main.swf");
    EXPECT_EQ(player().versions().apiVersion, 29) << "SWF 20, the maximum";
    // Entry 3 is the directory step, as in the full list of the first test. For network content it
    // names a folder beside the bundle, not the bundle itself.
    EXPECT_EQ(scripts.steps[3], "directory " + folder.parent_path().string() + "/VYR.app/TestApps/URL/");
}

// The descriptor is read through a script File and FileStream: their errors tell why.
TEST_F(CTLaunchSequenceTest, ADescriptorThatCannotBeReadIsToldAndNothingStarts)
{
    const std::string kNotReadable = "META-INF/VYR/application.xml is not well-formed XML, or its elements nest "
                                     "deeper than 256 levels.";
    std::string deep;
    // The tags are balanced, so this text is well-formed and only the depth limit can turn it
    // down.
    for (int level = 0; level < 200000; ++level)
        deep += "<a>";
    for (int level = 0; level < 200000; ++level)
        deep += "</a>";
    const struct {
        const char* name;
        std::optional<std::string> text;
        bool folder;
        std::string told;
    } cases[] = {
        {"missing", std::nullopt, false, "META-INF/VYR/application.xml cannot be read (Error: Error #3003)."},
        {"a folder", std::nullopt, true, "META-INF/VYR/application.xml cannot be read (Error: Error #3006)."},
        {"malformed", "<application><id>game</application>", false, kNotReadable},
        {"nested 200,000 levels deep", deep, false, kNotReadable},
    };
    writeInfo({{"CTInitialWindowContent", "main.swf"}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears whatever the previous row left, file or folder. The "missing" row then writes
        // nothing in its place.
        std::filesystem::remove_all(folder / host::Bundle::kDescriptorFile);
        if (c.text)
            write(host::Bundle::kDescriptorFile, *c.text);
        if (c.folder)
            std::filesystem::create_directories(folder / host::Bundle::kDescriptorFile);
        const size_t alertsBefore = sink.alerts().size();
        // The sequence is not reset here, so the same one starts four times and must read the
        // descriptor afresh each time.
        start();
        // The steps are never cleared in this loop, so this also shows that no earlier row told
        // the scripts anything.
        EXPECT_TRUE(scripts.steps.empty());
        EXPECT_EQ(player().loading().queuedMovieUrl, "");
        ASSERT_EQ(sink.alerts().size(), alertsBefore + 1);
        EXPECT_TRUE(sink.alerts().back().message.ends_with(c.told)) << sink.alerts().back().message;
    }
}

TEST_F(CTLaunchSequenceTest, TheListedExtensionsLoadTheDevicesEntryElseTheLastDefault)
{
    // The smallest movie: header, no frame rect, one empty frame.
    const std::string library("FWS\x0a\x0f\x00\x00\x00\x00\x00\x18\x01\x00\x00\x00", 15);
    // Libraries are stored by platform name, so two "default" entries share one library.swf and
    // can be told apart only by their nativeLibrary text.
    auto extension = [&](const std::string& id, const std::vector<std::pair<std::string, std::string>>& platforms,
                         const char* deployment) {
        std::string xml = "<extension><id>" + id + "</id><platforms>";
        for (const auto& [name, nativeLibrary] : platforms) {
            xml += "<platform name=\"" + name + "\"><" + deployment + "><nativeLibrary>" + nativeLibrary
                   + "</nativeLibrary><initializer>init</initializer></" + deployment + "></platform>";
            write("META-INF/VYR/extensions/" + id + "/META-INF/QNE/" + name + "/library.swf", library);
        }
        write("META-INF/VYR/extensions/" + id + "/META-INF/QNE/extension.xml", xml + "</platforms></extension>");
    };
    // The device's own entry wins although a default stands on either side of it: "arm" is chosen,
    // not "d1" or "d2".
    extension("device", {{"default", "d1"}, {"iPhone-ARM", "arm"}, {"default", "d2"}}, "applicationDeployment");
    // No entry matches the device here, so the last default, "second", is taken over "first".
    extension("fallback", {{"default", "first"}, {"other", "other"}, {"default", "second"}}, "deviceDeployment");
    extension("foreign", {{"other", "other"}}, "deviceDeployment");
    extension("no-library", {{"iPhone-ARM", "arm"}}, "deviceDeployment");
    // This platform entry matches the device, but its library file is gone, so the extension must
    // not load.
    std::filesystem::remove(folder / "META-INF/VYR/extensions/no-library/META-INF/QNE/iPhone-ARM/library.swf");
    write("META-INF/VYR/extensions/no-descriptor/readme", "");
    write("META-INF/VYR/extensions/malformed/META-INF/QNE/extension.xml", "<extension><platforms>");
    // The failing extensions are listed between the two good ones, so "device" loads only if a
    // failure does not stop the rest of the list.
    writeInfo({{"CTInitialWindowContent", "main.swf"}},
              "<key>Extensions</key><array><string>fallback</string><string>missing</string><string>foreign</string>"
              "<string>no-descriptor</string><string>malformed</string><string>no-library</string>"
              "<string>device</string></array>");
    coreplayer::ScriptCoreTagHost host(&player());
    // This call already builds the sequence, so the Info.plist above must be complete by now. The
    // host has to be set before the start that loads the extensions.
    launch().setExtensionHost(&host);
    start();
    const std::string extensions = folder.string() + "/META-INF/VYR/extensions/";
    // The directory takes two shapes: a plain path for "fallback", written with deviceDeployment,
    // and a file URL ending in a slash for "device", written with applicationDeployment.
    const struct {
        const char* id;
        bool loaded;
        const char* nativeLibrary;
        std::string directory;
    } cases[] = {
        {"fallback", true, "second", extensions + "fallback"},
        {"device", true, "arm", "file://" + extensions + "device/"},
        {"missing", false, "", ""},
        {"foreign", false, "", ""},
        {"no-descriptor", false, "", ""},
        {"malformed", false, "", ""},
        {"no-library", false, "", ""},
    };
    for (const auto& c : cases) {
        const coreplayer::api::NativeExtension* record =
            coreplayer::api::NativeExtensionRegistry::find(*player().globals(), c.id);
        ASSERT_EQ(record != nullptr, c.loaded) << c.id;
        if (!record)
            continue;
        EXPECT_EQ(record->names().nativeLibrary, c.nativeLibrary) << c.id;
        EXPECT_EQ(record->names().initializerName, "init") << c.id;
        EXPECT_EQ(record->names().finalizerName, "") << c.id;
        EXPECT_EQ(record->directory(), c.directory) << c.id;
    }
    EXPECT_TRUE(launch().selectExtensionPlatforms({}).empty());
}

TEST_F(CTLaunchSequenceTest, ClosingTheLastWindowExitsUnlessPreventedOrNotAutomatic)
{
    // Scripts hear "exiting" only when no window is left and automatic exit is on. If they prevent
    // it, the system exit flag is still switched off, but no exit code is set and the application
    // does not end.
    const struct {
        const char* name;
        bool windowOpen;
        bool autoExit;
        bool prevented;
        std::vector<std::string> steps;
        std::vector<std::string> exitCalls;
    } cases[] = {
        {"last window, automatic exit", false, true, false, {"exiting"}, {"exit code 0", "system exit off", "end"}},
        {"exit prevented", false, true, true, {"exiting"}, {"system exit off"}},
        {"no automatic exit", false, false, false, {}, {}},
        {"another window open", true, true, false, {}, {}},
    };
    writeInfo({{"CTInitialWindowContent", "main.swf"}});
    start();
    ASSERT_EQ(launch().initialWindow(), 7);
    const coreplayer::ComponentFactory::WindowClosedCallback closed =
        player().componentFactory()->windowClosedCallback();
    ASSERT_TRUE(closed) << "the launch gives the factory its window-closed callback";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripts.steps.clear();
        exitHost.calls.clear();
        scripts.windowOpen = c.windowOpen;
        scripts.exitsAutomatically = c.autoExit;
        scripts.preventsExit = c.prevented;
        entered([&] { closed(nullptr); });
        EXPECT_EQ(scripts.steps, c.steps);
        EXPECT_EQ(exitHost.calls, c.exitCalls);
        // Closing forgets the initial window in every row, even when another window stays open or
        // no exit follows.
        EXPECT_EQ(launch().initialWindow(), 0);
    }
}

TEST_F(CTLaunchSequenceTest, TheFirstInvokeTellsWhyAndWithWhatTheApplicationStarted)
{
    using Object = std::map<std::string, std::string>;
    // From API version 25 a URL or notification gives its own reason and details; at 24 the reason
    // is always "standard". A URL is still passed on below 25, but a notification payload is
    // dropped and the command line used, giving "x". Only what follows the first "--" counts, so
    // "a -- b -- c" yields b, -- and c, and without any "--" nothing is passed.
    const struct {
        const char* name;
        std::optional<std::string> url;
        Object payload;
        std::vector<std::string> args;
        int32_t apiVersion;
        std::string reason;
        std::vector<InvokeArgument> arguments;
    } cases[] = {
        {"URL at 25", "game://open", {}, {"exe", "--", "x"}, 25, "openUrl",
         {std::string("game://open"), std::string("com.example.mail"), std::monostate()}},
        {"URL below 25", "game://open", {}, {"exe"}, 24, "standard", {std::string("game://open")}},
        {"notification at 25", std::nullopt, {{"badge", "3"}}, {"exe"}, 25, "notification", {Object{{"badge", "3"}}}},
        {"notification below 25", std::nullopt, {{"badge", "3"}}, {"exe", "--", "x"}, 24, "standard",
         {std::string("x")}},
        {"arguments after the first --", std::nullopt, {}, {"exe", "a", "--", "b", "--", "c"}, 65, "standard",
         {std::string("b"), std::string("--"), std::string("c")}},
        {"no --", std::nullopt, {}, {"exe", "a"}, 65, "standard", {}},
    };
    writeInfo({{"CTInitialWindowContent", "main.swf"}});
    start();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripts.steps.clear();
        scripts.invokes.clear();
        descriptor->setUrlToOpen(c.url);
        // Set for every row, yet only the URL row at 25 reports it. The empty annotation shows up
        // there as the monostate third argument.
        descriptor->setSourceApp(std::string("com.example.mail"));
        descriptor->setAnnotation(std::nullopt);
        descriptor->setNotificationPayload(c.payload);
        descriptor->setArgs(c.args);
        // Set directly after the start, so one launched application can be tried on both sides of
        // the version boundary.
        player().versions().apiVersion = c.apiVersion;
        entered([&] { launch().dispatchInitialInvokeEvent(); });
        EXPECT_EQ(scripts.steps, (std::vector<std::string>{"resize 7", "status primary status"}));
        // Each dispatch must produce exactly one invoke event, even when there are no arguments to
        // report.
        ASSERT_EQ(scripts.invokes.size(), 1u);
        EXPECT_EQ(scripts.invokes[0].reason, c.reason);
        EXPECT_EQ(scripts.invokes[0].arguments, c.arguments);
        EXPECT_FALSE(scripts.invokes[0].currentDirectory.empty());
    }
}

} // namespace
} // namespace vyr
