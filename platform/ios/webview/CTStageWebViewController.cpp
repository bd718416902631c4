/*
 * Steers a web view's navigations and turns the engine's reports into calls on the parent. A
 * navigation passes through the policy decision, then start, then finish or failure, and a counter
 * of pending loads links these steps. The last requested URL and the last reported location are
 * kept apart: the first serves policy and failure checks, the second detects changes. Parent calls
 * can run script that begins the teardown, so the teardown flag is tested again after some of
 * them. Certificate failures wait for the user's answer before they become an error or a new load.
 */
#include "platform/ios/webview/CTStageWebViewController.h"

#include <errno.h>
#include <strings.h>
#include <utility>

#include "host/alert/AlertSink.h"
#include "host/bundle/Bundle.h"
#include "host/foundation/NotificationCenter.h"
#include "host/uikit/Application.h"
#include "platform/ios/system/SystemLanguages.h"
#include "platform/ios/webview/PlatformWebViewIOS.h"
#include "platform/ios/webview/WebViewUrls.h"

namespace vyr {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b)
{
    // Equal sizes are required first, so a URL that is merely a prefix of the other never matches.
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

// Without a '#', find gives npos and substr returns the whole URL.
std::string beforeFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// The name the user knows the application by: the bundle's display name,
// else its name, else the program's.
std::string applicationDisplayName()
{
    if (const host::Bundle* bundle = host::Bundle::current()) {
        for (const char* key : {"CFBundleDisplayName", "CFBundleName"}) {
            const std::optional<host::InfoValue> value = bundle->infoValue(key);
            // A missing, non-string or empty value falls through to the next key.
            if (value && value->isString() && !value->text().empty())
                return value->text();
        }
    }
    return program_invocation_short_name;
}

// The "%@" of a format filled in order.
std::string filled(std::string format, std::initializer_list<std::string> values)
{
    size_t from = 0;
    for (const std::string& value : values) {
        const size_t at = format.find("%@", from);
        if (at == std::string::npos)
            break;
        format.replace(at, 2, value);
        // The search resumes behind the inserted value, so a "%@" inside a value is not filled.
        // For "%@ at %@" with "%@x" and "b", from becomes 3 and the result is "%@x at b".
        from = at + value.size();
    }
    return format;
}

} // namespace

CTStageWebViewController::CTStageWebViewController(PlatformWebViewIOS& parent, host::WebEngine& engine)
    : m_parent(parent), m_engine(engine)
{
    // The observer holds a bare pointer to this controller, so the destructor must remove it.
    m_backgroundObserver = host::NotificationCenter::current().addObserver(
        host::Application::kDidEnterBackgroundNotification, &CTStageWebViewController::applicationDidMoveToBackground,
        this);
}

CTStageWebViewController::~CTStageWebViewController()
{
    host::NotificationCenter::current().removeObserver(m_backgroundObserver);
    // The dialog's answer callback captures this controller, so a dialog still up is dismissed
    // before the object goes.
    if (m_invalidCertificateDialog) {
        const int32_t shown = std::exchange(m_invalidCertificateDialog, 0);
        host::AlertSink::current().dismissDialog(shown);
    }
}

void CTStageWebViewController::setLastRequestedURL(const std::string& url)
{
    if (!m_tearDown)
        m_lastRequestedURL = url;
}

void CTStageWebViewController::resetRequestsFinishedCount()
{
    if (!m_tearDown)
        m_requestsFinishedCount = 0;
}

void CTStageWebViewController::incRequestsCount()
{
    // Despite its name the counter holds loads still pending: a start raises it, and a finish or a
    // counted failure lowers it.
    if (!m_tearDown)
        ++m_requestsFinishedCount;
}

void CTStageWebViewController::decRequestsCount()
{
    if (!m_tearDown)
        --m_requestsFinishedCount;
}

void CTStageWebViewController::storeString(const std::string& baseUrl, const std::string& content,
                                           const std::string& mimeType)
{
    m_contentByBaseUrl[baseUrl] = StoredString{content, mimeType};
}

const std::string* CTStageWebViewController::contentFor(const std::string& baseUrl) const
{
    if (m_tearDown)
        return nullptr;
    const auto stored = m_contentByBaseUrl.find(baseUrl);
    // The pointer leads into the map, so storing new content under the same URL changes the text
    // it points to.
    return stored == m_contentByBaseUrl.end() ? nullptr : &stored->second.content;
}

void CTStageWebViewController::checkWebViewLocationChange()
{
    const std::string url = m_engine.url();
    // An address that differs only in letter case counts as unchanged and is not reported.
    if (url.empty() || equalsIgnoringCase(url, m_webViewLocation))
        return;
    // Location and flag are set before the dispatch, so a handler that asks for them sees the new
    // values, and a nested check finds no change.
    m_webViewLocation = url;
    m_locationChangeDispatched = true;
    m_parent.dispatchLocationChange();
}

// Every path calls decide exactly once; a new branch must keep to that. The order of the tests
// sets their precedence: stored content comes before the scheme check, and the app's own loads
// skip the locationChanging event.
void CTStageWebViewController::decidePolicy(const NavigationAction& action, std::function<void(bool)> decide)
{
    if (action.url.empty()) {
        decide(true);
        return;
    }
    if (m_tearDown) {
        decide(false);
        return;
    }
    // No load is pending, so this starts a fresh navigation, and the state of the previous one is
    // dropped.
    if (m_requestsFinishedCount == 0) {
        m_locationChangeDispatched = false;
        cancelInvalidCertificateDialog();
        m_trustedServers.clear();
    }
    const std::string& url = action.url;
    const auto stored = m_contentByBaseUrl.find(url);
    if ((action.type == NavigationType::kBackForward || action.type == NavigationType::kReload)
        && stored != m_contentByBaseUrl.end()) {
        // A copy, because loading may store content under this same URL and overwrite the entry
        // while it is being read.
        const StoredString again = stored->second;
        decide(false);
        m_parent.loadStringContent(url, again.content, again.mimeType);
        return;
    }
    const int32_t scheme = classifyWebViewURL(url.c_str());
    const bool sameDocument = scheme != kFileScheme
                              && equalsIgnoringCase(beforeFragment(m_lastRequestedURL), beforeFragment(url));
    if (!m_parent.showingStringContent())
        m_lastRequestedURL = url;
    // A page may not open the device's files: only the app's own loads do.
    if (!isLoadableScheme(scheme) || (scheme == kFileScheme && !m_parent.navigationFromScript())) {
        decide(false);
        m_parent.dispatchProtocolError(url);
        return;
    }
    if (m_parent.navigationFromScript()) {
        // The mark covers one navigation; left set, it would let the page's next one skip
        // locationChanging and the file check.
        m_parent.clearNavigationFromScript();
        decide(true);
        return;
    }
    if (sameDocument) {
        decide(true);
        return;
    }
    const bool prevented = m_parent.dispatchLocationChanging(url);
    // The handler may have started the teardown, in which case its answer no longer matters.
    if (m_tearDown) {
        decide(false);
        return;
    }
    if (prevented) {
        // Cleared so that another try at this URL isn't taken for a move within the same document,
        // which would pass without asking script.
        m_lastRequestedURL.clear();
        decide(false);
        return;
    }
    checkWebViewLocationChange();
    decide(true);
}

void CTStageWebViewController::loadStarted()
{
    if (m_tearDown)
        return;
    checkWebViewLocationChange();
    incRequestsCount();
}

void CTStageWebViewController::loadFinished()
{
    if (m_tearDown)
        return;
    checkWebViewLocationChange();
    // Reporting the location can run script that starts the teardown, so the flag is read again
    // before counting.
    if (m_tearDown)
        return;
    decRequestsCount();
    // Only the last pending load reports completion. With two started, the first finish takes the
    // count from 2 to 1 silently, and the second reaches 0 and dispatches.
    if (m_requestsFinishedCount == 0)
        m_parent.dispatchComplete();
}

void CTStageWebViewController::loadFailed(const LoadError& error)
{
    if (m_tearDown) {
        // During teardown a failure hands over to the parent's cleanup, and nothing here is used
        // after that call.
        m_parent.cleanEverythingUp();
        return;
    }
    if (error.kind == ErrorKind::kInterrupted)
        return;
    // A cancelled load whose address is no longer the requested one is ignored, and it leaves the
    // counter as it is.
    if (error.kind == ErrorKind::kCancelled && !equalsIgnoringCase(m_engine.url(), m_lastRequestedURL))
        return;
    decRequestsCount();
    // The error event is put off while the user decides. If a dialog is already up, a further
    // certificate failure goes straight to the error event.
    if (error.kind == ErrorKind::kCertificate && !m_invalidCertificateDialog) {
        showInvalidCertificateDialog(error);
        return;
    }
    m_parent.dispatchError(error.description);
}

// ---- Servers whose certificate does not verify ------------------------------------------

// The engine refused the server; the user may choose to trust this
// certificate for this host, and then the page loads again.
void CTStageWebViewController::showInvalidCertificateDialog(const LoadError& error)
{
    // Kept in a member because the answer arrives later, when the engine's error object may be
    // gone.
    m_challenge = Challenge{error.host, error.certificatePem, error.failingUrl, error.description};
    host::AlertSink::Dialog dialog;
    dialog.title = localized(kCertificateTitle);
    dialog.message = filled(localized(kCertificateMessage), {applicationDisplayName(), error.host, localized(kContinue)});
    // The order fixes the button numbers: Continue is 1, which certificateAnswered tests for.
    dialog.buttons = {localized(kCancel), localized(kContinue)};
    m_invalidCertificateDialog = host::AlertSink::current().presentDialog(
        std::move(dialog), [this](int32_t button, const std::string&) { certificateAnswered(button); });
}

void CTStageWebViewController::certificateAnswered(int32_t button)
{
    m_invalidCertificateDialog = 0;
    if (m_tearDown)
        return;
    // Moved to a local first, since the load or error dispatch below may lead to a new challenge
    // being stored.
    const Challenge challenge = std::exchange(m_challenge, Challenge{});
    if (button == 1) {
        m_trustedServers[challenge.host] = challenge.certificatePem;
        // The engine must accept the certificate before the page is loaded again, or the same
        // refusal would come back.
        m_engine.allowCertificate(challenge.host, challenge.certificatePem);
        m_parent.loadURL(challenge.url);
        return;
    }
    m_trustedServers.erase(challenge.host);
    m_parent.dispatchError(challenge.description);
}

void CTStageWebViewController::cancelInvalidCertificateDialog()
{
    if (m_invalidCertificateDialog)
        host::AlertSink::current().dismissDialog(m_invalidCertificateDialog);
}

void CTStageWebViewController::applicationDidMoveToBackground(void* context, const void*)
{
    static_cast<CTStageWebViewController*>(context)->cancelInvalidCertificateDialog();
}

// ---- The page's dialogs ------------------------------------------------------------------

std::string CTStageWebViewController::panelTitle() const
{
    const std::string url = m_engine.url();
    const size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos)
        return url;
    const size_t hostEnd = url.find_first_of("/?#", schemeEnd + 3);
    return url.substr(0, schemeEnd) + "://" + url.substr(schemeEnd + 3, hostEnd - schemeEnd - 3);
}

void CTStageWebViewController::pointInsideWebView(bool inside)
{
    if (!m_tearDown)
        m_parent.setTouchInside(inside);
}

void CTStageWebViewController::setTapPoint(double x, double y)
{
    if (!m_tearDown)
        m_parent.setTapPoint(x, y);
}

std::string CTStageWebViewController::localized(const char* key)
{
    const host::Bundle* bundle = host::Bundle::current();
    if (!bundle)
        return key;
    // Built once and kept, so the language list of the first lookup stays in use for this
    // controller.
    if (!m_texts)
        m_texts.emplace(bundle->folder(), SystemLanguages::systemLanguageList());
    return m_texts->localizedStringForKey(key, std::nullopt, kStringsTable);
}

void CTStageWebViewController::scriptAlert(const std::string& message)
{
    host::AlertSink::current().showAlert(nullptr, message.c_str(), {"OK"});
}

void CTStageWebViewController::scriptConfirm(const std::string& message, std::function<void(bool)> answer)
{
    host::AlertSink::Dialog dialog{panelTitle(), message, {localized(kCancel), "OK"}, false, ""};
    host::AlertSink::current().presentDialog(std::move(dialog),
                                             [answer = std::move(answer)](int32_t button, const std::string&) {
                                                 answer(button == 1);
                                             });
}

void CTStageWebViewController::scriptPrompt(const std::string& message, const std::string& defaultText,
                                            std::function<void(std::optional<std::string>)> answer)
{
    host::AlertSink::Dialog dialog{panelTitle(), message, {"Cancel", "OK"}, true, defaultText};
    host::AlertSink::current().presentDialog(
        std::move(dialog), [answer = std::move(answer)](int32_t button, const std::string& text) {
            // Cancel gives no value, while OK with an empty field gives an empty string, so the
            // page can tell them apart.
            answer(button == 1 ? std::optional<std::string>(text) : std::nullopt);
        });
}

} // namespace vyr
