#pragma once

// The delegate of one web view's engine: it decides every navigation
// (refused schemes, the script-visible "locationChanging", string content
// on history steps, file URLs only for the app's own loads), keeps what its
// parent answers as the location, counts pending loads to report
// "complete", turns load failures into "error" events, answers the page's
// dialogs through the alert sink, and asks the user about a server whose
// certificate does not verify. It reaches script only through its parent.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "host/webview/WebEngine.h"
#include "platform/ios/system/VYR_VYRBundle.h"

namespace vyr {

class PlatformWebViewIOS;

class CTStageWebViewController final : public host::WebEngineDelegate {
public:
    // The texts of the certificate dialog, as the strings table's keys.
    static constexpr const char* kCertificateTitle = "Cannot Verify Server Identity";
    static constexpr const char* kCancel = "Cancel";
    static constexpr const char* kContinue = "Continue";
    static constexpr const char* kCertificateMessage =
        "%@ can't verify the identity of \"%@\". To access this content anyway, choose \"%@\" and retry last action.";
    // The main bundle's strings table that translates them.
    static constexpr const char* kStringsTable = "com.kelvane.vyr.localizable";

    CTStageWebViewController(PlatformWebViewIOS& parent, host::WebEngine& engine);
    ~CTStageWebViewController() override;

    // ---- What the parent asks ----------------------------------------------------
    const std::string& lastRequestedURL() const { return m_lastRequestedURL; }
    void setLastRequestedURL(const std::string& url);
    const std::string& webViewLocation() const { return m_webViewLocation; }
    bool locationChangeDispatched() const { return m_locationChangeDispatched; }
    void resetRequestsFinishedCount();
    void setTearDown() { m_tearDown = true; }
    bool tearDown() const { return m_tearDown; }
    // Content under its base URL, replacing what the URL held.
    void storeString(const std::string& baseUrl, const std::string& content, const std::string& mimeType);
    bool isStringContent(const std::string& url) const { return m_contentByBaseUrl.count(url) != 0; }
    const std::string* contentFor(const std::string& baseUrl) const;
    void cancelInvalidCertificateDialog();
    // The stage view's hit test, for every touch: whether it lies inside
    // the view, then its point (zero outside). Ignored while tearing down.
    void pointInsideWebView(bool inside);
    void setTapPoint(double x, double y);

    // ---- The engine's reports ----------------------------------------------------
    void decidePolicy(const NavigationAction& action, std::function<void(bool)> decide) override;
    void loadStarted() override;
    void loadFinished() override;
    void loadFailed(const LoadError& error) override;
    void scriptAlert(const std::string& message) override;
    void scriptConfirm(const std::string& message, std::function<void(bool)> answer) override;
    void scriptPrompt(const std::string& message, const std::string& defaultText,
                      std::function<void(std::optional<std::string>)> answer) override;

private:
    struct StoredString {
        std::string content;
        std::string mimeType;
    };
    // A certificate the user was asked about.
    struct Challenge {
        std::string host;
        std::string certificatePem;
        std::string url;
        std::string description;
    };

    void checkWebViewLocationChange();
    void incRequestsCount();
    void decRequestsCount();
    void showInvalidCertificateDialog(const LoadError& error);
    void certificateAnswered(int32_t button);
    static void applicationDidMoveToBackground(void* context, const void*);
    // The page's scheme and host, "%@://%@".
    std::string panelTitle() const;
    // The key's text in the main bundle's table; the key itself when the
    // table lacks it or there is no bundle.
    std::string localized(const char* key);

    PlatformWebViewIOS& m_parent;
    host::WebEngine& m_engine;
    std::string m_lastRequestedURL;
    std::string m_webViewLocation;
    bool m_tearDown = false;
    bool m_locationChangeDispatched = false;
    int32_t m_requestsFinishedCount = 0;
    std::map<std::string, StoredString> m_contentByBaseUrl;
    // Host to the certificate the user chose to trust for it.
    std::map<std::string, std::string> m_trustedServers;
    Challenge m_challenge;
    int32_t m_invalidCertificateDialog = 0;
    int32_t m_backgroundObserver = 0;
    // The main bundle's texts, read at the first dialog.
    std::optional<VYR_VYRBundle> m_texts;
};

} // namespace vyr
