#pragma once

// The controller of the stage view: it moves the stage up with an animated
// transform so that an edited text field's rectangle stays visible above
// the soft keyboard, a video view moving with it. A request that comes
// while the stage moves is carried out once the move stopped.

#include "host/uikit/AffineTransform.h"
#include "host/uikit/UIView.h"
#include "host/uikit/UIViewController.h"

namespace vyr {

class CTAppStageView;

class CTStageViewController final : public host::UIViewController {
public:
    static constexpr const char* kScrollAnimation = "Scroll rect into view";
    static constexpr double kScrollSeconds = 0.25;

    // The stage view outlives the controller.
    explicit CTStageViewController(CTAppStageView& stageView);
    // A move under way stops without its end.
    ~CTStageViewController() override;
    CTStageViewController(const CTStageViewController&) = delete;
    CTStageViewController& operator=(const CTStageViewController&) = delete;

    // The stage view, placed over the key window's bounds when loaded.
    host::UIView* view() override;
    CTAppStageView& stageView() { return m_stageView; }
    void loadView(const host::ViewRect& keyWindowBounds);

    // The field's rectangle r and the visible one v, in the stage view's
    // points: the stage moves up so that r shows centred in v, or back when
    // r already lies inside v.
    void scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible);
    bool isTextFieldTransforming() const { return m_textFieldIsTransforming; }
    const host::AffineTransform& pendingTransform() const { return m_pendingTransform; }
    bool stageWebViewScrolled() const { return m_stageWebViewScrolled; }
    void setStageWebViewScrolled(bool scrolled) { m_stageWebViewScrolled = scrolled; }
    // Not owned; null for none.
    host::UIView* videoView() const { return m_videoView; }
    void setVideoView(host::UIView* view) { m_videoView = view; }

    // How far up the stage moves for r in v: 0 inside, else centred, held
    // to [0, stage height - visible height].
    static double scrollOffset(const host::ViewRect& field, const host::ViewRect& visible, double stageHeight);

private:
    void animateTransform(const host::AffineTransform& transform);
    static void onTransformStopped(void* self, const char* name, bool finished, void* context);

    CTAppStageView& m_stageView;
    bool m_textFieldIsTransforming = false;
    host::AffineTransform m_pendingTransform;
    bool m_stageWebViewScrolled = false;
    host::UIView* m_videoView = nullptr;
};

} // namespace vyr
