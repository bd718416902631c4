/*
 * Models the editing state of a text field or text view: its text, selection, marked text and
 * whether it is first responder. User edits meet in replace, which asks the delegate, changes the
 * text and then reports it; setText and the clear button write the text directly. One static
 * pointer names the control being edited, so taking focus makes the previous holder give it up.
 * Positions and lengths count UTF-16 units.
 */
#include "host/uikit/UITextControl.h"

#include <algorithm>

namespace host {

UITextControl::UITextControl(Kind kind, const Rect& frame)
    : UIView(frame, kind == kField ? "UITextField" : "UITextView"), m_kind(kind)
{
}

UITextControl* UITextControl::s_firstResponder = nullptr;
UITextControl::EditingListener UITextControl::s_editingListener = nullptr;
void* UITextControl::s_editingContext = nullptr;

void UITextControl::setEditingListener(EditingListener listener, void* context)
{
    s_editingListener = listener;
    s_editingContext = listener ? context : nullptr;
}

UITextControl::~UITextControl()
{
    // Keeps the shared pointer from dangling. The delegate is not told that editing ended.
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
}

void UITextControl::setText(const std::u16string& text)
{
    m_text = text;
    // The caret goes to the end, and the delegate hears of neither change.
    m_selection = {m_text.size(), 0};
}

void UITextControl::setSelectedRange(Range range)
{
    // The location is clamped first because the length depends on it. In a text of 5 units, {3,
    // 10} becomes {3, 2} and {9, 1} becomes {5, 0}.
    range.location = std::min(range.location, m_text.size());
    range.length = std::min(range.length, m_text.size() - range.location);
    // A delegate that sets the same range again from its callback ends here instead of recursing.
    if (range == m_selection)
        return;
    m_selection = range;
    if (m_delegate)
        m_delegate->didChangeSelection(*this);
}

void UITextControl::selectAll()
{
    setSelectedRange({0, m_text.size()});
}

bool UITextControl::clearButtonShown() const
{
    switch (m_clearButtonMode) {
    case kAlways:
        return true;
    case kWhileEditing:
        return m_firstResponder && !m_text.empty();
    case kUnlessEditing:
        return !m_firstResponder;
    default:
        return false;
    }
}

bool UITextControl::becomeFirstResponder()
{
    if (m_firstResponder)
        return true;
    if (m_kind == kTextView && !m_editable)
        return false;
    // Asked before the previous control resigns, so a refusal leaves that one editing.
    if (m_delegate && !m_delegate->shouldBeginEditing(*this))
        return false;
    // One control edits at a time: the previous one ends first.
    if (s_firstResponder && s_firstResponder != this)
        s_firstResponder->resignFirstResponder();
    // Set before the listener and the delegate run, so both see this control as the one being
    // edited.
    m_firstResponder = true;
    s_firstResponder = this;
    if (s_editingListener)
        s_editingListener(*this, s_editingContext);
    if (m_delegate)
        m_delegate->didBeginEditing(*this);
    return true;
}

bool UITextControl::resignFirstResponder()
{
    if (!m_firstResponder)
        return true;
    // Cleared before the delegate is told, so a nested call returns at once.
    m_firstResponder = false;
    m_markedText.clear();
    if (s_firstResponder == this)
        s_firstResponder = nullptr;
    if (m_delegate)
        m_delegate->didEndEditing(*this);
    return true;
}

void UITextControl::replace(Range range, const std::u16string& text)
{
    if (!m_firstResponder || (m_kind == kTextView && !m_editable))
        return;
    // The delegate decides while the old text is still in place.
    if (m_delegate && !m_delegate->shouldChangeText(*this, range.location, range.length, text))
        return;
    // Replacing {1, 3} of "hello" with "a" gives "hao" and puts the caret at 2.
    m_text.replace(range.location, range.length, text);
    m_selection = {range.location + text.size(), 0};
    if (m_delegate) {
        m_delegate->didChange(*this);
        m_delegate->didChangeSelection(*this);
    }
}

void UITextControl::insertText(const std::u16string& text)
{
    m_markedText.clear();
    if (m_kind == kField) {
        // A field keeps one line: the Return key stands for its line break.
        const size_t lineBreak = text.find_first_of(u"\r\n");
        if (lineBreak != std::u16string::npos) {
            // Inserting "ab\ncd" into a field types "ab" and presses Return; "cd" is dropped. The
            // inner call holds no break, so it goes one level deep.
            if (lineBreak > 0)
                insertText(text.substr(0, lineBreak));
            pressReturn();
            return;
        }
    }
    replace(m_selection, text);
}

void UITextControl::deleteBackward()
{
    if (m_selection.length > 0)
        replace(m_selection, u"");
    else if (m_selection.location > 0)
        replace({m_selection.location - 1, 1}, u"");
}

void UITextControl::moveCaret(int32_t units)
{
    if (m_selection.length > 0) {
        // A selection collapses to the edge on the side of the move, whatever the distance: {2, 3}
        // goes to 2 or to 5.
        const size_t edge = units < 0 ? m_selection.location : m_selection.location + m_selection.length;
        setSelectedRange({edge, 0});
        return;
    }
    // Signed arithmetic keeps a move past the start from wrapping: caret 1 moved by -3 stops at 0.
    const int64_t to = std::clamp<int64_t>(int64_t(m_selection.location) + units, 0, int64_t(m_text.size()));
    setSelectedRange({size_t(to), 0});
}

void UITextControl::moveCaretToEdge(bool end)
{
    setSelectedRange({end ? m_text.size() : 0, 0});
}

void UITextControl::deleteForward()
{
    if (m_selection.length > 0)
        replace(m_selection, u"");
    else if (m_selection.location < m_text.size())
        replace({m_selection.location, 1}, u"");
}

void UITextControl::pressReturn()
{
    if (!m_firstResponder)
        return;
    if (m_kind == kTextView) {
        // Goes through replace, so the delegate can refuse the line break.
        replace(m_selection, u"\n");
        return;
    }
    // In a field, Return leaves the text alone and the delegate's answer is not used.
    if (m_delegate)
        m_delegate->shouldReturn(*this);
}

void UITextControl::tapClearButton()
{
    if (!m_firstResponder || !clearButtonShown())
        return;
    if (m_delegate && !m_delegate->shouldClear(*this))
        return;
    // Bypasses replace, so the delegate gets didChange but no shouldChangeText or
    // didChangeSelection.
    m_text.clear();
    m_selection = {};
    if (m_delegate)
        m_delegate->didChange(*this);
}

} // namespace host
