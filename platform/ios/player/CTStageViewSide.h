#pragma once

// The stage view as a view client steers it: its full screen, its
// orientation and aspect ratio, its size and its text editing.

#include <cstdint>
#include <memory>

#include "player/geom/SRect.h"

namespace coreplayer {
class DisplayContext;
class RichEdit;
}

namespace host {
class UIView;
}

namespace vyr {

class CTStageViewSide {
public:
    virtual ~CTStageViewSide() = default;
    // The view native controls (a StageText's) lie in; none here.
    virtual host::UIView* nativeView() { return nullptr; }

    virtual bool isFullScreen() = 0;
    virtual void setFullScreen(bool on) = 0;
    // The system's orientation numbers, 0 unknown to 4.
    virtual int32_t orientation() = 0;
    virtual void setOrientation(int32_t orientation) = 0;
    // Whether an orientation set here turns the window, and the stage with
    // it, through the root view controller.
    virtual bool turnsStage() { return false; }
    // The orientation a rotation under way turns to.
    virtual int32_t pendingOrientation() = 0;
    // 1 portrait, 2 landscape, 3 any.
    virtual void setAspectRatio(int32_t aspectRatio) = 0;
    virtual bool autoOrients() = 0;
    virtual void setAutoOrients(bool on) = 0;
    // In points.
    virtual double contentWidth() = 0;
    virtual double contentHeight() = 0;
    virtual void setNeedsDisplay() = 0;
    // Ends the editing of any text field, the soft keyboard going with it.
    virtual void endEditing() = 0;
    // A display context drawing the stage in software onto the view's
    // layer, width x height pixels of the pixel format; null when it could
    // not be made. Its maker sets it up.
    virtual std::unique_ptr<coreplayer::DisplayContext> newSoftwareDisplayContext(int32_t width, int32_t height,
                                                                                  int32_t pixelFormat) = 0;
    // An OpenGL ES display context drawing the stage (glesKind 3 version 2,
    // 4 version 3), width x height pixels; null when it could not be made.
    // Its maker sets it up.
    virtual std::unique_ptr<coreplayer::DisplayContext> newGLDisplayContext(int32_t glesKind, int32_t width,
                                                                            int32_t height) = 0;
    // Not owned: the view holds it.
    virtual void setDisplayContext(coreplayer::DisplayContext* context) = 0;

    // The native text editing over the stage.
    virtual bool isKeyboardActive() = 0;
    // Whether the keyboard is up (show) or down afterwards.
    virtual bool showSoftKeyboard(bool show) = 0;
    // A text field of the stage took or lost the focus, moved on the stage,
    // or changed its selection; the editing follows it.
    virtual void onFocusEditText(bool focused) = 0;
    virtual void onEditTextGlobalBoundsChanged(coreplayer::RichEdit* field, const coreplayer::SRECT& bounds) = 0;
    // Whether the editing needs the field's bounds on the stage again.
    virtual bool editTextNeedsNewGlobalBounds(coreplayer::RichEdit* field) = 0;
    virtual void onEditTextSelectionChanged(coreplayer::RichEdit* field) = 0;
};

} // namespace vyr
