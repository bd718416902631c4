// The shell's web view over WebKitGTK, as a StageWebView's client hears it:
// a page of coloured blocks from the loopback server, its events in order,
// its blocks' colours where they stand, and a link followed by the page's
// own script as the user's navigation; and the shell's way of running it,
// where the run loop's turns alone carry the page's loads. Every wait is
// bounded.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/runloop/RunLoop.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/webkitgtk/WebKitEngine.h"
#include "platform/ios/webview/PlatformWebViewIOS.h"
#include "player/render/bitmap/BitmapDataCore.h"
#include "tests/LoopbackHttpServer.h"
#include "tests/TestCertificates.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace vyr {
namespace {

constexpr int32_t kWaitMs = 20000;

const char* const kBlocksPage =
    "<html><head><title>blocks</title><style>body{margin:0}div{position:absolute;width:40px;height:40px}</style>"
    "</head><body>"
    "<div style='left:0;top:0;background:#ff0000'></div>"
    "<div style='left:40px;top:0;background:#00ff00'></div>"
    "<div style='left:0;top:40px;background:#0000ff'></div>"
    "<a id='next' href='/next.html' style='position:absolute;left:0;top:90px'>next</a>"
    "<form action='/form' style='position:absolute;left:0;top:110px'><input name='q'></form>"
    "</body></html>";

class RecordingClient final : public coreplayer::CoreWebViewClient {
public:
    bool dispatchLocationChanging(const std::string& url) override
    {
        heard.push_back("locationChanging " + url);
        return false;
    }
    void dispatchLocationChange() override { heard.push_back("locationChange"); }
    void dispatchError(const std::string& text, int32_t errorId) override
    {
        heard.push_back("error " + std::to_string(errorId) + " " + text);
    }
    // The title as script reads it when it hears the end.
    void dispatchComplete() override { heard.push_back("complete " + (view ? view->title() : "")); }
    void dispatchFocusIn(int32_t) override {}
    void dispatchFocusOut(int32_t) override {}
    coreplayer::DisplayList* displayList() override { return nullptr; }

    std::vector<std::string> heard;
    PlatformWebViewIOS* view = nullptr;
};

class WebKitViewTest : public coreplayer::PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no display server";
        PlayerVmCoreFixture::SetUp();
        host::RunLoop::installMain(&loop);
        host::WebEngineFactory::install(&engines);
        host::AlertSink::install(&sink);
        view = PlatformWebViewIOS::create(*player, &client);
        ASSERT_NE(view, nullptr) << "WebKitGTK did not start";
        client.view = view;
        server.respondAlways(http("<html><body>other</body></html>"));
        server.respondAt("/blocks.html", http(kBlocksPage));
        server.respondAt("/next.html", http("<html><head><title>next</title></head><body>next</body></html>"));
    }

    void TearDown() override
    {
        if (view) {
            view->dispose();
            host::WebKitEngine::pump();
            loop.runOnce(0);
        }
        host::AlertSink::install(nullptr);
        host::WebEngineFactory::install(nullptr);
        host::RunLoop::installMain(nullptr);
        if (player)
            PlayerVmCoreFixture::TearDown();
    }

    static std::string http(const std::string& body)
    {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size())
               + "\r\nConnection: close\r\n\r\n" + body;
    }

    bool heardComplete(size_t count)
    {
        size_t seen = 0;
        for (const std::string& line : client.heard)
            seen += line.rfind("complete", 0) == 0 || line.rfind("error", 0) == 0;
        return seen >= count;
    }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    host::WebKitEngineFactory engines{loop};
    host::AlertSink sink;
    RecordingClient client;
    vyr::LoopbackHttpServer server;
    PlatformWebViewIOS* view = nullptr;
};

TEST_F(WebKitViewTest, APageOfTheLoopbackServerLoadsShowsItsBlocksAndFollowsItsLink)
{
    view->engine().setFrame(0, 0, 100, 140);
    view->loadURL(server.url("/blocks.html"));
    ASSERT_TRUE(host::WebKitEngine::pumpUntil([&] { return heardComplete(1); }, kWaitMs)) << "no load ended";
    // The title is there as the end is heard, though WebKit tells it later.
    EXPECT_EQ(client.heard, (std::vector<std::string>{"locationChange", "complete blocks"}));
    EXPECT_EQ(view->location(), server.url("/blocks.html"));

    std::vector<uint32_t> pixels(100 * 140);
    ASSERT_TRUE(view->engine().snapshot(100, 140, pixels.data(), 100));
    const struct {
        int32_t x, y;
        uint32_t argb;
    } blocks[] = {{20, 20, 0xffff0000}, {60, 20, 0xff00ff00}, {20, 60, 0xff0000ff}, {70, 70, 0xffffffff}};
    for (const auto& b : blocks)
        EXPECT_EQ(pixels[size_t(b.y * 100 + b.x)], b.argb) << b.x << "," << b.y;

    client.heard.clear();
    bool ran = false;
    view->engine().evaluateScript("document.getElementById('next').click()", [&](const std::string&) { ran = true; });
    ASSERT_TRUE(host::WebKitEngine::pumpUntil([&] { return ran && heardComplete(1); }, kWaitMs));
    ASSERT_FALSE(client.heard.empty());
    EXPECT_EQ(client.heard.front(), "locationChanging " + server.url("/next.html"));
    EXPECT_EQ(client.heard.back(), "complete next");
    EXPECT_EQ(view->location(), server.url("/next.html"));
}

// A loopback server whose certificate comes from an authority WebKit does
// not know: the user is asked before anything loads; Cancel gives the
// failure and trusts nothing, so the next load asks again; Continue
// trusts that certificate for that host and the page loads.
TEST_F(WebKitViewTest, AServerWhoseCertificateDoesNotVerifyLoadsOnlyAfterTheUsersContinue)
{
    TestCertificates certificates("webkit-view");
    SSL_CTX* tls = certificates.serverContext(TestCertificates::kLoopbackServer);
    {
        LoopbackHttpServer secure(tls);
        secure.respondAlways(http("<html><head><title>secure</title></head><body>secure</body></html>"));
        const std::string url = secure.url("/secure.html");
        // The user answers once the refused load has wound down: a load
        // started while WebKit still ends the refused one is cancelled.
        auto askedOnce = [&] { return sink.shownDialogs().size() == 1 && !view->engine().isLoading(); };

        view->loadURL(url);
        ASSERT_TRUE(host::WebKitEngine::pumpUntil(askedOnce, kWaitMs)) << "no certificate dialog";
        const auto asked = *sink.shownDialogs().begin();
        EXPECT_EQ(asked.second.title, "Cannot Verify Server Identity");
        EXPECT_NE(asked.second.message.find("\"127.0.0.1\""), std::string::npos) << asked.second.message;
        // The load started before the engine refused it.
        EXPECT_EQ(client.heard, (std::vector<std::string>{"locationChange"}));
        sink.answerDialog(asked.first, 0);
        EXPECT_EQ(client.heard,
                  (std::vector<std::string>{"locationChange", "error 0 The certificate for this server is invalid."}));

        // Now and then WebKit cancels the load that follows a refused one
        // ("Operation was cancelled"); the user then tries again, as the
        // dialog's text asks.
        const std::string cancelled = "error 0 Operation was cancelled";
        auto untilDoneRetrying = [&](const std::function<bool()>& done) {
            for (int attempt = 0; attempt < 3; ++attempt) {
                auto ended = [&] { return done() || (!client.heard.empty() && client.heard.back() == cancelled); };
                if (!host::WebKitEngine::pumpUntil(ended, kWaitMs))
                    return false;
                if (done())
                    return true;
                client.heard.clear();
                view->loadURL(url);
            }
            return false;
        };

        client.heard.clear();
        view->loadURL(url);
        ASSERT_TRUE(untilDoneRetrying(askedOnce))
            << "Cancel left the certificate trusted: " << testing::PrintToString(client.heard);
        sink.answerDialog(sink.shownDialogs().begin()->first, 1);
        ASSERT_TRUE(untilDoneRetrying([&] { return !client.heard.empty() && client.heard.back() == "complete secure"; }))
            << testing::PrintToString(client.heard);
        EXPECT_EQ(view->location(), url);
    }
    SSL_CTX_free(tls);
}

// The factory's timer turns GLib on the run loop while an engine lives:
// the page loads as the loop runs, with no pump of the test's, and once
// the view is gone the loop is no longer woken for it.
TEST_F(WebKitViewTest, TheRunLoopsTurnsCarryThePageWhileAWebViewLives)
{
    EXPECT_TRUE(engines.pumping());
    view->loadURL(server.url("/next.html"));
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (!heardComplete(1) && std::chrono::steady_clock::now() < end) {
        loop.advanceMs(host::WebKitEngineFactory::kPumpIntervalMs);
        // The page comes from the web process in its own time.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(client.heard, (std::vector<std::string>{"locationChange", "complete next"}));
    EXPECT_EQ(view->location(), server.url("/next.html"));

    view->dispose();
    view = client.view = nullptr;
    loop.advanceMs(host::WebKitEngineFactory::kPumpIntervalMs);
    EXPECT_EQ(host::WebKitEngine::liveCount(), 0);
    EXPECT_FALSE(engines.pumping());
    EXPECT_EQ(loop.timerCount(), 0);
}

} // namespace
} // namespace vyr
