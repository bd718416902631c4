// The Stage as script sees it, on the tree movie of 127.0.0.1 shown through
// a view of the test's: the owner check across sandboxes, the presentation
// settings with their value tables, the members the stage refuses, the view
// recomputed and the stage's "resize" and "render", focus, and the device's
// side (full screen, turning).

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/ApiIndices.h"
#include "api/display/DisplayObjectObject.h"
#include "api/display/ScriptStageRoutes.h"
#include "api/display/StageObject.h"
#include "api/display/StagePlatformDelegate.h"
#include "api/display/StageVideoObject.h"
#include "api/geom/PointObject.h"
#include "api/geom/RectangleObject.h"
#include "api/library/ApiScriptSupport.h"
#include "host/screen/Screen.h"
#include "host/stage/StageDevice.h"
#include "player/core/legacy/LegacyGlobalObject.h"
#include "player/core/legacy/NativeCallInfo.h"
#include "player/core/legacy/ScriptObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/net/security/SecurityContextTable.h"
#include "player/net/security/SecurityDomainRecord.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/player/PlatformGlobals.h"
#include "player/core/player/RootMovieInfo.h"
#include "player/display/PlatformView.h"
#include "player/gpu/planes/IVideoPlane.h"
#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/media/video/VideoFeed.h"
#include "player/view/NullViewClient.h"
#include "player/view/View.h"
#include "player/view/Window.h"
#include "player/render/surface/PlatformBitmap.h"
#include "FfmpegTestMovie.h"
#include "ScopeExit.h"
#include "host/avplayer/AvPlayer.h"
#include "host/avplayer/AvPlayerLayer.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/UIView.h"
#include "host/videotexture/PixelBuffer.h"
#include "platform/ios/video/CTStageVideoView.h"
#include "platform/ios/video/CTVideoView.h"
#include "platform/ios/video/PlatformStreamClient.h"
#include "platform/ios/video/StageVideoObjectClient.h"
#include "platform/ios/video/StageViewSide.h"
#include "tests/api/EventRecorder.h"
#include "tests/api/SandboxedTreeFixture.h"
#include "tests/player/core/RecordingPlayer.h"
#include "vm/gc/SpinLock.h"
#include "vm/gc/SystemAlloc.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

TVgc::SpinLock g_stageApiSurfaceLock;

class StageApiSurface : public PlatformBitmap {
public:
    StageApiSurface() : PlatformBitmap(g_stageApiSurfaceLock, 800, 800, kPlatformPremultiplied32, 0) {}
    bool isValid() const override { return true; }
};

// A view whose content size the test sets; it counts the invalidations a
// recomputed view asks for and takes the sizes a turn asks for.
class StageApiView : public PlatformView {
public:
    PlatformBitmap* platformBitmap() override { return &surface; }
    SRECT contentRect() const override { return SRECT{0, width, 0, height}; }
    void requestRedraw(bool now) override { invalidations += now ? 0 : 1; }
    bool resizeContent(int32_t w, int32_t h) override
    {
        width = w;
        height = h;
        return true;
    }
    int32_t stageOrientation() const override { return orientation; }
    void setStageOrientation(int32_t turned) override { orientation = turned; }

    StageApiSurface surface;
    int32_t orientation = 1;
    int32_t width = 550;
    int32_t height = 400;
    int32_t invalidations = 0;
};

class StageApiTest : public SandboxedTreeFixture {
protected:
    CorePlayer* makePlayer() override { return new RecordingPlayer(globals.get(), gc, hostJournal, nullptr); }

    void SetUp() override
    {
        SandboxedTreeFixture::SetUp();
        host::StageDevice::install(&device);
    }

    void TearDown() override
    {
        host::StageDevice::install(nullptr);
        SandboxedTreeFixture::TearDown();
    }

    // The tree of 127.0.0.1 on a list shown by the view, with a 20-pixel
    // square "s" in c, and its stage.
    void showStage()
    {
        loadTreeMovie("",
                      "shape 1\n  fill solid #ff0000\n  move 0 0\n  fill0 1\n  to 20px 0\n  to 20px 20px\n"
                      "  to 0 20px\n  to 0 0\nend\n",
                      "  place 1 depth 1 name \"s\"\n");
        movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
        ASSERT_NO_FATAL_FAILURE(showLoadedTree());
        list = movie->displayList();
        list->setRootMovie(movie);
        list->attachView(&view);
        list->applyViewResize(DisplayList::kResizeOnly);
        razuvez::VmObject* made = core->stage();
        stage = (made ? made : hold(core->createStageObject(treeCode(), list)))->toAtom();
        names[razuvez::atomObject(stage)] = "stage";
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // What the read gives as text, or "#id" of what it raised; by the tree's code.
    std::string read(const char* name, PlayerCodeContext* code = nullptr)
    {
        CodeContextScope scope(core, code ? code : treeCode());
        Atom value = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { value = get(stage, name); });
        return error.raised ? errorId(error.text) : text(value);
    }

    // "" or "#id" of what the write raised; by the tree's code.
    std::string write(const char* name, Atom value, PlayerCodeContext* code = nullptr)
    {
        CodeContextScope scope(core, code ? code : treeCode());
        const RaisedError error = raised([&] { toplevel->setPublicProperty(stage, core->internCString(name), value); });
        return error.raised ? errorId(error.text) : "";
    }

    // "ok" or "#id" of what the method raised; by the tree's code.
    std::string invoke(const char* name, std::initializer_list<Atom> arguments)
    {
        CodeContextScope scope(core, treeCode());
        const RaisedError error = raised([&] { call(stage, name, arguments); });
        return error.raised ? errorId(error.text) : "ok";
    }

    static std::string errorId(const std::string& text)
    {
        const size_t at = text.find("Error #");
        return at == std::string::npos ? text : "#" + text.substr(at + 7, 4);
    }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }
    // A Rectangle made by the tree's code.
    Atom rectangle(double x, double y, double width, double height)
    {
        CodeContextScope scope(core, treeCode());
        razuvez::CompiledFrame frame(ownMethodEnv(toplevel, classes::zephyl_display_Stage,
                                                  methods::zephyl_display_Stage_fullScreenSourceRect_get));
        return RectangleObject::construct(frame, x, y, width, height);
    }

    std::vector<std::string> hostCommands() const
    {
        std::vector<std::string> out;
        for (const std::string& line : hostJournal) {
            if (line.rfind("host ", 0) == 0)
                out.push_back(line);
        }
        return out;
    }

    Journal hostJournal;
    // The device as the test sets it, installed for each test.
    host::StageDevice device;
    StageApiView view;
    DisplayList* list = nullptr;
    Atom stage = razuvez::undefinedAtom;
};

// Code of another domain is refused every guarded member with 2070; code of
// the owner's domain, and the members without the check, go through.
TEST_F(StageApiTest, TheOwnerCheckRefusesCodeOfAnotherSandbox)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    SandboxedMovie foreign(sandbox("http://127.0.0.2/other.swf"));
    SandboxedMovie sameDomain(sandbox("http://127.0.0.1/other.swf"));
    PlayerCodeContext* foreignCode = codeOf(foreign);
    for (const char* name : {"quality", "align", "scaleMode", "stageWidth", "stageHeight", "showDefaultContextMenu",
                             "displayState", "numChildren", "width"})
        EXPECT_EQ(read(name, foreignCode), "#2070") << name;
    EXPECT_EQ(write("frameRate", number(12), foreignCode), "#2070");
    EXPECT_EQ(write("color", number(0), foreignCode), "#2070");
    for (const char* name : {"frameRate", "color", "orientation", "allowsFullScreen", "focus"})
        EXPECT_NE(read(name, foreignCode), "#2070") << name;
    EXPECT_EQ(read("align", codeOf(sameDomain)), "");
    EXPECT_EQ(write("frameRate", number(12), codeOf(sameDomain)), "");

    CodeContextScope scope(core, foreignCode);
    const RaisedError refused = raised([&] { get(stage, "quality"); });
    EXPECT_NE(refused.text.find("SecurityError"), std::string::npos) << refused.text;
}

// The rate is held within 0.01 and 1000; a rate that is not a number keeps
// the current one (it would make the frame interval NaN).
TEST_F(StageApiTest, TheFrameRateIsHeldWithinItsLimitsAndNaNIsIgnored)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    struct Case {
        double written;
        double read;
    };
    const Case cases[] = {{0, 0.01}, {5000, 1000}, {-3, 0.01}, {30, 30}, {std::nan(""), 30}, {1000, 1000}};
    for (const Case& each : cases) {
        EXPECT_EQ(write("frameRate", number(each.written)), "") << each.written;
        CodeContextScope scope(core, treeCode());
        EXPECT_EQ(core->convertToNumber(get(stage, "frameRate")), each.read) << each.written;
        EXPECT_EQ(player->frameTimer().movieFrameInterval, 1000.0 / each.read) << each.written;
    }
}

// A running frame timer restarts for the new rate.
TEST_F(StageApiTest, ARunningFrameTimerFollowsTheRate)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    player->frameTimer().setMovieFrameInterval(100);
    player->frameTimer().movieRunning = true;
    ASSERT_TRUE(player->startMovieTimer());
    hostJournal.clear();
    EXPECT_EQ(write("frameRate", number(40)), "");
    EXPECT_EQ(write("frameRate", number(std::nan(""))), "");
    EXPECT_EQ(hostJournal, (Journal{"stop timer", "start timer 25"}));
}

TEST_F(StageApiTest, QualityNamesAreMatchedWithoutCaseAndReadAsTheirLevel)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    struct Case {
        const char* written;
        const char* read;
    };
    const Case cases[] = {{"best", "BEST"},     {"8x8linear", "8X8"}, {"ultra", "8X8"},
                          {"autohigh", "HIGH"}, {"LOW", "LOW"},       {"16x16", "16X16"}};
    for (const Case& each : cases) {
        EXPECT_EQ(write("quality", str(each.written)), "") << each.written;
        EXPECT_EQ(read("quality"), each.read) << each.written;
    }
    EXPECT_EQ(write("quality", razuvez::nullObjectAtom), "#2007");
}

// Scale-mode names are matched exactly; a change recomputes the view.
TEST_F(StageApiTest, ScaleModesAreMatchedExactly)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(read("scaleMode"), "showAll");
    EXPECT_EQ(write("scaleMode", str("NOSCALE")), "#2008");
    EXPECT_EQ(write("scaleMode", razuvez::nullObjectAtom), "#2007");
    EXPECT_EQ(view.invalidations, 0);
    EXPECT_EQ(write("scaleMode", str("exactFit")), "");
    EXPECT_EQ(read("scaleMode"), "exactFit");
    EXPECT_EQ(view.invalidations, 1);
}

// Letters of either case set the alignment, read in the order T, B, L, R;
// the same alignment again recomputes nothing.
TEST_F(StageApiTest, AlignmentReadsInItsOwnOrderAndRecomputesTheViewOncePerChange)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    struct Case {
        const char* written;
        const char* read;
        int32_t invalidations;
    };
    const Case cases[] = {{"lt", "TL", 1}, {"TL", "TL", 1}, {"rbx", "BR", 2}, {"xyz", "", 3}, {"", "", 3}};
    for (const Case& each : cases) {
        EXPECT_EQ(write("align", str(each.written)), "") << each.written;
        EXPECT_EQ(read("align"), each.read) << each.written;
        EXPECT_EQ(view.invalidations, each.invalidations) << each.written;
    }
    EXPECT_EQ(write("align", razuvez::nullObjectAtom), "#2007");
}

TEST_F(StageApiTest, TheColourIsAlwaysOpaque)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(write("color", number(0x123456)), "");
    EXPECT_EQ(read("color"), std::to_string(0xFF123456u));
    EXPECT_EQ(list->backgroundColor(), int32_t(0xFF123456u));
}

// Each change, and only a change, is told to the host.
TEST_F(StageApiTest, TheContextMenuSwitchTellsTheHostOncePerChange)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(read("showDefaultContextMenu"), "true");
    for (bool on : {false, false, true, true, false})
        EXPECT_EQ(write("showDefaultContextMenu", razuvez::booleanAtom(on)), "");
    EXPECT_EQ(hostCommands(), (std::vector<std::string>{"host VXCommand:showmenu false",
                                                        "host VXCommand:showmenu true",
                                                        "host VXCommand:showmenu false"}));
}

// The size is the movie's frame outside the unscaled mode; a size the
// platform fixed is read only by content of SWF 10 and later.
TEST_F(StageApiTest, AFixedStageSizeIsReadFromSwf10On)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(read("stageWidth"), "550");
    EXPECT_EQ(read("stageHeight"), "400");
    list->stageSettings().explicitStageWidth = 640;
    list->stageSettings().explicitStageHeight = 480;
    struct Case {
        int32_t version;
        const char* width;
        const char* height;
    };
    for (const Case& each : {Case{9, "550", "400"}, Case{10, "640", "480"}}) {
        PlayerFixture::movie.version = each.version;
        EXPECT_EQ(read("stageWidth"), each.width) << each.version;
        EXPECT_EQ(read("stageHeight"), each.height) << each.version;
    }
    EXPECT_EQ(write("stageWidth", razuvez::intAtom(-5)), "");
    EXPECT_EQ(view.invalidations, 0);
}

// The stage refuses the members it does not implement; reading them works.
TEST_F(StageApiTest, TheStageRefusesWhatItDoesNotImplement)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    struct Case {
        const char* name;
        Atom value;
    };
    const Case cases[] = {{"x", number(5)},          {"rotation", number(5)},        {"name", str("n")},
                          {"visible", razuvez::falseAtom}, {"alpha", number(0.5)},   {"width", number(5)},
                          {"tabIndex", razuvez::intAtom(1)}, {"mouseEnabled", razuvez::falseAtom}};
    for (const Case& each : cases)
        EXPECT_EQ(write(each.name, each.value), "#2071") << each.name;
    EXPECT_EQ(read("x"), "0");
    EXPECT_EQ(read("visible"), "true");
    EXPECT_EQ(read("textSnapshot"), "#2071");
    EXPECT_EQ(write("mouseLock", razuvez::trueAtom), "#3708");
    EXPECT_EQ(read("mouseLock"), "false");
    EXPECT_EQ(read("constructor"), "null");
    EXPECT_EQ(read("displayContextInfo"), "null");
    EXPECT_EQ(read("colorCorrection"), "null");
    EXPECT_EQ(read("colorCorrectionSupport"), "notSupported");
    razuvez::VmObject* stageClass = toplevel->apiClass(classes::zephyl_display_Stage);
    const RaisedError made = raised([&] {
        Atom argv[1] = {stageClass->toAtom()};
        stageClass->construct(0, argv);
    });
    EXPECT_NE(made.text.find("Error #2012"), std::string::npos) << made.text;
}

// The displayContextInfo of a stage whose movie comes from any host answers null.
TEST_F(StageApiTest, NoOwnerLearnsTheRenderInterface)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    for (const char* url : {"http://127.0.0.1/tree.swf", "https://maker.example.com/x.swf", "app:/main.swf"}) {
        movie->setSecurityContext(sandbox(url));
        EXPECT_EQ(read("displayContextInfo"), "null") << url;
    }
}

// While the platform tracks the focus, a script that assigns it is flagged;
// a refused direction assigns nothing.
TEST_F(StageApiTest, AssigningTheFocusIsFlaggedWhileFocusIsTracked)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    const Atom C = atomOf(c);
    player->setFocusFlags(0);
    EXPECT_EQ(invoke("assignFocus", {C, str("top")}), "ok");
    EXPECT_EQ(player->focusFlags(), 0) << "not tracked";
    player->setFocusFlags(CorePlayer::kFocusTracking);
    EXPECT_EQ(invoke("assignFocus", {C, str("left")}), "#2004");
    EXPECT_EQ(player->focusFlags(), CorePlayer::kFocusTracking);
    EXPECT_EQ(invoke("assignFocus", {C, str("none")}), "ok");
    EXPECT_EQ(player->focusFlags(), CorePlayer::kFocusTracking | CorePlayer::kFocusChangedByScript);
}

// Orientations, aspect ratios and focus directions outside their constants
// raise 2004 before anything changes.
TEST_F(StageApiTest, ValuesOutsideTheirConstantsAreInvalidParameters)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    const Atom C = atomOf(c);
    struct Case {
        const char* method;
        std::vector<Atom> arguments;
        const char* outcome;
    };
    const Case cases[] = {
        {"setOrientation", {str("unknown")}, "#2004"},    {"setOrientation", {str("Default")}, "#2004"},
        {"setOrientation", {razuvez::nullObjectAtom}, "#2004"}, {"setAspectRatio", {str("square")}, "#2004"},
        {"assignFocus", {C, str("left")}, "#2004"},       {"assignFocus", {C, razuvez::nullObjectAtom}, "#2004"},
        {"setAspectRatio", {str("landscape")}, "ok"},      {"assignFocus", {C, str("top")}, "ok"},
    };
    for (const Case& each : cases) {
        const Atom* args = each.arguments.data();
        const std::string outcome = each.arguments.size() == 1 ? invoke(each.method, {args[0]})
                                                               : invoke(each.method, {args[0], args[1]});
        EXPECT_EQ(outcome, each.outcome) << each.method;
    }
    EXPECT_EQ(read("orientation"), "default");
    EXPECT_EQ(list->focusNode(), c);
    CodeContextScope scope(core, treeCode());
    EXPECT_EQ(get(stage, "focus"), C);
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_display_Stage)->toAtom(), "kInvalidParamError")), "2004");
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_display_FocusDirection)->toAtom(), "BOTTOM")), "bottom");
}

// "render" comes with the next render pass after invalidate, never before.
TEST_F(StageApiTest, InvalidateBringsRenderInTheNextRenderPass)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    {
        CodeContextScope scope(core, treeCode());
        add(stage, "render", listener("stage"));
    }
    list->renderFrame();
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(invoke("invalidate", {}), "ok");
    EXPECT_TRUE(journal.empty());
    list->renderFrame();
    EXPECT_EQ(journal, (std::vector<std::string>{"stage:2@stage"}));
    list->renderFrame();
    EXPECT_EQ(journal.size(), 1u);
}

// The older engine's Stage of a domain, whose listeners count the
// "onResize" broadcasts it hears.
int32_t g_olderResizes[2] = {0, 0};

void countOlderResize(NativeCallInfo* call)
{
    char* message = call->argc > 0 ? call->args[0].toUtf8CopyWide() : nullptr;
    if (message && std::string(message) == "onResize")
        ++g_olderResizes[reinterpret_cast<uintptr_t>(call->function->nativeData())];
    TVgc::systemFree(message);
}

// In the unscaled mode the stage is the view's size, and each new size is
// announced once, to the script's stage and to the older engine's Stage
// listeners of the domain shown; outside it a resized view announces nothing.
TEST_F(StageApiTest, TheUnscaledStageAnnouncesEachNewSizeOnce)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    add(stage, "resize", listener("stage"));
    // Older content of one domain shown on this list, of another on a list
    // of its own.
    g_olderResizes[0] = g_olderResizes[1] = 0;
    const char* olderUrls[2] = {"http://shown.example/m.swf", "http://elsewhere.example/m.swf"};
    SecurityContext* olderContexts[2] = {nullptr, nullptr};
    DisplayList* lists[2] = {list, hold(DisplayList::create(player))};
    for (uintptr_t i = 0; i < 2; ++i) {
        SecurityContext* older = hold(player->securityContexts().contextForMovie(
            UrlResolution::fromString(olderUrls[i], nullptr), 8, false, SecurityContextTable::kLocalWithNetwork, false));
        ASSERT_NE(older, nullptr);
        olderContexts[i] = older;
        older->setDisplayList(lists[i]);
        player->security().currentContext = older;
        ScriptObject* global = LegacyGlobalObject::current(*player);
        player->security().currentContext = nullptr;
        ASSERT_NE(global, nullptr);
        // The global keeps its Stage, the held context the global.
        ScriptAtom olderStage = ScriptAtom::newObject(*player);
        ScriptObject* broadcast = ScriptObject::create(*player, 0);
        broadcast->setCallHandler(countOlderResize);
        broadcast->setNativeData(reinterpret_cast<void*>(i));
        olderStage.asObject()->setVariable(player->internAtom("broadcastMessage"), broadcast->toAtom(), 0);
        // The local atom holds no count of its own: the global's variable
        // is the Stage's one reference.
        global->setVariable(player->internAtom("Stage"), olderStage, 0);
    }
    view.width = 700;
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(write("scaleMode", str("noScale")), "");
    EXPECT_EQ(journal.size(), 1u);
    EXPECT_EQ(read("stageWidth"), "700");
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
    EXPECT_EQ(journal.size(), 1u);
    view.width = 320;
    view.height = 480;
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
    list->applyViewResize(DisplayList::kResizeAndInvalidate);
    EXPECT_EQ(journal, (std::vector<std::string>{"stage:2@stage", "stage:2@stage"}));
    EXPECT_EQ(g_olderResizes[0], 2) << "once per new size, for the domain this list shows";
    EXPECT_EQ(g_olderResizes[1], 0) << "another list's domain";
    EXPECT_EQ(read("stageWidth"), "320");
    EXPECT_EQ(read("stageHeight"), "480");
    // The held contexts outlive the player: their globals go with it.
    for (SecurityContext* older : olderContexts)
        older->effectiveRecord()->setLegacyGlobal(nullptr);
}

// The focus rectangle follows its object's drawing when the view is recomputed.
TEST_F(StageApiTest, AResizeRefreshesTheFocusRectangle)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    list->setShowsFocusRect(true);
    list->applyFocus(c, true);
    const SRECT before = list->focusRect();
    ASSERT_FALSE(before.isEmpty());
    SObject* square = childNamed(c, "s");
    MATRIX moved = square->matrix();
    moved.tx += 200;
    square->setMatrixField(moved);
    EXPECT_EQ(list->focusRect().xmin, before.xmin);
    list->applyViewResize(DisplayList::kResizeOnly);
    EXPECT_GT(list->focusRect().xmin, before.xmin);
    EXPECT_EQ(list->focusRect().xmax - list->focusRect().xmin, before.xmax - before.xmin);
}

// Full screen is refused while the device's settings refuse it; names
// outside the display states are not accepted.
TEST_F(StageApiTest, DisplayStatesFollowTheDevicesFullScreenSetting)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    core->player()->userActions().userEventActive = true;
    EXPECT_EQ(read("displayState"), "normal");
    device.setFullScreenAllowed(false);
    EXPECT_EQ(read("allowsFullScreen"), "false");
    EXPECT_EQ(write("displayState", str("fullScreen")), "#2152");
    EXPECT_EQ(read("displayState"), "normal");
    EXPECT_EQ(write("displayState", str("bigger")), "#2008");
    EXPECT_EQ(write("displayState", razuvez::nullObjectAtom), "#2007");
    device.setFullScreenAllowed(true);
    EXPECT_EQ(write("displayState", str("fullScreenInteractive")), "");
    EXPECT_EQ(read("displayState"), "fullScreenInteractive");
}

// The client of a view in a window that switches full screen at once and
// lets the test act while it switches.
class FullScreenClient : public NullViewClient {
public:
    using NullViewClient::NullViewClient;
    bool isFullScreen() override { return fullScreen; }
    bool isFullScreenInteractive() override { return ViewClient::isFullScreenInteractive(); }
    void setFullScreen(bool on, bool interactive) override
    {
        switches.push_back(std::string(on ? "on" : "off") + (interactive ? " interactive" : ""));
        fullScreen = on;
        setFullScreenInteractiveFlag(interactive);
        if (const std::function<void()> hook = std::exchange(whileSwitching, nullptr))
            hook();
    }
    bool fullScreen = false;
    std::vector<std::string> switches;
    std::function<void()> whileSwitching;
};

// A stage shown in a window tells its view each state and reads the
// view's; a switch asked while the view switches may not go the other way.
TEST_F(StageApiTest, TheDisplayStateIsTheViewsAndASwitchBackWhileItSwitchesIsRefused)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    core->player()->userActions().userEventActive = true;
    std::optional<View> shown;
    shown.emplace(player, list);
    Window* window = new (player->gc()) Window(player, &*shown, nullptr);
    const vyr::ScopeExit undo([&] {
        window->forgetView();
        shown.reset();
    });
    auto owned = std::make_unique<FullScreenClient>(&*shown);
    FullScreenClient* client = owned.get();
    shown->setViewClient(std::move(owned));

    const struct {
        const char* state;
        const char* told;
    } cases[] = {{"fullScreen", "on"}, {"fullScreenInteractive", "on interactive"}, {"normal", "off"}};
    for (const auto& c : cases) {
        client->switches.clear();
        EXPECT_EQ(write("displayState", str(c.state)), "") << c.state;
        EXPECT_EQ(client->switches, std::vector<std::string>{c.told}) << c.state;
        EXPECT_EQ(read("displayState"), c.state);
    }
    // The platform leaves full screen by itself (a key, the system).
    EXPECT_EQ(write("displayState", str("fullScreen")), "");
    client->fullScreen = false;
    EXPECT_EQ(read("displayState"), "normal");

    const struct {
        const char* from;
        const char* asked;
        const char* result;
        const char* state;
    } nested[] = {
        {"normal", "normal", "#2152", "fullScreen"},
        {"normal", "fullScreen", "", "fullScreen"},
        {"fullScreen", "fullScreenInteractive", "#2152", "normal"},
        {"fullScreen", "normal", "", "normal"},
    };
    for (const auto& c : nested) {
        EXPECT_EQ(write("displayState", str(c.from)), "");
        const char* target = std::string(c.from) == "normal" ? "fullScreen" : "normal";
        std::string heard = "not asked";
        client->whileSwitching = [&] { heard = write("displayState", str(c.asked)); };
        EXPECT_EQ(write("displayState", str(target)), "") << c.from << " to " << target;
        EXPECT_EQ(heard, c.result) << c.asked << " while switching to " << target;
        EXPECT_FALSE(shown->changingFullScreen());
        EXPECT_EQ(read("displayState"), c.state) << c.asked << " while switching to " << target;
    }
}

// The administrator's switches refuse each full-screen state to content
// outside the application and trusted sandboxes, the tree's among it.
TEST_F(StageApiTest, TheAdministratorsSwitchesRefuseTheirFullScreenState)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    core->player()->userActions().userEventActive = true;
    const struct {
        bool fullScreenDisable;
        bool interactiveDisable;
        const char* allows;
        const char* fullScreen;
        const char* interactive;
    } cases[] = {
        {true, false, "false", "#2152", ""},
        {false, true, "true", "", "#2152"},
        {false, false, "true", "", ""},
    };
    for (const auto& c : cases) {
        globals->settings.fullScreenDisable = c.fullScreenDisable;
        globals->settings.fullScreenInteractiveDisable = c.interactiveDisable;
        EXPECT_EQ(read("allowsFullScreen"), c.allows);
        EXPECT_EQ(write("displayState", str("fullScreen")), c.fullScreen);
        EXPECT_EQ(write("displayState", str("fullScreenInteractive")), c.interactive);
        EXPECT_EQ(write("displayState", str("normal")), "") << "leaving full screen is never refused";
    }
}

// The tree's content may take the screen only while it acts for the user:
// in a user event or a user-initiated request. Leaving full screen needs
// neither.
TEST_F(StageApiTest, FullScreenIsRefusedToContentNotActingForTheUser)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    const struct {
        const char* what;
        bool userEvent;
        int32_t requestDepth;
        const char* result;
    } cases[] = {
        {"no user event", false, 0, "#2152"},
        {"a user event", true, 0, ""},
        {"a user-initiated request", false, 1, ""},
    };
    UserActionState& actions = core->player()->userActions();
    for (const auto& c : cases) {
        actions.userEventActive = c.userEvent;
        actions.userRequestDepth = c.requestDepth;
        for (const char* state : {"fullScreen", "fullScreenInteractive"}) {
            EXPECT_EQ(write("displayState", str(state)), c.result) << c.what << ", " << state;
            if (*c.result)
                EXPECT_EQ(read("displayState"), "normal") << c.what << ", " << state;
        }
        actions = {};
        EXPECT_EQ(write("displayState", str("normal")), "") << c.what;
        EXPECT_EQ(read("displayState"), "normal") << c.what;
    }
}

// Turning the stage sideways swaps the view's sides; upside down keeps them.
// The view hears each turn in its window's numbering.
TEST_F(StageApiTest, TurningTheStageSwapsItsSides)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(write("scaleMode", str("noScale")), "");
    device.setSupportsOrientationChange(false);
    EXPECT_EQ(text(get(toplevel->apiClass(classes::zephyl_display_Stage)->toAtom(), "supportsOrientationChange")),
              "false");
    device.setDeviceOrientation(host::StageDevice::kRotatedLeft);
    EXPECT_EQ(read("deviceOrientation"), "rotatedLeft");
    struct Case {
        const char* orientation;
        const char* width;
        const char* height;
        int32_t windowOrientation;
    };
    const Case cases[] = {{"rotatedRight", "400", "550", 3}, {"rotatedLeft", "400", "550", 4},
                          {"upsideDown", "550", "400", 2}, {"default", "550", "400", 1}};
    for (const Case& each : cases) {
        EXPECT_EQ(invoke("setOrientation", {str(each.orientation)}), "ok") << each.orientation;
        EXPECT_EQ(read("orientation"), each.orientation);
        EXPECT_EQ(view.orientation, each.windowOrientation) << each.orientation;
        EXPECT_EQ(read("stageWidth"), each.width) << each.orientation;
        EXPECT_EQ(read("stageHeight"), each.height) << each.orientation;
    }
}

// A stage made on a device held on its side starts turned the way that
// shows it upright there: a turn to that orientation keeps its sides, and
// only a turn upright swaps them.
TEST_F(StageApiTest, AStageOnADeviceHeldOnItsSideStartsSideways)
{
    const struct {
        host::StageDevice::Orientation held;
        const char* starts;
    } cases[] = {{host::StageDevice::kRotatedLeft, "rotatedRight"},
                 {host::StageDevice::kRotatedRight, "rotatedLeft"},
                 {host::StageDevice::kUpsideDown, "upsideDown"},
                 {host::StageDevice::kUnknown, "default"}};
    for (const auto& c : cases) {
        device.setDeviceOrientation(c.held);
        EXPECT_EQ(StagePlatformDelegate().orientationName(), std::string(c.starts)) << c.starts;
    }
    device.setDeviceOrientation(host::StageDevice::kRotatedLeft);
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(write("scaleMode", str("noScale")), "");
    EXPECT_EQ(read("orientation"), "rotatedRight");
    EXPECT_EQ(invoke("setOrientation", {str("rotatedRight")}), "ok");
    EXPECT_EQ(read("stageWidth"), "550");
    EXPECT_EQ(read("stageHeight"), "400");
    EXPECT_EQ(invoke("setOrientation", {str("default")}), "ok");
    EXPECT_EQ(read("stageWidth"), "400");
    EXPECT_EQ(read("stageHeight"), "550");
}

// The source rectangle is null until set; the tree's content (SWF 10, of
// the versions that may set it) sets it with rounded corners, at most 2880
// pixels a side, and a rectangle of negative width or null clears it.
TEST_F(StageApiTest, TheFullScreenSourceRectIsSetRoundedAndCappedAndCleared)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(read("fullScreenSourceRect"), "null");
    const std::pair<Atom, const char*> cases[] = {
        {rectangle(10.4, 20.6, 100, 50), "(x=10, y=21, w=100, h=50)"},
        {rectangle(0, 0, 5000, 3000), "(x=0, y=0, w=2880, h=2880)"},
        {rectangle(0, 0, -4, 30), "null"},
        {rectangle(1, 2, 3, 4), "(x=1, y=2, w=3, h=4)"},
        {razuvez::nullObjectAtom, "null"},
    };
    for (const auto& [value, shown] : cases) {
        EXPECT_EQ(write("fullScreenSourceRect", value), "") << shown;
        EXPECT_EQ(read("fullScreenSourceRect"), shown);
    }
    EXPECT_TRUE(player->displaySettings().fullScreenSourceRect.isEmpty());
}

// The root movie of the version a test sets.
class VersionedRoot : public RootMovieInfo {
public:
    int32_t version = 10;
    int32_t swfVersion() const override { return version; }
    bool namesUndefinedAsText() const override { return true; }
};

// The device's stage takes a source rectangle, or its clearing, only from
// content of SWF 16 and lower; a window's stage from any version.
TEST_F(StageApiTest, OnlyContentUpToSwf16SetsTheDevicesSourceRect)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    VersionedRoot root;
    player->setRootMovie(&root);
    const vyr::ScopeExit unset([&] { player->setRootMovie(nullptr); });
    const struct {
        bool window;
        int32_t version;
        const char* afterSet;
        const char* afterClear;
    } cases[] = {
        {false, 16, "(x=1, y=2, w=3, h=4)", "null"},
        {false, 17, "null", "(x=5, y=6, w=7, h=8)"},
        {true, 17, "(x=1, y=2, w=3, h=4)", "null"},
    };
    for (const auto& c : cases) {
        if (c.window)
            static_cast<StageObject*>(razuvez::atomObject(stage))->platformStage().answerAsWindow();
        player->displaySettings().fullScreenSourceRect.setEmpty();
        root.version = c.version;
        EXPECT_EQ(write("fullScreenSourceRect", rectangle(1, 2, 3, 4)), "");
        EXPECT_EQ(read("fullScreenSourceRect"), c.afterSet) << c.version << (c.window ? " in a window" : "");
        player->displaySettings().fullScreenSourceRect = SRECT{5, 12, 6, 14};
        EXPECT_EQ(write("fullScreenSourceRect", rectangle(0, 0, -4, 30)), "");
        EXPECT_EQ(read("fullScreenSourceRect"), c.afterClear) << c.version << (c.window ? " in a window" : "");
    }
}

// The screen's sides as its aspect ratio turns them: the longer side
// across for landscape, down for portrait, as the screen has them for any.
TEST_F(StageApiTest, TheFullScreenSizeFollowsTheAspectRatio)
{
    host::Screen screen({0, 640, 0, 1136}, {0, 640, 0, 1136}, 32);
    host::Screen::install(&screen);
    ASSERT_NO_FATAL_FAILURE(showStage());
    const struct {
        const char* aspectRatio;
        const char* width;
        const char* height;
    } cases[] = {{"landscape", "1136", "640"}, {"portrait", "640", "1136"}, {"any", "640", "1136"}};
    for (const auto& c : cases) {
        EXPECT_EQ(invoke("setAspectRatio", {str(c.aspectRatio)}), "ok") << c.aspectRatio;
        EXPECT_EQ(read("fullScreenWidth"), c.width) << c.aspectRatio;
        EXPECT_EQ(read("fullScreenHeight"), c.height) << c.aspectRatio;
    }
    host::Screen::install(nullptr);
}

// The factory of a worker's player, whose stages answer as a window's.
class WindowStageFactory : public ComponentFactory {
public:
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    bool makesWindowStages() const override { return true; }
};

// Nothing turns a window's stage and it is never full screen; without an
// open window its display state cannot change.
TEST_F(StageApiTest, AWindowsStageAnswersAsADesktopWindow)
{
    player->setComponentFactory(new WindowStageFactory);
    device.setDeviceOrientation(host::StageDevice::kRotatedLeft);
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(read("allowsFullScreen"), "false");
    EXPECT_EQ(read("deviceOrientation"), "default");
    EXPECT_EQ(read("autoOrients"), "false");
    EXPECT_EQ(invoke("setAutoOrients", {razuvez::trueAtom}), "ok");
    EXPECT_EQ(read("autoOrients"), "false");
    EXPECT_EQ(read("orientation"), "default") << "not turned for the device";
    EXPECT_EQ(invoke("setOrientation", {str("rotatedRight")}), "ok");
    EXPECT_EQ(read("orientation"), "default");
    EXPECT_EQ(write("displayState", str("fullScreen")), "#3200");
    EXPECT_EQ(write("displayState", str("normal")), "#3200");
    EXPECT_EQ(read("displayState"), "normal");
}

// A window's stage shows no planes of the device: its stage videos and its
// 3D layers are each one empty vector, though its view offers a stage video.
TEST_F(StageApiTest, AWindowsStageHasNoStageVideosAndNoLayers)
{
    player->setComponentFactory(new WindowStageFactory);
    ASSERT_NO_FATAL_FAILURE(showStage());
    globals->forceSoftwareVideo = true;
    std::optional<View> shown;
    shown.emplace(player, list);
    shown->setStageEventRoutes(&ScriptStageRoutes::instance());
    Window* window = new (player->gc()) Window(player, &*shown, nullptr);
    const vyr::ScopeExit undo([&] {
        shown->clearStageVideos();
        shown->setStageEventRoutes(nullptr);
        window->forgetView();
        shown.reset();
        globals->forceSoftwareVideo = false;
    });
    shown->syncStageVideos();
    ASSERT_EQ(shown->stageVideoCount(), 1) << "the view offers one";
    for (const char* name : {"stageVideos", "dudud3As"}) {
        const Atom vector = get(stage, name);
        EXPECT_EQ(text(get(vector, "length")), "0") << name;
        EXPECT_EQ(get(stage, name), vector) << name << ": the same vector";
    }
    EXPECT_EQ(shown->stageObjectAt(0), nullptr) << "no layer is given to the view";
}

using StageVideoAvailabilityTest = RecordingFixture<StageApiTest>;

// A view's announcement reaches the stage's listeners only when one was
// added since the last: once, with the availability, reason and driver.
TEST_F(StageVideoAvailabilityTest, TheAnnouncementGoesOutOnceAfterAListenerIsAdded)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    ScriptStageRoutes& routes = ScriptStageRoutes::instance();
    ASSERT_TRUE(routes.hasScriptStage(list));
    EXPECT_EQ(ScriptStageRoutes::scriptStageOf(list), razuvez::atomObject(stage));
    EXPECT_FALSE(routes.hasScriptStage(nullptr));
    auto* native = static_cast<StageObject*>(razuvez::atomObject(stage));
    routes.dispatchStageVideoAvailability(list, "available", "noError", "software");
    EXPECT_TRUE(heard.empty()) << "no listener, nothing pending";

    const Atom listener = recorder();
    EXPECT_EQ(invoke("addEventListener", {str("render"), listener}), "ok");
    EXPECT_FALSE(native->stageVideoAvailabilityPending());
    EXPECT_EQ(invoke("addEventListener", {str("stageVideoAvailability"), listener}), "ok");
    EXPECT_TRUE(native->stageVideoAvailabilityPending());
    routes.dispatchStageVideoAvailability(list, "unavailable", "wModeIncompatible", "unknown");
    ASSERT_EQ(heard.size(), 1u);
    const Atom event = heard[0]->toAtom();
    EXPECT_EQ(text(get(event, "type")), "stageVideoAvailability");
    EXPECT_EQ(text(get(event, "availability")), "unavailable");
    EXPECT_EQ(text(get(event, "bubbles")), "false");
    EXPECT_EQ(text(get(event, "cancelable")), "false");
    EXPECT_FALSE(native->stageVideoAvailabilityPending());
    routes.dispatchStageVideoAvailability(list, "available", "noError", "software");
    EXPECT_EQ(heard.size(), 1u) << "told once per listener added";
}


// ---- Stage videos ------------------------------------------------------------------

// A plane of the colour spaces and geometry mode a test gives, which notes
// the geometry it is handed.
class StageVideoTestPlane final : public IVideoPlane, private VideoPlaneOwner {
public:
    explicit StageVideoTestPlane(std::vector<int32_t> spaces, int32_t mode = 0)
        : IVideoPlane(this), m_spaces(std::move(spaces)), m_mode(mode)
    {
    }
    bool colorSpaceAt(int32_t index, int32_t* type) const override
    {
        if (index < 0 || index >= int32_t(m_spaces.size()))
            return false;
        *type = m_spaces[size_t(index)];
        return true;
    }
    int32_t mode() const override { return m_mode; }
    void setGeometry(const SRECT& destination, const SRECT& source) override
    {
        geometry.push_back(rectText(destination) + " from " + rectText(source));
    }
    static std::string rectText(const SRECT& r)
    {
        return std::to_string(r.xmin) + "," + std::to_string(r.ymin) + " to " + std::to_string(r.xmax) + ","
               + std::to_string(r.ymax);
    }
    std::vector<std::string> geometry;

private:
    uint32_t placementFlags() override { return 0; }
    void applyPlacement(const SRECT&, const SRECT&, bool) override {}
    void stagePlacement(SPOINT&, SRECT& visible) override { visible = SRECT{0, 550, 0, 400}; }
    bool placementFullScreen() override { return false; }
    SRECT placementContentRect() override { return SRECT{0, 550, 0, 400}; }
    SRECT placementStageRect() override { return SRECT{0, 550, 0, 400}; }
    bool placementDrawsInSoftware() override { return true; }

    std::vector<int32_t> m_spaces;
    int32_t m_mode;
};

// A stream's decoder that has decoded a picture of the test's size; as a
// camera, a feed that is no stream.
class DecodedStream final : public VideoFeed {
public:
    explicit DecodedStream(bool stream = true) : m_stream(stream) {}
    bool isStream() const override { return m_stream; }
    void attachConsumer(VideoConsumer& consumer) override { consumer.source = this; }
    void detachConsumer(VideoConsumer& consumer) override { consumer.source = nullptr; }
    bool decodedSize(int32_t& w, int32_t& h) override
    {
        w = width;
        h = height;
        return decoded;
    }
    void setVideoTexture(VideoTextureTarget* target) override { texture = target; }
    VideoTextureTarget* videoTexture() const override { return texture; }
    VideoTextureTarget* texture = nullptr;
    int32_t width = 320;
    int32_t height = 240;
    bool decoded = true;

private:
    bool m_stream;
};

// The stage of the tree movie shown by a view of the player's in a window;
// software video is forced, so the view offers one stage video without a
// display context.
class StageVideoApiTest : public RecordingFixture<StageApiTest> {
protected:
    void SetUp() override
    {
        RecordingFixture<StageApiTest>::SetUp();
        ASSERT_NO_FATAL_FAILURE(showStage());
        globals->forceSoftwareVideo = true;
        playerView.emplace(player, list);
        playerView->setStageEventRoutes(&ScriptStageRoutes::instance());
        window = new (player->gc()) Window(player, &*playerView, nullptr);
    }
    void TearDown() override
    {
        if (playerView) {
            playerView->clearStageVideos();
            playerView->setStageEventRoutes(nullptr);
            window->forgetView();
            playerView.reset();
        }
        globals->forceSoftwareVideo = false;
        RecordingFixture<StageApiTest>::TearDown();
    }

    Atom firstStageVideo()
    {
        const Atom videos = razuvez::atomObject(stage) ? get(stage, "stageVideos") : razuvez::nullObjectAtom;
        return get(videos, "0");
    }
    StageVideoObject* native(Atom video) { return static_cast<StageVideoObject*>(razuvez::atomObject(video)); }

    // "" or the error's class and id, of a write by the tree's code.
    std::string assign(Atom target, const char* name, Atom value)
    {
        CodeContextScope scope(core, treeCode());
        const RaisedError error =
            raised([&] { toplevel->setPublicProperty(target, core->internCString(name), value); });
        return error.raised ? errorName(error.text) : "";
    }
    std::string perform(Atom target, const char* name, std::initializer_list<Atom> arguments)
    {
        CodeContextScope scope(core, treeCode());
        const RaisedError error = raised([&] { call(target, name, arguments); });
        return error.raised ? errorName(error.text) : "";
    }
    static std::string errorName(const std::string& text)
    {
        const size_t colon = text.find(':');
        const size_t at = text.find("Error #", colon);
        return colon == std::string::npos || at == std::string::npos ? text
                                                                     : text.substr(0, colon) + " " + text.substr(at + 7, 4);
    }
    Atom point(double x, double y)
    {
        CodeContextScope scope(core, treeCode());
        razuvez::CompiledFrame frame(ownMethodEnv(toplevel, classes::zephyl_display_Stage,
                                                  methods::zephyl_display_Stage_fullScreenSourceRect_get));
        return PointObject::construct(frame, x, y);
    }

    std::optional<View> playerView;
    Window* window = nullptr;
};

// The stage hands out the view's own stage videos, in the same vector
// while their number stays, each over a placeholder of the view's list.
TEST_F(StageVideoApiTest, TheStageHandsOutTheViewsStageVideosInTheSameVector)
{
    const Atom first = get(stage, "stageVideos");
    EXPECT_EQ(text(first), "[object StageVideo]");
    EXPECT_EQ(text(get(first, "length")), "1");
    EXPECT_EQ(get(stage, "stageVideos"), first) << "the same vector";
    StageVideoObject* video = native(get(first, "0"));
    EXPECT_EQ(static_cast<StageVideoRecord*>(video), playerView->stageVideoAt(0));
    ASSERT_NE(video->placeholder, nullptr);
    EXPECT_EQ(playerView->findStageVideoByDisplayObject(video->placeholder), video);

    SandboxedMovie other(sandbox("http://other.example/o.swf"));
    EXPECT_EQ(read("stageVideos", codeOf(other)), "#2070") << "the owner check";
}

// Each refused viewport names its error and leaves the one set before; the
// class is ArgumentError up to SWF 12, RangeError from 13.
TEST_F(StageVideoApiTest, TheViewportIsCheckedAndARefusedOneChangesNothing)
{
    const Atom video = firstStageVideo();
    EXPECT_EQ(assign(video, "viewPort", rectangle(-8192, 0, 8191, 10)), "");
    struct Case {
        double x, y, width, height;
        const char* error;
    };
    const Case cases[] = {
        {-8193, 0, 10, 10, "ArgumentError 2006"},
        {0, 0, 8192, 10, "ArgumentError 2006"},
        {0, 8191.5, 1, 1, "ArgumentError 2006"},
        {0, 0, -1, 10, "ArgumentError 2004"},
        {0, 0, 10, -0.5, "ArgumentError 2004"},
        {NAN, 0, 10, 10, "ArgumentError 2004"},
        {0, 0, INFINITY, 10, "ArgumentError 2004"},
        // The marker is no coordinate, but a corner there lies outside the
        // range first.
        {StageVideoRecord::kUndefinedCoordinate, 0, 10, 10, "ArgumentError 2006"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(assign(video, "viewPort", rectangle(c.x, c.y, c.width, c.height)), c.error) << c.x << " " << c.width;
        EXPECT_EQ(text(get(video, "viewPort")), "(x=-8192, y=0, w=8191, h=10)");
    }
    EXPECT_EQ(assign(video, "viewPort", razuvez::nullObjectAtom), "TypeError 2007");
    movie->securityContext()->raiseVersion(13);
    EXPECT_EQ(assign(video, "viewPort", rectangle(0, 0, 8192, 10)), "RangeError 2006");
    EXPECT_EQ(assign(video, "viewPort", rectangle(0, 0, -1, 10)), "RangeError 2004");
}

// Pan within -1..1 and zoom within 1..16, each refused value leaving the
// last; only a change asks the view to update its planes.
TEST_F(StageVideoApiTest, PanAndZoomStayWithinTheirRangesAndOnlyAChangeAsksForAnUpdate)
{
    const Atom video = firstStageVideo();
    struct Case {
        const char* name;
        double x, y;
        const char* error;
        const char* shown;
    };
    const Case pans[] = {
        {"pan", 1, -1, "", "(x=1, y=-1)"},
        {"pan", 1.0001, 0, "ArgumentError 2006", "(x=1, y=-1)"},
        {"pan", NAN, 0, "ArgumentError 2004", "(x=1, y=-1)"},
        {"zoom", 1, 16, "", "(x=1, y=16)"},
        {"zoom", 0.5, 1, "ArgumentError 2006", "(x=1, y=16)"},
        {"zoom", 16.5, 1, "ArgumentError 2006", "(x=1, y=16)"},
        {"zoom", 1, -INFINITY, "ArgumentError 2004", "(x=1, y=16)"},
    };
    for (const Case& c : pans) {
        EXPECT_EQ(assign(video, c.name, point(c.x, c.y)), c.error) << c.name << " " << c.x;
        EXPECT_EQ(text(get(video, c.name)), c.shown);
    }
    EXPECT_EQ(assign(video, "pan", razuvez::nullObjectAtom), "TypeError 2007");

    playerView->updateStageVideos();
    EXPECT_FALSE(playerView->stageVideosDirty());
    EXPECT_EQ(assign(video, "viewPort", rectangle(10, 10, 100, 50)), "");
    EXPECT_TRUE(playerView->stageVideosDirty()) << "a new viewport";
    playerView->updateStageVideos();
    for (const auto& [name, value] : {std::pair{"viewPort", rectangle(10, 10, 100, 50)},
                                      std::pair{"pan", point(1, -1)}, std::pair{"zoom", point(1, 16)},
                                      std::pair{"depth", razuvez::intAtom(0)}}) {
        EXPECT_EQ(assign(video, name, value), "");
        EXPECT_FALSE(playerView->stageVideosDirty()) << "the same " << name;
    }
    EXPECT_EQ(assign(video, "depth", razuvez::intAtom(3)), "");
    EXPECT_EQ(text(get(video, "depth")), "3");
    EXPECT_TRUE(playerView->stageVideosDirty()) << "a new depth";
}

// The colour spaces come from the plane, else the renderer, in one vector
// refilled on each read; the nameless index is left out.
TEST_F(StageVideoApiTest, ColourSpacesAreNamedInOneVector)
{
    const Atom video = firstStageVideo();
    const Atom none = get(video, "colorSpaces");
    EXPECT_EQ(text(get(none, "length")), "0") << "no plane and no renderer";
    StageVideoTestPlane plane({0, 21, 1, 17, 9, 30});
    native(video)->plane = &plane;
    const Atom named = get(video, "colorSpaces");
    EXPECT_EQ(named, none) << "the same vector";
    EXPECT_EQ(text(named), "BT.601,BT.709,BT.709 full range,Unknown,Unknown");
    native(video)->plane = nullptr;
    EXPECT_EQ(text(get(video, "colorSpaces")), "");
}

// Without a source the size is 0; a stream's decoder gives its own. A
// StageVideo script made has no placeholder: a null stream is taken and
// changes nothing.
TEST_F(StageVideoApiTest, TheVideoSizeIsTheStreamsAndASourcelessOneIsZero)
{
    const Atom video = firstStageVideo();
    EXPECT_EQ(text(get(video, "videoWidth")) + "x" + text(get(video, "videoHeight")), "0x0");
    DecodedStream stream;
    native(video)->consumer().connect(&stream, true);
    EXPECT_EQ(text(get(video, "videoWidth")) + "x" + text(get(video, "videoHeight")), "320x240");
    // Before its first picture the stream's size is 0, whatever the
    // surface kept from an earlier source.
    stream.decoded = false;
    native(video)->consumer().surface.width = 100;
    native(video)->consumer().surface.height = 50;
    EXPECT_EQ(text(get(video, "videoWidth")) + "x" + text(get(video, "videoHeight")), "0x0");
    native(video)->consumer().surface = VideoSurfaceGeometry{};
    EXPECT_EQ(perform(video, "attachNetStream", {razuvez::nullObjectAtom}), "");
    EXPECT_EQ(native(video)->consumer().source, nullptr) << "null detaches";

    Atom made = razuvez::undefinedAtom;
    {
        CodeContextScope scope(core, treeCode());
        razuvez::VmObject* videoClass = toplevel->apiClass(classes::zephyl_media_StageVideo);
        Atom argv[1] = {videoClass->toAtom()};
        made = hold(razuvez::atomObject(videoClass->construct(0, argv)))->toAtom();
    }
    EXPECT_EQ(perform(made, "attachNetStream", {razuvez::nullObjectAtom}), "");
    EXPECT_EQ(text(get(made, "videoWidth")), "0");
}

// A source that is no stream gives the size of the bitmap it drew, less its
// padding and by its aspect; before a bitmap, the size its source reports
// of its own; with neither, 0.
TEST_F(StageVideoApiTest, ACamerasVideoSizeIsItsBitmapsElseItsSourcesOwn)
{
    const Atom video = firstStageVideo();
    DecodedStream camera(false);
    native(video)->consumer().connect(&camera, false);
    const auto size = [&] { return text(get(video, "videoWidth")) + "x" + text(get(video, "videoHeight")); };
    struct Case {
        const char* name;
        VideoSurfaceGeometry surface;
        const char* size;
    };
    const Case cases[] = {
        {"nothing drawn or reported", {}, "0x0"},
        {"the bitmap less its padding, by its aspect", {.width = 176, .height = 144, .padLeft = 8, .padTop = 2,
                                                        .padRight = 8, .padBottom = 2, .aspectNumerator = 4,
                                                        .aspectDenominator = 3},
         "213x140"},
        {"an aspect of denominator 0", {.width = 176, .height = 144, .aspectDenominator = 0}, "0x144"},
        {"the source's own size before a bitmap", {.sourceWidth = 640, .sourceHeight = 480}, "640x480"},
        {"the bitmap before the source's size", {.width = 160, .height = 120, .sourceWidth = 640, .sourceHeight = 480},
         "160x120"},
    };
    for (const Case& c : cases) {
        native(video)->consumer().surface = c.surface;
        EXPECT_EQ(size(), c.size) << c.name;
    }
    native(video)->consumer().disconnect();
    native(video)->consumer().surface = VideoSurfaceGeometry{};
}

// Without the camera permission attachCamera raises 3800 naming the camera
// and leaves the source alone.
TEST_F(StageVideoApiTest, TheCameraNeedsItsPermission)
{
    const Atom video = firstStageVideo();
    DecodedStream stream;
    native(video)->consumer().connect(&stream, true);
    EXPECT_EQ(perform(video, "attachCamera", {razuvez::nullObjectAtom}), "PermissionError 3800");
    EXPECT_EQ(native(video)->consumer().source, &stream) << "nothing changed";
    native(video)->consumer().disconnect();
}

// "renderState" names the status and the colour space; it goes out
// neither bubbling nor cancelable.
TEST_F(StageVideoApiTest, RenderStatesNameTheirStatusAndColourSpace)
{
    const Atom video = firstStageVideo();
    const Atom listener = recorder();
    EXPECT_EQ(perform(video, "addEventListener", {str("renderState"), listener}), "");
    const std::pair<int32_t, int32_t> sent[] = {{1, 0}, {2, 17}, {0, 21}, {7, 5}};
    for (const auto& [status, space] : sent)
        native(video)->dispatchRenderState(status, space);
    ASSERT_EQ(heard.size(), 4u);
    std::vector<std::string> seen;
    for (razuvez::VmObject* event : heard) {
        const Atom e = event->toAtom();
        seen.push_back(text(get(e, "status")) + " " + text(get(e, "colorSpace")) + " " + text(get(e, "bubbles"))
                       + " " + text(get(e, "cancelable")) + " " + text(get(e, "codecInfo")));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"software BT.601 false false null",
                                              "accelerated BT.709 full range false false null",
                                              "unavailable Unknown false false null",
                                              "unavailable Unknown false false null"}));
}

// The part of the picture pan and zoom show, worked out once a frame; a
// plane that takes its geometry from the stage video hears it only when it
// changed, and a clip that leaves nothing of the viewport places nothing.
TEST_F(StageVideoApiTest, TheLayoutPlacesThePictureByPanAndZoom)
{
    StageVideoObject* video = native(firstStageVideo());
    DecodedStream stream;
    video->consumer().connect(&stream, true);
    StageVideoTestPlane taking({}, IVideoPlane::kGeometryFromStageVideo);
    video->plane = &taking;
    video->deviceRect = SRECT{0, 320, 0, 240};
    const auto source = [&] {
        const std::array<int32_t, 4>& s = video->lastSourceRect();
        return std::to_string(s[0]) + "," + std::to_string(s[2]) + " to " + std::to_string(s[1]) + ","
               + std::to_string(s[3]);
    };
    video->layoutVideo(nullptr);
    EXPECT_EQ(source(), "0,0 to 320,240");
    video->layoutVideo(nullptr);
    EXPECT_EQ(taking.geometry, std::vector<std::string>{"0,0 to 320,240 from 0,0 to 320,240"}) << "once";
    video->zoomX = video->zoomY = 2;
    video->panX = 1;
    video->panY = -1;
    video->layoutVideo(nullptr);
    EXPECT_EQ(source(), "160,0 to 320,120");
    ASSERT_EQ(taking.geometry.size(), 2u);
    EXPECT_EQ(taking.geometry[1], "0,0 to 320,240 from 160,0 to 320,120");

    StageVideoTestPlane placing({});
    video->plane = &placing;
    video->zoomX = video->zoomY = 1;
    video->panX = video->panY = 0;
    const SRECT leftHalf{0, 160, 0, 240};
    video->layoutVideo(&leftHalf);
    EXPECT_EQ(source(), "-160,0 to 480,240") << "scaled by the viewport over what the clip leaves";
    for (const SRECT& away : {SRECT{400, 500, 0, 240}, SRECT{320, 400, 0, 240}}) {
        video->layoutVideo(&away);
        EXPECT_EQ(source(), "-160,0 to 480,240") << "nothing placed";
    }
    EXPECT_TRUE(placing.geometry.empty());
    video->plane = nullptr;
    video->consumer().disconnect();
}

// The stream's side of the platform path, noting its status events as
// "code level", and a stage view of one view to put the video view in.
class PlatformPathStream : public vyr::PlatformStreamClient, public vyr::StageViewSide {
public:
    void sendStatus(const char* code, const char* level) override { statuses.push_back(std::string(code) + " " + level); }
    void setVideoSize(int32_t width, int32_t height) override { size = {width, height}; }
    void deliverPlayStatus() override {}
    void notifyPlatformStarted() override {}
    void notifyPlatformFrame() override {}
    bool mayPlayOnPlatform(const char*) override { return true; }

    host::UIView* superview() override { return &stageSuperview; }
    void setLayerOpaque(bool opaque) override { layerOpaque = opaque; }
    void setVideoView(host::UIView* view) override { videoView = view; }
    double scale() override { return 1; }

    host::UIView stageSuperview{host::ViewRect{0, 0, 800, 800}};
    host::UIView* videoView = nullptr;
    bool layerOpaque = true;
    std::vector<std::string> statuses;
    std::pair<int32_t, int32_t> size{0, 0};
};

// An H.264 and AAC movie ffmpeg makes plays on stage.stageVideos[0] by the
// platform path: the stage video plane over the media player stand-in on
// the virtual clock. Play starts, the render state is "accelerated", and a
// second into play the plane's view shows ffmpeg's picture of that time in
// the frame the plane's layout worked out from the viewport.
TEST_F(StageVideoApiTest, AMoviePlaysOnTheFirstStageVideoByThePlatformPath)
{
    const std::filesystem::path folder
        = std::filesystem::path(testing::TempDir()) / ("platform-path-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    videotest::FfmpegTestMovie clip(folder / "clip.mp4", 320, 240, 25, 2, true,
                                    "-c:v libx264 -pix_fmt yuv420p -c:a aac -movflags +faststart");
    ASSERT_TRUE(clip.made());
    host::VirtualRunLoop loop(clock);
    host::RunLoop::installMain(&loop);
    const vyr::ScopeExit uninstall([&] {
        host::RunLoop::installMain(nullptr);
        std::filesystem::remove_all(folder);
    });

    const Atom video = firstStageVideo();
    StageVideoObject* stageVideo = native(video);
    ASSERT_NE(stageVideo, nullptr);
    const Atom listener = recorder();
    EXPECT_EQ(perform(video, "addEventListener", {str("renderState"), listener}), "");
    EXPECT_EQ(assign(video, "viewPort", rectangle(40, 20, 320, 240)), "");

    PlatformPathStream stream;
    vyr::StageVideoObjectClient sides(*stageVideo, *player, stream, movie->securityContext(), stream);
    std::unique_ptr<vyr::CTStageVideoView> plane = vyr::CTStageVideoView::create(&*playerView, sides);
    // The stage video lets the plane go before it is destroyed.
    const vyr::ScopeExit detach([&] { stageVideo->setPlane(nullptr); });
    plane->attach();
    EXPECT_EQ(stream.videoView, &plane->videoView());
    EXPECT_EQ(stream.stageSuperview.subviews().size(), 1u) << "below the stage";
    stageVideo->setPlane(plane.get());
    plane->play(clip.fileUrl().c_str());
    loop.advanceMs(0);
    loop.advanceMs(2 * host::AvPlayer::kTickMs);
    EXPECT_EQ(stream.statuses, std::vector<std::string>{"NetStream.Play.Start status"});
    EXPECT_EQ(stream.size, std::make_pair(320, 240));
    EXPECT_EQ(text(get(video, "videoWidth")) + "x" + text(get(video, "videoHeight")), "320x240")
        << "the platform plane's picture";
    ASSERT_EQ(heard.size(), 1u);
    const Atom state = heard[0]->toAtom();
    EXPECT_EQ(text(get(state, "status")) + " " + text(get(state, "colorSpace")) + " " + text(get(state, "codecInfo")),
              "accelerated Unknown null")
        << "codec information only for the maker's own content";
    EXPECT_TRUE(stageVideo->visible());
    EXPECT_FALSE(stream.layerOpaque);

    // The view hands the plane its viewport and places it.
    playerView->updateStageVideos();
    const SRECT& shown = plane->destination();
    EXPECT_EQ(shown.xmin, stageVideo->deviceRect.xmin);
    EXPECT_EQ(shown.ymax, stageVideo->deviceRect.ymax);
    const host::ViewRect frame{double(shown.xmin), double(shown.ymin), double(shown.xmax - shown.xmin),
                               double(shown.ymax - shown.ymin)};
    EXPECT_EQ(plane->videoView().frame(), frame) << "the whole picture over the viewport at scale 1";
    EXPECT_EQ(frame, (host::ViewRect{40, 20, 320, 240})) << "the stage lies on the window one to one";

    // The time runs from the full buffer, a tick on.
    loop.advanceMs(host::AvPlayer::kTickMs);
    loop.advanceMs(1000);
    ASSERT_NEAR(plane->time(), 1.0, 1e-6);
    std::shared_ptr<host::PixelBuffer> picture = plane->videoView().layer().displayedPicture();
    ASSERT_NE(picture, nullptr);
    picture->lockBaseAddress();
    EXPECT_GE(clip.psnrAgainst(picture->baseAddress(), size_t(picture->width()) * picture->height() * 4, 25), 40);
    picture->unlockBaseAddress();
    EXPECT_FALSE(plane->videoView().hidden());

    plane->stop();
    EXPECT_EQ(stream.statuses.back(), "NetStream.Play.Stop status");
}


// The orientations are the view's, asked of its client; the stage's window
// is answered only for a stage shown in one, after the owner check.
TEST_F(StageVideoApiTest, TheStageAnswersItsViewsOrientationsAndItsWindow)
{
    std::string expected;
    for (const std::string& name : playerView->supportedOrientations())
        expected += (expected.empty() ? "" : ",") + name;
    EXPECT_EQ(read("supportedOrientations"), expected);
    EXPECT_EQ(read("nativeWindow"), "null") << "no window object made one its stage";
    SandboxedMovie other(sandbox("http://other.example/o.swf"));
    EXPECT_EQ(read("nativeWindow", codeOf(other)), "#2070");
    EXPECT_EQ(read("supportedOrientations", codeOf(other)), expected) << "no owner check";
}

// A stage no view shows has no orientations, and a stage outside any
// window answers no window without the owner check.
TEST_F(StageApiTest, AStageWithoutAViewOrWindowAnswersNull)
{
    ASSERT_NO_FATAL_FAILURE(showStage());
    EXPECT_EQ(read("supportedOrientations"), "null");
    SandboxedMovie other(sandbox("http://other.example/o.swf"));
    EXPECT_EQ(read("nativeWindow", codeOf(other)), "null");
}

} // namespace
} // namespace coreplayer::api
