#pragma once

// Drives the platform view of one StageText: a single-line field or a
// multiline text view, made on first use. It applies the properties its
// owner hands it, and as the view's delegate decides whether editing may
// begin and whether a change of text is allowed (the owner's maxChars, then
// the restrict map, unit by unit), reports the editing to its owner, and
// clips the view to a rectangle of the stage view on request. It hears the
// keyboard's notices: while its view edits, it pans the stage so that the
// view stays above the keyboard and tells its owner the keyboard's
// rectangle, and it tells the keyboard's going down once the stage is back.

#include <cstdint>
#include <memory>
#include <string>

#include "host/ime/SoftKeyboardController.h"
#include "host/uikit/UITextControl.h"
#include "platform/ios/stagetext/RestrictMap.h"
#include "player/geom/SRect.h"

namespace vyr {

// What the controller asks of and tells the StageText it serves.
class StageTextControlOwner {
public:
    virtual ~StageTextControlOwner() = default;
    virtual int32_t getMaxChars() = 0;
    // Switches of the compatibility record of the code in force.
    virtual bool compatibilitySwitch(int32_t bit) = 0;
    // Whether the window already shows the soft keyboard (another control
    // or a text field raised it); true without a window.
    virtual bool keyboardActive() = 0;
    // Whether the stage is full screen without keyboard interaction.
    virtual bool fullScreenWithoutInteraction() = 0;
    // True when script prevented the "softKeyboardActivating" event.
    virtual bool softKeyboardActivating() = 0;
    virtual void didBeginEditing() = 0;
    virtual void didEndEditing() = 0;
    virtual void textDidChange() = 0;
    // The Return key's keyDown and keyUp; true when either was prevented.
    virtual bool returnKeyPressed() = 0;
    // The keyboard's rectangle in device pixels (empty when inverted).
    virtual void softKeyboardDidShow(const coreplayer::SRECT& keyboard) = 0;
    // 1 when the user's Return ended the editing, else 0.
    virtual void softKeyboardDidHide(int32_t triggerType) = 0;
    // The stage view's controller scrolls the field into the visible part.
    virtual void scrollRectIntoView(const host::ViewRect& field, const host::ViewRect& visible) = 0;
    // Whether the stage view is turning with the device.
    virtual bool isReorienting() = 0;
    virtual double screenScale() = 0;
};

class CTStageTextCntlr final : private host::UITextControlDelegate, private host::SoftKeyboardObserver {
public:
    // Switches the controller reads.
    static constexpr int32_t kStrictMaxChars = 23;
    static constexpr int32_t kSelectAllOnSingleLine = 27;
    static constexpr int32_t kAlwaysReportKeyboardHide = 31;

    // The keyboard, when there is one, comes up while the view edits.
    // Panning is off under the soft keyboard behaviour "none".
    CTStageTextCntlr(StageTextControlOwner& owner, bool multiline, host::SoftKeyboardController* keyboard = nullptr,
                     bool panningEnabled = true);
    ~CTStageTextCntlr() override;
    CTStageTextCntlr(const CTStageTextCntlr&) = delete;
    CTStageTextCntlr& operator=(const CTStageTextCntlr&) = delete;

    host::UITextControl& textView();
    // The view the control lies in, or null before it is on one.
    host::UIView* stageView() const;
    // Adds the control (or its clipping view) to the stage view; null takes
    // it off.
    void setStage(host::UIView* stageView);

    // A single-line field shows a tab as a space.
    void setText(const std::u16string& text);
    const std::u16string& text() { return textView().text(); }
    // Nothing is kept: a mode given while not editable stays never.
    void setClearButton(const std::string& mode);
    static int32_t convertToViewModeEnum(const std::string& mode);
    void setEditable(bool editable);
    bool editable();
    void setDisableInteraction(bool disable);
    bool disableInteraction() const { return m_disableInteraction; }
    void setKeyboardType(int32_t type) { textView().setKeyboardType(type); }
    void setReturnKeyType(int32_t type) { textView().setReturnKeyType(type); }
    void setTextAlignment(int32_t alignment) { textView().setTextAlignment(alignment); }
    void setAutocapitalizationType(int32_t type) { textView().setAutocapitalizationType(type); }
    void setAutoCorrect(bool on);
    void setDisplayAsPassword(bool on) { textView().setSecureTextEntry(on); }
    bool displayAsPassword() { return textView().secureTextEntry(); }
    void setTextColor(const host::UIView::Color& color) { textView().setTextColor(color); }
    void setBackgroundColor(const host::UIView::Color& color) { textView().setBackgroundColor(color); }
    void setFont(std::shared_ptr<const host::UIFont> font) { textView().setFont(std::move(font)); }
    void setVisible(bool visible) { textView().setHidden(!visible); }
    void setBorder(bool border);
    bool border() const { return m_border; }
    void setBorderColor(const host::UIView::Color& color);
    void setRestrictMap(std::unique_ptr<RestrictMap> map) { m_restrictMap = std::move(map); }
    const RestrictMap* restrictMap() const { return m_restrictMap.get(); }

    // Rectangles in points of the stage view.
    void updateViewPort(const host::ViewRect& rect);
    host::ViewRect convertRectFromGlobal(const host::ViewRect& rect) const;
    host::ViewRect convertRectToGlobal(const host::ViewRect& rect) const;
    void clipToRect(const host::ViewRect& rect);
    void removeClip();
    host::UIView* clippingView() const { return m_clippingView.get(); }

    void beginEditing() { textView().becomeFirstResponder(); }
    void endEditing();
    // Leaving the application ends the editing.
    void appWillResignActive() { endEditing(); }
    bool willDispatchSoftKeyboardDeactivateEvent() const { return m_dispatchSoftKeyboardDeactivateEvent; }
    // Single-line fields answer -1.
    int32_t selectionStartIndex();
    int32_t selectionEndIndex();
    void setSelection(int32_t anchor, int32_t active);
    // 1 once the Return key ended the editing, else 0.
    int32_t softKeyboardDeactivateTriggerType() const { return m_softKeyboardDeactivateTriggerType; }

private:
    bool shouldBeginEditing(host::UITextControl&) override;
    void didBeginEditing(host::UITextControl&) override;
    void didEndEditing(host::UITextControl&) override { m_owner.didEndEditing(); }
    bool shouldChangeText(host::UITextControl&, size_t location, size_t length,
                          const std::u16string& replacement) override;
    void didChange(host::UITextControl&) override { m_owner.textDidChange(); }
    bool shouldReturn(host::UITextControl&) override;

    void keyboardDidShow(const host::ViewRect& endFrame) override;
    void keyboardWillHide() override;
    void keyboardDidHide() override;
    void panStageForVisibility(const host::ViewRect& keyboard);

    host::UIView& outermostView();

    StageTextControlOwner& m_owner;
    host::SoftKeyboardController* m_keyboard;
    std::unique_ptr<host::UIView> m_clippingView;
    std::unique_ptr<host::UITextControl> m_textView;
    bool m_multiline;
    bool m_editable = true;
    bool m_border = false;
    host::UIView::Color m_borderColor{0.5, 0.5, 0.5, 1};
    // The next keyboard hide was the user's.
    int32_t m_softKeyboardDeactivateTriggerType = 0;
    bool m_disableInteraction = false;
    bool m_softKeyboardPanningEnabled;
    // The keyboard went down while the device turned: its coming back is
    // announced again.
    bool m_softKeyboardOrientationChanging = false;
    bool m_dispatchSoftKeyboardDeactivateEvent = true;
    std::unique_ptr<RestrictMap> m_restrictMap;
};

} // namespace vyr
