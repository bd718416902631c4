/*
 * Edits a player field in a native text control laid over it. showSoftKeyboard ends the running
 * session, fills a control from the focused field and makes it first responder; startSession and
 * endSession switch the field's own redrawing off and on. Typed text goes through didChange and
 * pushText into the field. Selections travel both ways, with m_selection as the last one agreed,
 * which stops echoes. Script that runs inside guarded can destroy the field, so the work there
 * asks fieldAlive before it uses m_field.
 */
#include "platform/ios/textedit/TextEditController.h"

#include <cmath>

#include "player/core/player/CorePlayer.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"
#include "vm/gc/GC.h"
#include "vm/gc/GCRoot.h"
#include "vm/gc/GCWeakRef.h"

namespace vyr {

using coreplayer::RichEditField;

namespace {

bool multilineField(const RichEditField& field)
{
    return field.flags() & RichEditField::kMultiline;
}

// The editor over the field whose rectangle in points of the stage view is
// bounds.
EditorFrame frameOver(RichEditField& field, const EditorRect& bounds, const EditorScreen& screen)
{
    const TextEditGeometry::Gutter gutter =
        field.owner() ? TextEditGeometry::gutterPoint(*field.owner()) : TextEditGeometry::Gutter{};
    return TextEditGeometry::editorFrame(bounds, multilineField(field), field.paraFormat.leftMargin,
                                         TextEditGeometry::alignment(field.paraFormat.align), gutter, screen);
}

} // namespace

TextEditController::TextEditController(TextEditHost& host, host::UIView& stageView,
                                       host::SoftKeyboardController* keyboard, bool panningEnabled)
    : m_host(host), m_stageView(stageView), m_keyboard(keyboard), m_panningEnabled(panningEnabled)
{
    if (m_keyboard)
        m_keyboard->addObserver(this);
    m_stageView.setMultipleTouchEnabled(true);
}

TextEditController::~TextEditController()
{
    if (m_keyboard)
        m_keyboard->removeObserver(this);
    for (auto* control : {m_textField.get(), m_textView.get()}) {
        if (!control)
            continue;
        // Cleared before resigning, so that the control does not call back into a controller being
        // destroyed.
        control->setDelegate(nullptr);
        if (control->isFirstResponder())
            control->resignFirstResponder();
        control->removeFromSuperview();
    }
}

// One control of each kind is made on first need and kept for later sessions. It stays hidden
// until startSession shows it.
host::UITextControl& TextEditController::control(bool multiline)
{
    auto& slot = multiline ? m_textView : m_textField;
    if (!slot) {
        slot = std::make_unique<host::UITextControl>(
            multiline ? host::UITextControl::kTextView : host::UITextControl::kField, host::ViewRect{});
        slot->setDelegate(this);
        slot->setHidden(true);
        m_stageView.addSubview(slot.get());
    }
    return *slot;
}

// The field counts as alive only while its object is neither collected nor destroyed and still
// holds this same field. A field without an owner is not alive, since holdField keeps no reference
// for it.
bool TextEditController::fieldAlive() const
{
    if (!m_field || !m_fieldObject)
        return false;
    auto* owner = static_cast<coreplayer::SObject*>(m_fieldObject->get());
    return owner && !owner->destroyed() && owner->aux().textField == m_field;
}

void TextEditController::holdField(RichEditField* field)
{
    m_fieldObject = nullptr;
    if (!field || !field->owner()) {
        m_fieldObjectRoot.reset();
        return;
    }
    TVgc::GC* gc = TVgc::GC::collectorOf(field->owner());
    // The root covers just the m_fieldObject slot: the collector sees the weak reference there,
    // while the field's object stays collectable. A root belongs to one collector, so a field of
    // another one needs a new root.
    if (!m_fieldObjectRoot || m_fieldObjectRoot->gc() != gc)
        m_fieldObjectRoot = std::make_unique<TVgc::GCRoot>(gc, &m_fieldObject, sizeof(m_fieldObject));
    m_fieldObject = gc->weakRefFor(field->owner());
}

bool TextEditController::showSoftKeyboard(bool show)
{
    // The only case that returns false. A request that script prevents, or one without a field,
    // still returns true.
    if (m_host.fullScreenWithoutInteraction())
        return false;
    RichEditField* field = m_host.focusedField();
    if (m_keyboardActive == show && field == m_field)
        return true;
    // Going down: the keyboard tells its hiding while the session's field
    // is still known, so that the deactivate event reaches script.
    if (!show && m_keyboard)
        m_keyboard->hide();
    // Another field, or none: the running session ends first.
    for (auto* running : {m_textField.get(), m_textView.get()}) {
        if (running && !running->hidden()) {
            // Set before resigning, so that pushText drops any text the control reports on its way
            // out.
            m_sessionEnded = true;
            running->resignFirstResponder();
        }
    }
    m_field = field;
    // fieldAlive is false from here until holdField(field) below, so edits and field notices that
    // arrive while script hears the activating event are ignored.
    holdField(nullptr);
    if (!field || !show) {
        m_field = nullptr;
        return true;
    }
    if (m_host.softKeyboardActivating()) {
        m_field = nullptr;
        return true;
    }
    // Off until the editor is first responder, so a keyboard hidden during the switch does not
    // scroll the stage back.
    m_hidingPanningEnabled = false;
    m_suppressSelectionChange = false;
    m_keyboardHideOnOrientationChange = false;
    m_triggerType = 0;
    holdField(field);
    m_maxChars = field->maxChars();
    // Otherwise pushText would apply the previous session's range to this field.
    m_selection.reset();

    const bool multiline = multilineField(*field);
    host::UITextControl& editor = control(multiline);
    const EditorScreen screen = m_host.screen();
    // Stays empty for a field without an owner or a player.
    coreplayer::SRECT stageBounds{0, 0, 0, 0};
    if (field->owner() && field->corePlayer())
        field->corePlayer()->getObjectBounds(field->owner(), stageBounds, 0);
    const EditorFrame frame = frameOver(*field, TextEditGeometry::fieldBounds(stageBounds, screen), screen);
    // Kept for scrollEditTextIntoView.
    m_editFieldBounds = frame.frame;
    editor.setFrame(frame.frame);
    if (multiline)
        editor.setContentInset({frame.topMargin, frame.leftMargin, 0, 0});
    else
        editor.setClearButtonMode(frame.clearButton ? host::UITextControl::kAlways : host::UITextControl::kNever);
    const EditorColour colour = TextEditGeometry::colour(field->charFormat.color);
    editor.setTextColor({colour.red, colour.green, colour.blue, colour.alpha});
    editor.setTextAlignment(TextEditGeometry::alignment(field->paraFormat.align));
    editor.setKeyboardType(field->softKeyboardType());
    editor.setSecureTextEntry(!field->isNotPassword());
    editor.setText(field->copyText(0, field->textLength(), u'\n'));
    if (multiline) {
        // The start lies after the end when the selection was made backwards: 7 and 3 give
        // location 3 and length 4.
        const int64_t start = std::min(field->selStart(), field->selEnd());
        const int64_t end = std::max(field->selStart(), field->selEnd());
        editor.setSelectedRange({size_t(start), size_t(end - start)});
    }
    // Last, once the frame, text and selection are in place.
    editor.becomeFirstResponder();
    m_hidingPanningEnabled = true;
    return true;
}

void TextEditController::startSession(host::UITextControl& editor)
{
    m_sessionEnded = false;
    editor.setHidden(false);
    if (m_keyboard)
        m_keyboard->show();
    m_host.guarded([&] {
        if (!fieldAlive())
            return;
        // The editor now covers the field, so edits need not redraw it; pushText reads this flag.
        // Marking it dirty has the field drawn once more in its new state.
        m_field->setFlags(m_field->flags() | RichEditField::kNoRedrawOnEdit);
        m_host.markDirty(*m_field);
    });
}

void TextEditController::endSession(host::UITextControl& editor)
{
    m_sessionEnded = true;
    m_host.guarded([&] {
        if (!fieldAlive())
            return;
        m_field->setFlags(m_field->flags() & ~uint32_t(RichEditField::kNoRedrawOnEdit));
        m_host.markDirty(*m_field);
    });
    // The keyboard leaves with the editing (Return, or the editor resigned).
    if (m_keyboard && m_keyboard->shown())
        m_keyboard->hide();
    editor.setHidden(true);
    // Cleared after the keyboard is told to hide, because keyboardWillHide looks at m_field to
    // decide whether the deactivate event is due.
    m_field = nullptr;
}

// Replaces the field's whole text with the editor's. The result says whether the guard ran the
// work, not whether the text changed.
bool TextEditController::pushText(const std::u16string& text)
{
    const bool entered = m_host.guarded([&] {
        if (m_sessionEnded || !fieldAlive())
            return;
        RichEditField& field = *m_field;
        // Compared afterwards, so that pushing the same text again, as shouldReturn may do after
        // didChange, raises no second "change".
        const std::string before = field.getHtmlOrPlainText();
        m_suppressSelectionChange = true;
        field.setPlainText("");
        m_suppressSelectionChange = false;
        field.insertText(text, false);
        if (!(field.flags() & RichEditField::kNoRedrawOnEdit))
            m_host.markDirty(field);
        if (field.getHtmlOrPlainText() != before)
            m_host.textChanged(field);
        // A listener of "change" may have ended the editing meanwhile.
        if (m_selection && fieldAlive()) {
            // The editor already has this selection, so its echo is held back while the session
            // runs.
            m_suppressSelectionChange = !m_sessionEnded;
            // Clearing and inserting moved the field's selection; this puts the editor's back.
            field.setSelection(int64_t(m_selection->location), int64_t(m_selection->location + m_selection->length));
            m_suppressSelectionChange = false;
        }
    });
    return entered;
}

bool TextEditController::shouldChangeText(host::UITextControl& editor, size_t, size_t length,
                                          const std::u16string& text)
{
    // The change is refused if the guard does not run or the field is gone.
    bool allowed = false;
    m_host.guarded([&] {
        if (!fieldAlive())
            return;
        // With a limit of 10, replacing 2 of 9 characters by 4 gives 11 and is refused; a limit of
        // 0 means none. Signed 64-bit values keep the subtraction from wrapping.
        if (m_maxChars > 0 && int64_t(editor.text().size()) - int64_t(length) + int64_t(text.size()) > m_maxChars)
            return;
        allowed = m_field->isTextAllowed(reinterpret_cast<const uint16_t*>(text.data()), int32_t(text.size()), true);
    });
    return allowed;
}

void TextEditController::didChange(host::UITextControl& editor)
{
    // Read before pushText, which applies it to the field. For the single-line editor m_selection
    // stays empty, so pushText leaves the field's selection alone.
    if (editor.kind() == host::UITextControl::kTextView)
        m_selection = editor.selectedRange();
    pushText(editor.text());
}

void TextEditController::didChangeSelection(host::UITextControl& editor)
{
    // The single-line editor's selection is not mirrored back.
    if (editor.kind() != host::UITextControl::kTextView)
        return;
    const host::UITextControl::Range range = editor.selectedRange();
    // Also stops the echo of a range that onEditTextSelectionChanged has just set.
    if (m_selection && *m_selection == range)
        return;
    m_selection = range;
    m_host.guarded([&] {
        if (!fieldAlive())
            return;
        const int64_t start = std::min(m_field->selStart(), m_field->selEnd());
        const int64_t end = std::max(m_field->selStart(), m_field->selEnd());
        // Leaving an equal selection alone keeps the direction of one made backwards.
        if (size_t(start) == range.location && size_t(end - start) == range.length)
            return;
        m_suppressSelectionChange = true;
        m_field->setSelection(int64_t(range.location), int64_t(range.location + range.length));
        m_suppressSelectionChange = false;
    });
}

bool TextEditController::shouldReturn(host::UITextControl& editor)
{
    // Pushed first, so that script listening for Enter sees the final text.
    pushText(editor.text());
    m_host.guarded([&] {
        if (!fieldAlive())
            return;
        // Makes keyboardDidHide report the closing as the user's; set before the focus goes, as
        // that may already end the session.
        m_triggerType = 1;
        m_host.enterPressedAndFocusCleared();
    });
    editor.resignFirstResponder();
    return true;
}

void TextEditController::onEditTextSelectionChanged(coreplayer::RichEditField* field, bool noEcho)
{
    if (!fieldAlive() || field != m_field)
        return;
    // The single-line editor does not follow the field's selection.
    if (m_textField && !m_textField->hidden())
        return;
    if (!m_textView || m_textView->hidden() || noEcho || m_suppressSelectionChange)
        return;
    const int64_t start = std::min(field->selStart(), field->selEnd());
    const int64_t end = std::max(field->selStart(), field->selEnd());
    host::UITextControl::Range range{std::min(size_t(start), m_textView->text().size()), size_t(end - start)};
    if (m_selection && *m_selection == range)
        return;
    // Stored before the editor is changed, so that didChangeSelection finds the same range and
    // stops there.
    m_selection = range;
    m_textView->setSelectedRange(range);
}

void TextEditController::onEditTextGlobalBoundsChanged(coreplayer::RichEditField* field,
                                                       const coreplayer::SRECT& bounds)
{
    // Fields other than the session's do not move the editor.
    if (!fieldAlive() || field != m_field)
        return;
    const EditorScreen screen = m_host.screen();
    const EditorFrame frame = frameOver(*field, TextEditGeometry::changedFieldBounds(bounds, screen), screen);
    m_editFieldBounds = frame.frame;
    control(multilineField(*field)).setFrame(frame.frame);
}

void TextEditController::scrollEditTextIntoView()
{
    const host::ViewRect visible = m_stageView.bounds();
    if (fieldAlive() && m_keyboardActive) {
        // In a view 568 high with a keyboard of 216, 352 remain, and a field 400 high is cut to
        // 352. Without a keyboard the whole view is asked for, which undoes the scrolling.
        const double height = visible.height - m_keyboardHeight;
        host::ViewRect field = m_editFieldBounds;
        field.height = std::min(field.height, height);
        m_host.scrollRectIntoView(field, {visible.x, visible.y, visible.width, height});
        return;
    }
    m_host.scrollRectIntoView(visible, visible);
}

bool TextEditController::isTouchPointInsideSoftKeyboardViewArea(double, double y) const
{
    // With the same numbers, touches from y = 352 down are inside; x is not looked at.
    return m_keyboardActive && y >= m_stageView.bounds().height - m_keyboardHeight;
}

void TextEditController::keyboardDidShow(const host::ViewRect& endFrame)
{
    host::ViewRect keyboard = endFrame;
    keyboard.x -= m_stageView.frame().x;
    keyboard.y -= m_stageView.frame().y;
    m_keyboardHeight = keyboard.height;
    m_keyboardWidth = keyboard.width;
    m_keyboardActive = true;
    // Without a session only the keyboard's size and state are noted.
    if (!m_field)
        return;
    m_host.guarded([&] {
        const double scale = m_host.screen().screenScale;
        // A keyboard that comes back after a change of orientation raises the activating event
        // again in place of the activate one.
        m_orientationChanged = m_keyboardHideOnOrientationChange;
        if (m_orientationChanged) {
            m_host.softKeyboardActivating();
            m_keyboardHideOnOrientationChange = false;
        } else {
            // Points become pixels: at scale 2, a top of 352 gives 704 and a height of 216 gives
            // 432, so the rectangle ends at 1136.
            const auto top = int32_t(scale * std::trunc(m_stageView.bounds().height - m_keyboardHeight));
            const auto width = int32_t(scale * m_keyboardWidth);
            const auto height = int32_t(scale * m_keyboardHeight);
            m_host.softKeyboardActivated({0, width, top, top + height});
        }
    });
    if (m_panningEnabled)
        scrollEditTextIntoView();
}

void TextEditController::keyboardWillHide()
{
    // Noted now, because endSession may have cleared m_field by the time the keyboard is gone.
    m_controllerShouldPan = m_field != nullptr;
}

void TextEditController::keyboardDidHide()
{
    m_keyboardActive = false;
    m_keyboardHeight = 0;
    if (!m_controllerShouldPan)
        return;
    m_host.guarded([&] {
        // No deactivate event for a hiding that belongs to a change of orientation.
        if (!m_orientationChanged)
            m_host.softKeyboardDeactivated(m_triggerType);
        m_orientationChanged = false;
    });
    if (m_panningEnabled && m_hidingPanningEnabled)
        scrollEditTextIntoView();
    // Set last, since the work above reads and clears the earlier value; the next keyboardDidShow
    // acts on it.
    m_keyboardHideOnOrientationChange = m_orientationChanged = m_host.isReorienting();
}

} // namespace vyr
