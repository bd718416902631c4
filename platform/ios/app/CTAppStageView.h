#pragma once

// The stage view as the application's windows and player see it before
// and while the shell's stage view draws: its full screen and size are the
// process's stage window's, which the drawing stage view shows and reports;
// its orientation, aspect ratio and content size are kept here until the
// stage view turns with the device. Its frame clock runs from its making
// and ticks the player at each firing.

#include <cstdint>
#include <memory>

#include "platform/ios/player/CTStageViewSide.h"
#include "platform/ios/player/PlayerStageView.h"
#include "platform/ios/stage/CTStageAnimation.h"
#include "player/core/player/DisplayContext.h"

namespace host {
class HeadlessView;
}

namespace vyr {

class CTPlayer;

class CTAppStageView final : public CTStageViewSide, public PlayerStageView {
public:
    // The window must outlive the view; scale is points to pixels. The
    // clock starts on the main run loop, paced for the device's system.
    CTAppStageView(host::HeadlessView& window, double scale);

    // While a runtime exists its player is the one the view ticks and
    // feeds, whatever was set: a view never drives a second player. The
    // player set here serves a view without a runtime; null for none.
    CTPlayer* player() const;
    void setPlayer(CTPlayer* player) { m_player = player; }

    // The player loads the movie at the URL, the display context it had
    // forgotten; false without a player or when the load was refused.
    bool loadMovie(const char* url);
    // The player stops its timers and closes its main movie; the view then
    // forgets the player it was given. It deletes none: whoever made the
    // player (the runtime, for the runtime's) owns it.
    void unloadMovie();
    // The player's pause and resume, inside its entry guard; nothing
    // without a player.
    void pause();
    void resume();

    // The application's resignation slows the clock (slow), its activation
    // brings the display link back. False when the loop refused the clock.
    bool restartAnimation(bool slow) { return m_animation.restartAnimation(slow); }
    void stopAnimation() { m_animation.stopAnimation(); }
    const CTStageAnimation& animation() const { return m_animation; }

    bool isFullScreen() override;
    void setFullScreen(bool on) override;
    int32_t orientation() override { return m_orientation; }
    void setOrientation(int32_t orientation) override { m_orientation = orientation; }
    // No rotation is ever under way: the device does not turn.
    int32_t pendingOrientation() override { return m_orientation; }
    void setAspectRatio(int32_t aspectRatio) override { m_aspectRatio = aspectRatio; }
    int32_t aspectRatio() const { return m_aspectRatio; }
    bool autoOrients() override { return m_autoOrients; }
    void setAutoOrients(bool on) override { m_autoOrients = on; }
    // The main movie's size once known, else the window's.
    double contentWidth() override;
    double contentHeight() override;
    void setNeedsDisplay() override;
    // The host has no native text editing over the stage, so nothing is
    // being edited and no soft keyboard comes up.
    void endEditing() override {}
    // The drawing stage view owns the one display context its layer takes:
    // no second one can be set up.
    std::unique_ptr<coreplayer::DisplayContext> newSoftwareDisplayContext(int32_t, int32_t, int32_t) override
    {
        return nullptr;
    }
    std::unique_ptr<coreplayer::DisplayContext> newGLDisplayContext(int32_t, int32_t, int32_t) override
    {
        return nullptr;
    }
    void setDisplayContext(coreplayer::DisplayContext* context) override { m_displayContext = context; }
    coreplayer::DisplayContext* displayContext() const { return m_displayContext; }
    bool isKeyboardActive() override { return false; }
    bool showSoftKeyboard(bool) override { return false; }
    void onFocusEditText(bool) override {}
    void onEditTextGlobalBoundsChanged(coreplayer::RichEdit*, const coreplayer::SRECT&) override {}
    bool editTextNeedsNewGlobalBounds(coreplayer::RichEdit*) override { return false; }
    void onEditTextSelectionChanged(coreplayer::RichEdit*) override {}

    Size boundsSize() const override;
    void setContentSize(int32_t width, int32_t height) override;
    // Once, after the player's first tick: posts kDidLoadNotification with
    // the view as its object.
    void didLoad() override;
    static constexpr const char* kDidLoadNotification = "CTStageViewDidLoadNotification";
    bool loaded() const { return m_loaded; }

private:
    static void onTick(void* self);

    host::HeadlessView& m_window;
    double m_scale;
    int32_t m_orientation = 1;
    int32_t m_aspectRatio = 0;
    bool m_autoOrients = false;
    bool m_loaded = false;
    bool m_contentSized = false;
    Size m_content;
    coreplayer::DisplayContext* m_displayContext = nullptr;
    CTPlayer* m_player = nullptr;
    CTStageAnimation m_animation;
};

} // namespace vyr
