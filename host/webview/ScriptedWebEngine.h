#pragma once

// A web engine of the tests' own: pages are names, not fetched; each load
// asks the delegate's policy first and then starts and finishes (or fails
// as the test scripted for its URL) at once. History, clicks, script
// evaluation and dialogs are driven by the test, so the orders a real
// engine shows only by chance (a failure after a start, a cancellation of
// another URL, a certificate failure, a dialog) come on demand.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/webview/WebEngine.h"

namespace host {

class ScriptedWebEngine final : public WebEngine {
public:
    using Error = WebEngineDelegate::LoadError;

    // What happened, one line each: "fetch URL" for a request that would
    // reach the network, "content BASE", "script SOURCE", "stop",
    // "allow HOST", "frame X Y W H".
    std::vector<std::string> journal;

    // The load of this URL fails with the error (once, or always).
    void failNext(const std::string& url, Error error) { m_failures[url].push_back(std::move(error)); }

    // The page's link to url is followed as the user's navigation.
    void click(const std::string& url);
    // Script evaluations end, in order, each with the error given (empty: ran).
    void completeScripts(const std::string& error = "");
    size_t pendingScripts() const { return m_scripts.size(); }
    // The page's dialogs; what the delegate answered.
    void alert(const std::string& message);
    std::optional<bool> confirm(const std::string& message);
    std::optional<std::optional<std::string>> prompt(const std::string& message, const std::string& defaultText);
    // Decisions the delegate has not given yet.
    size_t pendingDecisions() const { return m_undecided; }
    WebEngineDelegate* delegate() const { return m_delegate; }
    const std::string& shownContent() const { return m_shownContent; }
    bool allowed(const std::string& host) const;
    void setTitle(std::string title) { m_title = std::move(title); }

    void setDelegate(WebEngineDelegate* delegate) override { m_delegate = delegate; }
    void loadURL(const std::string& url) override;
    void loadContent(const std::string& content, const std::string& mimeType, const std::string& baseUrl) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override { return m_index > 0; }
    bool canGoForward() const override { return m_index + 1 < int32_t(m_history.size()); }
    std::string url() const override { return m_url; }
    std::string title() const override { return m_title; }
    bool isLoading() const override { return m_loading; }
    void evaluateScript(const std::string& source, std::function<void(const std::string&)> done) override;
    void allowCertificate(const std::string& host, const std::string& certificatePem) override;
    void setFrame(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool snapshot(int32_t width, int32_t height, uint32_t* pixels, int32_t stride) override;

private:
    struct Page {
        std::string url;
        std::string content;
    };
    enum class Step { kNew, kHistory, kSame };

    // Asks the policy, then loads the page if allowed.
    void navigate(const std::string& url, WebEngineDelegate::NavigationType type, Page page, Step step,
                  int32_t historyIndex);
    void load(Page page, Step step, int32_t historyIndex);

    WebEngineDelegate* m_delegate = nullptr;
    std::vector<Page> m_history;
    int32_t m_index = -1;
    std::string m_url;
    std::string m_title;
    std::string m_shownContent;
    bool m_loading = false;
    size_t m_undecided = 0;
    std::map<std::string, std::deque<Error>> m_failures;
    std::deque<std::function<void(const std::string&)>> m_scripts;
    std::vector<std::string> m_allowedHosts;
};

} // namespace host
