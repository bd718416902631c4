// Native windows, menus and screens on a platform without desktop windows:
// menus and items keep nothing, windows answer fixed values, the options
// keep theirs natively, the first window shows the main display list and
// later ones are checked before they get lists of their own, and screens
// describe the device.

#include <functional>
#include <string>

#include "api/ApiIndices.h"
#include "api/display/NativeWindowInitOptionsObject.h"
#include "api/display/NativeWindowObject.h"
#include "host/screen/Screen.h"
#include "host/uikit/DeviceProfile.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/core/vm/ScriptMovie.h"
#include "player/display/DisplayList.h"
#include "player/display/DisplayListManager.h"
#include "player/display/SObject.h"
#include "player/view/Window.h"
#include "vm/builtins/ArrayObject.h"
#include "tests/api/ApiCallFixture.h"
#include "tests/api/SandboxedTestMovie.h"
#include "vm/abc/PoolObject.h"
#include "vm/builtins/ArrayObject.h"
#include "vm/core/String.h"
#include "vm/core/NativeClassTable.h"
#include "vm/core/Toplevel.h"
#include "vm/core/TryFrame.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

class NativeWindowApiTest : public ApiCallFixture {
protected:
    void SetUp() override
    {
        ApiCallFixture::SetUp();
        core->setAppHost(&host);
    }

    void TearDown() override
    {
        core->setAppHost(nullptr);
        ApiCallFixture::TearDown();
    }

    Atom classOf(uint32_t classId) { return toplevel->apiClass(classId)->toAtom(); }

    Atom construct(uint32_t classId, Atom first = razuvez::undefinedAtom, Atom second = razuvez::undefinedAtom)
    {
        Atom argv[3] = {classOf(classId), first, second};
        const int32_t argc = first == razuvez::undefinedAtom ? 0 : second == razuvez::undefinedAtom ? 1 : 2;
        return razuvez::atomObject(argv[0])->construct(argc, argv);
    }

    Atom str(const char* text) { return core->internLatin1(text)->toAtom(); }

    void set(Atom object, const char* name, Atom value)
    {
        toplevel->setPublicProperty(object, core->internCString(name), value);
    }

    // What the body answers as text, or the error it raised; run as the
    // calling movie's code.
    std::string asMovie(const std::function<Atom()>& body)
    {
        Atom answer = razuvez::undefinedAtom;
        const RaisedError error = raised([&] {
            CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
            answer = body();
        });
        return error.raised ? error.text : text(answer);
    }

    // Whether what the body raised is of the builtin error class.
    bool raisesOfClass(int32_t errorClassId, const std::function<void()>& body)
    {
        razuvez::TryFrame frame;
        frame.enter(core);
        if (setjmp(frame.jmpbuf()) == 0) {
            body();
            frame.leave();
            return false;
        }
        const Atom value = core->currentException()->value();
        frame.resumeInCatch();
        frame.leave();
        const Atom errorClass = toplevel->builtinClasses()->getOrCreateClass(uint32_t(errorClassId))->toAtom();
        return toplevel->instanceOf(value, errorClass) == razuvez::trueAtom;
    }

    DisplayList* showMainList()
    {
        DisplayList* list = hold(DisplayList::create(player));
        player->setMainDisplayList(list);
        player->displayLists().add(list);
        return list;
    }

    int32_t displayListCount()
    {
        DisplayListIterator lists(player->displayLists(), false);
        int32_t count = 0;
        while (lists.next())
            ++count;
        return count;
    }

    RuntimeHost host{"/app", ""};
    SandboxedTestMovie movie{"app:/window.swf"};
};

TEST_F(NativeWindowApiTest, TheValueNamesAreExactTexts)
{
    struct Case {
        uint32_t classId;
        const char* constant;
        const char* text;
    };
    const Case cases[] = {
        {classes::zephyl_display_NativeWindowDisplayState, "MAXIMIZED", "maximized"},
        {classes::zephyl_display_NativeWindowResize, "TOP_LEFT", "TL"},
        {classes::zephyl_display_NativeWindowResize, "BOTTOM_RIGHT", "BR"},
        {classes::zephyl_display_NativeWindowResize, "NONE", ""},
        {classes::zephyl_display_NativeWindowRenderMode, "DIRECT", "direct"},
        {classes::zephyl_display_NativeWindowSystemChrome, "ALTERNATE", "alternate"},
        {classes::zephyl_display_NativeWindowType, "LIGHTWEIGHT", "lightweight"},
    };
    for (const Case& c : cases) {
        std::string read;
        const RaisedError error = raised([&] { read = text(get(classOf(c.classId), c.constant)); });
        ASSERT_FALSE(error.raised) << c.constant << ": " << error.text;
        EXPECT_EQ(read, c.text) << c.constant;
    }
}

TEST_F(NativeWindowApiTest, AMenuItemKeepsNothingItIsGiven)
{
    const char* const fixedText =
        "[NativeMenuItem label=null keyEquivalent=null keyEquivalentChar=0 keyEquivalentModifiers=null]";
    struct Case {
        const char* property;
        std::function<Atom()> value;
        const char* reads;
    };
    const Case cases[] = {
        {"label", [&] { return str("File"); }, "null"},
        {"name", [&] { return str("file"); }, "null"},
        {"keyEquivalent", [&] { return str("f"); }, "null"},
        {"mnemonicIndex", [] { return razuvez::intAtom(2); }, "0"},
        {"checked", [] { return razuvez::trueAtom; }, "false"},
        {"enabled", [] { return razuvez::trueAtom; }, "false"},
        {"data", [&] { return construct(classes::zephyl_display_NativeMenu); }, "null"},
        {"submenu", [&] { return construct(classes::zephyl_display_NativeMenu); }, "null"},
    };
    for (const Case& c : cases) {
        std::string read;
        std::string printed;
        const RaisedError error = raised([&] {
            const Atom item = construct(classes::zephyl_display_NativeMenuItem, str("x"), razuvez::trueAtom);
            set(item, c.property, c.value());
            read = text(get(item, c.property));
            printed = text(call(item, "toString", {}));
        });
        ASSERT_FALSE(error.raised) << c.property << ": " << error.text;
        EXPECT_EQ(read, c.reads) << c.property;
        EXPECT_EQ(printed, fixedText) << c.property;
    }
    std::string separator;
    std::string copy;
    ASSERT_FALSE(raised([&] {
        const Atom item = construct(classes::zephyl_display_NativeMenuItem, str("x"), razuvez::trueAtom);
        separator = text(get(item, "isSeparator"));
        const Atom clone = call(item, "clone", {});
        copy = clone == item ? "same" : text(call(clone, "toString", {}));
    }).raised);
    EXPECT_EQ(separator, "false");
    EXPECT_EQ(copy, fixedText);
}

TEST_F(NativeWindowApiTest, AMenuStoresNoItems)
{
    Atom menu = razuvez::undefinedAtom;
    Atom item = razuvez::undefinedAtom;
    ASSERT_FALSE(raised([&] {
        menu = construct(classes::zephyl_display_NativeMenu);
        item = construct(classes::zephyl_display_NativeMenuItem);
    }).raised);
    struct Case {
        const char* what;
        std::function<Atom()> body;
        const char* answer;
    };
    const Case cases[] = {
        {"addItem", [&] { return call(menu, "addItem", {item}); }, "null"},
        {"numItems after addItem", [&] { return get(menu, "numItems"); }, "0"},
        {"getItemIndex", [&] { return call(menu, "getItemIndex", {item}); }, "-1"},
        {"getItemIndex of null", [&] { return call(menu, "getItemIndex", {razuvez::nullObjectAtom}); }, "-1"},
        {"containsItem", [&] { return call(menu, "containsItem", {item}); }, "false"},
        {"getItemAt", [&] { return call(menu, "getItemAt", {razuvez::intAtom(0)}); }, "null"},
        {"items", [&] { return get(menu, "items"); }, "null"},
        {"isSupported", [&] { return get(classOf(classes::zephyl_display_NativeMenu), "isSupported"); }, "false"},
        {"clone is a new empty menu",
         [&] {
             const Atom clone = call(menu, "clone", {});
             const bool fresh = clone != menu
                                && toplevel->instanceOf(clone, classOf(classes::zephyl_display_NativeMenu))
                                       == razuvez::trueAtom;
             return fresh ? get(clone, "numItems") : razuvez::undefinedAtom;
         },
         "0"},
    };
    for (const Case& c : cases) {
        std::string answer;
        const RaisedError error = raised([&] { answer = text(c.body()); });
        ASSERT_FALSE(error.raised) << c.what << ": " << error.text;
        EXPECT_EQ(answer, c.answer) << c.what;
    }
}

TEST_F(NativeWindowApiTest, AWindowAnswersFixedValuesWhateverWasSet)
{
    const Atom windowClass = classOf(classes::zephyl_display_NativeWindow);
    for (const char* name : {"isSupported", "supportsMenu", "supportsNotification", "supportsTransparency"})
        EXPECT_EQ(asMovie([&] { return get(windowClass, name); }), "false") << name;
    EXPECT_EQ(asMovie([&] { return get(windowClass, "systemMaxSize"); }), "null");
    struct Case {
        const char* property;
        std::function<Atom()> value;
        const char* reads;
    };
    const Case cases[] = {
        {"width", [&] { return core->atomFromDouble(400); }, "0"},
        {"x", [&] { return core->atomFromDouble(-3.5); }, "0"},
        {"title", [&] { return str("Game"); }, "null"},
        {"visible", [] { return razuvez::trueAtom; }, "false"},
        {"menu", [&] { return construct(classes::zephyl_display_NativeMenu); }, "null"},
    };
    for (const Case& c : cases) {
        const std::string read = asMovie([&] {
            const Atom window = construct(classes::zephyl_display_NativeWindow,
                                          construct(classes::zephyl_display_NativeWindowInitOptions));
            set(window, c.property, c.value());
            return get(window, c.property);
        });
        EXPECT_EQ(read, c.reads) << c.property;
    }
    EXPECT_EQ(asMovie([&] {
                  const Atom window = construct(classes::zephyl_display_NativeWindow,
                                                construct(classes::zephyl_display_NativeWindowInitOptions));
                  return call(window, "startResize", {});
              }),
              "false");
}

TEST_F(NativeWindowApiTest, NewOptionsHoldWhatTheirConstructorSetNatively)
{
    NativeWindowInitOptionsObject* options = nullptr;
    ASSERT_FALSE(raised([&] {
        options = static_cast<NativeWindowInitOptionsObject*>(
            razuvez::atomObject(construct(classes::zephyl_display_NativeWindowInitOptions)));
    }).raised);
    const WindowOptions& held = options->options();
    EXPECT_EQ(held.systemChrome, 0) << "standard";
    EXPECT_EQ(held.type, 0);
    EXPECT_EQ(held.renderMode, 0);
    EXPECT_FALSE(held.transparent);
    EXPECT_TRUE(held.resizable);
    EXPECT_TRUE(held.maximizable);
    EXPECT_TRUE(held.minimizable);
    EXPECT_EQ(text(get(options->toAtom(), "systemChrome")), "standard");
    EXPECT_EQ(text(get(options->toAtom(), "renderMode")), "auto");
    EXPECT_EQ(text(get(options->toAtom(), "owner")), "null");
}

TEST_F(NativeWindowApiTest, OptionTextsMapToCodesAndOthersAreRefused)
{
    struct Case {
        const char* property;
        Atom value;
        const char* outcome;
    };
    const Case cases[] = {
        {"type", str("modal"), "lightweight"},
        {"type", str("utility"), "utility"},
        {"type", str("Modal"), "ArgumentError: Error #2004"},
        {"systemChrome", str("none"), "none"},
        {"systemChrome", str("utility"), "utility"},
        {"systemChrome", str("standard "), "ArgumentError: Error #2004"},
        {"renderMode", str("gpu"), "gpu"},
        {"renderMode", str("direct"), "direct"},
        {"renderMode", str("GPU"), "ArgumentError: Error #2004"},
        {"renderMode", razuvez::nullObjectAtom, "ArgumentError: Error #2004"},
        {"transparent", razuvez::trueAtom, "true"},
        {"resizable", razuvez::falseAtom, "false"},
    };
    for (const Case& c : cases) {
        Atom options = razuvez::undefinedAtom;
        ASSERT_FALSE(raised([&] { options = construct(classes::zephyl_display_NativeWindowInitOptions); }).raised);
        const std::string before = text(get(options, c.property));
        const RaisedError error = raised([&] { set(options, c.property, c.value); });
        EXPECT_EQ(error.raised ? error.text : text(get(options, c.property)), c.outcome) << c.property;
        if (error.raised) {
            EXPECT_EQ(text(get(options, c.property)), before) << c.property << ": a refused text changes nothing";
        }
    }
}

TEST_F(NativeWindowApiTest, TheFirstWindowShowsTheMainListAndTheConstructorsLaterOnesStayInert)
{
    DisplayList* main = showMainList();
    NativeWindowObject* first = nullptr;
    NativeWindowObject* second = nullptr;
    const RaisedError error = raised([&] {
        first = static_cast<NativeWindowObject*>(razuvez::atomObject(construct(
            classes::zephyl_display_NativeWindow, construct(classes::zephyl_display_NativeWindowInitOptions))));
        second = static_cast<NativeWindowObject*>(razuvez::atomObject(construct(
            classes::zephyl_display_NativeWindow, construct(classes::zephyl_display_NativeWindowInitOptions))));
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(core->initialWindow(), first);
    ASSERT_NE(first->stage(), nullptr);
    EXPECT_EQ(first->stage(), main->rootNode()->getScriptObject());
    EXPECT_NE(first->initOptions(), nullptr);
    EXPECT_EQ(second->stage(), nullptr);
    EXPECT_EQ(second->initOptions(), nullptr);
    EXPECT_EQ(displayListCount(), 1);
}

TEST_F(NativeWindowApiTest, TheFirstWindowKeepsAStageTheMainListShowsAlready)
{
    DisplayList* main = showMainList();
    razuvez::VmObject* stage = nullptr;
    NativeWindowObject* window = nullptr;
    const RaisedError error = raised([&] {
        stage = core->createStageObject(toplevel->codeContext(), main);
        window = static_cast<NativeWindowObject*>(razuvez::atomObject(construct(
            classes::zephyl_display_NativeWindow, construct(classes::zephyl_display_NativeWindowInitOptions))));
    });
    ASSERT_FALSE(error.raised) << error.text;
    EXPECT_EQ(window->stage(), stage);
    EXPECT_EQ(main->rootNode()->getScriptObject(), stage);
}

TEST_F(NativeWindowApiTest, AFurtherWindowIsCheckedBeforeItGetsAListOfItsOwn)
{
    showMainList();
    ASSERT_FALSE(raised([&] {
        construct(classes::zephyl_display_NativeWindow, construct(classes::zephyl_display_NativeWindowInitOptions));
    }).raised);
    struct Case {
        const char* what;
        int32_t playerRenderMode;
        const char* windowRenderMode;
        bool nullOptions;
        const char* sandbox;
        const char* raised;
    };
    const Case cases[] = {
        {"null options", CorePlayer::kRenderDirect, "auto", true, "application", "TypeError: Error #2007"},
        {"gpu beside direct", CorePlayer::kRenderDirect, "gpu", false, "application", "Error #1508"},
        {"direct beside gpu", CorePlayer::kRenderGpu, "direct", false, "application", "Error #1508"},
        {"without the window permission", CorePlayer::kRenderDirect, "cpu", false, "remote", "SecurityError: window"},
        {"cpu beside direct", CorePlayer::kRenderDirect, "cpu", false, "application", ""},
        {"gpu beside gpu", CorePlayer::kRenderGpu, "gpu", false, "application", ""},
    };
    for (const Case& c : cases) {
        player->setRenderMode(c.playerRenderMode);
        movie.sandbox = c.sandbox;
        const int32_t listsBefore = displayListCount();
        NativeWindowObject* window = nullptr;
        const std::string outcome = asMovie([&] {
            const Atom options = construct(classes::zephyl_display_NativeWindowInitOptions);
            set(options, "renderMode", str(c.windowRenderMode));
            window = static_cast<NativeWindowObject*>(razuvez::atomObject(construct(
                classes::zephyl_display_NativeWindow, construct(classes::zephyl_display_NativeWindowInitOptions))));
            auto* given = static_cast<NativeWindowInitOptionsObject*>(razuvez::atomObject(options));
            window->open(toplevel, c.nullOptions ? nullptr : given, false);
            return razuvez::undefinedAtom;
        });
        if (*c.raised) {
            if (std::string(c.raised) == "Error #1508") {
                // The player's texts name no class: the error's own class tells.
                const bool illegal = raisesOfClass(razuvez::Toplevel::kIllegalOperationErrorClass, [&] {
                    CodeContextScope scope(core, core->movieScriptEnv(&movie)->codeContext());
                    const Atom options = construct(classes::zephyl_display_NativeWindowInitOptions);
                    set(options, "renderMode", str(c.windowRenderMode));
                    window->open(toplevel, static_cast<NativeWindowInitOptionsObject*>(razuvez::atomObject(options)),
                                 false);
                });
                EXPECT_TRUE(illegal) << c.what;
            }
            EXPECT_NE(outcome.find(c.raised), std::string::npos) << c.what << ": " << outcome;
            EXPECT_EQ(displayListCount(), listsBefore) << c.what << ": no list for a refused window";
            EXPECT_EQ(window->stage(), nullptr) << c.what;
            continue;
        }
        EXPECT_EQ(outcome, "undefined") << c.what;
        EXPECT_EQ(displayListCount(), listsBefore + 1) << c.what;
        ASSERT_NE(window->stage(), nullptr) << c.what;
        EXPECT_NE(window->stage(), core->stage()) << c.what << ": a stage of its own";
        EXPECT_NE(core->initialWindow(), window) << c.what;
    }
}

TEST_F(NativeWindowApiTest, AFirstWindowWithoutOptionsKeepsItsStageButIsNotTheFirstWindow)
{
    DisplayList* main = showMainList();
    const RaisedError error =
        raised([&] { construct(classes::zephyl_display_NativeWindow, razuvez::nullObjectAtom); });
    EXPECT_EQ(error.text, "TypeError: Error #2007");
    EXPECT_EQ(core->initialWindow(), nullptr);
    EXPECT_NE(main->rootNode()->getScriptObject(), nullptr);
}

// The platform's windows as a factory makes them: each recorded with the
// view it shows, active and closing as the test says.
class RecordedWindow : public Window {
public:
    using Window::Window;
    bool isActive() override { return active; }
    bool isClosing() override { return closing; }
    void open(const WindowOptions& options) override
    {
        Window::open(options);
        opened = true;
    }

    bool active = false;
    bool closing = false;
    bool opened = false;
};

class WindowFactory : public ComponentFactory {
public:
    explicit WindowFactory(std::vector<RecordedWindow*>* made) : m_made(made) {}
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    Window* createNativeWindow(CorePlayer& player, View* view, WindowClosedCallback onClose) override
    {
        auto* window = new (player.gc()) RecordedWindow(&player, view, onClose);
        m_made->push_back(window);
        return window;
    }

private:
    std::vector<RecordedWindow*>* m_made;
};

class NativeWindowPlatformTest : public NativeWindowApiTest {
protected:
    void SetUp() override
    {
        NativeWindowApiTest::SetUp();
        player->setComponentFactory(new WindowFactory(&made));
        showMainList();
    }

    NativeWindowObject* open(bool isInitial, const char* type = "utility")
    {
        NativeWindowObject* window = nullptr;
        const std::string outcome = asMovie([&] {
            const Atom options = construct(classes::zephyl_display_NativeWindowInitOptions);
            set(options, "type", str(type));
            set(options, "systemChrome", str("utility"));
            window = static_cast<NativeWindowObject*>(razuvez::atomObject(construct(
                classes::zephyl_display_NativeWindow, construct(classes::zephyl_display_NativeWindowInitOptions))));
            if (!isInitial)
                window->open(toplevel, static_cast<NativeWindowInitOptionsObject*>(razuvez::atomObject(options)), false);
            return razuvez::undefinedAtom;
        });
        EXPECT_EQ(outcome, "undefined");
        hold(window);
        return window;
    }

    Atom application()
    {
        Atom argv[1] = {classOf(classes::zephyl_desktop_NativeApplication)};
        return razuvez::atomObject(argv[0])->construct(0, argv);
    }

    std::vector<RecordedWindow*> made;
};

// The first window and each later one get a platform window through the
// player's factory, opened with their options, whose closing their script
// objects are; a later one shows a display list of its own. A window the
// constructor makes once the first exists gets none: closed, never active.
TEST_F(NativeWindowPlatformTest, WindowsGetTheirPlatformWindowsThroughTheFactory)
{
    NativeWindowObject* first = open(true);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(first->platformWindow(), made[0]);
    EXPECT_TRUE(made[0]->opened);
    EXPECT_EQ(made[0]->scriptObject(), first);
    EXPECT_EQ(NativeWindowObject::shownIn(player->mainDisplayList()), first)
        << "made for the main list, though this player keeps no view of it for a window";

    NativeWindowObject* later = open(false, "modal");
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(later->platformWindow(), made[1]);
    EXPECT_EQ(made[1]->options().type, 3) << "the record keeps modal, which script reads as lightweight";
    EXPECT_EQ(made[1]->options().systemChrome, 2) << "utility";
    EXPECT_EQ(made[1]->scriptObject(), later);
    EXPECT_EQ(displayListCount(), 2);

    NativeWindowObject* inert = open(true);
    EXPECT_EQ(made.size(), 2u);
    EXPECT_FALSE(inert->hasPlatformWindow());
    EXPECT_TRUE(inert->isClosed());
    EXPECT_FALSE(inert->isActive());
}

// Where the platform has windows the application lists those not closed,
// the last display list's first, and answers the first active one in the
// lists' order (the newest list first).
TEST_F(NativeWindowPlatformTest, TheApplicationListsItsOpenWindowsAndFindsTheActiveOne)
{
    NativeWindowObject* first = open(true);
    NativeWindowObject* second = open(false);
    NativeWindowObject* third = open(false);
    const Atom app = application();
    EXPECT_EQ(text(get(app, "activeWindow")), "null");
    made[1]->active = true;
    EXPECT_EQ(get(app, "activeWindow"), second->toAtom());
    made[2]->active = true;
    EXPECT_EQ(get(app, "activeWindow"), third->toAtom()) << "the first in the lists' order, the newest first";
    auto* opened = razuvez::atomObject(get(app, "openedWindows"))->asArrayObject();
    ASSERT_EQ(opened->getLength(), 3u);
    EXPECT_EQ(opened->getByIndex(0), first->toAtom()) << "the last list's window comes first";
    EXPECT_EQ(opened->getByIndex(1), second->toAtom());
    EXPECT_EQ(opened->getByIndex(2), third->toAtom());
    made[2]->closing = true;
    EXPECT_EQ(razuvez::atomObject(get(app, "openedWindows"))->asArrayObject()->getLength(), 2u);
    EXPECT_EQ(text(call(app, "copy", {})), "false") << "the active window has no view";
}

// A phone of 750 by 1334 pixels whose top 40 rows the system keeps.
class NativeWindowScreenTest : public NativeWindowApiTest {
protected:
    void SetUp() override
    {
        NativeWindowApiTest::SetUp();
        host::Screen::install(&phone);
    }

    void TearDown() override
    {
        host::Screen::install(nullptr);
        NativeWindowApiTest::TearDown();
    }

    Atom screenClass() { return classOf(classes::zephyl_display_Screen); }

    Atom rect(double x, double y, double width, double height)
    {
        Atom argv[5] = {classOf(classes::zephyl_geom_Rectangle), core->atomFromDouble(x), core->atomFromDouble(y),
                        core->atomFromDouble(width), core->atomFromDouble(height)};
        return razuvez::atomObject(argv[0])->construct(4, argv);
    }

    host::Screen phone{{0, 750, 0, 1334}, {0, 750, 0, 1294}, 32};
};

TEST_F(NativeWindowScreenTest, TheMainScreenDescribesTheDevice)
{
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "mainScreen"), "bounds"); }),
              "(x=0, y=0, w=750, h=1334)");
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "mainScreen"), "visibleBounds"); }),
              "(x=0, y=0, w=750, h=1294)");
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "mainScreen"), "colorDepth"); }), "32");
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "screens"), "length"); }), "1");
    EXPECT_EQ(asMovie([&] {
                  const Atom screens = get(screenClass(), "screens");
                  return get(toplevel->getPublicProperty(screens, core->internCString("0")), "colorDepth");
              }),
              "32");
    EXPECT_EQ(asMovie([&] { return get(construct(classes::zephyl_display_Screen), "bounds"); }), "null")
        << "a screen script makes describes nothing";
}

TEST_F(NativeWindowScreenTest, AScreenIsListedForARectangleThatOverlapsIt)
{
    struct Case {
        double x, y, width, height;
        const char* count;
    };
    const Case cases[] = {
        {0, 0, 10, 10, "1"},
        {800, 0, 10, 10, "0"},
        {-10, 0, 10, 10, "0"},
        // Corners round to the nearest integer, halves to the even one.
        {-1, 0, 1.5, 10, "0"},
        {-1, 0, 2.5, 10, "1"},
    };
    for (const Case& c : cases) {
        const std::string count = asMovie([&] {
            return get(call(screenClass(), "getScreensForRectangle", {rect(c.x, c.y, c.width, c.height)}), "length");
        });
        EXPECT_EQ(count, c.count) << c.x << " " << c.y << " " << c.width << " " << c.height;
    }
    EXPECT_EQ(asMovie([&] { return call(screenClass(), "getScreensForRectangle", {razuvez::nullObjectAtom}); }),
              "TypeError: Error #2007");
}

// The process's own screen: the phone's 375 x 667 points at scale 2 with a
// 20 point status bar. Rectangles are in pixels throughout: one at the
// window's pixel size finds the screen, though it lies beyond its points.
TEST_F(NativeWindowScreenTest, TheDevicesScreenIsDescribedAndFoundInPixels)
{
    host::Screen::install(nullptr);
    host::DeviceProfile phoneProfile;
    host::DeviceProfile::install(&phoneProfile);
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "mainScreen"), "bounds"); }),
              "(x=0, y=0, w=750, h=1334)");
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "mainScreen"), "visibleBounds"); }),
              "(x=0, y=0, w=750, h=1294)");
    EXPECT_EQ(asMovie([&] { return get(get(screenClass(), "mainScreen"), "colorDepth"); }), "32");
    const struct {
        double x, y, width, height;
        const char* count;
    } cases[] = {
        {0, 0, 10, 10, "1"},
        {700, 1300, 10, 10, "1"},
        {0, 0, 750, 1334, "1"},
        {750, 0, 10, 10, "0"},
        {0, 1334, 10, 10, "0"},
    };
    for (const auto& c : cases) {
        const std::string count = asMovie([&] {
            return get(call(screenClass(), "getScreensForRectangle", {rect(c.x, c.y, c.width, c.height)}), "length");
        });
        EXPECT_EQ(count, c.count) << c.x << " " << c.y << " " << c.width << " " << c.height;
    }
    host::DeviceProfile::install(nullptr);
}

TEST_F(NativeWindowScreenTest, ScreensNeedTheSandboxsScreenPermission)
{
    movie.sandbox = "remote";
    for (const char* name : {"mainScreen", "screens"})
        EXPECT_EQ(asMovie([&] { return get(screenClass(), name); }), "SecurityError: screen") << name;
    EXPECT_EQ(asMovie([&] { return call(screenClass(), "getScreensForRectangle", {rect(0, 0, 1, 1)}); }),
              "SecurityError: screen");
}

} // namespace
} // namespace coreplayer::api
