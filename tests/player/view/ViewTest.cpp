/*
 * Checks how a View works with its client, its mouse listeners and its display context, using
 * small fakes that write down what the view asks of them. The fakes record into vectors or
 * counters owned by the test or its fixture, so the record can outlive the fake and shows the
 * order of calls across several objects. A View takes its client by unique_ptr, so tests that need
 * the client later keep a raw pointer or reference to it from before the hand-over. Tests that
 * need a player use a fixture, while the others build the View with null for both arguments.
 */
#include <gtest/gtest.h>

#include "player/core/PlayerFixture.h"
#include "player/core/player/DisplayContext.h"
#include "player/view/NullViewClient.h"
#include "player/render/surface/PlatformBitmap.h"
#include "player/view/View.h"
#include "vm/gc/SpinLock.h"

using namespace coreplayer;

namespace {

// A client with a window: it counts the orientation queries and records
// the input-method modes it is set to.
class WindowClient : public NullViewClient {
public:
    // The query counter belongs to the test, so it keeps adding up when one client replaces
    // another.
    WindowClient(View* view, std::vector<std::string> orientations, int* queries)
        : NullViewClient(view), m_orientations(std::move(orientations)), m_queries(queries)
    {
    }

    std::vector<std::string> getSupportedOrientations() override
    {
        ++*m_queries;
        return m_orientations;
    }
    bool isFullScreen() override { return m_fullScreen; }
    void setFullScreen(bool on, bool interactive) override
    {
        // Read before the switch takes effect, so each entry tells whether the view had marked
        // itself as changing at the moment it called the client.
        changingSeen.push_back(view()->changingFullScreen());
        m_fullScreen = on;
        setFullScreenInteractiveFlag(interactive);
    }
    // The base class's answers, not the default client's.
    bool isFullScreenInteractive() override { return ViewClient::isFullScreenInteractive(); }
    void resetImeForContent(int32_t version) override { ViewClient::resetImeForContent(version); }
    void resetIme() override { ViewClient::resetIme(); }
    bool setImeMode(bool on) override
    {
        // The base class's reset methods end up here, so this list shows which mode each reset
        // chose.
        imeModes.push_back(on);
        return true;
    }

    std::vector<bool> imeModes;
    std::vector<bool> changingSeen;

private:
    std::vector<std::string> m_orientations;
    int* m_queries;
    bool m_fullScreen = false;
};

} // namespace

// With no client given, view.client() still works and points back to the view, so callers need no
// null check. The checks after each refused setter show that the refusal also left the reported
// value alone.
TEST(View, WithoutAPlatformClientReportsTextInputAndRefusesTheWindow)
{
    View view(nullptr, nullptr);
    EXPECT_EQ(view.client().view(), &view);
    EXPECT_TRUE(view.isTextInputEnabled());
    EXPECT_FALSE(view.setTextInputEnabled(false));
    EXPECT_TRUE(view.isTextInputEnabled());
    EXPECT_EQ(view.getImeConversionMode(), "UNKNOWN");
    EXPECT_FALSE(view.setImeConversionMode("ALPHANUMERIC_FULL"));
    EXPECT_EQ(view.getImeConversionMode(), "UNKNOWN");
    EXPECT_FALSE(view.isFullScreen());
    EXPECT_FALSE(view.isFullScreenInteractive());
    EXPECT_FALSE(view.client().softKeyboardSupported());
    EXPECT_FALSE(view.raiseSoftKeyboard());
    EXPECT_FALSE(view.client().canPaint());
    EXPECT_FALSE(view.onPlayerStarted());
    EXPECT_EQ(view.client().createDisplayContext(1, 0, SRECT(), SRECT()), nullptr);
    EXPECT_TRUE(view.supportedOrientations().empty());

    // The size queries leave the caller's rectangle as it was.
    SRECT content;
    view.getWindowContentPixelSize(content);
    // SRECT lists xmin, xmax, ymin, ymax. The factors of 2.0 would make this 200 by 100 if they
    // were applied, so finding 100 and 50 afterwards shows the rectangle was not touched.
    SRECT scaled{0, 100, 0, 50};
    view.getScaledContentPixelSize(scaled, 2.0, 2.0);
    EXPECT_TRUE(content.isEmpty());
    EXPECT_EQ(scaled.xmax, 100);
    EXPECT_EQ(scaled.ymax, 50);
}

TEST(View, FullScreenIsInteractiveOnlyWhenTheClientIsInFullScreen)
{
    struct Case {
        bool fullScreen;
        bool interactive;
        bool expected;
    };
    // The full truth table: the interactive flag alone, as in {false, true}, must not make the
    // view report interactive full screen.
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        View view(nullptr, nullptr);
        int queries = 0;
        auto client = std::make_unique<WindowClient>(&view, std::vector<std::string>{}, &queries);
        // Called on the client directly, before it is installed, so the case tests only how the
        // view reads the state and not its own switching.
        client->setFullScreen(c.fullScreen, c.interactive);
        view.setViewClient(std::move(client));
        EXPECT_EQ(view.isFullScreenInteractive(), c.expected) << c.fullScreen << c.interactive;
    }
}

// Version 5 asks for the mode to be on and version 6 for it to be off, which pins the boundary
// between them. The third entry comes from the view's own reset, which asks for off here, where
// the view has no player.
TEST(View, ImeResetsAskForModeByContentVersion)
{
    View view(nullptr, nullptr);
    int queries = 0;
    auto owned = std::make_unique<WindowClient>(&view, std::vector<std::string>{}, &queries);
    WindowClient* client = owned.get();
    view.setViewClient(std::move(owned));

    client->resetImeForContent(5);
    client->resetImeForContent(6);
    view.resetIme();
    EXPECT_EQ(client->imeModes, (std::vector<bool>{true, false, false}));
}

TEST(View, OrientationListIsAskedOncePerClient)
{
    // Each step either asks the view for its orientations or installs a
    // new client; the expected count is the queries the clients saw.
    struct Step {
        bool install;
        int expectedQueries;
    };
    // The view keeps the list after the first query and drops it when a client is installed.
    // Asking twice after the first install leaves the count at 1, and the next install adds
    // nothing until the view is asked again, giving 2. Two installs in a row still cost a single
    // query, so the last step expects 3.
    const Step steps[] = {{true, 0},  {false, 1}, {false, 1}, {true, 1}, {false, 2},
                          {false, 2}, {true, 2},  {true, 2},  {false, 3}};
    View view(nullptr, nullptr);
    int queries = 0;
    const std::vector<std::string> orientations{"default", "rotatedLeft"};
    for (size_t i = 0; i < std::size(steps); ++i) {
        if (steps[i].install)
            view.setViewClient(std::make_unique<WindowClient>(&view, orientations, &queries));
        else
            EXPECT_EQ(view.supportedOrientations(), orientations) << "step " << i;
        EXPECT_EQ(queries, steps[i].expectedQueries) << "step " << i;
    }
}

TEST(View, InstallingNoClientBringsTheDefaultBack)
{
    View view(nullptr, nullptr);
    int queries = 0;
    view.setViewClient(std::make_unique<WindowClient>(&view, std::vector<std::string>{"default"}, &queries));
    // This query makes the view hold a list of one entry, so the empty list after the client is
    // removed proves that the old answer was dropped with it.
    EXPECT_EQ(view.supportedOrientations().size(), 1u);
    view.setViewClient(nullptr);
    EXPECT_EQ(view.getImeConversionMode(), "UNKNOWN");
    EXPECT_TRUE(view.supportedOrientations().empty());
}

namespace {

// Notes each call it gets under its name; swallows the kinds it is given.
class NotingListener : public View::EventListener {
public:
    NotingListener(const char* name, std::vector<std::string>& notes, std::string swallowed = "")
        : m_name(name), m_notes(notes), m_swallowed(std::move(swallowed))
    {
    }
    bool onMouseDown(View&, int32_t, int32_t) override { return note("down"); }
    bool onMouseMove(View&, int32_t, int32_t) override { return note("move"); }
    bool onMouseUp(View&, int32_t, int32_t) override { return note("up"); }

private:
    bool note(const std::string& kind)
    {
        m_notes.push_back(m_name + " " + kind);
        return kind == m_swallowed;
    }
    std::string m_name;
    // A reference to the test's vector: two listeners sharing it write into one sequence, which is
    // what makes their relative order visible.
    std::vector<std::string>& m_notes;
    std::string m_swallowed;
};

} // namespace

// The first listener swallows only the press, so "second down" is absent while move and up reach
// both in the order they were added. The press still returns false, so a listener swallowing it
// does not show in the return value.
TEST(View, ListenersSeeTheMouseInTheirOrderUntilOneSwallowsIt)
{
    View view(nullptr, nullptr);
    std::vector<std::string> notes;
    NotingListener first("first", notes, "down");
    NotingListener second("second", notes);
    view.addEventListener(&first);
    view.addEventListener(&second);
    EXPECT_FALSE(view.handleMouseDown(1, 2, 1));
    EXPECT_FALSE(view.handleMouseMove(1, 2, true, false));
    EXPECT_FALSE(view.handleMouseUp(1, 2, 1));
    EXPECT_EQ(notes, (std::vector<std::string>{"first down", "first move", "second move", "first up", "second up"}));
    notes.clear();
    view.removeEventListener(&first);
    EXPECT_FALSE(view.handleMouseDown(1, 2, 1)) << "without a display list nothing takes it";
    EXPECT_EQ(notes, std::vector<std::string>{"second down"});
    // The view is given plain pointers to listeners on the stack, which are destroyed before the
    // view because they were declared after it. Taking them out first keeps the view from holding
    // a dangling pointer.
    view.removeEventListener(&second);
}

namespace {

// Notes whether the player's user event was active when the view asked it.
class UserEventListener : public View::EventListener {
public:
    explicit UserEventListener(CorePlayer& player) : m_player(player) {}
    bool onMouseDown(View&, int32_t, int32_t) override { return note("down"); }
    bool onMouseUp(View&, int32_t, int32_t) override { return note("up"); }
    std::vector<std::string> notes;

private:
    bool note(const char* kind)
    {
        // The flag is sampled during the callback, since by the time the handler returns the view
        // may have put it back.
        notes.push_back(std::string(kind) + (m_player.userActions().userEventActive ? " user" : " -"));
        return false;
    }
    CorePlayer& m_player;
};

class ViewUserEventTest : public PlayerFixture {};

} // namespace

// The press sees the flag off and the release sees it on. After the first release the flag is off
// again, and after the second, which began with it on, it stays on, so the handler restores the
// earlier value and does not simply clear it.
TEST_F(ViewUserEventTest, OnlyTheReleaseActsForTheUserAndItLeavesTheStateAsItFoundIt)
{
    View view(player, nullptr);
    UserEventListener listener(*player);
    view.addEventListener(&listener);
    view.handleMouseDown(1, 2, 1);
    view.handleMouseUp(1, 2, 1);
    EXPECT_FALSE(player->userActions().userEventActive);
    player->userActions().userEventActive = true;
    view.handleMouseUp(1, 2, 1);
    EXPECT_TRUE(player->userActions().userEventActive) << "an outer user event stays active";
    EXPECT_EQ(listener.notes, (std::vector<std::string>{"down -", "up user", "up user"}));
    view.removeEventListener(&listener);
}

TEST(View, SwitchingFullScreenAsksTheClientWhileMarkedAsChanging)
{
    View view(nullptr, nullptr);
    int queries = 0;
    auto owned = std::make_unique<WindowClient>(&view, std::vector<std::string>{}, &queries);
    WindowClient* client = owned.get();
    view.setViewClient(std::move(owned));
    view.setFullScreen(true, true);
    EXPECT_TRUE(view.isFullScreenInteractive());
    view.setFullScreen(false, false);
    EXPECT_FALSE(view.isFullScreen());
    // One entry for entering and one for leaving: both calls came while the view was marked as
    // changing, and the mark is gone once the switch is over.
    EXPECT_EQ(client->changingSeen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(view.changingFullScreen());
}

namespace {

TVgc::SpinLock g_journalSurfaceLock;

class JournalSurface : public PlatformBitmap {
public:
    JournalSurface(int32_t width, int32_t height) : PlatformBitmap(g_journalSurfaceLock, width, height, 5, 0) {}
    bool isValid() const override { return true; }
};

// A context that notes its end in the journal it shares with its client.
class JournalContext : public DisplayContext {
public:
    // Width and height are the differences of the edges, so {0, 320, 0, 480} gives a surface of
    // 320 by 480.
    JournalContext(std::vector<std::string>& journal, const SRECT& size)
        : m_journal(journal), m_surface(size.xmax - size.xmin, size.ymax - size.ymin)
    {
    }
    ~JournalContext() override { m_journal.push_back("context goes"); }
    PlatformBitmap* surface() override { return &m_surface; }

protected:
    int32_t bitmapWidth() override { return m_surface.width(); }
    int32_t bitmapHeight() override { return m_surface.height(); }
    bool viewIsFullScreen() override { return false; }
    void viewPixelSize(int32_t* width, int32_t* height) override {}
    SRECT fullScreenContentRect() override { return SRECT(); }

private:
    // Written to from the destructor, so the journal has to outlive the context.
    std::vector<std::string>& m_journal;
    JournalSurface m_surface;
};

// A client that draws into a display area the test sets: it notes every
// context asked of it (kind, mode, size and pixel size) and makes one of the
// kinds it is given.
class DrawingClient : public NullViewClient {
public:
    DrawingClient(View* view, std::vector<std::string>& journal) : NullViewClient(view), m_journal(journal) {}
    ~DrawingClient() override { m_journal.push_back("client goes"); }

    bool isFullScreen() override { return fullScreen; }
    bool canPaint() override { return paints; }
    bool paintFinished() override { return finished; }
    void getDisplayPixelSize(SRECT& out) override
    {
        // An empty area leaves the caller's rectangle as it was instead of overwriting it.
        if (!area.isEmpty())
            out = area;
    }
    std::unique_ptr<DisplayContext> createDisplayContext(int32_t kind, uint32_t mode, const SRECT& size,
                                                         const SRECT& pixels) override
    {
        // Noted before the decision below, so refused requests appear in the journal too. The size
        // is written as edge differences, the pixel size as its xmax and ymax alone.
        m_journal.push_back("kind " + std::to_string(kind) + " mode " + std::to_string(mode) + " " +
                            std::to_string(size.xmax - size.xmin) + "x" + std::to_string(size.ymax - size.ymin) +
                            " pixels " + std::to_string(pixels.xmax) + "x" + std::to_string(pixels.ymax));
        // With makes at 0, a request for kind 1 gets null and one for kind 0 gets a context. kNone
        // equals neither of these kinds, so both are refused.
        if (kind != makes && makes != kBoth)
            return nullptr;
        return std::make_unique<JournalContext>(m_journal, size);
    }

    // Both markers are negative to stay clear of the kinds 0 and 1 that the view asks for.
    static constexpr int32_t kBoth = -1;
    static constexpr int32_t kNone = -2;
    SRECT area{0, 320, 0, 480};
    bool fullScreen = false;
    bool paints = true;
    bool finished = true;
    int32_t makes = kBoth;

private:
    std::vector<std::string>& m_journal;
};

// The player's stage view is 750 x 1334 device pixels.
class PixelSizedPlayer : public CorePlayer {
public:
    using CorePlayer::CorePlayer;
    // The height sits in the upper 32 bits and the width in the lower. The cast must come before
    // the shift, because shifting a 32-bit int by 32 is undefined.
    uint64_t viewPixelSize() const override { return uint64_t(1334) << 32 | 750; }
};

class ViewDisplayContextTest : public PlayerFixture {
protected:
    CorePlayer* makePlayer() override { return new PixelSizedPlayer(globals.get(), gc, nullptr); }

    // The view owns the client afterwards, so the returned reference is good only until the view
    // gets another client or is destroyed.
    DrawingClient& install(View& view)
    {
        auto owned = std::make_unique<DrawingClient>(&view, journal);
        DrawingClient* client = owned.get();
        view.setViewClient(std::move(owned));
        return *client;
    }

    // As a fixture member it outlives the views local to a test body, whose clients and contexts
    // still write to it while being destroyed.
    std::vector<std::string> journal;
};

} // namespace

TEST_F(ViewDisplayContextTest, TheRenderModeDecidesWhetherAHardwareContextIsAskedForFirst)
{
    using Journal = std::vector<std::string>;
    struct Case {
        const char* name;
        int32_t mode;
        bool fullScreen;
        int32_t makes;
        Journal asked;
    };
    // Auto asks for kind 0 in a window but for kind 1 in full screen, where the pixel size comes
    // from the player's 750 by 1334 and not from the client's area. Gpu reaches the client as mode
    // 3, the same as direct. In the last case kind 1 is refused, so the view falls back to kind 0
    // with the mode unchanged.
    const Case cases[] = {
        {"auto", CorePlayer::kRenderAuto, false, DrawingClient::kBoth, {"kind 0 mode 0 320x480 pixels 320x480"}},
        {"auto in full screen", CorePlayer::kRenderAuto, true, DrawingClient::kBoth,
         {"kind 1 mode 0 320x480 pixels 750x1334"}},
        {"cpu", CorePlayer::kRenderCpu, false, DrawingClient::kBoth, {"kind 0 mode 1 320x480 pixels 320x480"}},
        {"gpu asks as direct", CorePlayer::kRenderGpu, false, DrawingClient::kBoth,
         {"kind 1 mode 3 320x480 pixels 320x480"}},
        {"direct without hardware", CorePlayer::kRenderDirect, false, 0,
         {"kind 1 mode 3 320x480 pixels 320x480", "kind 0 mode 3 320x480 pixels 320x480"}},
    };
    for (const Case& c : cases) {
        // The previous round's client added its own "client goes" when its view was destroyed at
        // the end of the loop body, so the journal has to be emptied here.
        journal.clear();
        player->setRenderMode(c.mode);
        View view(player, nullptr);
        DrawingClient& client = install(view);
        client.fullScreen = c.fullScreen;
        client.makes = c.makes;
        // The returned context is a temporary that dies at the end of this statement, which makes
        // its "context goes" the last entry.
        EXPECT_NE(view.createDisplayContext(SRECT{0, 320, 0, 480}), nullptr) << c.name;
        journal.pop_back(); // the made context went
        EXPECT_EQ(journal, c.asked) << c.name;
    }
}

TEST_F(ViewDisplayContextTest, AnEmptyAreaAsksForNoContextAndNoneMadeLeavesTheViewWithout)
{
    // Besides the default rectangle these are zero width, zero height (10 to 10) and an inverted
    // one whose xmin of 5 lies beyond its xmax of 2.
    const SRECT empties[] = {SRECT(), SRECT{0, 0, 0, 480}, SRECT{0, 320, 10, 10}, SRECT{5, 2, 0, 480}};
    View view(player, nullptr);
    DrawingClient& client = install(view);
    for (const SRECT& area : empties) {
        client.area = area;
        EXPECT_FALSE(view.ensureDisplayContext(false));
    }
    EXPECT_TRUE(journal.empty()) << "no client was asked";

    client.area = SRECT{0, 320, 0, 480};
    client.makes = DrawingClient::kNone;
    EXPECT_FALSE(view.ensureDisplayContext(false));
    EXPECT_EQ(view.displayContext(), nullptr);
    // The single entry is the refused request, which shows that this time the client really was
    // asked.
    EXPECT_EQ(journal.size(), 1u);
}

// A false result does not mean there is no context: it is made on the first call even though the
// client cannot paint, and the later calls reuse it. An unfinished paint also gives false.
TEST_F(ViewDisplayContextTest, TheContextIsMadeOnceAndThePaintIsTheClientsToFinish)
{
    View view(player, nullptr);
    DrawingClient& client = install(view);
    client.paints = false;
    EXPECT_FALSE(view.ensureDisplayContext(true)) << "the client cannot paint now";
    DisplayContext* made = view.displayContext();
    ASSERT_NE(made, nullptr) << "kept for when it can";

    client.paints = true;
    client.finished = false;
    EXPECT_FALSE(view.ensureDisplayContext(true));
    client.finished = true;
    EXPECT_TRUE(view.ensureDisplayContext(false));
    EXPECT_EQ(view.displayContext(), made);
    EXPECT_EQ(journal.size(), 1u) << "asked once";

    // The context made earlier still exists, so the result depends on the current area and not
    // only on having a context.
    client.area = SRECT{0, 0, 0, 0};
    EXPECT_FALSE(view.ensureDisplayContext(false)) << "a display area gone to nothing draws nothing";
}

TEST_F(ViewDisplayContextTest, AViewWithoutPlayerOrWithAClosingOneMakesNoContext)
{
    View orphan(nullptr, nullptr);
    install(orphan);
    EXPECT_FALSE(orphan.ensureDisplayContext(false));

    View view(player, nullptr);
    install(view);
    player->life().tearingDown = true;
    EXPECT_FALSE(view.ensureDisplayContext(false));
    // The player belongs to the fixture, so the flag is put back before the test ends.
    player->life().tearingDown = false;
    // Both views share this journal, so one check covers the two of them. It has to run while they
    // are alive, as their clients add a note when destroyed.
    EXPECT_TRUE(journal.empty());
}

TEST_F(ViewDisplayContextTest, TheContextGoesBeforeTheClientThatMadeIt)
{
    {
        View view(player, nullptr);
        install(view);
        ASSERT_TRUE(view.ensureDisplayContext(false));
        // Drops the note of the request, leaving only what the view's destruction writes at the
        // closing brace.
        journal.clear();
    }
    EXPECT_EQ(journal, (std::vector<std::string>{"context goes", "client goes"}));
}
