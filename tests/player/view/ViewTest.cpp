#include <gtest/gtest.h>

#include "player/core/player/DisplayContext.h"
#include "player/view/NullViewClient.h"
#include "player/view/View.h"

using namespace coreplayer;

namespace {

// A client with a window: it counts the orientation queries and records
// the input-method modes it is set to.
class WindowClient : public NullViewClient {
public:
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
    const Case cases[] = {{false, false, false}, {false, true, false}, {true, false, false}, {true, true, true}};
    for (const Case& c : cases) {
        View view(nullptr, nullptr);
        int queries = 0;
        auto client = std::make_unique<WindowClient>(&view, std::vector<std::string>{}, &queries);
        client->setFullScreen(c.fullScreen, c.interactive);
        view.setViewClient(std::move(client));
        EXPECT_EQ(view.isFullScreenInteractive(), c.expected) << c.fullScreen << c.interactive;
    }
}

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
    std::vector<std::string>& m_notes;
    std::string m_swallowed;
};

} // namespace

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
    view.removeEventListener(&second);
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
    EXPECT_EQ(client->changingSeen, (std::vector<bool>{true, true}));
    EXPECT_FALSE(view.changingFullScreen());
}
