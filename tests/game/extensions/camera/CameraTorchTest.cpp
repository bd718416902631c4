// The game's torch end to end: the camera extension loaded from its folder
// as the bundle carries it (descriptor, library movie, linked entry points),
// and a compiled test block of a movie of the application's sandbox that
// reaches the extension's classes by name, turns the torch on and off, and
// meets the failures the camera reports.

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "api/external/ExtensionScriptBlocks.h"
#include "api/external/NativeExtension.h"
#include "game/extensions/camera/CameraScripts.h"
#include "game/extensions/camera/CameraTorch.h"
#include "platform/ios/CTFileManager.h"
#include "platform/ios/app/CTExtensionDescriptor.h"
#include "platform/ios/extensions/CTNativeExtensionLoader.h"
#include "platform/ios/extensions/ExtensionEntryPoints.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/net/UrlResolution.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "player/swf/ScriptPlayer.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/MessageTexts.h"
#include "tests/player/core/DeclaredBlock.h"
#include "tools/swf/MovieDescription.h"
#include "tools/swf/MovieWriter.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/exec/CompiledFrame.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;
using razuvez::CompiledFrame;
using vyr::camera::CameraTorch;

// Declarations only: the bodies of `on` and `off` are the C++ functions below, tied to these names
// by TorchBlock. Renaming a method here without changing the names compared there leaves it
// without its body.
constexpr const char* kTorchBlock = R"(
    script torch {
        package {
            public class Torch {
                public function Torch();
                public static function on():Boolean;
                public static function off():void;
            }
        }
    })";

// Both classes are looked up by package and name at each call, through the scope of the calling
// method. The block therefore needs the extension's classes when `on` or `off` runs, not when its
// own class is defined.
Atom cameraOf(CompiledFrame& frame)
{
    const Atom cameraClass = frame.getLex(frame.packageName("vyr.extensions.camera", "Camera"));
    return frame.getProperty(frame.publicName("instance"), cameraClass);
}

// The mode is read from the class's constant, so the value the extension receives is the one its
// own library movie defines.
Atom lightMode(CompiledFrame& frame, const char* constant)
{
    const Atom parameters = frame.getLex(frame.packageName("vyr.extensions.camera", "CameraParameters"));
    return frame.getProperty(frame.publicName(constant), parameters);
}

// What the game does for its torch: open the camera, ask for the torch and
// light it.
bool torchOn(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    // `on` is declared Boolean, so its body returns a plain bool, while the void `off` returns the
    // undefined atom. The table of bodies holds untyped pointers, so the compiler can't catch a
    // body whose return type disagrees with the declaration.
    CompiledFrame frame(env);
    const Atom camera = cameraOf(frame);
    frame.callProperty(frame.publicName("initialise"), camera, razuvez::nullObjectAtom);
    const Atom supported =
        frame.callProperty(frame.publicName("isTorchSupported"), camera, frame.core()->internCString("")->toAtom());
    // The mode is set whatever the answer above was; that answer only becomes the result of `on`.
    // An error raised by any of these calls leaves the function at once, and the later ones don't
    // run.
    frame.callProperty(frame.publicName("setZephylMode"), camera, lightMode(frame, "ZEPHYL_MODE_TORCH"));
    return supported == razuvez::trueAtom;
}

Atom torchOff(razuvez::VmObject*, razuvez::MethodEnv* env)
{
    CompiledFrame frame(env);
    const Atom camera = cameraOf(frame);
    // The light goes out before the camera is let go, an order the log in the first test checks.
    frame.callProperty(frame.publicName("setZephylMode"), camera, lightMode(frame, "ZEPHYL_MODE_OFF"));
    frame.callProperty(frame.publicName("release"), camera);
    return razuvez::undefinedAtom;
}

// The block's declaration joined to its C++ bodies.
struct TorchBlock : test::DeclaredBlock {
    TorchBlock() : DeclaredBlock(kTorchBlock, &classesScriptInit<0>)
    {
        // The declaration is assembled once more here just for its symbols: they give the index of
        // each method, so no method number is written by hand and the declaration can gain methods
        // without shifting the bodies.
        for (const abcasm::BlockSymbol& symbol :
             abcasm::DeclAssembler::assemble({abcasm::DeclParser::parse("movie.decl", kTorchBlock)}).symbols) {
            // Symbols of other kinds, and methods with no name, have no body to supply here.
            if (symbol.kind != abcasm::BlockSymbol::Kind::Method || symbol.nameParts.empty())
                continue;
            // Only the last part of the name is compared, so a second class in the block with its
            // own `on` would get this body too.
            if (symbol.nameParts.back() == "on")
                compiled[symbol.index] = reinterpret_cast<const void*>(&torchOn);
            if (symbol.nameParts.back() == "off")
                compiled[symbol.index] = reinterpret_cast<const void*>(&torchOff);
        }
    }
};

// Gives the player the platform's file manager, as the extension is read from a real folder on
// disk.
class CameraFileGlobals : public TestGlobals {
public:
    std::unique_ptr<FileManager> createFileManager() override { return std::make_unique<vyr::CTFileManager>(); }
};

class CameraTorchTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        // The torch is one object for the whole process: its state, log and failures would
        // otherwise pass from one test to the next. TearDown resets it again for whatever test
        // follows.
        CameraTorch::instance().reset();
        ApiCallFixture::SetUp();
        records = {&block.record, vyr::camera::bindCameraScripts()};
        // This is a pointer and a length over `records`, not a copy. The vector must not grow or
        // go away while it is set, which is why TearDown clears it first.
        razuvez::kCompiledAbcRecords = {records.data(), records.size()};
        vyr::ExtensionEntryPoints::install(vyr::kLinkedExtensionEntryPoints);
        host = std::make_unique<ScriptCoreTagHost>(player);
    }

    void TearDown() override
    {
        // The process-wide tables are emptied before the fixture's members die, so nothing is left
        // pointing into `records` or `block`.
        razuvez::kCompiledAbcRecords = {};
        vyr::ExtensionEntryPoints::install(nullptr);
        // The host was built on the player, so it goes before the base fixture takes the player
        // down.
        host.reset();
        ApiCallFixture::TearDown();
        CameraTorch::instance().reset();
    }

    CorePlayer* makePlayer() override { return fileGlobals.createPlatformPlayer(gc); }

    // The arguments come from the extension's own descriptor, taking its first platform entry, so
    // a wrong library or initializer name there fails these tests. The tests change single fields
    // of the result to make their cases.
    NativeExtensionLoad cameraLoad(const std::string& folder = VYR_CAMERA_EXTENSION_FOLDER)
    {
        const auto descriptor = vyr::CTExtensionDescriptor::readFile(folder + "/META-INF/QNE/extension.xml");
        EXPECT_TRUE(descriptor && !descriptor->platformInfoArray().empty());
        const vyr::CTExtensionPlatform entry = descriptor ? descriptor->platformInfoArray().front() : vyr::CTExtensionPlatform{};
        return {vyr::camera::kExtensionId, folder, "file://" + folder + "/", entry.platformName, false,
                entry.nativeLibrary, entry.initializerName, entry.finalizerName};
    }

    // Refusal is a null result, not a script error: the check on `error` also holds in the tests
    // that expect null.
    NativeExtension* loadCamera(const NativeExtensionLoad& load)
    {
        NativeExtension* loaded = nullptr;
        const RaisedError error = raised([&] { loaded = vyr::CTNativeExtensionLoader::load(*player, *host, load); });
        EXPECT_FALSE(error.raised) << error.text;
        return loaded;
    }

    // The game's movie, in the application's sandbox, its block's classes defined.
    void loadGameMovie()
    {
        // The smallest movie that carries the block: its stub as the one piece of script data,
        // then a single frame.
        const std::vector<uint8_t> bytes = swfbuild::MovieWriter::write(
            swfbuild::MovieDescription::build(
                "t.swfd", "movie version 10\nfile_attributes 0x08\nabc data " + swfbuild::hexOperand(block.stub()) + "\nframe\n",
                ".")
                .movie);
        movie = hold(new (gc, ScriptPlayer::kAllocFlags) ScriptPlayer(player));
        movie->setUrl("app:/game.swf");
        movie->setTagHost(host.get());
        host->setRootMovie(movie);
        movie->setRunsScript3(true);
        // The url, tag host, root and script version are all set before the bytes arrive.
        movie->receiveBytes(bytes.data(), int32_t(bytes.size()), true);
        UrlResolution url;
        player->resolveUrlPlain("app:/game.swf", url);
        movie->setSecurityContext(player->securityContexts().contextForMovie(
            url, movie->swfVersion(), true, SecurityContextTable::kLocalWithFile, false));
        // Running to the first frame runs the block's script, which defines Torch. The ASSERT only
        // leaves this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
        const RaisedError error = raised([&] { movie->runToFrame(0); });
        ASSERT_FALSE(error.raised) << error.text;
    }

    // Looked up in the movie's own code context, where its block defined the class.
    Atom torchClass()
    {
        MovieScriptEnv* env = core->movieScriptEnv(&movie->scriptSide());
        return toplevel->getDefinition(env->codeContext(), core->internCString("Torch"));
    }

    // Gives the result as text, or the error's text when one is raised. The class lookup sits
    // inside the lambda, so its errors become text too.
    std::string run(const char* method)
    {
        const MessageTexts texts(core);
        return outcome([&] { return call(torchClass(), method, {}); });
    }

    CameraFileGlobals fileGlobals;
    TorchBlock block;
    std::vector<const razuvez::CompiledAbcRecord*> records;
    std::unique_ptr<ScriptCoreTagHost> host;
    ScriptPlayer* movie = nullptr;
};

TEST_F(CameraTorchTest, TheGamesBlockTurnsTheTorchOnAndOff)
{
    ASSERT_NE(loadCamera(cameraLoad()), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadGameMovie());
    EXPECT_EQ(run("on"), "true");
    EXPECT_TRUE(CameraTorch::instance().lit());
    EXPECT_EQ(run("off"), "undefined");
    EXPECT_FALSE(CameraTorch::instance().lit());
    EXPECT_FALSE(CameraTorch::instance().opened());
    // `off` reads `instance` again, yet "connect" stands here once: both calls share one camera.
    const std::vector<std::string> calls = {"connect",          "initialise", "isTorchSupported ",
                                            "setZephylMode torch", "setZephylMode off", "release"};
    EXPECT_EQ(CameraTorch::instance().log(), calls);
}

TEST_F(CameraTorchTest, TheCamerasFailuresReachScriptAsErrorsWithTheirMessage)
{
    // Each row sets exactly one failure, in the order of the struct's fields: reaching the camera,
    // its torch, opening, releasing.
    const struct {
        const char* name;
        CameraTorch::Failures failures;
        const char* method;
        const char* outcome;
    } cases[] = {
        {"an unreachable camera", {true, false, false, false}, "on", "Error: The camera cannot be reached."},
        {"no torch", {false, true, false, false}, "on", "Error: This camera has no torch."},
        {"a camera that cannot be opened", {false, false, true, false}, "on", "Error: The camera cannot be opened."},
        {"a camera that cannot be let go", {false, false, false, true}, "off", "Error: The camera cannot be released."},
    };
    ASSERT_NE(loadCamera(cameraLoad()), nullptr);
    ASSERT_NO_FATAL_FAILURE(loadGameMovie());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CameraTorch::instance().setFailures(c.failures);
        EXPECT_EQ(run(c.method), c.outcome);
        // The camera was made once the extension answered.
        CameraTorch::instance().setFailures({});
        // With the failures cleared, a working `on` leaves the camera open and lit for the next
        // row. The last row needs this: its `off` has to have a camera to release.
        run("on");
    }
}

TEST_F(CameraTorchTest, WithoutItsLibraryOrUnderATakenIdNothingRegisters)
{
    // The process id keeps the name apart from that of another run; the folder is never created.
    const std::string missing = (std::filesystem::temp_directory_path() /
                                 ("camera-missing-" + std::to_string(::getpid())))
                                    .string();
    NativeExtensionLoad noLibrary = cameraLoad();
    // `folderUrl` still names the real folder, so this also shows that an entry not deployed with
    // the application doesn't fall back to it.
    noLibrary.folder = missing;
    EXPECT_EQ(loadCamera(noLibrary), nullptr);
    EXPECT_EQ(NativeExtensionRegistry::find(fileGlobals, vyr::camera::kExtensionId), nullptr);
    NativeExtension* first = loadCamera(cameraLoad());
    ASSERT_NE(first, nullptr);
    // The second load under the same id gives null and leaves the first registered, as the lookup
    // below confirms.
    EXPECT_EQ(loadCamera(cameraLoad()), nullptr);
    EXPECT_EQ(NativeExtensionRegistry::find(fileGlobals, vyr::camera::kExtensionId), first);
    EXPECT_EQ(first->directory(), VYR_CAMERA_EXTENSION_FOLDER);
}

TEST_F(CameraTorchTest, AnApplicationDeployedEntryIsReadThroughItsFolderUrl)
{
    NativeExtensionLoad deployed = cameraLoad();
    deployed.isAppDeployed = true;
    // The reverse of the missing folder above: the plain path is useless and only the url is good,
    // so a successful load proves which one was read.
    deployed.folder = "/nowhere";
    NativeExtension* loaded = loadCamera(deployed);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->directory(), deployed.folderUrl);
}

TEST_F(CameraTorchTest, WithoutTheLoadedLibraryTheCameraClassIsUnknown)
{
    ASSERT_NO_FATAL_FAILURE(loadGameMovie());
    // Torch itself is defined by the movie, so the name that fails is the camera's, looked up
    // inside `on`. `rfind` from position 0 tests the prefix only, leaving the rest of the message
    // free.
    EXPECT_EQ(run("on").rfind("ReferenceError", 0), 0u);
}

} // namespace
} // namespace coreplayer::api
