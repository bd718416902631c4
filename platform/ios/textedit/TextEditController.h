#pragma once

// The native editing of the stage's input text fields. While an input
// field has the focus and the soft keyboard is up, a native text control
// (a single-line field, or a text view for a multiline field) lies over
// it and takes the typing; the field stops drawing its own text, and each
// change of the control's text replaces the field's whole text, so that
// the field stays the one record script reads. The controller also hears
// the keyboard: it tells the stage its rectangle and pans the stage so
// that the edited field stays above it.
//
// The field may go away while the control edits it: the controller holds
// its display object only weakly, and every write checks it first.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/ime/SoftKeyboardController.h"
#include "host/uikit/UITextControl.h"
#include "platform/ios/textedit/TextEditGeometry.h"
#include "player/geom/SRect.h"

namespace coreplayer {
class RichEditField;
}

namespace TVgc {
class GCRoot;
class GCWeakRef;
}

namespace vyr {

// What the controller asks of the player and the stage view.
class TextEditHost {
public:
    virtual ~TextEditHost() = default;
    // The text field that holds the focus of the main view's display list;
    // null when the focus is none or not a text field.
    virtual coreplayer::RichEditField* focusedField() = 0;
    // Full screen without keyboard interaction: no editing then.
    virtual bool fullScreenWithoutInteraction() = 0;
    // Runs the work inside the player's entry guard; false when the guard
    // refused it (the player going away, the heap refusing entry).
    virtual bool guarded(const std::function<void()>& work) = 0;
    // The cancelable "softKeyboardActivating" ("contentTriggered"); true
    // when a listener prevented it.
    virtual bool softKeyboardActivating() = 0;
    // "softKeyboardActivate" with the keyboard's rectangle in stage pixels,
    // which the stage also keeps as its softKeyboardRect.
    virtual void softKeyboardActivated(const coreplayer::SRECT& keyboard) = 0;
    // "softKeyboardDeactivate" with the trigger (0 "contentTriggered",
    // 1 "userTriggered"); the stage's softKeyboardRect is cleared.
    virtual void softKeyboardDeactivated(int32_t triggerType) = 0;
    // The field's script object hears "change".
    virtual void textChanged(coreplayer::RichEditField& field) = 0;
    // The field is drawn again.
    virtual void markDirty(coreplayer::RichEditField& field) = 0;
    // An Enter key's press and release reach the player's main view, and
    // the display list's focus goes to none.
    virtual void enterPressedAndFocusCleared() = 0;
    // The stage view's controller brings the rectangle into the visible one.
    virtual void scrollRectIntoView(const host::ViewRect& rect, const host::ViewRect& visible) = 0;
    // Whether the stage view is turning with the device.
    virtual bool isReorienting() = 0;
    // The screen as the native editor's geometry needs it.
    virtual EditorScreen screen() = 0;
};

class TextEditController final : private host::UITextControlDelegate, private host::SoftKeyboardObserver {
public:
    // The controls become subviews of the stage view, hidden while not
    // editing. Panning is off under the soft keyboard behaviour "none".
    TextEditController(TextEditHost& host, host::UIView& stageView, host::SoftKeyboardController* keyboard,
                       bool panningEnabled);
    ~TextEditController() override;
    TextEditController(const TextEditController&) = delete;
    TextEditController& operator=(const TextEditController&) = delete;

    // Show: the focused input field gets the native editor; false only in
    // full screen without keyboard interaction. Hide: the editing is
    // abandoned.
    bool showSoftKeyboard(bool show);
    bool isKeyboardActive() const { return m_keyboardActive; }
    // The field moved on the stage (stage twips, or points for content
    // below version 8): the editor follows it.
    void onEditTextGlobalBoundsChanged(coreplayer::RichEditField* field, const coreplayer::SRECT& bounds);
    bool editTextNeedsNewGlobalBounds(const coreplayer::RichEditField* field) const
    {
        return field && field == m_field;
    }
    // The field's selection changed; noEcho when the controller itself
    // restored it after a text push.
    void onEditTextSelectionChanged(coreplayer::RichEditField* field, bool noEcho);
    // The edited field stays above the keyboard, or the stage pans back.
    void scrollEditTextIntoView();
    // A point of the stage view.
    bool isTouchPointInsideSoftKeyboardViewArea(double x, double y) const;

    // The controls, null before first use.
    host::UITextControl* textField() const { return m_textField.get(); }
    host::UITextControl* textView() const { return m_textView.get(); }
    coreplayer::RichEditField* editedField() const { return m_field; }

private:
    host::UITextControl& control(bool multiline);
    // The field of the prepared session, while its display object lives:
    // what writes to it require.
    bool fieldAlive() const;
    void holdField(coreplayer::RichEditField* field);
    bool pushText(const std::u16string& text);
    void startSession(host::UITextControl& control);
    void endSession(host::UITextControl& control);

    bool shouldChangeText(host::UITextControl&, size_t location, size_t length, const std::u16string& text) override;
    void didBeginEditing(host::UITextControl& control) override { startSession(control); }
    void didEndEditing(host::UITextControl& control) override { endSession(control); }
    void didChange(host::UITextControl& control) override;
    void didChangeSelection(host::UITextControl& control) override;
    bool shouldReturn(host::UITextControl& control) override;

    void keyboardDidShow(const host::ViewRect& endFrame) override;
    void keyboardWillHide() override;
    void keyboardDidHide() override;

    TextEditHost& m_host;
    host::UIView& m_stageView;
    host::SoftKeyboardController* m_keyboard;
    std::unique_ptr<host::UITextControl> m_textField;
    std::unique_ptr<host::UITextControl> m_textView;
    coreplayer::RichEditField* m_field = nullptr;
    // The weak reference to the field's display object while a session is
    // prepared for it (null when abandoned), in a slot the collector scans so
    // that the reference itself stays.
    TVgc::GCWeakRef* m_fieldObject = nullptr;
    std::unique_ptr<TVgc::GCRoot> m_fieldObjectRoot;
    bool m_sessionEnded = true;
    bool m_keyboardActive = false;
    bool m_controllerShouldPan = false;
    bool m_suppressSelectionChange = false;
    bool m_panningEnabled;
    bool m_hidingPanningEnabled = true;
    bool m_keyboardHideOnOrientationChange = false;
    bool m_orientationChanged = false;
    int32_t m_triggerType = 0;
    int32_t m_maxChars = 0;
    double m_keyboardHeight = 0;
    double m_keyboardWidth = 0;
    host::ViewRect m_editFieldBounds;
    // The text view's selection as last seen; none before the first.
    std::optional<host::UITextControl::Range> m_selection;
};

} // namespace vyr
