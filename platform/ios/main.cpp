// The process entry. It brings up the application the way the phone does:
// the application object and its delegate, whose launch starts the runtime
// and, on the run loop's next turn, enters the VM with the start below; the
// main loop then runs until the player quits, a stop signal arrives or a
// limit the command line gave is reached (headless, on a virtual clock as
// fast as it can), and the delegate's termination ends the process. The
// start runs the launch sequence, which queues the descriptor's content with
// the core; until the player loads content itself, it then runs a small
// collector workload on the page heap and a small compiled program on the
// player's VM core, has the player load the content movie given on the
// command line (a path or a URL) and plays it on the stage (each frame
// written as a PNG with --png) and starts the stage view's display link.
// The workload and the program are self-tests, run and printed with
// --verbose only, as are the run's figures at its end: otherwise the
// program prints nothing but errors.
#include <cinttypes>
#include <csetjmp>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "api/desktop/ScriptApplicationSide.h"
#include "api/external/ExtensionScriptBlocks.h"
#include "game/library/GameBindings.h"
#include "host/audioqueue/AudioQueueFactory.h"
#include "host/bundle/Bundle.h"
#include "host/eagl/EaglContext.h"
#include "host/window/SdlWindow.h"
#include "host/motion/MotionProvider.h"
#include "host/motion/MotionScript.h"
#include "host/motion/SdlAccelerometer.h"
#include "platform/ios/KeyboardTiltInput.h"
#include "platform/ios/ScriptedMotion.h"
#include "platform/ios/ScriptedPads.h"
#include "platform/ios/HeadlessWallClock.h"
#include "platform/ios/ShellStageInput.h"
#include "platform/ios/stage/TouchScript.h"
#include "host/clipboard/SdlClipboard.h"
#include "host/dialogs/FileDialogs.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/stage/StageDevice.h"
#include "host/uikit/DeviceProfile.h"
#include "host/uikit/Window.h"
#include "host/webkitgtk/WebKitEngine.h"
#include "platform/ios/CTGlobals.h"
#include "platform/ios/player/CTPlayer.h"
#include "platform/ios/player/CTPlayerConfiguration.h"
#include "platform/ios/DemoProgram.h"
#include "platform/ios/MovieStage.h"
#include "platform/ios/ScriptedDemo.h"
#include "platform/ios/ButtonsDemo.h"
#include "platform/ios/EffectsDemo.h"
#include "platform/ios/GamePadsDemo.h"
#include "platform/ios/Cards3DDemo.h"
#include "platform/ios/RotationDemo.h"
#include "platform/ios/Scene3DDemo.h"
#include "platform/ios/ShadersDemo.h"
#include "platform/ios/TextLinesDemo.h"
#include "platform/ios/GlobalizationDemo.h"
#include "platform/ios/UploadDemo.h"
#include "platform/ios/WebViewDemo.h"
#include "platform/ios/XmlSocketDemo.h"
#include "platform/ios/ShellLoop.h"
#include "platform/ios/app/CTAppController.h"
#include "platform/ios/app/CTAppWindowHost.h"
#include "platform/ios/app/CTAppLifecycle.h"
#include "platform/ios/app/CTApplication.h"
#include "platform/ios/app/CTLaunchSequence.h"
#include "platform/ios/extensions/ExtensionEntryPoints.h"
#include "platform/ios/media/CTSoundOutput.h"
#include "platform/ios/system/CTAppDescriptor.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/core/runtime/VyrRuntime.h"
#include "player/core/util/PlatformTimer.h"
#include "player/core/util/TextEncodings.h"
#include "player/core/vm/PlayerToplevel.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/swf/ScriptCoreTagHost.h"
#include "vm/abc/CompiledAbcRecord.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/BuiltinBindings.h"
#include "vm/core/MethodInfo.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"

#include "vm/gc/GC.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCThreadScope.h"
#include "vm/gc/GCTraceableObject.h"
#include "vm/gc/HeapEntryFrame.h"
#include "vm/gc/HeapEntryLock.h"
#include "vm/gc/HeapSettings.h"

namespace {

using TVgc::GC;

// A singly linked cell with a payload, traced exactly.
class Cell : public TVgc::GCTraceableObject {
public:
    explicit Cell(Cell* next) : next(next) {}

    bool gcTrace(GC* gc, size_t) override
    {
        gc->markReference(next);
        return false;
    }

    Cell* next;
    uint64_t payload[6] = {};
};

// Kept in static storage, registered as a root that every mark scans.
Cell* g_kept = nullptr;

void report(const char* step, GC* gc, TVgc::GCHeap* heap)
{
    std::printf("%-34s collector %8" PRIu64 " KiB in use, %6" PRIu64 " pages owned; page heap %6" PRIu64 " pages\n",
                step, gc->bytesInUse() / 1024, gc->ownedPages(), uint64_t(heap->allocatedPages()));
}

void runWorkload(GC* gc, TVgc::GCHeap* heap)
{
    TVgc::GCThreadScope scope(gc);
    TVgc::GCRoot keptRoot(gc, &g_kept, sizeof g_kept);
    constexpr int kCells = 100000;
    Cell* list = nullptr;
    for (int i = 0; i < kCells; ++i) {
        list = new (gc) Cell(list);
        list->payload[0] = uint64_t(i);
    }
    g_kept = list;
    report("after allocating 100000 cells", gc, heap);

    Cell* middle = g_kept;
    for (int i = 0; i < kCells / 2; ++i)
        middle = middle->next;
    middle->next = nullptr;
    gc->collect(false, true);
    report("after cutting the list in half", gc, heap);

    g_kept = nullptr;
    gc->collect(false, true);
    report("after dropping the list", gc, heap);
}

void reportBuiltinPool(razuvez::PoolObject* pool)
{
    int natives = 0;
    int compiled = 0;
    for (int32_t i = 0; i < pool->methodCount(); ++i) {
        razuvez::MethodInfo* method = pool->methodAt(i);
        compiled += method->isCompiled() ? 1 : 0;
        natives += method->isNative() && !method->isCompiled() ? 1 : 0;
    }
    std::printf("builtin library: %d classes, %d scripts, %d methods (%d native, %d compiled, %d without code)\n",
                pool->classCount(), pool->scriptCount(), pool->methodCount(), natives, compiled,
                pool->methodCount() - natives - compiled);
    std::printf("builtin binding tables: %u native methods, %u class bindings\n",
                razuvez::builtin::nativeMethodBindingCount(), razuvez::builtin::nativeClassBindingCount());
}

// The demo runs on the main player's core and the application toplevel,
// which the runtime's start made.
bool runVm(coreplayer::VyrRuntime& runtime)
{
    coreplayer::PlayerVmCore* core = runtime.vmCore();
    razuvez::Toplevel* toplevel = runtime.applicationToplevel();
    if (!core || !toplevel) {
        std::printf("the runtime's start made no application toplevel\n");
        return false;
    }
    TVgc::HeapEntryFrame frame;
    if (setjmp(frame.jmpbuf()) != 0) {
        std::printf("out of memory: demo abandoned\n");
        return false;
    }
    TVgc::GCThreadScope scope(core->gc());
    reportBuiltinPool(core->builtinPool());
    std::printf("API library: %d classes, %d methods\n", core->apiPool()->classCount(), core->apiPool()->methodCount());
    std::printf("builtin toplevel up: entry script run, Error class made\n");
    return vyr::runDemoProgram(core, toplevel);
}

// The compiled blocks the program carries, which the demo program and the
// DoABC stubs of movies name (the game's block and the linked extensions'
// libraries among them), and the table of the extensions' entry points.
void installCompiledBlocks()
{
    static std::vector<const razuvez::CompiledAbcRecord*> records;
    records = {vyr::bindDemoProgram(), vyr::bindScriptedDemo(), vyr::bindTextLinesDemo(), vyr::bindButtonsDemo(),
               vyr::bindRotationDemo(), vyr::bindCards3DDemo(), vyr::bindGamePadsDemo(), vyr::bindXmlSocketDemo(), vyr::bindEffectsDemo(),
               vyr::bindUploadDemo(), vyr::bindGlobalizationDemo(), vyr::bindScene3DDemo(), vyr::bindShadersDemo(),
               vyr::bindWebViewDemo(), vyr::game::bindGameScripts()};
    for (const razuvez::CompiledAbcRecord* record : coreplayer::api::ExtensionScriptBlocks::bindAll())
        records.push_back(record);
    razuvez::kCompiledAbcRecords = {records.data(), records.size()};
    vyr::ExtensionEntryPoints::install(vyr::kLinkedExtensionEntryPoints);
}

// The bundle the command line names, else the folder of the program; false
// after telling why a named one cannot be.
bool installBundle(const vyr::ShellOptions& options, std::filesystem::path& folder)
{
    std::error_code error;
    if (options.bundleFolder.empty()) {
        const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
        folder = error ? std::filesystem::path(".") : program.parent_path();
    } else {
        folder = std::filesystem::absolute(options.bundleFolder, error);
        if (error || !std::filesystem::is_directory(folder, error)) {
            std::fprintf(stderr, "vyr: the bundle %s is not a folder\n", options.bundleFolder.c_str());
            return false;
        }
    }
    // The shell reads the bundle until the process ends.
    static const host::Bundle bundle(folder.string());
    host::Bundle::install(&bundle);
    return true;
}

// The named test-automation configuration, kept for the globals to hand to
// script; false after telling why it cannot be.
bool installAutomationConfiguration(const vyr::ShellOptions& options)
{
    if (options.automationConfigFile.empty())
        return true;
    std::ifstream in(options.automationConfigFile, std::ios::binary);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    if (!in || in.bad()) {
        std::fprintf(stderr, "vyr: the automation configuration %s cannot be read\n",
                     options.automationConfigFile.c_str());
        return false;
    }
    const std::string bytes = text.str();
    if (!coreplayer::isStrictUtf8(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size())) {
        std::fprintf(stderr, "vyr: the automation configuration %s is not UTF-8\n",
                     options.automationConfigFile.c_str());
        return false;
    }
    vyr::CTGlobals::setTestAutomationConfiguration(bytes);
    return true;
}

void reportRuntime(coreplayer::VyrRuntime& runtime)
{
    coreplayer::CorePlayer* player = runtime.player();
    if (!player) {
        std::printf("runtime up without a player\n");
        return;
    }
    std::printf("runtime up: player quality %s, API version %d, maximum SWF version %d, %u names interned in %u slots\n",
                player->renderQuality().name(), player->versions().apiVersion, runtime.maxSwfVersion(), player->names().internCount(),
                player->names().internCapacity());
}

// The runtime as it came up, the collector's workload and the program on
// the player's core, each printed.
bool runSelfTests(coreplayer::VyrRuntime& runtime)
{
    reportRuntime(runtime);
    TVgc::GCHeap* heap = TVgc::GCHeap::instance();
    std::printf("page heap up: %" PRIu64 " pages\n", uint64_t(heap->heapSize()));
    GC* gc = new GC(heap, TVgc::CollectorSettings());
    runWorkload(gc, heap);
    delete gc;
    return runVm(runtime);
}

// The frame loop's counters once the loop ended.
void reportLoop(vyr::ShellLoop& loop, vyr::ShellLoop::Stop stop, coreplayer::CorePlayer& player)
{
    std::printf("main loop ended by %s: %" PRIu64 " display-link ticks, %d frames advanced, %d skipped\n",
                vyr::ShellLoop::stopName(stop), loop.ticks(), player.frameClock().advanceCount(),
                player.frameClock().skipCount());
}

// Paints the movie frames each turn of the loop reached.
class StageFrames : public vyr::TickObserver {
public:
    explicit StageFrames(vyr::MovieStage& stage) : m_stage(stage) {}
    bool afterTicks() override
    {
        std::string error;
        if (m_stage.catchUp(error))
            return true;
        std::fprintf(stderr, "vyr: %s\n", error.c_str());
        return false;
    }

private:
    vyr::MovieStage& m_stage;
};

// The content movie on the stage, its frames written to the PNG folder when
// one was given; false after telling why it could not.
bool startStage(vyr::MovieStage& stage, const vyr::ShellOptions& options)
{
    std::string error;
    if (!options.pngFolder.empty() && !stage.writeFramesTo(options.pngFolder, options.pngTicks, error)) {
        std::fprintf(stderr, "vyr: %s\n", error.c_str());
        return false;
    }
    if (!stage.load(options.contentPath, error)) {
        std::fprintf(stderr, "vyr: %s\n", error.c_str());
        return false;
    }
    return true;
}

// Today's start of the application in the VM, which the delegate runs once
// it entered the VM: the demonstrations, the content movie of the command
// line on a stage and the display link.
class StageStart : public vyr::ApplicationStarter {
public:
    StageStart(const vyr::ShellOptions& options, const host::Bundle& bundle)
        : m_options(options), m_bundle(bundle), m_launch(vyr::CTAppDescriptor::activeDescriptor(), bundle)
    {
    }

    // The launch sequence queues the descriptor's content with the core;
    // the stage plays the command line's.
    void startApplication(const std::vector<std::string>& arguments, coreplayer::VyrRuntime& runtime) override
    {
        // Movies' code tags go to the player's script core, the native
        // extensions' libraries the launch loads first among them.
        if (runtime.player())
            m_tagHost = std::make_unique<coreplayer::ScriptCoreTagHost>(runtime.player());
        m_launch.setExtensionHost(m_tagHost.get());
        m_launch.startApplication(arguments, runtime);
        // The command line's movie plays without a descriptor; a refused
        // start stops the run when nothing else names what to play, or
        // when the bundle's descriptor is there but cannot be used.
        if (m_launch.failed() && (m_options.contentPath.empty() || descriptorPresent()))
            return;
        // The shell plays only the movie the command line names; a bundle's
        // descriptor was told about first.
        if (!m_options.bundleFolder.empty() && m_options.contentPath.empty()) {
            std::fprintf(stderr, "vyr: --bundle needs the movie to play, such as app:/main.swf for the bundle's own\n");
            return;
        }
        m_started = start(runtime);
    }
    void dispatchInitialInvokeEvent() override { m_launch.dispatchInitialInvokeEvent(); }
    bool started() const { return m_started; }
    // The observer of the loop's turns; null when no movie plays.
    vyr::TickObserver* frames() const { return m_frames.get(); }

    // The stage view goes before the runtime, which the termination destroys.
    void finish(vyr::ShellLoop& loop, vyr::ShellLoop::Stop stop)
    {
        m_player->stopMovieTimer();
        if (m_options.verbose)
            reportLoop(loop, stop, *m_player);
        if (m_options.verbose && m_stage && m_frames)
            std::printf("movie frames shown: %d\n", m_stage->framesShown());
        m_frames.reset();
        m_stage.reset();
        m_tagHost.reset();
        if (m_options.verbose)
            std::printf("runtime torn down at exit\n");
    }
    vyr::CTPlayer* player() const { return m_player; }

private:
    bool descriptorPresent() const
    {
        std::error_code error;
        return std::filesystem::exists(m_bundle.descriptorPath(), error) || error;
    }

    bool start(coreplayer::VyrRuntime& runtime)
    {
        if (m_options.verbose && !runSelfTests(runtime))
            return false;
        m_player = static_cast<vyr::CTPlayer*>(runtime.player());
        if (!m_player || !m_tagHost)
            return false;
        // The command line's movie stands in for the initial window's: the
        // stage's root view controller takes the application's window as
        // the window's opening gives it, and script's turns of the stage go
        // through that controller, as on the phone.
        vyr::CTAppController* controller = vyr::CTAppController::current();
        vyr::CTAppWindowHost* windowHost = controller ? controller->windowHost() : nullptr;
        if (windowHost) {
            // The program turned the device before the launch, and the
            // interface stood as its status bar does.
            if (const host::Application* application = host::Application::shared())
                controller->storeLaunchOrientation(application->statusBarOrientation());
            windowHost->openStageWindow([] {});
        }
        m_stage = std::make_unique<vyr::MovieStage>(*m_player, host::HeadlessView::current(), *m_tagHost,
                                                    windowHost ? &windowHost->appStageView() : nullptr);
        const bool staged = !m_options.contentPath.empty();
        if (staged && !startStage(*m_stage, m_options))
            return false;
        if (staged)
            m_frames = std::make_unique<StageFrames>(*m_stage);
        return true;
    }

    const vyr::ShellOptions& m_options;
    const host::Bundle& m_bundle;
    vyr::CTLaunchSequence m_launch;
    vyr::CTPlayer* m_player = nullptr;
    std::unique_ptr<coreplayer::ScriptCoreTagHost> m_tagHost;
    std::unique_ptr<vyr::MovieStage> m_stage;
    std::unique_ptr<StageFrames> m_frames;
    bool m_started = false;
};

// The window's events, handled at each turn of the main loop.
class WindowEvents : public vyr::ShellEvents {
public:
    explicit WindowEvents(host::SdlWindow& window) : m_window(window) {}
    void pumpEvents() override { m_window.pumpEvents(); }

private:
    host::SdlWindow& m_window;
};

// A headless run's WAV file, pumped at each turn of the main loop: it takes
// the sound played up to the loop's clock, so that a sound started at a
// tick lies in the file at that tick's time.
class WavPump : public vyr::ShellEvents {
public:
    void pumpEvents() override
    {
        if (m_error.empty())
            host::AudioQueueFactory::pumpWav(m_error);
    }
    const std::string& error() const { return m_error; }

private:
    std::string m_error;
};

// With a display, the stage view draws into a window of the device's
// screen, through GL contexts of the window's display; null (told why)
// when one was wanted and cannot be had, or, without a display, a null
// window and no error.
std::unique_ptr<host::SdlWindow> openWindow(const vyr::ShellOptions& options, bool& failed)
{
    failed = false;
    if (!vyr::showsWindow(options, std::getenv("DISPLAY")))
        return nullptr;
    std::string error;
    std::unique_ptr<host::SdlWindow> window =
        host::SdlWindow::open("Vyr", host::DeviceProfile::current(), options.scale, &error);
    if (!window) {
        std::fprintf(stderr, "vyr: no window: %s\n", error.c_str());
        failed = true;
        return nullptr;
    }
    host::HeadlessView::install(window.get());
    host::EaglContext::useDisplay(window->nativeWindow().display);
    return window;
}

// With a window the fields and script copy to and paste from the desktop's
// clipboard; without one, or when it cannot be had (told why), to a board
// of the process. The board lives until the process ends, as the runtime's
// exit handlers may still copy.
void installClipboard(bool windowShown)
{
    host::Clipboard* board = nullptr;
    if (windowShown) {
        std::string error;
        board = host::SdlClipboard::open(&error).release();
        if (!board)
            std::fprintf(stderr, "vyr: no desktop clipboard: %s\n", error.c_str());
    }
    host::Clipboard::install(board ? board : new host::InProcessClipboard());
}

// The device's screen the command line names, its pixels one point each;
// without one, the device's own, on its side when the bundle's descriptor
// asks for landscape. A screen wider than high is held on its side.
void installScreen(const vyr::ShellOptions& options, bool landscape)
{
    static host::DeviceProfile device = host::DeviceProfile::ofThisMachine();
    vyr::ShellOptions screen = options;
    if (options.screenWidth != 0) {
        device.screenWidth = options.screenWidth;
        device.screenHeight = options.screenHeight;
        device.scale = 1;
        device.nativeScale = 1;
    } else if (landscape && device.screenWidth < device.screenHeight) {
        std::swap(device.screenWidth, device.screenHeight);
        screen.screenWidth = int32_t(device.screenWidth);
        screen.screenHeight = int32_t(device.screenHeight);
    } else {
        return;
    }
    // Home key to the right: the interface stands in landscape 3, so that
    // a stage turned to show it upright there is not turned again.
    if (device.screenWidth > device.screenHeight)
        device.statusBarOrientation = host::DeviceProfile::kLandscapeLeft;
    host::DeviceProfile::install(&device);
    static host::StageDevice held;
    held.setDeviceOrientation(vyr::heldOrientation(screen));
    host::StageDevice::install(&held);
}

// Headless runs keep their clock and loop until the process ends: the
// runtime's exit handlers still use them.
// Script time follows the loop's clock too, or the tweens would run at the
// machine's speed against frames and touches on the virtual one.
void installHeadlessLoop()
{
    static host::VirtualClock clock(0);
    static host::VirtualRunLoop loop(clock);
    static vyr::HeadlessWallClock wallClock(clock);
    clock.install();
    host::RunLoop::installMain(&loop);
    razuvez::WallClock::install(&wallClock);
}

// StageWebView's pages show through WebKitGTK, whose GLib loop turns with
// the main run loop while a page is shown: in a popup over the window at
// the view's frame, or offscreen without one; where GTK finds no display
// the factory makes no engine and script sees no web view. The factory
// stays until the process ends, after the loop it uses.
void installWebEngine(const host::SdlWindow* window)
{
    static host::WebKitEngineFactory engines(host::RunLoop::main());
    if (window)
        engines.showOver({window->nativeWindow().window, vyr::ShellStageInput::pixelsPerPoint()});
    host::WebEngineFactory::install(&engines);
}

} // namespace

int main(int argc, char** argv)
{
    const vyr::ShellOptions options = vyr::parseShellOptions(argc, argv);
    if (!options.error.empty()) {
        std::fprintf(stderr,
                     "vyr: %s\nusage: vyr [--headless | --window] [--scale N] [--screen WxH] [--frames N] [--seconds S] [--png DIR] "
                     "[--png-ticks T,T,...] [--bundle DIR] [--automation-config FILE] [--touches FILE] [--motion FILE] [--pads FILE] [--dialogs FILE] "
                     "[--audio-wav FILE] "
                     "[--render-mode gpu|direct|cpu] [--verbose] [content]\n",
                     options.error.c_str());
        return 2;
    }
    vyr::CTPlayerConfiguration::overrideRenderMode(options.renderMode);
    std::filesystem::path bundleFolder;
    if (!installBundle(options, bundleFolder))
        return 2;
    installScreen(options, vyr::CTAppDescriptor::activeDescriptor().wantsLandscape());
    if (!installAutomationConfiguration(options))
        return 2;
    std::unique_ptr<vyr::TouchScript> touches;
    if (!options.touchesFile.empty()) {
        std::string error;
        touches = vyr::TouchScript::load(options.touchesFile, &error);
        if (!touches) {
            std::fprintf(stderr, "vyr: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<host::MotionScript> motion;
    if (!options.motionFile.empty()) {
        std::string error;
        motion = host::MotionScript::load(options.motionFile, &error);
        if (!motion) {
            std::fprintf(stderr, "vyr: %s\n", error.c_str());
            return 2;
        }
    }
    std::unique_ptr<host::PadScript> pads;
    if (!options.padsFile.empty()) {
        std::string error;
        pads = host::PadScript::load(options.padsFile, &error);
        if (!pads) {
            std::fprintf(stderr, "vyr: %s\n", error.c_str());
            return 2;
        }
    }
    // The dialogs answer as the file says while main runs; the phone's
    // answer again before the file's are destroyed, on every way out.
    std::unique_ptr<host::ScriptedFileDialogs> dialogs;
    struct DialogsUninstall {
        ~DialogsUninstall() { host::FileDialogs::install(nullptr); }
    } dialogsUninstall;
    if (!options.dialogsFile.empty()) {
        std::string error;
        dialogs = host::ScriptedFileDialogs::load(options.dialogsFile, &error);
        if (!dialogs) {
            std::fprintf(stderr, "vyr: %s\n", error.c_str());
            return 2;
        }
        host::FileDialogs::install(dialogs.get());
    }
    if (options.headless)
        installHeadlessLoop();
    // The window outlives the stage view drawing into it.
    bool noWindow = false;
    std::unique_ptr<host::SdlWindow> window = openWindow(options, noWindow);
    if (noWindow)
        return 1;
    installClipboard(window != nullptr);
    installWebEngine(window.get());
    coreplayer::platformTimerStart();
    vyr::ShellLoop::installStopSignals();
    installCompiledBlocks();
    vyr::CTGlobals::install();
    if (!options.audioWavFile.empty())
        host::AudioQueueFactory::setWavPath(options.audioWavFile, options.headless);

    // What the launch and the delegate tell script reaches the application's
    // script objects through it; a destroyed runtime has none.
    coreplayer::api::ScriptApplicationSide scriptSide([]() -> coreplayer::PlayerToplevel* {
        return coreplayer::VyrRuntime::exists() ? coreplayer::VyrRuntime::instance().applicationToplevel() : nullptr;
    });
    coreplayer::VyrRuntime::instance().installScriptSide(&scriptSide);
    vyr::CTApplication application(std::vector<std::string>(argv, argv + argc));
    host::Window applicationWindow;
    StageStart start(options, *host::Bundle::current());
    vyr::CTAppController controller({&applicationWindow, nullptr, &start});
    application.setDelegate(&controller);
    host::Application::install(&application);
    if (window)
        application.setIdleTimerObserver(window.get());
    controller.didFinishLaunching(application, {});
    controller.didBecomeActive(application);
    // The delegate enters the VM on the loop's next turn.
    if (!host::RunLoop::main().runOnce(0) || !start.started())
        return 1;
    // The stage view started its frame clock when the delegate made it.
    const vyr::CTAppWindowHost* windowHost = controller.windowHost();
    if (!windowHost || windowHost->appStageView().animation().clock() == vyr::CTStageAnimation::Clock::kStopped) {
        std::printf("the display link did not start\n");
        return 1;
    }

    vyr::ShellLoop loop(*start.player(), host::RunLoop::main(), start.frames());
    vyr::CTAppLifecycle lifecycle;
    std::optional<WindowEvents> windowEvents;
    const bool scripted = touches != nullptr;
    auto stageInput = std::make_unique<vyr::ShellStageInput>(*start.player(), host::HeadlessView::current(),
                                                             host::RunLoop::main(), std::move(touches));
    // Timed from the same start as the touches.
    std::optional<vyr::ScriptedMotion> scriptedMotion;
    if (motion) {
        scriptedMotion.emplace(std::move(motion), host::MotionProvider::current(), host::RunLoop::main());
        if (!scriptedMotion->start()) {
            std::fprintf(stderr, "vyr: the motion file cannot be played: the run loop refused a timer\n");
            return 1;
        }
    }
    std::optional<vyr::ScriptedPads> scriptedPads;
    if (pads) {
        scriptedPads.emplace(std::move(pads), host::RunLoop::main());
        if (!scriptedPads->start()) {
            std::fprintf(stderr, "vyr: the pad file cannot be played: the run loop refused a timer\n");
            return 1;
        }
    }
    // A window's device moves by the machine's accelerometer, else by the
    // keyboard; a motion file moves it alone.
    std::unique_ptr<host::SdlAccelerometer> accelerometer;
    std::optional<vyr::KeyboardTiltInput> tiltInput;
    if (window && !scriptedMotion) {
        std::string why;
        accelerometer = host::SdlAccelerometer::open(host::MotionProvider::current(), &why);
        if (!accelerometer) {
            tiltInput.emplace(stageInput->windowInput(), host::MotionProvider::current());
            std::string error;
            if (!tiltInput->start(&error)) {
                std::fprintf(stderr, "vyr: %s\n", error.c_str());
                return 1;
            }
            std::printf("motion: %s; the arrow keys tilt the device, space jerks it\n", why.c_str());
        }
    }
    if (window) {
        window->setLifecycle(&lifecycle);
        window->setInput(tiltInput ? static_cast<host::WindowInput*>(&*tiltInput) : &stageInput->windowInput(),
                         stageInput->pixelsPerPoint());
        windowEvents.emplace(*window);
        loop.setEvents(&*windowEvents);
    }
    // The WAV file's time zero is the loop's first tick, the touch files' too.
    WavPump wavPump;
    if (!options.audioWavFile.empty()) {
        host::AudioQueueFactory::startWavClock();
        if (options.headless)
            loop.setEvents(&wavPump);
    }
    const vyr::ShellLoop::Stop stop = loop.run(options);
    wavPump.pumpEvents();
    if (window)
        window->setInput(nullptr, 0);
    tiltInput.reset();
    accelerometer.reset();
    if (options.verbose && scripted)
        std::printf("touch file: %zu events delivered\n", stageInput->delivered());
    if (options.verbose && scriptedMotion)
        std::printf("motion file: %zu samples delivered\n", scriptedMotion->delivered());
    if (options.verbose)
        std::printf("idle timer: %s\n", application.idleTimerDisabled() ? "disabled" : "enabled");
    if (options.verbose && scriptedPads)
        std::printf("pad file: %zu actions run\n", scriptedPads->delivered());
    scriptedPads.reset();
    scriptedMotion.reset();
    stageInput.reset();
    start.finish(loop, stop);
    if (stop == vyr::ShellLoop::Stop::LoopFailed || stop == vyr::ShellLoop::Stop::ObserverFailed)
        controller.setExitCode(1);
    // A run that played no sound still gets its file, silence as long as the run.
    std::string wavError = wavPump.error();
    if (!wavError.empty() || !host::AudioQueueFactory::finishWav(vyr::CTSoundOutput::outputFormat(), wavError)) {
        std::fprintf(stderr, "vyr: %s\n", wavError.c_str());
        controller.setExitCode(1);
    }
    controller.willTerminate(application);
    return controller.exitCode();
}
