#pragma once

// The shell's web view: a web engine's view over the stage view, which the
// player's factory makes for a script StageWebView. It loads what script
// asks for under the scheme rules, keeps the flags its controller and its
// location answer read, maps the viewport to the engine's frame, and enters
// the player (inside its entry guard) for every event its controller
// reports. Its end is deferred to the run loop's next turn, so that no
// engine report still running finds it gone.

#include <cstdint>
#include <memory>
#include <string>

#include "host/webview/WebEngine.h"
#include "player/view/PlatformWebView.h"

namespace coreplayer {
class CorePlayer;
}

namespace vyr {

class CTStageWebViewController;

class PlatformWebViewIOS final : public coreplayer::PlatformWebView {
public:
    // The base URLs of string content name hosts under this domain, which
    // never resolves.
    static constexpr const char* kStringContentDomain = ".content.invalid";

    // Null when the process has no web engine or it cannot start.
    static PlatformWebViewIOS* create(coreplayer::CorePlayer& player, coreplayer::CoreWebViewClient* client);

    void dispose() override;
    void stop() override;
    void reload() override;
    std::string location() override;
    std::string title() override;
    bool isHistoryBackEnabled() override;
    void historyBack() override;
    bool isHistoryForwardEnabled() override;
    void historyForward() override;
    void loadURL(const std::string& url) override;
    void loadString(const std::string& text, const std::string& mimeType) override;
    void assignFocus(int32_t) override {}
    void viewPortChanged() override;
    void addToStage(coreplayer::DisplayList& list) override;
    void removeFromStage(coreplayer::DisplayList& list) override;
    void nativeFocusOut() override {}
    bool drawViewPortToBitmapData(coreplayer::BitmapDataCore& bitmap) override;

    // ---- What the controller reads and asks ---------------------------------------
    bool navigationFromScript() const { return m_navigationFromScript; }
    void clearNavigationFromScript() { m_navigationFromScript = false; }
    bool showingStringContent() const { return m_showingStringContent; }
    // Loads the content again under a base URL it had, or (empty) a new one.
    void loadStringContent(const std::string& baseUrl, const std::string& content, const std::string& mimeType);
    void dispatchProtocolError(const std::string& url);
    bool dispatchLocationChanging(const std::string& url);
    void dispatchLocationChange();
    void dispatchError(const std::string& text);
    void dispatchComplete();
    // The controller's teardown: the object goes at the run loop's next turn.
    void cleanEverythingUp();

    host::WebEngine& engine() { return *m_engine; }
    CTStageWebViewController& controller() { return *m_controller; }

private:
    PlatformWebViewIOS(coreplayer::CorePlayer& player, coreplayer::CoreWebViewClient* client,
                       std::unique_ptr<host::WebEngine> engine);
    ~PlatformWebViewIOS() override;

    // The body inside the player's entry guard, unless disposed or without
    // a client.
    template <typename F>
    void enter(F&& body);
    void startLoad();
    static void destroy(void* self);

    coreplayer::CorePlayer& m_player;
    std::unique_ptr<host::WebEngine> m_engine;
    std::unique_ptr<CTStageWebViewController> m_controller;
    bool m_navigationFromScript = false;
    bool m_loadFailed = false;
    bool m_showingStringContent = false;
    bool m_disposed = false;
    bool m_onStage = false;
    bool m_destroyPosted = false;
};

} // namespace vyr
