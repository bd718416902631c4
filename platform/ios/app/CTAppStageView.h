#pragma once

// The stage view as the application's windows and player see it before
// and while the shell's stage view draws: its size is the process's stage
// window's, which the drawing stage view shows and reports. Once the root
// view holds it, its orientation, aspect ratio, auto-orienting and full
// screen are the root view controller's, as the responder chain answers
// them; before, they are kept here (full screen the stage window's). Its
// frame clock runs from its making and ticks the player at each firing.

#include <cstdint>
#include <memory>

#include "host/uikit/UIView.h"
#include "platform/ios/player/CTStageViewSide.h"
#include "platform/ios/player/PlayerStageView.h"
#include "platform/ios/stage/CTStageAnimation.h"
#include "player/core/player/DisplayContext.h"

namespace host {
class HeadlessView;
}

namespace vyr {

class CTPlayer;
class CTStandaloneView;

class CTAppStageView final : public host::UIView, public CTStageViewSide, public PlayerStageView {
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
    int32_t orientation() override;
    void setOrientation(int32_t orientation) override;
    bool turnsStage() override { return m_rootView != nullptr; }
    // Without a root view no rotation is ever under way.
    int32_t pendingOrientation() override;
    void setAspectRatio(int32_t aspectRatio) override;
    int32_t aspectRatio() const;
    bool autoOrients() override;
    void setAutoOrients(bool on) override;
    // The root view that holds this view, whose controller answers for
    // the orientation; null for none. It takes over the aspect ratio and
    // auto-orienting set so far.
    void setRootView(CTStandaloneView* rootView);
    bool autoScalesContent() const { return m_autoScalesContent; }
    void setAutoScalesContent(bool on) { m_autoScalesContent = on; }
    // The interface orientation the root view controller last gave.
    void updateOrientation(int64_t orientation) { m_currentOrientation = orientation; }
    int64_t currentOrientation() const { return m_currentOrientation; }
    // The root view takes the frame a full-screen source rectangle needs,
    // and the stage window shows full screen as the controller does.
    void updateFullScreenRect();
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
    host::UIView* nativeView() override { return this; }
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
    bool m_autoScalesContent = true;
    int64_t m_currentOrientation = 0;
    CTStandaloneView* m_rootView = nullptr;
    bool m_loaded = false;
    bool m_contentSized = false;
    Size m_content;
    coreplayer::DisplayContext* m_displayContext = nullptr;
    CTPlayer* m_player = nullptr;
    CTStageAnimation m_animation;
};

} // namespace vyr
