#pragma once

// A web engine's view, as the shell's web view drives it: loads, history,
// script evaluation and what the engine reports back to its delegate
// (navigation decisions, load progress and failures, certificate failures
// and the page's script dialogs). Every call and report runs on the main
// thread. The process's factory makes the engines; tests install their own.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace host {

class WebEngineDelegate {
public:
    enum class NavigationType : int32_t { kLinkActivated, kFormSubmitted, kBackForward, kReload, kOther };
    struct NavigationAction {
        std::string url;
        NavigationType type = NavigationType::kOther;
        // False for a request aimed at a new window or another frame.
        bool mainFrame = true;
    };
    enum class ErrorKind : int32_t {
        kOther,
        // The engine gave up a load for a newer decision (a download, a
        // cancelled policy): no failure of the page's.
        kInterrupted,
        kCancelled,
        // The server's certificate did not verify.
        kCertificate,
    };
    struct LoadError {
        ErrorKind kind = ErrorKind::kOther;
        std::string description;
        std::string failingUrl;
        // The failing server's host and certificate (PEM) for kCertificate.
        std::string host;
        std::string certificatePem;
    };

    virtual ~WebEngineDelegate() = default;
    // decide(true) lets the navigation go on; called exactly once, now or later.
    virtual void decidePolicy(const NavigationAction& action, std::function<void(bool)> decide) = 0;
    virtual void loadStarted() = 0;
    virtual void loadFinished() = 0;
    virtual void loadFailed(const LoadError& error) = 0;
    // The page's alert, answered by the engine at once.
    virtual void scriptAlert(const std::string& message) = 0;
    virtual void scriptConfirm(const std::string& message, std::function<void(bool)> answer) = 0;
    // nullopt: the user cancelled.
    virtual void scriptPrompt(const std::string& message, const std::string& defaultText,
                              std::function<void(std::optional<std::string>)> answer) = 0;
};

class WebEngine {
public:
    virtual ~WebEngine() = default;

    virtual void setDelegate(WebEngineDelegate* delegate) = 0;
    virtual void loadURL(const std::string& url) = 0;
    // Markup or other content shown as if it came from baseUrl.
    virtual void loadContent(const std::string& content, const std::string& mimeType, const std::string& baseUrl) = 0;
    virtual void stopLoading() = 0;
    virtual void reload() = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // Empty before the first load.
    virtual std::string url() const = 0;
    virtual std::string title() const = 0;
    virtual bool isLoading() const = 0;
    // done(error): an empty error when the script ran; the result is not kept.
    virtual void evaluateScript(const std::string& source, std::function<void(const std::string& error)> done) = 0;
    // Trust this certificate for this host from now on.
    virtual void allowCertificate(const std::string& host, const std::string& certificatePem) = 0;
    // The view's frame in the window, in points; zero hides it.
    virtual void setFrame(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // The shown page's pixels, width x height premultiplied BGRA words
    // (memory order B, G, R, A) into rows of stride words; false when the
    // engine has nothing to show.
    virtual bool snapshot(int32_t width, int32_t height, uint32_t* pixels, int32_t stride) = 0;
};

class WebEngineFactory {
public:
    virtual ~WebEngineFactory() = default;
    // Null when the engine cannot start.
    virtual std::unique_ptr<WebEngine> createEngine() = 0;

    // The installed factory; none (a platform without a web engine) unless
    // one was installed.
    static WebEngineFactory* current();
    static void install(WebEngineFactory* factory);
};

} // namespace host
