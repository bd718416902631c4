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

    void dispatchFocusIn(int32_t direction);
    void dispatchFocusOut(int32_t direction);
    // The touch's place against the view: a touch inside a view without the
    // focus gives "focusIn", one outside a focused view "focusOut" (both
    // of direction 1, "none").
    void setTouchInside(bool inside);
    void setTapPoint(double x, double y);

    // ---- The stage view's hit test ------------------------------------------------
    // Every web view on a stage hears each touch that begins there, at its
    // place in the stage view's points: whether it lies inside the view's
    // frame, then the point, or the zero point when outside.
    static void touchBegan(double x, double y);
    // The window point of the last touch inside the view; zero when the
    // last touch was outside.
    double tapX() const { return m_tapX; }
    double tapY() const { return m_tapY; }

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
    void setFrame(int32_t x, int32_t y, int32_t width, int32_t height);
    void leaveStage();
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
    // Reported "focusIn" and not yet "focusOut".
    bool m_focused = false;
    double m_tapX = 0;
    double m_tapY = 0;
    // The engine's frame, in points.
    int32_t m_frame[4] = {0, 0, 0, 0};
};

} // namespace vyr
