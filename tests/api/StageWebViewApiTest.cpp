// StageWebView over a web view of the test's own that writes down what it is
// asked: the guard of every member, the null checks, the viewport's rounding
// and bounds, the stage moves, focus, the bitmap size check, the deferred
// teardown after dispose, the events of what the view tells, and the hidden
// sprite's key and focus handlers.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ApiIndices.h"
#include "api/events/EventObject.h"
#include "api/media/StageWebViewImplObject.h"
#include "api/media/StageWebViewObject.h"
#include "player/core/player/ComponentFactory.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/IntervalMgr.h"
#include "player/core/runtime/RuntimeHost.h"
#include "player/core/vm/CodeContextScope.h"
#include "player/core/vm/MovieScriptEnv.h"
#include "player/display/DisplayList.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "player/view/PlatformWebView.h"
#include "tests/api/MessageTexts.h"
#include "tests/api/SandboxCallerFixture.h"
#include "tests/api/SandboxedTreeFixture.h"

namespace coreplayer::api {
namespace {

using razuvez::Atom;

// Writes down each call; the test speaks for the engine through client().
class NotedWebView final : public PlatformWebView {
public:
    // Both references belong to the fixture: the notes outlive the view, and the live pointer is
    // set here and cleared by the destructor. A test can therefore tell whether the view still
    // exists without owning it.
    NotedWebView(CoreWebViewClient* client, std::vector<std::string>& notes, NotedWebView*& live)
        : PlatformWebView(client), m_notes(notes), m_live(live)
    {
        m_live = this;
    }
    ~NotedWebView() override { m_live = nullptr; }

    CoreWebViewClient* talk() const { return client(); }

    // The note is written before the base's dispose runs, so nothing of this object is touched
    // after that call returns.
    void dispose() override
    {
        m_notes.push_back("dispose");
        PlatformWebView::dispose();
    }
    void stop() override { m_notes.push_back("stop"); }
    void reload() override { m_notes.push_back("reload"); }
    std::string location() override { return shownLocation; }
    std::string title() override { return "a title"; }
    bool isHistoryBackEnabled() override { return true; }
    void historyBack() override { m_notes.push_back("back"); }
    bool isHistoryForwardEnabled() override { return false; }
    void historyForward() override { m_notes.push_back("forward"); }
    void loadURL(const std::string& url) override { m_notes.push_back("loadURL " + url); }
    void loadString(const std::string& text, const std::string& mimeType) override
    {
        m_notes.push_back("loadString " + text + " " + mimeType);
    }
    // The number is noted as it arrives. The focus test expects 1 for a call without a direction,
    // 2 for "top" and 3 for "bottom".
    void assignFocus(int32_t direction) override { m_notes.push_back("focus " + std::to_string(direction)); }
    // Notes the four edges, not a position and a size: a rectangle at 3, 4 that is 5 wide and 6
    // high is written as "viewPort 3 4 8 10".
    void viewPortChanged() override
    {
        const SRECT& r = viewPort();
        m_notes.push_back("viewPort " + std::to_string(r.xmin) + " " + std::to_string(r.ymin) + " "
                          + std::to_string(r.xmax) + " " + std::to_string(r.ymax));
    }
    void addToStage(DisplayList&) override { m_notes.push_back("addToStage"); }
    void removeFromStage(DisplayList&) override { m_notes.push_back("removeFromStage"); }
    void nativeFocusOut() override { m_notes.push_back("nativeFocusOut"); }
    bool drawViewPortToBitmapData(BitmapDataCore& bitmap) override
    {
        m_notes.push_back("draw " + std::to_string(bitmap.getWidth()) + "x" + std::to_string(bitmap.getHeight()));
        return true;
    }

    // Answers location() and thereby the location of a locationChange event. loadURL leaves it
    // alone, so a test that reads it sees this text whatever it asked to load.
    std::string shownLocation = "http://a.test/";

private:
    std::vector<std::string>& m_notes;
    NotedWebView*& m_live;
};

// Stands in for the platform's factory. With makes false it answers null for the web view, which
// is how a player without one is tried. It keeps no pointer to the view it makes; only the view
// itself reports through the live reference.
class WebViewFactory final : public ComponentFactory {
public:
    WebViewFactory(std::vector<std::string>& notes, NotedWebView*& live, bool makes)
        : m_notes(notes), m_live(live), m_makes(makes)
    {
    }
    DragManager* createDragManager(CorePlayer&) override { return nullptr; }
    PlatformWebView* createWebView(CorePlayer&, CoreWebViewClient* client) override
    {
        return m_makes ? new NotedWebView(client, m_notes, m_live) : nullptr;
    }

private:
    std::vector<std::string>& m_notes;
    NotedWebView*& m_live;
    bool m_makes;
};

class StageWebViewApiTest : public SandboxedTreeFixture {
protected:
    void SetUp() override
    {
        SandboxedTreeFixture::SetUp();
        texts.emplace(core);
        appHost = std::make_unique<RuntimeHost>("/nonexistent/app", "/nonexistent/storage");
        core->setAppHost(appHost.get());
        // The factory has to be in place before a test constructs a StageWebView, because the
        // notes and the live pointer are filled only by the view made here.
        player->setComponentFactory(new WebViewFactory(notes, live, true));
        showTree();
        movie->setSecurityContext(sandbox("app:/tree.swf"));
        list = movie->displayList();
        // The core may already have a stage object, and that one is used. Otherwise one is created
        // over the movie's display list and held, so that the tests have a stage to write to the
        // view's property.
        razuvez::VmObject* made = core->stage();
        stage = (made ? made : hold(core->createStageObject(treeCode(), list)))->toAtom();
        names[razuvez::atomObject(stage)] = "stage";
    }

    // Undoes SetUp's additions before the base takes its own part down. The core drops its pointer
    // to the app host while the host, a member of the fixture, still exists.
    void TearDown() override
    {
        core->setAppHost(nullptr);
        texts.reset();
        SandboxedTreeFixture::TearDown();
    }

    PlayerCodeContext* treeCode() { return core->movieScriptEnv(&movie->scriptSide())->codeContext(); }

    // What the body answers as text, or "#id" of what it raised; by the tree's code.
    std::string run(const std::function<Atom()>& body)
    {
        // The scope must cover the body, since the members under test run in the security context
        // of the code that calls them.
        CodeContextScope scope(core, treeCode());
        Atom value = razuvez::undefinedAtom;
        const RaisedError error = raised([&] { value = body(); });
        if (!error.raised)
            return text(value);
        // "Error #" is seven characters long, so the four digits start at at + 7. "Error: Error
        // #3731: This feature..." matches at 7, skipping the first "Error:", and gives "#3731". A
        // text without a number comes back whole.
        const size_t at = error.text.find("Error #");
        return at == std::string::npos ? error.text : "#" + error.text.substr(at + 7, 4);
    }
    std::string invoke(Atom target, const char* name, std::initializer_list<Atom> arguments)
    {
        return run([&] { return call(target, name, arguments); });
    }
    std::string read(Atom target, const char* name)
    {
        return run([&] { return get(target, name); });
    }
    // A setter that raises nothing answers "undefined", because the body returns that itself;
    // anything else is the error. Tests compare with "undefined" to say that the write was
    // accepted.
    std::string write(Atom target, const char* name, Atom value)
    {
        return run([&] {
            toplevel->setPublicProperty(target, core->internCString(name), value);
            return razuvez::undefinedAtom;
        });
    }

    Atom webView()
    {
        Atom made = razuvez::undefinedAtom;
        EXPECT_EQ(run([&] {
            razuvez::VmObject* webViewClass = toplevel->apiClass(classes::zephyl_media_StageWebView);
            // Slot 0 carries the class and is left out of the count given to construct, hence one
            // element and a count of 0. The other helpers that construct objects follow the same
            // rule.
            Atom argv[1] = {webViewClass->toAtom()};
            made = webViewClass->construct(0, argv);
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        hold(razuvez::atomObject(made));
        return made;
    }
    // An unchecked cast: the atom must be a StageWebView, as webView() returns it.
    StageWebViewObject* native(Atom view) { return static_cast<StageWebViewObject*>(razuvez::atomObject(view)); }

    Atom str(const char* value) { return core->internLatin1(value)->toAtom(); }
    Atom number(double value) { return core->atomFromDouble(value); }
    // Answers a null atom when the constructor raises, where bitmap() reports a failed
    // expectation. The object travels through lastMade because run() gives back only text.
    Atom rectangle(double x, double y, double width, double height)
    {
        return run([&] {
            razuvez::VmObject* rectClass = toplevel->apiClass(classes::zephyl_geom_Rectangle);
            Atom argv[5] = {rectClass->toAtom(), number(x), number(y), number(width), number(height)};
            lastMade = rectClass->construct(4, argv);
            return razuvez::undefinedAtom;
        }) == "undefined"
                   ? lastMade
                   : razuvez::nullObjectAtom;
    }
    Atom bitmap(int32_t width, int32_t height)
    {
        EXPECT_EQ(run([&] {
            razuvez::VmObject* bitmapClass = toplevel->apiClass(classes::zephyl_display_BitmapData);
            Atom argv[3] = {bitmapClass->toAtom(), razuvez::intAtom(width), razuvez::intAtom(height)};
            lastMade = bitmapClass->construct(2, argv);
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        return hold(razuvez::atomObject(lastMade))->toAtom();
    }

    // A new event of the API class, made by the tree's code.
    Atom newEventOf(uint32_t classId, std::initializer_list<Atom> arguments)
    {
        EXPECT_EQ(run([&] {
            razuvez::VmObject* eventClass = toplevel->apiClass(classId);
            // With the class in slot 0 there is room for seven arguments. The increment comes
            // before the store, so the first argument lands in slot 1 and argc ends as the count
            // without the class.
            Atom argv[8] = {eventClass->toAtom()};
            int32_t argc = 0;
            for (const Atom argument : arguments)
                argv[++argc] = argument;
            lastMade = eventClass->construct(argc, argv);
            return razuvez::undefinedAtom;
        }),
                  "undefined");
        return hold(razuvez::atomObject(lastMade))->toAtom();
    }
    // The arguments are type, bubbles, cancelable, character code and key code. The event has to
    // be cancelable, or a listener's preventDefault would leave isDefaultPrevented false and the
    // key test could not see it.
    Atom keyDown(uint32_t keyCode)
    {
        return newEventOf(classes::zephyl_events_KeyboardEvent,
                          {str("keyDown"), razuvez::trueAtom, razuvez::trueAtom, razuvez::intAtom(0),
                           number(keyCode)});
    }
    // Needs viewOnStage to be set first, and works only until the teardown after dispose, when
    // impl() becomes null.
    Atom sprite() { return native(viewOnStage)->impl()->toAtom(); }

    // Joins the notes and empties them, so each check sees only the calls made since the one
    // before. Tests also call it just to drop the notes of their preparation.
    std::string takeNotes()
    {
        std::string joined;
        for (const std::string& note : notes)
            joined += (joined.empty() ? "" : ", ") + note;
        notes.clear();
        return joined;
    }

    // The player's timers, as its frame loop runs them.
    void runTimers() { player->intervals().dispatchFrame(); }

    std::optional<MessageTexts> texts;
    std::unique_ptr<RuntimeHost> appHost;
    std::vector<std::string> notes;
    NotedWebView* live = nullptr;
    DisplayList* list = nullptr;
    Atom stage = razuvez::undefinedAtom;
    // Carries an object out of the body given to run(). Each helper that uses it overwrites it, so
    // the atom must be taken before the next one is made.
    Atom lastMade = razuvez::undefinedAtom;
    Atom viewOnStage = razuvez::undefinedAtom;
};

TEST_F(StageWebViewApiTest, ANullArgumentIsNamedBeforeTheGuardAndEveryMemberIsGuardedAfterDispose)
{
    const Atom view = webView();
    const Atom nil = razuvez::nullObjectAtom;
    EXPECT_EQ(invoke(view, "dispose", {}), "undefined");
    // The view is already disposed. Rows with a null argument must still get 2007, which shows
    // that the null check comes before the guard; rows with good arguments or none get past it and
    // meet 2004. A second dispose is refused like the rest.
    const struct {
        const char* member;
        std::vector<Atom> arguments;
        const char* raised;
    } calls[] = {
        {"loadURL", {nil}, "#2007"},
        {"loadString", {nil}, "#2007"},
        {"loadString", {str("x"), nil}, "#2007"},
        {"drawViewPortToBitmapData", {nil}, "#2007"},
        {"loadURL", {str("http://a.test/")}, "#2004"},
        {"loadString", {str("<p>")}, "#2004"},
        {"stop", {}, "#2004"},
        {"reload", {}, "#2004"},
        {"historyBack", {}, "#2004"},
        {"historyForward", {}, "#2004"},
        {"assignFocus", {}, "#2004"},
        {"dispose", {}, "#2004"},
    };
    for (const auto& c : calls) {
        // An initializer list cannot be built from a vector, so the call is picked by the number
        // of arguments. Two is the most this handles: a row with three would lose its third.
        std::initializer_list<Atom> none{};
        const std::string answer = c.arguments.empty() ? invoke(view, c.member, none)
                                   : c.arguments.size() == 1
                                       ? invoke(view, c.member, {c.arguments[0]})
                                       : invoke(view, c.member, {c.arguments[0], c.arguments[1]});
        EXPECT_EQ(answer, c.raised) << c.member;
    }
    for (const char* property : {"location", "title", "viewPort", "stage", "isHistoryBackEnabled",
                                 "isHistoryForwardEnabled", "mediaPlaybackRequiresUserAction"})
        EXPECT_EQ(read(view, property), "#2004") << property;
    // On a live view null is a valid viewport and clears it, so this 2004 can come only from the
    // guard.
    EXPECT_EQ(write(view, "viewPort", nil), "#2004");
}

TEST_F(StageWebViewApiTest, ContentWithoutTheHtmlPermissionMakesNoWebView)
{
    movie->setSecurityContext(sandbox("http://127.0.0.1/tree.swf"));
    const std::string answer = run([&] {
        razuvez::VmObject* webViewClass = toplevel->apiClass(classes::zephyl_media_StageWebView);
        Atom argv[1] = {webViewClass->toAtom()};
        return webViewClass->construct(0, argv);
    });
    // run() cuts a numbered error down to "#" and its digits, so an answer that begins with the
    // class name also shows that this error carries no number.
    EXPECT_EQ(answer.rfind("SecurityError", 0), 0u) << answer;
    // Only a view's constructor sets this pointer, so null here means that no native view is left
    // behind by the refused construction.
    EXPECT_EQ(live, nullptr);
}

TEST_F(StageWebViewApiTest, TheNullChecksNameTheirParameters)
{
    const Atom view = webView();
    const Atom nil = razuvez::nullObjectAtom;
    // Goes round run(), which would shorten the error to its number and lose the parameter's name.
    const auto message = [&](const char* member, std::initializer_list<Atom> arguments) {
        CodeContextScope scope(core, treeCode());
        return raised([&] { call(view, member, arguments); }).text;
    };
    EXPECT_NE(message("loadURL", {nil}).find("Parameter url must be non-null"), std::string::npos);
    EXPECT_NE(message("loadString", {nil}).find("Parameter text must be non-null"), std::string::npos);
    EXPECT_NE(message("loadString", {str("x"), nil}).find("Parameter mimeType must be non-null"), std::string::npos);
    EXPECT_NE(message("drawViewPortToBitmapData", {nil}).find("Parameter bitmap must be non-null"), std::string::npos);
    // This view is not on a stage, where a wrong direction such as "Top" is let pass, yet null is
    // refused. The null check therefore comes before the question whether the view is shown.
    EXPECT_NE(message("assignFocus", {nil}).find("Parameter direction must be non-null"), std::string::npos);
}

TEST_F(StageWebViewApiTest, AFactoryWithoutAViewLeavesEveryGuardedMemberRefused)
{
    // Replaces the fixture's factory before the view is constructed. Construction itself still
    // succeeds; the members then answer 2004 as if the view had been disposed, while isSupported,
    // a property of the class, stays true.
    player->setComponentFactory(new WebViewFactory(notes, live, false));
    const Atom view = webView();
    EXPECT_EQ(read(view, "location"), "#2004");
    EXPECT_EQ(invoke(view, "loadURL", {str("http://a.test/")}), "#2004");
    EXPECT_EQ(read(toplevel->apiClass(classes::zephyl_media_StageWebView)->toAtom(), "isSupported"), "true");
}

TEST_F(StageWebViewApiTest, TheViewportRoundsToEvenAndKeepsItsBounds)
{
    const Atom view = webView();
    // Halves go to the even neighbour: 0.5 becomes 0, 1.5 and 2.5 both become 2, 3.5 becomes 4.
    // The lower position limit is applied before rounding, since -8192.1 is refused although it
    // would round to the accepted -8192. A width of -0.4 rounds to 0 and passes, while -0.6 rounds
    // to -1 and gets 2004, as do NaN and infinity.
    const struct {
        double x, y, width, height;
        const char* answer;
        const char* readBack;
    } rows[] = {
        {0, 0, 8191.4, 10, "undefined", "(x=0, y=0, w=8191, h=10)"},
        {0, 0, 8192, 10, "#2006", nullptr},
        {0, 0, 10, 8192, "#2006", nullptr},
        {-8192, 0, 10, 10, "undefined", "(x=-8192, y=0, w=10, h=10)"},
        {-8192.5, 0, 10, 10, "#2006", nullptr},
        {8191, 8191, 1, 1, "undefined", "(x=8191, y=8191, w=1, h=1)"},
        {8191.5, 0, 1, 1, "#2006", nullptr},
        {0, -8192.1, 1, 1, "#2006", nullptr},
        {0, 0, -0.4, 5, "undefined", "(x=0, y=0, w=0, h=5)"},
        {0, 0, -0.6, 5, "#2004", nullptr},
        {0.5, 1.5, 2.5, 3.5, "undefined", "(x=0, y=2, w=2, h=4)"},
        {0, 0, std::nan(""), 5, "#2004", nullptr},
        {0, 0, 5, INFINITY, "#2004", nullptr},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(write(view, "viewPort", rectangle(r.x, r.y, r.width, r.height)), r.answer)
            << r.x << " " << r.y << " " << r.width << " " << r.height;
        // Refused rows have no text to read back, only the error's number.
        if (r.readBack)
            EXPECT_EQ(read(view, "viewPort"), r.readBack) << r.x << " " << r.width;
    }
    // One zero side is not enough to make the viewport empty: 0 by 5 is kept and reads back as a
    // rectangle.
    EXPECT_EQ(write(view, "viewPort", rectangle(0, 0, 0, 5)), "undefined");
    EXPECT_EQ(read(view, "viewPort"), "(x=0, y=0, w=0, h=5)");
    // Null and a 0 by 0 rectangle both clear the viewport. A real rectangle is written first each
    // time, so that there is something to clear and the null read back is not left from the
    // previous turn.
    for (const Atom empty : {razuvez::nullObjectAtom, rectangle(0, 0, 0, 0)}) {
        EXPECT_EQ(write(view, "viewPort", rectangle(1, 1, 1, 1)), "undefined");
        EXPECT_EQ(write(view, "viewPort", empty), "undefined");
        EXPECT_EQ(read(view, "viewPort"), "null");
    }
    // The same rectangle again tells the view nothing.
    takeNotes();
    EXPECT_EQ(write(view, "viewPort", rectangle(3, 4, 5, 6)), "undefined");
    // 3.2 rounds to 3, so the comparison with the current viewport happens after rounding and the
    // view hears of one change, not two.
    EXPECT_EQ(write(view, "viewPort", rectangle(3.2, 4, 5, 6)), "undefined");
    EXPECT_EQ(takeNotes(), "viewPort 3 4 8 10");
}

TEST_F(StageWebViewApiTest, TheStageSetterMovesTheSpriteAndTellsTheView)
{
    const Atom view = webView();
    takeNotes();
    // The view starts off stage, so null changes nothing and must not be told as a removal. The
    // repeated writes further down check the same for a stage already set and for one already
    // left.
    EXPECT_EQ(write(view, "stage", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(takeNotes(), "");
    EXPECT_EQ(write(view, "stage", stage), "undefined");
    EXPECT_EQ(takeNotes(), "addToStage");
    EXPECT_EQ(read(view, "stage"), text(stage));
    // Kept in a local so that the same sprite can be asked again after the removal: it has the
    // view as its owner while on stage and none once it is off.
    StageWebViewImplObject* impl = native(view)->impl();
    EXPECT_EQ(impl->owner(), native(view));
    EXPECT_EQ(impl->broadcastDisplayList(), list);
    EXPECT_EQ(write(view, "stage", stage), "undefined");
    EXPECT_EQ(takeNotes(), "");
    EXPECT_EQ(write(view, "stage", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(takeNotes(), "removeFromStage");
    EXPECT_EQ(read(view, "stage"), "null");
    EXPECT_EQ(impl->owner(), nullptr);
    EXPECT_EQ(write(view, "stage", razuvez::nullObjectAtom), "undefined");
    EXPECT_EQ(takeNotes(), "");
}

TEST_F(StageWebViewApiTest, FocusIsAssignedOnlyToAShownViewWithOneOfTheThreeDirections)
{
    const Atom view = webView();
    takeNotes();
    // Off stage the direction is not looked at.
    EXPECT_EQ(invoke(view, "assignFocus", {str("Top")}), "undefined");
    EXPECT_EQ(write(view, "stage", stage), "undefined");
    EXPECT_EQ(invoke(view, "assignFocus", {str("Top")}), "undefined");
    // On stage with a height of 0 the view still does not count as shown, so the wrong direction
    // passes here as well. Only the 10 by 10 viewport below brings the check into play.
    EXPECT_EQ(write(view, "viewPort", rectangle(0, 0, 10, 0)), "undefined");
    EXPECT_EQ(invoke(view, "assignFocus", {str("Top")}), "undefined");
    EXPECT_EQ(write(view, "viewPort", rectangle(0, 0, 10, 10)), "undefined");
    takeNotes();
    // Directions are matched with their case: "Top" is refused where "top" is accepted. The
    // refused call leaves no note, so the list below starts with the call without an argument.
    EXPECT_EQ(invoke(view, "assignFocus", {str("Top")}), "#2004");
    EXPECT_EQ(invoke(view, "assignFocus", {}), "undefined");
    EXPECT_EQ(invoke(view, "assignFocus", {str("top")}), "undefined");
    EXPECT_EQ(invoke(view, "assignFocus", {str("bottom")}), "undefined");
    EXPECT_EQ(takeNotes(), "focus 1, focus 2, focus 3");
}

TEST_F(StageWebViewApiTest, TheBitmapMustBeTheViewportsSizeAndStringsDefaultToHtml)
{
    const Atom view = webView();
    // The position of 5, 5 plays no part in the size check; only the 4 by 3 counts. The two
    // bitmaps that are wrong in one side each are refused before the view is asked, so a single
    // draw is noted.
    EXPECT_EQ(write(view, "viewPort", rectangle(5, 5, 4, 3)), "undefined");
    takeNotes();
    EXPECT_EQ(invoke(view, "drawViewPortToBitmapData", {bitmap(5, 3)}), "#2004");
    EXPECT_EQ(invoke(view, "drawViewPortToBitmapData", {bitmap(4, 4)}), "#2004");
    EXPECT_EQ(invoke(view, "drawViewPortToBitmapData", {bitmap(4, 3)}), "undefined");
    EXPECT_EQ(invoke(view, "loadString", {str("<p>hi</p>")}), "undefined");
    EXPECT_EQ(invoke(view, "loadString", {str("plain"), str("text/plain")}), "undefined");
    EXPECT_EQ(invoke(view, "loadURL", {str("http://a.test/x")}), "undefined");
    EXPECT_EQ(takeNotes(), "draw 4x3, loadString <p>hi</p> text/html, loadString plain text/plain, "
                           "loadURL http://a.test/x");
    // Still the view's own answer, not the address just loaded: the property asks the view each
    // time and does not remember the last loadURL.
    EXPECT_EQ(read(view, "location"), "http://a.test/");
    EXPECT_EQ(read(view, "title"), "a title");
    EXPECT_EQ(read(view, "mediaPlaybackRequiresUserAction"), "true");
}

TEST_F(StageWebViewApiTest, WhatTheViewTellsArrivesAsEventsUntilDispose)
{
    const Atom view = webView();
    std::vector<std::string> heard;
    // One listener per type writes its event as a line, adding only the properties that this type
    // has, so the whole exchange can be compared as one list in the order of arrival.
    for (const char* type : {"locationChanging", "locationChange", "complete", "error", "focusIn", "focusOut"})
        add(view, type, listener(type, [&](EventObject* e) {
            const Atom event = e->toAtom();
            std::string line = text(get(event, "type"));
            if (line.rfind("location", 0) == 0)
                line += " " + text(get(event, "location")) + " " + text(get(event, "cancelable"));
            if (line == "error")
                line += " " + text(get(event, "errorID")) + " " + text(get(event, "text"));
            if (line.rfind("focus", 0) == 0)
                line += " " + text(get(event, "direction"));
            if (line == "locationChanging http://no.test/ true")
                EventObject::preventDefault(e, nullptr);
            heard.push_back(line);
        }));
    CoreWebViewClient* client = live->talk();
    // The answer tells the engine whether a listener prevented the change: false lets it go on,
    // true stops it.
    EXPECT_FALSE(client->dispatchLocationChanging("http://b.test/"));
    EXPECT_TRUE(client->dispatchLocationChanging("http://no.test/"));
    client->dispatchLocationChange();
    client->dispatchComplete();
    // An id of 0 reaches the script as 3228, while 3229 in the next call is passed on as it is.
    client->dispatchError("went wrong", 0);
    client->dispatchError("The protocol is not supported.: tel:1", 3229);
    client->dispatchFocusIn(CoreWebViewClient::kTop);
    client->dispatchFocusOut(CoreWebViewClient::kBottom);
    EXPECT_EQ(heard, (std::vector<std::string>{"locationChanging http://b.test/ true",
                                               "locationChanging http://no.test/ true",
                                               "locationChange http://a.test/ false", "complete", "error 3228 went wrong",
                                               "error 3229 The protocol is not supported.: tel:1", "focusIn top",
                                               "focusOut bottom"}));
    heard.clear();
    // The timers are not run after this, so the native view and its client still exist and can be
    // called. The address that was prevented above now answers false, because no listener hears
    // the event any more.
    EXPECT_EQ(invoke(view, "dispose", {}), "undefined");
    EXPECT_FALSE(client->dispatchLocationChanging("http://no.test/"));
    client->dispatchComplete();
    EXPECT_TRUE(heard.empty());
}

TEST_F(StageWebViewApiTest, DisposeEndsTheViewOnALaterTurnOfTheTimers)
{
    const Atom view = webView();
    EXPECT_EQ(write(view, "stage", stage), "undefined");
    takeNotes();
    // The script's side closes at once, as the 2004 on the next line shows, but the native view is
    // told nothing until the timers run.
    EXPECT_EQ(invoke(view, "dispose", {}), "undefined");
    EXPECT_EQ(read(view, "location"), "#2004");
    EXPECT_EQ(takeNotes(), "");
    // Fatal if it fails, because the checks after the timers mean something only if the view was
    // still alive before them.
    ASSERT_NE(live, nullptr);
    runTimers();
    // The view leaves the stage before it is disposed. By the end of this turn it is deleted too,
    // and the script object has let go of both the view and the sprite.
    EXPECT_EQ(takeNotes(), "removeFromStage, dispose");
    EXPECT_EQ(live, nullptr);
    EXPECT_EQ(native(view)->platformView(), nullptr);
    EXPECT_EQ(native(view)->impl(), nullptr);
    // A second turn finds nothing left to do: the teardown runs once.
    runTimers();
    EXPECT_EQ(takeNotes(), "");
}

// The hidden sprite's own listeners: the device keys go on to the stage,
// whose prevention reaches the original; tab keeps the focus; the focus
// leaving for one of the sprite's children comes back without the native
// view hearing of it.
TEST_F(StageWebViewApiTest, TheDeviceKeysReachTheStageAndItsPreventionPreventsTheOriginal)
{
    viewOnStage = webView();
    ASSERT_EQ(write(viewOnStage, "stage", stage), "undefined");
    bool refuse = false;
    std::vector<std::string> heard;
    add(stage, "keyDown", listener("stage", [&](EventObject* e) {
        heard.push_back("stage " + text(get(e->toAtom(), "keyCode")));
        if (refuse)
            EventObject::preventDefault(e, nullptr);
    }));
    // Key 65 is an ordinary key. The stage's listener is set to refuse it, yet hears nothing and
    // the event stays unprevented, so only the device keys are passed on. That event bubbles as
    // well, so its silence also shows that bubbling alone does not carry a key from the sprite to
    // the stage.
    const struct {
        uint32_t keyCode;
        bool refused;
        const char* stageHears;
        const char* prevented;
    } keys[] = {
        {16777238, false, "stage 16777238", "false"}, // BACK
        {16777238, true, "stage 16777238", "true"},
        {16777234, true, "stage 16777234", "true"},  // MENU
        {16777247, false, "stage 16777247", "false"}, // SEARCH
        {65, true, "", "false"},
    };
    for (const auto& k : keys) {
        heard.clear();
        refuse = k.refused;
        // A fresh event for each row, since an event once prevented stays so and would spoil the
        // next answer.
        const Atom e = keyDown(k.keyCode);
        run([&] { return call(sprite(), "dispatchEvent", {e}); });
        EXPECT_EQ(heard.empty() ? "" : heard.front(), std::string(k.stageHears)) << k.keyCode;
        EXPECT_EQ(invoke(e, "isDefaultPrevented", {}), k.prevented) << k.keyCode;
    }
}

TEST_F(StageWebViewApiTest, TabKeepsTheFocusAndOnlyAFocusLeavingTheSpriteReachesTheNativeView)
{
    viewOnStage = webView();
    ASSERT_EQ(write(viewOnStage, "stage", stage), "undefined");
    const Atom impl = sprite();
    // The third argument makes the event cancelable. Without it the sprite's preventDefault would
    // have no effect and the check below would fail.
    const Atom tab = newEventOf(classes::zephyl_events_FocusEvent,
                                {str("keyFocusChange"), razuvez::trueAtom, razuvez::trueAtom});
    run([&] { return call(impl, "dispatchEvent", {tab}); });
    EXPECT_EQ(invoke(tab, "isDefaultPrevented", {}), "true");

    // The helper builds an object of whatever class it is given, here a plain sprite without
    // arguments.
    const Atom child = newEventOf(classes::zephyl_display_Sprite, {});
    ASSERT_EQ(invoke(impl, "addChild", {child}), text(child));
    // The sprite's own listener runs first; one added after it still hears.
    std::vector<std::string> after;
    add(impl, "focusOut", listener("after", [&](EventObject*) { after.push_back("after"); }));
    takeNotes();
    // The last argument is the object that receives the focus, and it decides the case: a child of
    // the sprite here, an object outside it below. This event is not cancelable, so the sprite
    // cannot prevent the loss and has to take the focus back, which the list's focus node
    // confirms.
    const Atom toChild = newEventOf(classes::zephyl_events_FocusEvent,
                                    {str("focusOut"), razuvez::trueAtom, razuvez::falseAtom, child});
    run([&] { return call(impl, "dispatchEvent", {toChild}); });
    EXPECT_EQ(takeNotes(), "");
    // The stage's focus getter hides the overlay sprites; the list shows it.
    EXPECT_EQ(list->focusNode(), native(viewOnStage)->impl()->displayNode());
    const Atom elsewhere = newEventOf(classes::zephyl_events_FocusEvent,
                                      {str("focusOut"), razuvez::trueAtom, razuvez::falseAtom, atomOf(a)});
    run([&] { return call(impl, "dispatchEvent", {elsewhere}); });
    EXPECT_EQ(takeNotes(), "nativeFocusOut");
    // Once for each focusOut: taking the focus back does not stop the event for listeners added
    // later.
    EXPECT_EQ(after.size(), 2u);
}

// A worker's player shows no web view.
class WorkerStageWebViewApiTest : public OnWorkerPlayer<SandboxCallerFixture> {};

TEST_F(WorkerStageWebViewApiTest, AWorkerGetsNoWebView)
{
    // The caller is in the application sandbox, so the refusal comes from the worker's player and
    // not from a missing permission.
    SecurityContext* app = sandbox("app:/worker.swf", kSandboxApplication);
    std::string error;
    constructAs(app, classes::zephyl_media_StageWebView, {}, &error);
    EXPECT_EQ(error, "Error: Error #3731: This feature is not available within this context.");
    // The same property reads "true" in the main player even when its factory makes no view, so
    // the answer depends on the context and not on the factory.
    EXPECT_EQ(getAs(app, apiClassAtom(classes::zephyl_media_StageWebView), "isSupported"), "false");
}

} // namespace
} // namespace coreplayer::api
