#pragma once

// The device's one window as the player sees it: the application's window
// showing the stage view. A close asked for runs on the next turn of the
// main run loop, or at once while the application exits.

#include <cstdint>
#include <memory>

#include "platform/ios/player/WindowIdleClose.h"
#include "player/view/Window.h"

namespace vyr {

class CTWindowHost;

class CTWindow : public coreplayer::Window {
public:
    // The main player's window writes the start-up timing lines. The host
    // outlives the window.
    CTWindow(CTWindowHost& host, coreplayer::View* view, CloseCallback onClose);
    ~CTWindow() override;

    void requestClose() override;
    void activate() override;
    bool isActive() override;
    void orderToFront() override;
    bool isClosing() override { return m_closed || m_closing; }
    // The stage fills the device's window: no size of its own to set.
    void setSize(int32_t, int32_t) override {}
    coreplayer::SRECT bounds() override;
    // Installs the view client of the stage view in the window's view.
    void open(const coreplayer::WindowOptions& options) override;
    void setSuppressVisibility() override { m_suppressVisibility = true; }
    void closeNow() override;
    void show() override;
    void hide() override;

    bool closed() const { return m_closed; }
    bool closing() const { return m_closing; }
    // A new text "NULL": the device's window has no title.
    static const char16_t* title() { return u"NULL"; }

private:
    void writeStartupTimes();
    // Whether the window's view is the stage's, which the application's one
    // window shows; a later window's view shows a list of its own.
    bool showsStage() const;

    CTWindowHost& m_host;
    bool m_closed = false;
    bool m_closing = false;
    std::unique_ptr<WindowIdleClose> m_idleClose;
    bool m_suppressVisibility = false;
};

} // namespace vyr
