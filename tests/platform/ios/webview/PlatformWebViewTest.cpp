// The shell's web view over the scripted engine, as a StageWebView's client
// hears it: which URLs load and which give the protocol error, the
// location answered, the navigation decisions ("locationChanging" only for
// the page's own navigations, "complete" once), failures, history steps
// onto string content, the page's dialogs, the certificate dialog and the
// deferred end.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/foundation/NotificationCenter.h"
#include "host/runloop/RunLoop.h"
#include "host/runloop/VirtualClock.h"
#include "host/runloop/VirtualRunLoop.h"
#include "host/uikit/Application.h"
#include "host/webview/ScriptedWebEngine.h"
#include "platform/ios/webview/CTStageWebViewController.h"
#include "platform/ios/webview/PlatformWebViewIOS.h"
#include "platform/ios/webview/WebViewUrls.h"
#include "platform/ios/system/BundleFolder.h"
#include "player/core/player/PlayerDisplaySettings.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "tests/player/core/PlayerVmCoreFixture.h"

namespace vyr {
namespace {

using Error = host::ScriptedWebEngine::Error;
using Kind = host::WebEngineDelegate::ErrorKind;

// Notes each event as one line of text in the order it comes, so comparing the list checks order
// and number as well as content.
class RecordingClient final : public coreplayer::CoreWebViewClient {
public:
    bool dispatchLocationChanging(const std::string& url) override
    {
        heard.push_back("locationChanging " + url);
        // True prevents the navigation. Only the URL a test has put in refused is turned down;
        // other navigations go ahead.
        return url == refused;
    }
    // The location is read from the view during the notice, so the line shows what a client would
    // be told at that moment. The view pointer must be set before the first such event.
    void dispatchLocationChange() override { heard.push_back("locationChange " + view->location()); }
    void dispatchError(const std::string& text, int32_t errorId) override
    {
        // An error without an id of its own is noted under 3228, while one with an id, such as
        // 3229 for the protocol, keeps it.
        heard.push_back("error " + std::to_string(errorId ? errorId : 3228) + " " + text);
    }
    void dispatchComplete() override { heard.push_back("complete"); }
    void dispatchFocusIn(int32_t direction) override { heard.push_back("focusIn " + std::to_string(direction)); }
    void dispatchFocusOut(int32_t direction) override { heard.push_back("focusOut " + std::to_string(direction)); }
    coreplayer::DisplayList* displayList() override { return list; }

    std::vector<std::string> heard;
    std::string refused;
    coreplayer::DisplayList* list = nullptr;
    PlatformWebViewIOS* view = nullptr;
};

// Hands each engine over to its caller but keeps a plain pointer to the newest, through which a
// test plays the page's part. The pointer is good only as long as that engine's owner keeps it.
class ScriptedEngines final : public host::WebEngineFactory {
public:
    std::unique_ptr<host::WebEngine> createEngine() override
    {
        auto engine = std::make_unique<host::ScriptedWebEngine>();
        last = engine.get();
        return engine;
    }
    host::ScriptedWebEngine* last = nullptr;
};

class PlatformWebViewTest : public coreplayer::PlayerVmCoreFixture {
protected:
    void SetUp() override
    {
        PlayerVmCoreFixture::SetUp();
        // The loop, the engine factory and the alert sink are in place before the view is made,
        // since creating it asks the factory for an engine, which is picked up from the factory
        // right after.
        host::RunLoop::installMain(&loop);
        host::WebEngineFactory::install(&engines);
        host::AlertSink::install(&sink);
        view = PlatformWebViewIOS::create(*player, &client);
        ASSERT_NE(view, nullptr);
        client.view = view;
        engine = engines.last;
    }

    void TearDown() override
    {
        // A test that disposes of the view itself sets this pointer to null, so it is not disposed
        // of twice.
        if (view)
            view->dispose();
        // The view's end is put off to the loop's next turn. That turn is run here, while the
        // sink, the factory and the loop are still installed.
        loop.runOnce(0);
        host::AlertSink::install(nullptr);
        host::WebEngineFactory::install(nullptr);
        host::RunLoop::installMain(nullptr);
        PlayerVmCoreFixture::TearDown();
    }

    // What the client heard and what reached the network since the last look.
    std::vector<std::string> heard() { return std::exchange(client.heard, {}); }
    std::vector<std::string> fetched()
    {
        std::vector<std::string> out;
        // The whole journal is emptied, including the lines not returned, such as "content",
        // "frame" and "stop". A test that needs those must read the journal before calling this.
        for (const std::string& line : std::exchange(engine->journal, {})) {
            // A search from the end limited to position 0 matches only at the start of the line,
            // so this is a prefix test.
            if (line.rfind("fetch ", 0) == 0 || line.rfind("script ", 0) == 0 || line.rfind("allow ", 0) == 0)
                out.push_back(line);
        }
        return out;
    }
    // A page loaded by script, its events taken.
    void showPage(const std::string& url)
    {
        view->loadURL(url);
        heard();
        fetched();
    }

    host::VirtualClock clock;
    host::VirtualRunLoop loop{clock};
    ScriptedEngines engines;
    host::AlertSink sink;
    RecordingClient client;
    PlatformWebViewIOS* view = nullptr;
    host::ScriptedWebEngine* engine = nullptr;
};

TEST(WebViewUrlsTest, SchemesAreClassifiedByTheirTable)
{
    // Schemes match in any case and a plain absolute path counts as a file. A relative name, a
    // scheme outside the table and one of 34 letters and digits all come out as unknown.
    const struct {
        const char* url;
        int32_t scheme;
    } rows[] = {
        {"http://a.test/", kHttpScheme},     {"HTTPS://a.test/", kHttpsScheme}, {"/var/x.html", kFileScheme},
        {"file:///x", kFileScheme},          {"data:,x", kDataScheme},          {"JavaScript:1", kJavascriptScheme},
        {"about:blank", kAboutScheme},       {"tel:123", kTelScheme},           {"sms:1", kSmsScheme},
        {"app:/index.html", kAppScheme},     {"app-storage:/x", kAppStorageScheme},
        {"index.html", kUnknownScheme},      {"ftp://a.test/", kUnknownScheme},
        {"abcdefghijklmnopqrstuvwxyz01234567:x", kUnknownScheme},
    };
    for (const auto& r : rows)
        EXPECT_EQ(classifyWebViewURL(r.url), r.scheme) << r.url;
    EXPECT_EQ(classifyWebViewURL(nullptr), kUnknownScheme);
}

TEST(WebViewUrlsTest, EscapingKeepsSchemeUserAndPortAndEncodesHostAndPath)
{
    // The literal is split after \xbc because a hex escape takes in every hex digit that follows
    // and would swallow the "c" of "cher". The host becomes punycode, while the path and query are
    // percent-encoded as UTF-8.
    EXPECT_EQ(escapeURLForLoading("http://user:pw@b\xc3\xbc" "cher.example:8080/a b?q=\xc3\xa9#f", "%#"),
              "http://user:pw@xn--bcher-kva.example:8080/a%20b?q=%C3%A9#f");
    // The second argument lists characters to leave as they are. Without "%" in it the trailing
    // percent sign becomes %25; with it, as in the next line, the sign stays and escapes already
    // present are not encoded twice.
    EXPECT_EQ(escapeURLForLoading("http://a.test/100%", "#"), "http://a.test/100%25");
    EXPECT_EQ(escapeURLForLoading("http://a.test/100%", "%#"), "http://a.test/100%");
    EXPECT_TRUE(isWellFormedUrl("http://a.test/a%20b?x=1#y"));
    // In turn: a bare space, a percent sign without two hex digits, a second "#", and a character
    // that must be escaped.
    for (const char* bad : {"http://a.test/a b", "http://a.test/%zz", "http://a.test/#a#b", "http://a.test/<"})
        EXPECT_FALSE(isWellFormedUrl(bad)) << bad;
    EXPECT_EQ(fileUrlForLoading("file:///a%20b.html"), "file:///a%20b.html");
    // Dot segments are resolved: /var/./x/../x.html becomes /var/x/../x.html and then /var/x.html.
    EXPECT_EQ(fileUrlForLoading("/var/./x/../x.html"), "file:///var/x.html");
    EXPECT_EQ(fileUrlForLoading("file:/tmp/%C3%A9"), "file:///tmp/%C3%A9");
    // Only a lower-case "file" is a scheme here; the rest is a path.
    EXPECT_EQ(fileUrlForLoading("FILE:/tmp"), "file:///FILE%3A/tmp");
}

TEST_F(PlatformWebViewTest, RefusedSchemesGiveOneProtocolErrorAndLoadNothing)
{
    for (const char* url : {"app:/index.html", "tel:123", "index.html", "sms:1", "app-storage:/x"}) {
        view->loadURL(url);
        // The error is there as soon as loadURL returns, with the URL appended exactly as the
        // caller gave it.
        EXPECT_EQ(heard(), (std::vector<std::string>{std::string("error 3229 The protocol is not supported.: ") + url}))
            << url;
        EXPECT_TRUE(fetched().empty()) << url;
    }
}

TEST_F(PlatformWebViewTest, FilesScriptsAndPagesLoadAsTheirSchemeSays)
{
    view->loadURL("/var/x.html");
    view->loadURL("file:///a%20b.html");
    view->loadURL("http://b\xc3\xbc" "cher.example/a b");
    // A plain path gains the file scheme, a file URL that is already escaped stays as it is, and a
    // web URL has its host and path encoded.
    EXPECT_EQ(fetched(), (std::vector<std::string>{"fetch file:///var/x.html", "fetch file:///a%20b.html",
                                                   "fetch http://xn--bcher-kva.example/a%20b"}));
    heard();
    // Running a script is no navigation, so the answer noted here must be the same after it.
    const bool couldGoBack = view->isHistoryBackEnabled();
    // The script runs in the shown page; loadURL does not wait for it.
    view->loadURL("javascript:document.title='x'");
    EXPECT_EQ(fetched(), (std::vector<std::string>{"script javascript:document.title='x'"}));
    EXPECT_EQ(engine->pendingScripts(), 1u);
    // The script's failure goes to the log alone. The client gets no error event, although the
    // script came in through loadURL.
    engine->completeScripts("ReferenceError");
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(view->isHistoryBackEnabled(), couldGoBack);
    EXPECT_EQ(sink.logLines().back(), "evaluateJavaScript error : ReferenceError\n");
}

TEST_F(PlatformWebViewTest, AStringLoadAnswersItsTextUnderABaseOfItsOwnThatNeverReachesTheNetwork)
{
    view->loadString("<p>one</p>", "text/html");
    EXPECT_EQ(view->location(), "<p>one</p>");
    view->loadString("<p>two</p>", "text/html");
    EXPECT_EQ(view->location(), "<p>two</p>");
    std::vector<std::string> bases;
    // The journal is read directly, and before fetched() below, because that call would throw the
    // "content" lines away.
    for (const std::string& line : engine->journal) {
        if (line.rfind("content ", 0) == 0)
            bases.push_back(line);
    }
    ASSERT_EQ(bases.size(), 2u);
    // A base of its own for each string lets history entries be told apart. The top-level name
    // "invalid" is reserved and never resolves, so such an address cannot be a real site.
    EXPECT_NE(bases[0], bases[1]);
    EXPECT_NE(bases[0].find(".content.invalid/ text/html"), std::string::npos) << bases[0];
    EXPECT_TRUE(fetched().empty());
    // Script's loads raise no "locationChanging".
    for (const std::string& event : heard())
        EXPECT_NE(event.rfind("locationChanging", 0), 0u) << event;
}

TEST_F(PlatformWebViewTest, ScriptsLoadsRaiseNoLocationChangingAndCompleteComesOnce)
{
    view->loadURL("http://a.test/");
    // A load asked for by script goes straight to the change of location and completion, without
    // asking the client for leave first.
    EXPECT_EQ(heard(), (std::vector<std::string>{"locationChange http://a.test/", "complete"}));
    EXPECT_EQ(view->location(), "http://a.test/");
    // A fragment of the shown page moves within it.
    engine->click("http://a.test/#part");
    for (const std::string& event : heard())
        EXPECT_NE(event.rfind("locationChanging", 0), 0u) << event;
}

TEST_F(PlatformWebViewTest, APreventedNavigationKeepsThePageAndSendsNoLocationChange)
{
    showPage("http://a.test/");
    client.refused = "http://b.test/";
    // A click is the page's own navigation, so the client is asked before anything is fetched.
    engine->click("http://b.test/");
    EXPECT_EQ(heard(), (std::vector<std::string>{"locationChanging http://b.test/"}));
    EXPECT_TRUE(fetched().empty());
    // The refused URL is not left behind as the requested one, so the location falls back to the
    // page still shown.
    EXPECT_EQ(view->controller().lastRequestedURL(), "");
    EXPECT_EQ(view->location(), "http://a.test/");
    // The refusal held for that one navigation only. The next click goes the full way, with the
    // question coming before the change.
    engine->click("http://c.test/");
    EXPECT_EQ(heard(), (std::vector<std::string>{"locationChanging http://c.test/", "locationChange http://c.test/",
                                                 "complete"}));
}

TEST_F(PlatformWebViewTest, APagesLinkToARefusedSchemeOrToAFileIsCancelledWithTheProtocolError)
{
    showPage("http://a.test/");
    // A page may not link to a file, although script may load one through loadURL. Both links are
    // turned down before the client is asked, so the error is the only event.
    for (const char* url : {"tel:123", "file:///etc/passwd"}) {
        engine->click(url);
        EXPECT_EQ(heard(), (std::vector<std::string>{std::string("error 3229 The protocol is not supported.: ") + url}));
        EXPECT_TRUE(fetched().empty()) << url;
    }
    EXPECT_EQ(engine->url(), "http://a.test/");
}

TEST_F(PlatformWebViewTest, HistoryBackOntoStringContentLoadsTheStoredStringAgain)
{
    view->loadString("<p>kept</p>", "text/html");
    view->loadURL("http://a.test/");
    heard();
    fetched();
    engine->journal.clear();
    view->historyBack();
    // The lines are copied first because fetched() empties the journal.
    const std::vector<std::string> lines = engine->journal;
    EXPECT_TRUE(fetched().empty());
    ASSERT_EQ(lines.size(), 2u);
    // The engine's own step back is stopped and the stored text loaded in its place, so nothing is
    // requested for the made-up base address.
    EXPECT_EQ(lines[0], "stop");
    EXPECT_EQ(lines[1].rfind("content http://", 0), 0u) << lines[1];
    EXPECT_EQ(engine->shownContent(), "<p>kept</p>");
    EXPECT_EQ(view->location(), "<p>kept</p>");
}

TEST_F(PlatformWebViewTest, FailuresGiveTheEnginesTextButInterruptionsAndOtherCancellationsNone)
{
    // Arms a failure for the next load of that URL. The location still answers the address that
    // failed, not the page before it.
    engine->failNext("http://down.test/", Error{Kind::kOther, "Could not connect to server", "", "", ""});
    view->loadURL("http://down.test/");
    EXPECT_EQ(heard(), (std::vector<std::string>{"error 3228 Could not connect to server"}));
    EXPECT_EQ(view->location(), "http://down.test/");
    EXPECT_EQ(view->title(), "");
    // An interrupted load is silent, and so is a cancellation that names a different URL from the
    // one being loaded.
    engine->failNext("http://b.test/", Error{Kind::kInterrupted, "Frame load interrupted", "", "", ""});
    view->loadURL("http://b.test/");
    engine->failNext("http://c.test/", Error{Kind::kCancelled, "cancelled", "http://other.test/", "", ""});
    view->loadURL("http://c.test/");
    EXPECT_TRUE(heard().empty());
}

TEST_F(PlatformWebViewTest, TheAlertReturnsAtOnceAndConfirmAndPromptWaitForTheirAnswers)
{
    showPage("http://a.test/x");
    engine->alert("hello");
    EXPECT_EQ(sink.alerts().back().message, "hello");
    // No value means that the dialog was still unanswered when the call returned. It stays open,
    // and the checks below look at it.
    EXPECT_FALSE(engine->confirm("sure?").has_value());
    auto shown = sink.shownDialogs();
    // The alert is noted but is not among the open dialogs, so the confirm stands alone here. Its
    // title is the page's origin, with the path /x left off.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.begin()->second.title, "http://a.test");
    EXPECT_EQ(shown.begin()->second.message, "sure?");
    std::optional<bool> confirmed;
    // Calling the delegate directly gives the test a callback of its own, so the answer can be
    // caught when it comes.
    engine->delegate()->scriptConfirm("again?", [&](bool ok) { confirmed = ok; });
    // The first confirm is still open, so the newest dialog is taken from the end of the map.
    // Button 1 is the confirming one and button 0 is Cancel.
    EXPECT_TRUE(sink.answerDialog(sink.shownDialogs().rbegin()->first, 1));
    EXPECT_EQ(confirmed, true);
    // The outer optional tells whether the prompt was answered at all, the inner one whether it
    // was answered with text. Cancel gives a filled outer value holding an empty inner one.
    std::optional<std::optional<std::string>> prompted;
    engine->delegate()->scriptPrompt("name?", "anna", [&](std::optional<std::string> text) { prompted = text; });
    // The map is kept in a local variable because the iterator below is used over several
    // statements and must not outlive what it points into.
    const auto dialogs = sink.shownDialogs();
    const auto prompt = dialogs.rbegin();
    EXPECT_TRUE(prompt->second.textField);
    EXPECT_EQ(prompt->second.defaultText, "anna");
    sink.answerDialog(prompt->first, 1, "bob");
    EXPECT_EQ(prompted, std::optional<std::string>("bob"));
    engine->delegate()->scriptPrompt("name?", "", [&](std::optional<std::string> text) { prompted = text; });
    // The earlier answer "bob" is cleared so that the value checked below can only come from this
    // Cancel.
    prompted.reset();
    sink.answerDialog(sink.shownDialogs().rbegin()->first, 0);
    ASSERT_TRUE(prompted.has_value());
    EXPECT_FALSE(prompted->has_value());
}

class CertificateTest : public PlatformWebViewTest {
protected:
    Error certificateError(const std::string& host)
    {
        // The certificate text is built from the host, so two hosts never present the same one.
        return Error{Kind::kCertificate, "The certificate for this server is invalid.", "", host, "PEM-" + host};
    }
    int32_t onlyDialog()
    {
        const auto shown = sink.shownDialogs();
        EXPECT_EQ(shown.size(), 1u);
        // An unexpected number of dialogs is a failure that does not stop the test, so an empty
        // map has to be handled here instead of read from.
        return shown.empty() ? 0 : shown.begin()->first;
    }
};

TEST_F(CertificateTest, ContinueTrustsThatHostsCertificateAndLoadsThePage)
{
    engine->failNext("https://self.test/", certificateError("self.test"));
    view->loadURL("https://self.test/");
    // While the dialog is open the error is held back. Which event the client hears depends on the
    // answer.
    EXPECT_TRUE(heard().empty());
    const int32_t dialog = onlyDialog();
    const auto shown = sink.shownDialogs().at(dialog);
    EXPECT_EQ(shown.title, "Cannot Verify Server Identity");
    EXPECT_NE(shown.message.find("can't verify the identity of \"self.test\""), std::string::npos);
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Cancel", "Continue"}));
    // Drops the first, failed fetch, so the check after the answer sees only what Continue caused.
    fetched();
    sink.answerDialog(dialog, 1);
    // The order matters: the host is allowed before the page is fetched again, so the repeated
    // load can get past the certificate.
    EXPECT_EQ(fetched(), (std::vector<std::string>{"allow self.test", "fetch https://self.test/"}));
    EXPECT_EQ(heard(), (std::vector<std::string>{"locationChange https://self.test/", "complete"}));
    // Another host with the same fault is asked about again.
    engine->failNext("https://other.test/", certificateError("other.test"));
    view->loadURL("https://other.test/");
    onlyDialog();
    // Accepting one host's certificate must not open the way for another. This one stays refused
    // while its dialog is unanswered.
    EXPECT_FALSE(engine->allowed("other.test"));
}

TEST_F(CertificateTest, CancelGivesTheOriginalErrorAndTrustsNothing)
{
    engine->failNext("https://self.test/", certificateError("self.test"));
    view->loadURL("https://self.test/");
    sink.answerDialog(onlyDialog(), 0);
    // Cancel releases the error that was held back, with the engine's own text, and leaves the
    // host not allowed.
    EXPECT_EQ(heard(), (std::vector<std::string>{"error 3228 The certificate for this server is invalid."}));
    EXPECT_FALSE(engine->allowed("self.test"));
}

TEST_F(CertificateTest, GoingToTheBackgroundDismissesTheDialog)
{
    engine->failNext("https://self.test/", certificateError("self.test"));
    view->loadURL("https://self.test/");
    onlyDialog();
    // The notice does its work within the post: the dialog is gone and the client has the error
    // before the loop turns, the same outcome as Cancel.
    host::NotificationCenter::current().post(host::Application::kDidEnterBackgroundNotification, nullptr);
    EXPECT_TRUE(sink.shownDialogs().empty());
    EXPECT_EQ(heard(), (std::vector<std::string>{"error 3228 The certificate for this server is invalid."}));
    EXPECT_FALSE(engine->allowed("self.test"));
}

// The texts come from the main bundle's table, the key standing for any
// it lacks; the prompt's Cancel and the panels' OK are never translated.
TEST_F(CertificateTest, TheDialogsTextsComeFromTheMainBundlesTable)
{
    test::BundleFolder folder;
    // Both names are given to show which one is used: the message below begins with the display
    // name.
    folder.writeInfo(test::infoString("CFBundleName", "snaps") + test::infoString("CFBundleDisplayName", "Holiday Snaps"));
    folder.write("com.kelvane.vyr.localizable.strings",
                 test::utf16Table(u"\"Cannot Verify Server Identity\" = \"Identit\u00e9 du serveur inv\u00e9rifiable\";\n"
                                  u"\"Cancel\" = \"Annuler\";\n"
                                  u"\"%@ can't verify the identity of \\\"%@\\\". To access this content anyway, "
                                  u"choose \\\"%@\\\" and retry last action.\" = "
                                  u"\"%@ ne peut v\u00e9rifier \u00ab %@ \u00bb : choisissez \u00ab %@ \u00bb.\";\n"));
    const host::Bundle bundle = folder.bundle();
    // Puts the previous bundle back however the test ends, including by an exception from at(). It
    // is declared after the bundle, so it is destroyed first and the installed pointer never
    // outlives the bundle.
    struct Installed {
        explicit Installed(const host::Bundle* bundle) : previous(host::Bundle::current()) { host::Bundle::install(bundle); }
        ~Installed() { host::Bundle::install(previous); }
        const host::Bundle* previous;
    } installed(&bundle);
    engine->failNext("https://self.test/", certificateError("self.test"));
    view->loadURL("https://self.test/");
    const auto certificate = sink.shownDialogs().at(onlyDialog());
    EXPECT_EQ(certificate.title, "Identit\u00e9 du serveur inv\u00e9rifiable");
    // The three placeholders are filled in order with the application's name, the host and the
    // button's label. The table has no entry for "Continue", so the key itself appears, in the
    // message as on the button.
    EXPECT_EQ(certificate.message, "Holiday Snaps ne peut v\u00e9rifier \u00ab self.test \u00bb : choisissez \u00ab Continue \u00bb.");
    EXPECT_EQ(certificate.buttons, (std::vector<std::string>{"Annuler", "Continue"}));
    sink.answerDialog(onlyDialog(), 0);

    engine->delegate()->scriptConfirm("sure?", [](bool) {});
    // The confirm takes its Cancel from the table, while the prompt below shows the English word
    // although the same table is installed.
    EXPECT_EQ(sink.shownDialogs().rbegin()->second.buttons, (std::vector<std::string>{"Annuler", "OK"}));
    engine->delegate()->scriptPrompt("name?", "", [](std::optional<std::string>) {});
    EXPECT_EQ(sink.shownDialogs().rbegin()->second.buttons, (std::vector<std::string>{"Cancel", "OK"}));
    // A copy is walked because answering a dialog takes it out of the open ones.
    const auto open = sink.shownDialogs();
    for (const auto& [id, dialog] : open)
        sink.answerDialog(id, 0);
}

// The stage view's hit test: a touch inside a view on a stage gives its
// "focusIn" once and keeps the touch's point, one outside its "focusOut"
// and the zero point; a view off its stage, or disposed, hears none.
TEST_F(PlatformWebViewTest, TouchesInsideAndOutsideTheViewReportItsFocus)
{
    coreplayer::DisplayList& list = *hold(coreplayer::DisplayList::create(player));
    client.list = &list;
    // The rectangle gives left, right, top and bottom: 10 to 110 by 20 to 70 pixels. Times 20,
    // that is a frame at 200, 400 of 2000 by 1000.
    view->setViewPort(coreplayer::SRECT{10, 110, 20, 70});
    view->addToStage(list);
    // A new list's stage matrix maps twips one to one: a pixel of the
    // viewport is 20 points of the frame.
    ASSERT_EQ(engine->journal.back(), "frame 200 400 2000 1000");
    // The rows run in order on one view and each depends on the focus left by the row before. The
    // second gives no event because the view has the focus already, the fourth because it has lost
    // it.
    struct Case {
        double x, y;
        std::vector<std::string> heard;
        double tapX, tapY;
    } cases[] = {
        {500, 800, {"focusIn 1"}, 500, 800},
        {2199.5, 1399.5, {}, 2199.5, 1399.5},
        {2200, 800, {"focusOut 1"}, 0, 0},
        {5, 5, {}, 0, 0},
        {200, 400, {"focusIn 1"}, 200, 400},
    };
    for (const Case& c : cases) {
        // The test is half open. The frame spans 200 to 2200 across, so 2199.5 is inside and 2200
        // outside, while the corner at 200, 400 itself counts as inside.
        PlatformWebViewIOS::touchBegan(c.x, c.y);
        EXPECT_EQ(heard(), c.heard) << c.x << "," << c.y;
        EXPECT_EQ(view->tapX(), c.tapX) << c.x << "," << c.y;
        EXPECT_EQ(view->tapY(), c.tapY) << c.x << "," << c.y;
    }
    view->removeFromStage(list);
    // The last row left the view with the focus, so this touch outside it would have brought a
    // "focusOut" had the view still been tested.
    PlatformWebViewIOS::touchBegan(5, 5);
    EXPECT_TRUE(heard().empty()) << "a view off its stage is not hit-tested";
    view->addToStage(list);
    view->dispose();
    // The object must not be used after dispose, and the null also keeps TearDown from disposing
    // of it again.
    view = nullptr;
    PlatformWebViewIOS::touchBegan(5, 5);
    EXPECT_TRUE(heard().empty());
    client.list = nullptr;
}

// A stage's view, full screen or not, with its content's bounds.
class ShownView final : public coreplayer::PlatformView {
public:
    // The letterboxing needs only the bounds and the full-screen answer, so there is no bitmap to
    // give.
    coreplayer::PlatformBitmap* platformBitmap() override { return nullptr; }
    coreplayer::SRECT contentRect() const override { return bounds; }
    bool isFullScreen() const override { return fullScreen; }

    coreplayer::SRECT bounds;
    bool fullScreen = false;
};

// In full screen with a full-screen rectangle the frame is scaled by the
// smaller of the two ratios of the view's bounds to that rectangle and
// centred in the bounds; otherwise the stage matrix alone maps it (a new
// list's matrix is the identity on twips: 20 points a pixel).
TEST_F(PlatformWebViewTest, TheFrameIsLetterboxedInFullScreen)
{
    coreplayer::DisplayList& list = *hold(coreplayer::DisplayList::create(player));
    ShownView shown;
    list.attachView(&shown);
    client.list = &list;
    view->addToStage(list);
    // Second row: the ratios are 3000/4000 = 0.75 and 1500/3000 = 0.5. At 0.5 the picture is 2000
    // wide, leaving 500 on each side, so x = 500 + 200 x 0.5 = 600 and y = 400 x 0.5 = 200. Third
    // row: 0.5 again, with (3000 - 1500) / 2 = 750 above, so y = 750 + 200 = 950.
    struct Case {
        const char* what;
        bool fullScreen;
        coreplayer::SRECT source;
        coreplayer::SRECT bounds;
        const char* frame;
    } cases[] = {
        {"not full screen", false, {0, 4000, 0, 3000}, {0, 3000, 0, 1500}, "frame 200 400 2000 1000"},
        {"bars left and right", true, {0, 4000, 0, 3000}, {0, 3000, 0, 1500}, "frame 600 200 1000 500"},
        {"bars above and below", true, {0, 4000, 0, 3000}, {0, 2000, 0, 3000}, "frame 100 950 1000 500"},
        {"no full-screen rectangle", true, {}, {0, 2000, 0, 3000}, "frame 200 400 2000 1000"},
    };
    for (const Case& c : cases) {
        shown.fullScreen = c.fullScreen;
        shown.bounds = c.bounds;
        player->displaySettings().fullScreenSourceRect = c.source;
        // Setting the viewport makes the view work out its frame again, so the mode, the bounds
        // and the source rectangle must all be in place before it, even though the viewport itself
        // is the same in each row.
        view->setViewPort(coreplayer::SRECT{10, 110, 20, 70});
        EXPECT_EQ(engine->journal.back(), c.frame) << c.what;
    }
    player->displaySettings().fullScreenSourceRect = {};
    view->removeFromStage(list);
    // The list holds a pointer to a view on this test's stack, so it is detached before that view
    // goes out of scope.
    list.attachView(nullptr);
    client.list = nullptr;
}

TEST_F(PlatformWebViewTest, DisposeBlanksTheViewAndEndsItAtTheNextTurn)
{
    showPage("http://a.test/");
    view->dispose();
    // The blank page is the last thing the engine is given, and it is journalled even though the
    // navigation to it does not go through.
    EXPECT_EQ(engine->journal.back(), "content about:blank text/html");
    // The blank page's own decision was refused; the object is still there.
    EXPECT_EQ(engine->url(), "http://a.test/");
    // The engine still exists and can report a click, but after dispose nothing is passed on to
    // the client, which may be gone by then.
    engine->click("http://b.test/");
    EXPECT_TRUE(heard().empty());
    // The pointer is dropped before the turn that ends the object, so neither this test nor
    // TearDown can reach it afterwards.
    view = nullptr;
    loop.runOnce(0);
}

} // namespace
} // namespace vyr
