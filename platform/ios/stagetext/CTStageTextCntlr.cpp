/*
 * Owns the native text view of one text control and decides, as its delegate and as an observer of
 * the soft keyboard, what may be edited and what the owner hears. textView makes the view on first
 * use, so a setter can come before the control is on a stage, while stageView only looks and may
 * return null. The keyboard notices work in pairs: the one before hiding records whether this
 * control was editing, and the one after it reports by that record. A clipping view may lie
 * between stage and text view, so frames are converted between the two coordinate systems.
 */
#include "platform/ios/stagetext/CTStageTextCntlr.h"

#include <algorithm>

#include "host/uikit/DeviceProfile.h"
#include "host/uikit/UIFont.h"

namespace vyr {

namespace {

// Autocorrection types: no 1, yes 2.
constexpr int32_t kAutocorrectionNo = 1;
constexpr int32_t kAutocorrectionYes = 2;

} // namespace

CTStageTextCntlr::CTStageTextCntlr(StageTextControlOwner& owner, bool multiline,
                                   host::SoftKeyboardController* keyboard, bool panningEnabled)
    : m_owner(owner), m_keyboard(keyboard), m_multiline(multiline), m_softKeyboardPanningEnabled(panningEnabled)
{
    if (m_keyboard)
        m_keyboard->addObserver(this);
}

CTStageTextCntlr::~CTStageTextCntlr()
{
    if (m_keyboard)
        m_keyboard->removeObserver(this);
    // The view is a member and outlives this body, so its delegate is cleared to keep it from
    // calling a controller that is being destroyed.
    if (m_textView)
        m_textView->setDelegate(nullptr);
}

void CTStageTextCntlr::endEditing()
{
    if (!m_textView || !m_textView->isFirstResponder())
        return;
    // The keyboard's notices of going down come while the view still edits,
    // so that the deactivation is reported.
    if (m_keyboard)
        m_keyboard->hide();
    m_textView->resignFirstResponder();
}

void CTStageTextCntlr::didBeginEditing(host::UITextControl&)
{
    // Focus is reported first, so the owner hears of it before the notices that raising the
    // keyboard brings.
    m_owner.didBeginEditing();
    if (m_keyboard)
        m_keyboard->show();
}

void CTStageTextCntlr::keyboardDidShow(const host::ViewRect& endFrame)
{
    host::UIView* stage = stageView();
    // In the stage view's points.
    host::ViewRect keyboard = endFrame;
    if (stage) {
        keyboard.x -= stage->frame().x;
        keyboard.y -= stage->frame().y;
    }
    // Edges are cut to whole points, then multiplied by the scale as a whole number: at scale 2, a
    // keyboard at y 264 and 216 high runs from 528 to 960.
    coreplayer::SRECT k{int32_t(keyboard.x), int32_t(keyboard.x + keyboard.width), int32_t(keyboard.y),
                        int32_t(keyboard.y + keyboard.height)};
    if (!k.isEmpty()) {
        const int32_t n = int32_t(m_owner.screenScale());
        k = {k.xmin * n, k.xmax * n, k.ymin * n, k.ymax * n};
        if (k.xmax < k.xmin || k.ymax < k.ymin)
            k.setEmpty();
    }
    // Another control or a text field raised it.
    if (!m_textView || !m_textView->isFirstResponder())
        return;
    // When the last hide came during a reorientation, the keyboard's return is announced again.
    // The answer is not used, since the keyboard is already up.
    if (m_softKeyboardOrientationChanging) {
        m_owner.softKeyboardActivating();
        m_softKeyboardOrientationChanging = false;
    }
    panStageForVisibility(keyboard);
    m_owner.softKeyboardDidShow(k);
}

void CTStageTextCntlr::panStageForVisibility(const host::ViewRect& keyboard)
{
    host::UIView* stage = stageView();
    if (!m_softKeyboardPanningEnabled || !stage)
        return;
    const host::ViewRect& field = textView().frame();
    const host::ViewRect& bounds = stage->bounds();
    // The field's height is capped at the strip above the keyboard: a stage 480 high and a
    // keyboard of 216 leave 264, so a field of 300 asks for 264.
    const double visible = bounds.height - keyboard.height;
    m_owner.scrollRectIntoView({field.x, field.y, field.width, std::min(field.height, visible)},
                               {bounds.x, bounds.y, bounds.width, visible});
}

void CTStageTextCntlr::keyboardWillHide()
{
    // Recorded now, because the view may have stopped editing by the time keyboardDidHide runs.
    m_dispatchSoftKeyboardDeactivateEvent = m_textView && m_textView->isFirstResponder();
}

void CTStageTextCntlr::keyboardDidHide()
{
    if (m_owner.compatibilitySwitch(kAlwaysReportKeyboardHide))
        m_dispatchSoftKeyboardDeactivateEvent = true;
    else if (!m_dispatchSoftKeyboardDeactivateEvent)
        return;
    m_owner.softKeyboardDidHide(m_softKeyboardDeactivateTriggerType);
    // Back to 0, so that a later hide is not taken for one the return key caused.
    m_softKeyboardDeactivateTriggerType = 0;
    host::UIView* stage = stageView();
    if (m_softKeyboardPanningEnabled && stage)
        m_owner.scrollRectIntoView(stage->bounds(), stage->bounds());
    m_softKeyboardOrientationChanging = m_owner.isReorienting();
}

host::UITextControl& CTStageTextCntlr::textView()
{
    if (m_textView)
        return *m_textView;
    m_textView = std::make_unique<host::UITextControl>(
        m_multiline ? host::UITextControl::kTextView : host::UITextControl::kField, host::ViewRect{});
    if (m_multiline) {
        // The text view's own inset of its text, which the StageText's
        // viewport already leaves; systems before 7 inset wider.
        const bool older = host::DeviceProfile::current().systemVersionNumber() < 7.0;
        m_textView->setContentInset({-4, older ? -8.0 : -4.0, 0, 0});
    } else {
        m_textView->setClearButtonMode(host::UITextControl::kWhileEditing);
    }
    m_textView->setDelegate(this);
    m_textView->setBackgroundColor({0, 0, 0, 0});
    m_textView->setAutocapitalizationType(0);
    m_textView->setAutocorrectionType(kAutocorrectionNo);
    m_textView->setReturnKeyType(0);
    m_textView->setTextColor({0, 0, 0, 1});
    m_textView->setFont(host::UIFont::systemFontOfSize(12));
    return *m_textView;
}

host::UIView& CTStageTextCntlr::outermostView()
{
    return m_clippingView ? *m_clippingView : static_cast<host::UIView&>(textView());
}

host::UIView* CTStageTextCntlr::stageView() const
{
    // With a clip the text view's parent is the clip, so the stage is one level further up.
    if (m_clippingView)
        return m_clippingView->superview();
    return m_textView ? m_textView->superview() : nullptr;
}

void CTStageTextCntlr::setStage(host::UIView* stageView)
{
    if (stageView)
        stageView->addSubview(&outermostView());
    else
        outermostView().removeFromSuperview();
}

void CTStageTextCntlr::setText(const std::u16string& text)
{
    std::u16string shown = text;
    // Tabs become spaces one for one in a single-line field, so the text keeps its length.
    if (!m_multiline)
        std::replace(shown.begin(), shown.end(), u'\t', u' ');
    textView().setText(shown);
}

int32_t CTStageTextCntlr::convertToViewModeEnum(const std::string& mode)
{
    if (mode == "never")
        return host::UITextControl::kNever;
    if (mode == "unlessEditing")
        return host::UITextControl::kUnlessEditing;
    if (mode == "always")
        return host::UITextControl::kAlways;
    // Reached for "whileEditing" and for a word not matched above, which includes the same words
    // in other capitals.
    return host::UITextControl::kWhileEditing;
}

void CTStageTextCntlr::setClearButton(const std::string& mode)
{
    if (m_multiline)
        return;
    textView().setClearButtonMode(m_editable ? convertToViewModeEnum(mode) : int32_t(host::UITextControl::kNever));
}

void CTStageTextCntlr::setEditable(bool editable)
{
    if (m_multiline)
        textView().setEditable(editable && !m_disableInteraction);
    // Must be set before setClearButton runs, which reads it: with m_editable false it picks
    // kNever whatever word it is given.
    m_editable = editable;
    if (!editable) {
        if (!m_multiline)
            setClearButton("Never");
        endEditing();
    }
}

bool CTStageTextCntlr::editable()
{
    // Off the stage the answer is the plain setting. On it, disabled interaction or a full screen
    // without interaction gives false and leaves m_editable as it is.
    if (stageView() && (m_disableInteraction || m_owner.fullScreenWithoutInteraction()))
        return false;
    return m_editable;
}

void CTStageTextCntlr::setDisableInteraction(bool disable)
{
    m_disableInteraction = disable;
    if (disable)
        endEditing();
}

void CTStageTextCntlr::setAutoCorrect(bool on)
{
    textView().setAutocorrectionType(on ? kAutocorrectionYes : kAutocorrectionNo);
}

void CTStageTextCntlr::setBorder(bool border)
{
    m_border = border;
    textView().setBorderWidth(border ? 1.0 : 0);
    if (border)
        textView().setBorderColor(m_borderColor);
}

void CTStageTextCntlr::setBorderColor(const host::UIView::Color& color)
{
    // Stored too, so that setBorder can apply it when the border is switched on.
    m_borderColor = color;
    textView().setBorderColor(color);
}

void CTStageTextCntlr::updateViewPort(const host::ViewRect& rect)
{
    textView().setFrame(convertRectFromGlobal(rect));
}

host::ViewRect CTStageTextCntlr::convertRectFromGlobal(const host::ViewRect& rect) const
{
    if (!m_clippingView)
        return rect;
    const host::ViewRect& clip = m_clippingView->frame();
    return {rect.x - clip.x, rect.y - clip.y, rect.width, rect.height};
}

host::ViewRect CTStageTextCntlr::convertRectToGlobal(const host::ViewRect& rect) const
{
    if (!m_clippingView)
        return rect;
    const host::ViewRect& clip = m_clippingView->frame();
    return {rect.x + clip.x, rect.y + clip.y, rect.width, rect.height};
}

void CTStageTextCntlr::clipToRect(const host::ViewRect& rect)
{
    // Taken in stage coordinates before the clip changes, since the conversion reads the clip's
    // present frame. The call also makes the text view, which the code below uses through
    // m_textView directly.
    const host::ViewRect global = convertRectToGlobal(textView().frame());
    if (m_clippingView) {
        m_clippingView->setFrame(rect);
    } else {
        // Looked up before m_clippingView is set; after that, stageView would ask the new clip,
        // which has no parent yet.
        host::UIView* stage = stageView();
        m_clippingView = std::make_unique<host::UIView>(rect);
        m_clippingView->setBackgroundColor({0, 0, 0, 0});
        if (stage)
            stage->addSubview(m_clippingView.get());
        m_clippingView->addSubview(m_textView.get());
    }
    // The text keeps its place on the stage: a field at 30, 40 under a clip at 10, 10 gets the
    // frame origin 20, 30.
    textView().setFrame(convertRectFromGlobal(global));
}

void CTStageTextCntlr::removeClip()
{
    const host::ViewRect global = convertRectToGlobal(textView().frame());
    if (m_clippingView) {
        // The text view moves to the stage, or off its parent, before the clip is destroyed.
        host::UIView* stage = m_clippingView->superview();
        if (stage)
            stage->addSubview(m_textView.get());
        else
            m_textView->removeFromSuperview();
        m_clippingView.reset();
    }
    textView().setFrame(global);
}

int32_t CTStageTextCntlr::selectionStartIndex()
{
    // A single-line field reports -1 for both ends. In a text view the start is the lower index,
    // whichever end script gave as the anchor.
    if (!m_multiline)
        return -1;
    return int32_t(textView().selectedRange().location);
}

int32_t CTStageTextCntlr::selectionEndIndex()
{
    if (!m_multiline)
        return -1;
    const host::UITextControl::Range& range = textView().selectedRange();
    return int32_t(range.location + range.length);
}

void CTStageTextCntlr::setSelection(int32_t anchor, int32_t active)
{
    const size_t length = textView().text().size();
    // A negative index counts as past the end.
    const auto clamp = [length](int32_t index) { return index < 0 ? length : std::min(size_t(index), length); };
    // Ordering the ends lets a backward selection work: in a text of 10, anchor -1 and active 4
    // become 10 and 4, which selects 6 units from 4.
    const size_t lo = std::min(clamp(anchor), clamp(active));
    const size_t hi = std::max(clamp(anchor), clamp(active));
    if (m_multiline) {
        textView().setSelectedRange({lo, hi - lo});
        return;
    }
    // A single-line field ignores a partial range; a request covering its whole text selects
    // everything, and only under the switch.
    if (m_owner.compatibilitySwitch(kSelectAllOnSingleLine) && length > 0 && lo == 0 && hi == length)
        textView().selectAll();
}

bool CTStageTextCntlr::shouldBeginEditing(host::UITextControl&)
{
    if (m_owner.fullScreenWithoutInteraction() || !m_editable)
        return false;
    // With the keyboard already up, the focus only moves between controls:
    // script hears nothing of a keyboard coming.
    if (!m_owner.keyboardActive())
        return !m_owner.softKeyboardActivating();
    return true;
}

bool CTStageTextCntlr::shouldChangeText(host::UITextControl& view, size_t, size_t length,
                                        const std::u16string& replacement)
{
    // Unsigned, so a negative maxChars never limits.
    const uint32_t max = uint32_t(m_owner.getMaxChars());
    const int64_t current = int64_t(view.text().size());
    // The change in size: replacing 2 units with 1 gives -1, so a text of 5 would end at 4.
    const int64_t added = int64_t(replacement.size()) - int64_t(length);
    if (max != 0) {
        const bool over = uint64_t(std::max<int64_t>(current + added, 0)) > max;
        // Under the strict switch even a deletion is refused if it leaves the text too long: with
        // a limit of 5, taking 1 from 10 units leaves 9. Without it, only an edit that lengthens
        // the text can be refused.
        if (m_owner.compatibilitySwitch(kStrictMaxChars) ? over : (added >= 1 && over))
            return false;
    }
    if (replacement.empty() || !m_restrictMap)
        return true;
    // One unit outside the map refuses the whole replacement; nothing is filtered out of it.
    return std::all_of(replacement.begin(), replacement.end(),
                       [this](char16_t unit) { return m_restrictMap->isCharAvailable(unit, false); });
}

bool CTStageTextCntlr::shouldReturn(host::UITextControl& view)
{
    if (m_owner.returnKeyPressed())
        return false; // script kept the keyboard
    // Set before endEditing, because hiding the keyboard there leads to keyboardDidHide, which
    // passes this value on.
    m_softKeyboardDeactivateTriggerType = 1;
    if (&view == m_textView.get())
        endEditing();
    return true;
}

} // namespace vyr
