#pragma once

// The native web view a script StageWebView owns, as the player reaches it
// on every platform: loads and history asked for by script, the viewport in
// stage pixels that the platform maps onto its native frame, and the view's
// place over a stage. What the view sees (navigations, failures, focus)
// comes back through the CoreWebViewClient, on the main thread and inside
// the player's entry guard.

#include <cstdint>
#include <string>

#include "player/geom/SRect.h"

namespace coreplayer {

class BitmapDataCore;
class DisplayList;

class CoreWebViewClient {
public:
    // The focus directions of assignFocus and of the focus events.
    enum Direction : int32_t { kNone = 1, kTop = 2, kBottom = 3 };

    // True when a listener prevented the navigation.
    virtual bool dispatchLocationChanging(const std::string& url) = 0;
    virtual void dispatchLocationChange() = 0;
    // errorId 0 stands for the load error 3228.
    virtual void dispatchError(const std::string& text, int32_t errorId) = 0;
    virtual void dispatchComplete() = 0;
    virtual void dispatchFocusIn(int32_t direction) = 0;
    virtual void dispatchFocusOut(int32_t direction) = 0;
    // The display list of the stage that holds the web view's sprite (its
    // view and stage matrix); null off stage.
    virtual DisplayList* displayList() = 0;

protected:
    ~CoreWebViewClient() = default;
};

class PlatformWebView {
public:
    explicit PlatformWebView(CoreWebViewClient* client) : m_client(client) {}
    PlatformWebView(const PlatformWebView&) = delete;
    PlatformWebView& operator=(const PlatformWebView&) = delete;

    const SRECT& viewPort() const { return m_viewPort; }
    void setViewPort(const SRECT& rect)
    {
        m_viewPort = rect;
        viewPortChanged();
    }
    DisplayList* displayList() const { return m_client ? m_client->displayList() : nullptr; }

    // Ends the view; the object may be gone when it returns.
    virtual void dispose() { delete this; }
    virtual void stop() = 0;
    virtual void reload() = 0;
    virtual std::string location() = 0;
    virtual std::string title() = 0;
    virtual bool isHistoryBackEnabled() = 0;
    virtual void historyBack() = 0;
    virtual bool isHistoryForwardEnabled() = 0;
    virtual void historyForward() = 0;
    virtual void loadURL(const std::string& url) = 0;
    virtual void loadString(const std::string& text, const std::string& mimeType) = 0;
    virtual void assignFocus(int32_t direction) = 0;
    // The viewport, the stage's matrix or its full-screen state changed.
    virtual void viewPortChanged() = 0;
    virtual void addToStage(DisplayList& list) = 0;
    virtual void removeFromStage(DisplayList& list) = 0;
    virtual void nativeFocusOut() = 0;
    // The bitmap is the viewport's size; false when nothing was drawn.
    virtual bool drawViewPortToBitmapData(BitmapDataCore& bitmap) = 0;
    virtual void setMediaPlaybackRequiresUserAction(bool) {}
    virtual bool mediaPlaybackRequiresUserAction() { return true; }

protected:
    virtual ~PlatformWebView() = default;
    CoreWebViewClient* client() const { return m_client; }
    // Nothing is told after this.
    void forgetClient() { m_client = nullptr; }

private:
    CoreWebViewClient* m_client;
    SRECT m_viewPort{0, 0, 0, 0};
};

} // namespace coreplayer
