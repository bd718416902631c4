#pragma once

// The web engine over WebKitGTK: one web view in a window of its own,
// offscreen, or an undecorated popup over the stage's window at the view's
// frame when the shell names that window, rendering in software, with file access from file URLs off and the
// viewport user script at each document's end. All views share the
// process's web context. GLib's main context runs only as the engines'
// pump drives it: the factory's timer on the run loop while an engine
// lives, or the caller's pumpUntil.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/runloop/RunLoop.h"
#include "host/webview/WebEngine.h"

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace host {

// Where a view shows: over this X window (0: offscreen), a point of its
// frame pixelsPerPoint of the window's pixels.
struct WebKitPlacement {
    unsigned long overWindow = 0;
    double pixelsPerPoint = 1;
};

class WebKitEngine final : public WebEngine {
public:
    // The script every page gets at its document's end.
    static const char* const kViewportScript;

    // Null when GTK finds no display.
    static std::unique_ptr<WebKitEngine> create(const WebKitPlacement& placement = {});
    ~WebKitEngine() override;

    // Runs what GLib has ready, without waiting.
    static void pump();
    // The engines that have not been destroyed yet.
    static int32_t liveCount();
    // Runs GLib until done() answers true or the time is up; false then.
    static bool pumpUntil(const std::function<bool()>& done, int32_t timeoutMs);

    void setDelegate(WebEngineDelegate* delegate) override { m_delegate = delegate; }
    void loadURL(const std::string& url) override;
    void loadContent(const std::string& content, const std::string& mimeType, const std::string& baseUrl) override;
    void stopLoading() override;
    void reload() override;
    void goBack() override;
    void goForward() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    std::string url() const override;
    std::string title() const override;
    bool isLoading() const override;
    void evaluateScript(const std::string& source, std::function<void(const std::string&)> done) override;
    void allowCertificate(const std::string& host, const std::string& certificatePem) override;
    void setFrame(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool snapshot(int32_t width, int32_t height, uint32_t* pixels, int32_t stride) override;

    WebKitWebView* webView() const { return m_view; }

    struct Signals;

private:
    WebKitEngine(GtkWidget* window, WebKitWebView* view, const WebKitPlacement& placement);

    GtkWidget* m_window;
    WebKitWebView* m_view;
    WebKitPlacement m_placement;
    WebEngineDelegate* m_delegate = nullptr;
    void finishWithTitle();

    // A failed load's FINISHED is no finish.
    bool m_failed = false;
    // The shown document's title as it stood at its load's end.
    std::string m_documentTitle;
    // Tells pending callbacks that the engine went.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The factory the shell installs where WebKitGTK can start. While one of
// its engines lives, a timer of the run loop pumps GLib, so that the page's
// loads and reports arrive on the loop's turns; without engines the loop
// is not woken for it.
class WebKitEngineFactory final : public WebEngineFactory {
public:
    // How often the run loop turns GLib.
    static constexpr uint32_t kPumpIntervalMs = 10;

    explicit WebKitEngineFactory(RunLoop& loop) : m_loop(loop) {}
    ~WebKitEngineFactory() override;
    WebKitEngineFactory(const WebKitEngineFactory&) = delete;
    WebKitEngineFactory& operator=(const WebKitEngineFactory&) = delete;

    // Null when GTK finds no display or the run loop refuses the timer.
    std::unique_ptr<WebEngine> createEngine() override;
    // The views made from now on show over this window.
    void showOver(const WebKitPlacement& placement) { m_placement = placement; }
    bool pumping() const { return m_pumpTimer != 0; }

private:
    static void pumpTick(void* self);
    void stopPumping();

    RunLoop& m_loop;
    WebKitPlacement m_placement;
    int32_t m_pumpTimer = 0;
};

} // namespace host
