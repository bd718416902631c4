#include "platform/ios/webview/PlatformWebViewIOS.h"

#include <algorithm>
#include <cmath>
#include <strings.h>
#include <utility>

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

// What a dispose leaves the engine showing.
constexpr const char* kBlankPage = "<html><body></body></html>";

// The stage matrix maps twips; the viewport is whole pixels.
coreplayer::MATRIX pixelsToDevice(coreplayer::MATRIX m)
{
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
    m_engine->setFrame(0, 0, 0, 0);
}

PlatformWebViewIOS::~PlatformWebViewIOS()
{
    m_engine->setDelegate(nullptr);
    m_controller.reset();
    m_engine.reset();
}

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

void PlatformWebViewIOS::dispose()
{
    forgetClient();
    m_disposed = true;
    stop();
    m_controller->setTearDown();
    m_engine->loadContent(kBlankPage, "text/html", "about:blank");
    cleanEverythingUp();
}

void PlatformWebViewIOS::cleanEverythingUp()
{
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
        m_engine->evaluateScript(url, [](const std::string& error) {
            if (!error.empty())
                host::AlertSink::current().logLine(("evaluateJavaScript error : " + error + "\n").c_str());
        });
        return;
    }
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
    if (r.isEmpty()) {
        m_engine->setFrame(0, 0, 0, 0);
        return;
    }
    m_engine->setFrame(int32_t(r.xmin / k), int32_t(r.ymin / k), int32_t((r.xmax - r.xmin) / k),
                       int32_t((r.ymax - r.ymin) / k));
}

void PlatformWebViewIOS::addToStage(coreplayer::DisplayList&)
{
    m_onStage = true;
    viewPortChanged();
}

void PlatformWebViewIOS::removeFromStage(coreplayer::DisplayList&)
{
    m_onStage = false;
    m_engine->setFrame(0, 0, 0, 0);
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
    m_loadFailed = true;
    enter([&](coreplayer::CoreWebViewClient& client) {
        client.dispatchError("The protocol is not supported.: " + url, 3229);
    });
}

bool PlatformWebViewIOS::dispatchLocationChanging(const std::string& url)
{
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

} // namespace vyr
