/*
 * Drives one web engine for a script's web view, from its first load to its posted delete. An
 * accepted load first stops the running one and resets the flags that location and title read
 * later. Reports come back through the controller, and those meant for the player's client pass
 * through enter, which drops them once the view is disposed. One list shared by the views records
 * which are on a stage, and touchBegan tests touches against their frames. dispose comes last: it
 * cuts off the client, blanks the page and leaves the delete to the run loop.
 */
#include "platform/ios/webview/PlatformWebViewIOS.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <utility>
#include <vector>

#include "host/alert/AlertSink.h"
#include "host/runloop/RunLoop.h"
#include "platform/ios/stage/CTUtilities.h"
#include "platform/ios/webview/CTStageWebViewController.h"
#include "platform/ios/webview/WebViewUrls.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/player/PlayerDisplaySettings.h"
#include "player/core/player/PlayerEntryGuard.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/geom/Matrix.h"
#include "player/render/bitmap/BitmapDataCore.h"

namespace vyr {

namespace {

// The views on a stage, which the stage view's hit test asks; main thread.
std::vector<PlatformWebViewIOS*>& viewsOnStage()
{
    static std::vector<PlatformWebViewIOS*> views;
    return views;
}

// What a dispose leaves the engine showing.
constexpr const char* kBlankPage = "<html><body></body></html>";

// The stage matrix maps twips; the viewport is whole pixels.
coreplayer::MATRIX pixelsToDevice(coreplayer::MATRIX m)
{
    // A pixel is 20 twips, so a matrix that maps twips takes pixels once its four scale and skew
    // terms are 20 times larger. The translation does not depend on the input unit and stays as it
    // is.
    if (m.isFloat()) {
        m.setFloats(m.fa() * 20, m.fb() * 20, m.fc() * 20, m.fd() * 20);
    } else {
        m.a *= 20;
        m.b *= 20;
        m.c *= 20;
        m.d *= 20;
    }
    return m;
}

} // namespace

PlatformWebViewIOS* PlatformWebViewIOS::create(coreplayer::CorePlayer& player, coreplayer::CoreWebViewClient* client)
{
    host::WebEngineFactory* factory = host::WebEngineFactory::current();
    std::unique_ptr<host::WebEngine> engine = factory ? factory->createEngine() : nullptr;
    if (!engine)
        return nullptr;
    return new PlatformWebViewIOS(player, client, std::move(engine));
}

PlatformWebViewIOS::PlatformWebViewIOS(coreplayer::CorePlayer& player, coreplayer::CoreWebViewClient* client,
                                       std::unique_ptr<host::WebEngine> engine)
    : PlatformWebView(client), m_player(player), m_engine(std::move(engine))
{
    m_controller = std::make_unique<CTStageWebViewController>(*this, *m_engine);
    m_engine->setDelegate(m_controller.get());
    setFrame(0, 0, 0, 0);
}

PlatformWebViewIOS::~PlatformWebViewIOS()
{
    leaveStage();
    // The delegate is cleared before the controller goes, so the engine holds no pointer to a dead
    // object. The controller then goes before the engine it was built on.
    m_engine->setDelegate(nullptr);
    m_controller.reset();
    m_engine.reset();
}

// The client is looked up inside the guarded call, so one forgotten in the meantime is not used.
// Callers pass lambdas that refer to their own locals, so the guard has to run the body before it
// returns.
template <typename F>
void PlatformWebViewIOS::enter(F&& body)
{
    if (m_disposed)
        return;
    auto guarded = [&] {
        if (client())
            body(*client());
    };
    coreplayer::PlayerEntryGuard::run(m_player, guarded);
}

// The client is forgotten and m_disposed set before the engine is touched, so whatever stopLoading
// or the blank page makes the engine report no longer reaches script. The object lives on until
// the posted destroy runs, which is why other methods test m_disposed.
void PlatformWebViewIOS::dispose()
{
    forgetClient();
    m_disposed = true;
    stop();
    m_controller->setTearDown();
    leaveStage();
    m_engine->loadContent(kBlankPage, "text/html", "about:blank");
    cleanEverythingUp();
}

void PlatformWebViewIOS::cleanEverythingUp()
{
    // Both dispose and the controller can get here, and m_destroyPosted keeps a second delete from
    // being posted.
    if (!m_controller->tearDown() || m_destroyPosted)
        return;
    m_controller->cancelInvalidCertificateDialog();
    m_destroyPosted = true;
    host::RunLoop::main().post(&PlatformWebViewIOS::destroy, this);
}

void PlatformWebViewIOS::destroy(void* self) { delete static_cast<PlatformWebViewIOS*>(self); }

void PlatformWebViewIOS::stop()
{
    m_engine->stopLoading();
    m_navigationFromScript = false;
}

void PlatformWebViewIOS::startLoad()
{
    // stop clears m_navigationFromScript, so it has to run before the flag is set below.
    stop();
    m_loadFailed = false;
    m_controller->resetRequestsFinishedCount();
    m_navigationFromScript = true;
}

void PlatformWebViewIOS::reload()
{
    if (m_disposed)
        return;
    startLoad();
    m_engine->reload();
}

void PlatformWebViewIOS::historyBack()
{
    if (m_disposed)
        return;
    startLoad();
    m_engine->goBack();
}

void PlatformWebViewIOS::historyForward()
{
    if (m_disposed)
        return;
    startLoad();
    m_engine->goForward();
}

bool PlatformWebViewIOS::isHistoryBackEnabled() { return !m_disposed && m_engine->canGoBack(); }

bool PlatformWebViewIOS::isHistoryForwardEnabled() { return !m_disposed && m_engine->canGoForward(); }

std::string PlatformWebViewIOS::location()
{
    if (m_disposed)
        return "";
    if (m_showingStringContent)
        return m_controller->lastRequestedURL();
    std::string chosen;
    // An engine that has no URL yet counts as about:blank, even while it loads. During a load or
    // after a failure the engine's own URL is passed over for the controller's record: its page
    // location once a change was reported or a location is known, else the URL last asked for.
    if (!m_loadFailed && m_engine->url().empty()) {
        chosen = "about:blank";
    } else if (m_loadFailed || m_engine->isLoading()) {
        chosen = m_controller->locationChangeDispatched() || !m_controller->webViewLocation().empty()
                     ? m_controller->webViewLocation()
                     : m_controller->lastRequestedURL();
    } else {
        chosen = m_engine->url();
    }
    if (const std::string* content = m_controller->contentFor(chosen))
        return *content;
    return chosen;
}

std::string PlatformWebViewIOS::title()
{
    if (m_disposed || m_loadFailed || m_engine->isLoading())
        return "";
    return m_engine->title();
}

void PlatformWebViewIOS::loadURL(const std::string& url)
{
    const int32_t scheme = classifyWebViewURL(url.c_str());
    // This test comes before startLoad, so a refused URL does not stop the running load. For
    // example, tel has index 6, above kAboutScheme at 5, and ends in the error event.
    if (!isLoadableScheme(scheme)) {
        m_controller->setLastRequestedURL(url);
        dispatchProtocolError(url);
        return;
    }
    if (m_disposed)
        return;
    startLoad();
    m_showingStringContent = false;
    if (scheme == kFileScheme) {
        m_engine->loadURL(fileUrlForLoading(url));
        return;
    }
    if (scheme == kJavascriptScheme) {
        // Runs in the shown page; the load is over once it is asked for.
        m_navigationFromScript = false;
        // The text goes over whole, with its scheme prefix. The callback captures nothing of this
        // view, so it does not depend on the view still being there.
        m_engine->evaluateScript(url, [](const std::string& error) {
            if (!error.empty())
                host::AlertSink::current().logLine(("evaluateJavaScript error : " + error + "\n").c_str());
        });
        return;
    }
    // The URL is tried as given, then escaped with % kept, then with % escaped too. A path of /a
    // b%20c passes on the second try as /a%20b%20c. A path of /100% x fails there, since its %
    // starts no escape, and passes on the third as /100%25%20x. The tries all keep #, so a URL
    // with two of them ends in the error below.
    for (const std::string& candidate : {url, escapeURLForLoading(url, "%#"), escapeURLForLoading(url, "#")}) {
        if (isWellFormedUrl(candidate)) {
            m_engine->loadURL(candidate);
            return;
        }
    }
    m_navigationFromScript = false;
    m_controller->setLastRequestedURL(url);
    dispatchProtocolError(url);
}

void PlatformWebViewIOS::loadString(const std::string& text, const std::string& mimeType)
{
    if (m_disposed)
        return;
    stop();
    m_loadFailed = false;
    m_showingStringContent = false;
    m_controller->resetRequestsFinishedCount();
    loadStringContent("", text, mimeType);
}

// Each load gets a base URL of its own under a domain that never resolves,
// so that two loads never share the content kept for their history steps.
void PlatformWebViewIOS::loadStringContent(const std::string& baseUrl, const std::string& content,
                                           const std::string& mimeType)
{
    // One counter serves all views, so a number does not come up again in another view's base URL.
    // The first host made is 1.content.invalid.
    static uint64_t loads = 0;
    m_navigationFromScript = true;
    m_showingStringContent = true;
    m_controller->setLastRequestedURL(content);
    std::string base = baseUrl;
    if (base.empty())
        base = "http://" + std::to_string(++loads) + kStringContentDomain + "/";
    m_controller->storeString(base, content, mimeType);
    m_engine->loadContent(content, mimeType, base);
}

void PlatformWebViewIOS::viewPortChanged()
{
    coreplayer::DisplayList* list = displayList();
    if (!list || !m_onStage)
        return;
    coreplayer::MATRIX stage;
    list->deviceMatrixFromStage(stage);
    coreplayer::SRECT r;
    coreplayer::MATRIX::transformRect(pixelsToDevice(stage), viewPort(), r);
    coreplayer::PlatformView* view = list->view();
    const coreplayer::SRECT& full = m_player.displaySettings().fullScreenSourceRect;
    // In full screen the source rectangle is fitted into the view by the smaller ratio and
    // centred. With a view of 2000 by 1000 and a source of 400 by 250, s is min(5, 4) = 4, the
    // fitted width is 1600 and dx is (2000 - 1600) / 2 = 200, so an xmin of 10 becomes 40 and then
    // 240.
    if (view && view->isFullScreen() && !full.isEmpty() && !r.isEmpty()) {
        const coreplayer::SRECT bounds = view->contentRect();
        const double width = bounds.xmax - bounds.xmin, height = bounds.ymax - bounds.ymin;
        const double s = std::min(width / (full.xmax - full.xmin), height / (full.ymax - full.ymin));
        r = coreplayer::SRECT{int32_t(r.xmin * s), int32_t(r.xmax * s), int32_t(r.ymin * s), int32_t(r.ymax * s)};
        if (!r.isEmpty()) {
            const int32_t dx = int32_t(width - std::trunc((full.xmax - full.xmin) * s)) / 2;
            const int32_t dy = int32_t(height - std::trunc((full.ymax - full.ymin) * s)) / 2;
            r = coreplayer::SRECT{r.xmin + dx, r.xmax + dx, r.ymin + dy, r.ymax + dy};
        }
    }
    const double k = CTUtilities::scale();
    // An empty viewport gives a zero frame, which touchBegan does not count as hit. Otherwise
    // device pixels are divided by the scale into points: at scale 2, edges at 100 and 300 give x
    // 50 and width 100.
    if (r.isEmpty()) {
        setFrame(0, 0, 0, 0);
        return;
    }
    setFrame(int32_t(r.xmin / k), int32_t(r.ymin / k), int32_t((r.xmax - r.xmin) / k), int32_t((r.ymax - r.ymin) / k));
}

void PlatformWebViewIOS::setFrame(int32_t x, int32_t y, int32_t width, int32_t height)
{
    m_frame[0] = x;
    m_frame[1] = y;
    m_frame[2] = width;
    m_frame[3] = height;
    m_engine->setFrame(x, y, width, height);
}

void PlatformWebViewIOS::addToStage(coreplayer::DisplayList&)
{
    if (!m_onStage && !m_disposed)
        viewsOnStage().push_back(this);
    m_onStage = !m_disposed;
    viewPortChanged();
}

void PlatformWebViewIOS::removeFromStage(coreplayer::DisplayList&)
{
    leaveStage();
    setFrame(0, 0, 0, 0);
}

void PlatformWebViewIOS::leaveStage()
{
    std::vector<PlatformWebViewIOS*>& views = viewsOnStage();
    views.erase(std::remove(views.begin(), views.end(), this), views.end());
    m_onStage = false;
}

// A copy: a focus event's listener may take a view off its stage.
void PlatformWebViewIOS::touchBegan(double x, double y)
{
    const std::vector<PlatformWebViewIOS*> views = viewsOnStage();
    for (PlatformWebViewIOS* view : views) {
        if (std::find(viewsOnStage().begin(), viewsOnStage().end(), view) == viewsOnStage().end())
            continue;
        const int32_t* f = view->m_frame;
        // The right and bottom edges lie outside: a frame at x 10 with width 20 takes 10 up to but
        // not including 30, so a touch on an edge shared by two views hits one of them.
        const bool inside = f[2] > 0 && f[3] > 0 && x >= f[0] && x < f[0] + f[2] && y >= f[1] && y < f[1] + f[3];
        view->controller().pointInsideWebView(inside);
        view->controller().setTapPoint(inside ? x : 0, inside ? y : 0);
    }
}

void PlatformWebViewIOS::setTouchInside(bool inside)
{
    if (m_disposed)
        return;
    // Only a change of side gives an event. m_focused changes before the dispatch, so a listener
    // that leads back here meets the new state and causes no second event.
    if (m_focused && !inside) {
        m_focused = false;
        dispatchFocusOut(1);
    } else if (!m_focused && inside) {
        m_focused = true;
        dispatchFocusIn(1);
    }
}

void PlatformWebViewIOS::setTapPoint(double x, double y)
{
    m_tapX = x;
    m_tapY = y;
}

bool PlatformWebViewIOS::drawViewPortToBitmapData(coreplayer::BitmapDataCore& bitmap)
{
    if (!bitmap.hasValidSurface() || !bitmap.pixelWords())
        return false;
    const int32_t width = bitmap.getWidth(), height = bitmap.getHeight();
    if (!m_engine->snapshot(width, height, bitmap.pixelWords(), bitmap.stride()))
        return false;
    bitmap.invalidateRect(coreplayer::SRECT{0, width, 0, height}, true);
    return true;
}

// ---- Entry points of the controller ---------------------------------------------------

void PlatformWebViewIOS::dispatchProtocolError(const std::string& url)
{
    if (m_disposed)
        return;
    // Set before the event, so a listener that asks for the title or the location is answered as
    // after a failure.
    m_loadFailed = true;
    enter([&](coreplayer::CoreWebViewClient& client) {
        client.dispatchError("The protocol is not supported.: " + url, 3229);
    });
}

bool PlatformWebViewIOS::dispatchLocationChanging(const std::string& url)
{
    // Stays false when the view is disposed or has no client, so the navigation is then not
    // prevented.
    bool prevented = false;
    enter([&](coreplayer::CoreWebViewClient& client) { prevented = client.dispatchLocationChanging(url); });
    return prevented;
}

void PlatformWebViewIOS::dispatchLocationChange()
{
    enter([](coreplayer::CoreWebViewClient& client) { client.dispatchLocationChange(); });
}

void PlatformWebViewIOS::dispatchError(const std::string& text)
{
    if (m_disposed)
        return;
    m_loadFailed = true;
    enter([&](coreplayer::CoreWebViewClient& client) { client.dispatchError(text, 0); });
}

void PlatformWebViewIOS::dispatchComplete()
{
    enter([](coreplayer::CoreWebViewClient& client) { client.dispatchComplete(); });
}

void PlatformWebViewIOS::dispatchFocusIn(int32_t direction)
{
    enter([direction](coreplayer::CoreWebViewClient& client) { client.dispatchFocusIn(direction); });
}

void PlatformWebViewIOS::dispatchFocusOut(int32_t direction)
{
    enter([direction](coreplayer::CoreWebViewClient& client) { client.dispatchFocusOut(direction); });
}

} // namespace vyr
