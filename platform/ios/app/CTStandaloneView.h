#pragma once

// The root view of the stage's controller: it holds the stage view through
// the stage view's own controller, keeps the player's view size and the
// stage layout in step with its bounds, paints the movie's background
// colour behind the stage, and keeps a native movie player's view that the
// system lays over the stage in place when its bounds change.

#include <memory>

#include "host/uikit/UIView.h"
#include "platform/ios/app/CTStageViewController.h"

namespace host {
class Window;
}

namespace vyr {

class CTAppStageView;
class CTStandaloneViewController;
class RootViewPlayer;

class CTStandaloneView final : public host::UIView {
public:
    static constexpr Color kStartColor{0.2, 0.2, 0.2, 1};

    // All but the window outlive the view; a null window stands for none.
    CTStandaloneView(const Rect& frame, CTStandaloneViewController& controller, CTAppStageView& stageView,
                     RootViewPlayer& player, const host::Window* keyWindow);
    ~CTStandaloneView() override;

    CTStandaloneViewController& controller() const { return m_controller; }
    CTAppStageView& stageView() const { return m_stageViewController->stageView(); }
    CTStageViewController& stageViewController() const { return *m_stageViewController; }

    // The stage view's touches never hover.
    bool canBecomeFirstResponder() const { return true; }

    // The player's view takes this view's size and its main display list
    // lays the stage out again, rendering at once when asked.
    void updateLayout(bool render);
    // Renders at once while the stage is not revealed but its load code is
    // ready; a rotation under way marks the whole stage for redraw.
    void updateLayout();
    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;
    void syncBackgroundColor();
    void willReorient();
    // The letterboxed frame of a full-screen source rectangle, or the key
    // window's bounds turned with the stage view.
    void updateFullScreenRect();
    // A subview of the plain view class, when there is more than one.
    host::UIView* findNativeMoviePlayerTopLevelView() const;
    // The stage view's content size fitted into the key window.
    Rect bestStageSizeForStageViewFrame() const;
    void centerStageView();

private:
    Rect keyWindowBounds() const;

    CTStandaloneViewController& m_controller;
    RootViewPlayer& m_player;
    const host::Window* m_keyWindow;
    std::unique_ptr<CTStageViewController> m_stageViewController;
};

} // namespace vyr
