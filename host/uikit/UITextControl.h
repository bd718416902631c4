#pragma once

// The platform's native text control: a single-line field or a multiline
// text view, keeping its text, selection, secure entry, font, colour,
// alignment, keyboard and return-key types, capitalisation, correction,
// clear button, editability, insets and first-responder state, and calling
// its delegate where the platform's controls call theirs. The typing a
// user does reaches it through the input operations at the end, which a
// window's text input or a test's driver calls. Main thread only.

#include <cstdint>
#include <memory>
#include <string>

#include "host/uikit/UIView.h"

namespace host {

class UIFont;
class UITextControl;

class UITextControlDelegate {
public:
    virtual ~UITextControlDelegate() = default;
    virtual bool shouldBeginEditing(UITextControl&) { return true; }
    virtual void didBeginEditing(UITextControl&) {}
    virtual void didEndEditing(UITextControl&) {}
    // The range (UTF-16 units) and what would replace it.
    virtual bool shouldChangeText(UITextControl&, size_t, size_t, const std::u16string&) { return true; }
    virtual void didChange(UITextControl&) {}
    virtual void didChangeSelection(UITextControl&) {}
    // Single-line fields only: true lets the field go on (it inserts nothing).
    virtual bool shouldReturn(UITextControl&) { return true; }
    virtual bool shouldClear(UITextControl&) { return true; }
};

class UITextControl : public UIView {
public:
    enum Kind { kField, kTextView };
    // Clear button modes.
    enum ViewMode : int32_t { kNever = 0, kWhileEditing = 1, kUnlessEditing = 2, kAlways = 3 };
    struct Range {
        size_t location = 0;
        size_t length = 0;

        bool operator==(const Range&) const = default;
    };
    struct Insets {
        double top = 0;
        double left = 0;
        double bottom = 0;
        double right = 0;

        bool operator==(const Insets&) const = default;
    };

    UITextControl(Kind kind, const Rect& frame);
    ~UITextControl() override;

    Kind kind() const { return m_kind; }
    void setDelegate(UITextControlDelegate* delegate) { m_delegate = delegate; }

    const std::u16string& text() const { return m_text; }
    // Script or the owner setting the text: no delegate call; the caret
    // goes to the end.
    void setText(const std::u16string& text);
    const Range& selectedRange() const { return m_selection; }
    // Clamped to the text.
    void setSelectedRange(Range range);
    void selectAll();

    bool secureTextEntry() const { return m_secure; }
    void setSecureTextEntry(bool on) { m_secure = on; }
    const std::shared_ptr<const UIFont>& font() const { return m_font; }
    void setFont(std::shared_ptr<const UIFont> font) { m_font = std::move(font); }
    const Color& textColor() const { return m_textColor; }
    void setTextColor(const Color& color) { m_textColor = color; }
    int32_t textAlignment() const { return m_alignment; }
    void setTextAlignment(int32_t alignment) { m_alignment = alignment; }
    int32_t keyboardType() const { return m_keyboardType; }
    void setKeyboardType(int32_t type) { m_keyboardType = type; }
    int32_t returnKeyType() const { return m_returnKeyType; }
    void setReturnKeyType(int32_t type) { m_returnKeyType = type; }
    int32_t autocapitalizationType() const { return m_autocapitalization; }
    void setAutocapitalizationType(int32_t type) { m_autocapitalization = type; }
    int32_t autocorrectionType() const { return m_autocorrection; }
    void setAutocorrectionType(int32_t type) { m_autocorrection = type; }
    int32_t clearButtonMode() const { return m_clearButtonMode; }
    void setClearButtonMode(int32_t mode) { m_clearButtonMode = mode; }
    // Whether the clear button shows now, by its mode and the editing state.
    bool clearButtonShown() const;
    // Text views only; a field is always editable while it is first responder.
    bool editable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    const Insets& contentInset() const { return m_contentInset; }
    void setContentInset(const Insets& insets) { m_contentInset = insets; }
    double borderWidth() const { return m_borderWidth; }
    void setBorderWidth(double width) { m_borderWidth = width; }
    const Color& borderColor() const { return m_borderColor; }
    void setBorderColor(const Color& color) { m_borderColor = color; }

    bool isFirstResponder() const { return m_firstResponder; }
    // The control that edits now, which the window's text input reaches;
    // null when none does.
    static UITextControl* firstResponder() { return s_firstResponder; }
    // Told with each control that begins editing: the window's typing
    // follows it. One listener at a time; null removes it.
    using EditingListener = void (*)(UITextControl& control, void* context);
    static void setEditingListener(EditingListener listener, void* context);
    static void* editingListenerContext() { return s_editingContext; }
    // Asks the delegate; false when it refuses (or the view cannot edit).
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Input, while first responder (else ignored): the text replaces the
    // selection when the delegate allows it. A line break in a field is the
    // Return key instead.
    void insertText(const std::u16string& text);
    void deleteBackward();
    void pressReturn();
    void tapClearButton();
    // The composition an input method shows before it commits; inserting
    // text ends it.
    const std::u16string& markedText() const { return m_markedText; }
    void setMarkedText(const std::u16string& text) { m_markedText = text; }
    // The caret moves by units (collapsing a selection on its side), or to
    // the start or the end; deleting forward takes the selection or the
    // unit after the caret.
    void moveCaret(int32_t units);
    void moveCaretToEdge(bool end);
    void deleteForward();

private:
    void replace(Range range, const std::u16string& text);

    Kind m_kind;
    UITextControlDelegate* m_delegate = nullptr;
    std::u16string m_text;
    Range m_selection;
    bool m_secure = false;
    std::shared_ptr<const UIFont> m_font;
    Color m_textColor{0, 0, 0, 1};
    int32_t m_alignment = 0;
    int32_t m_keyboardType = 0;
    int32_t m_returnKeyType = 0;
    int32_t m_autocapitalization = 2; // sentences
    int32_t m_autocorrection = 0;     // the default
    int32_t m_clearButtonMode = kNever;
    bool m_editable = true;
    Insets m_contentInset;
    double m_borderWidth = 0;
    Color m_borderColor{0, 0, 0, 1};
    bool m_firstResponder = false;
    std::u16string m_markedText;

    static UITextControl* s_firstResponder;
    static EditingListener s_editingListener;
    static void* s_editingContext;
};

} // namespace host
