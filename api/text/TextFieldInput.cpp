// The input method's questions a text field answers itself, about the
// field that has the focus: typed text, the composition, character bounds
// in pixels, the selection and text of a range.

#include <algorithm>

#include "api/text/TextFieldObject.h"
#include "player/core/player/CorePlayer.h"
#include "player/core/vm/PlayerVmCore.h"
#include "player/display/DisplayList.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer::api {

namespace {

// From version 13 a character's box is no longer moved up by the lines
// scrolled past.
constexpr int32_t kLastVersionScrollingBounds = 12;

} // namespace

RichEditField* TextFieldObject::activeImeField() const
{
    SObject* node = displayNode();
    const DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    SObject* focus = list ? list->focusNode() : nullptr;
    if (!focus || focus->kind() != SCharacter::kEditText)
        return nullptr;
    return static_cast<RichEditField*>(focus->aux().textField);
}

void TextFieldObject::markFocusDirty()
{
    SObject* node = displayNode();
    const DisplayList* list = node ? node->getTargetDisplayList() : nullptr;
    if (SObject* focus = list ? list->focusNode() : nullptr)
        focus->setDirty(1);
}

bool TextFieldObject::imeDispatchTextInput(const std::u16string& text)
{
    RichEditField* active = activeImeField();
    if (!active || active->isReadOnly())
        return false;
    active->insertText(text, true);
    dispatchEvent("change", true, false);
    markFocusDirty();
    return true;
}

void TextFieldObject::imeUpdateComposition(const std::u16string& text, int32_t start, int32_t end)
{
    if (RichEditField* active = activeImeField()) {
        active->setComposition(text, start, end);
        markFocusDirty();
    }
}

void TextFieldObject::imeConfirmComposition(const std::u16string& text, bool)
{
    if (RichEditField* active = activeImeField()) {
        active->commitComposition(text);
        markFocusDirty();
    }
}

// The box comes in twips, as do the scroll offsets taken from it: all are
// turned into pixels before one is taken from the other.
bool TextFieldObject::imeGetTextBounds(int32_t start, int32_t, SRECT& rect)
{
    RichEditField* active = activeImeField();
    if (!active)
        return false;
    // A device font's boxes come back through the field's place on the
    // stage, as script's getCharBoundaries finds them.
    active->updateDeviceMatrix();
    SRECT box;
    if (!active->getCharBoundaries(start, box, false))
        return false;
    const int32_t scrollX = active->scrollH() / 20;
    rect.xmin = box.xmin / 20 - scrollX;
    rect.xmax = box.xmax / 20 - scrollX;
    rect.ymin = box.ymin / 20;
    rect.ymax = box.ymax / 20;
    const bool empty = box.xmin == box.xmax && box.ymin == box.ymax;
    if (active->corePlayer() && active->corePlayer()->currentSwfVersion() <= kLastVersionScrollingBounds && !empty) {
        const int32_t above = active->heightAboveScroll() / 20;
        rect.ymin -= above;
        rect.ymax -= above;
    }
    return true;
}

bool TextFieldObject::imeGetSelection(int32_t& anchor, int32_t& active)
{
    RichEditField* shown = activeImeField();
    if (!shown) {
        anchor = active = -1;
        return false;
    }
    anchor = int32_t(std::min(shown->selStart(), shown->selEnd()));
    active = int32_t(std::max(shown->selStart(), shown->selEnd()));
    return active >= anchor;
}

bool TextFieldObject::imeIsVerticalLayout() { return false; }

bool TextFieldObject::imeGetCompositionRange(int32_t& start, int32_t& end, bool& attached)
{
    RichEditField* active = activeImeField();
    attached = false;
    if (!active) {
        start = end = -1;
        return false;
    }
    int64_t first = 0;
    int64_t last = 0;
    active->getComposition(first, last);
    start = int32_t(first);
    end = int32_t(last);
    return start < end;
}

void TextFieldObject::imeSelectRange(int32_t anchor, int32_t active)
{
    if (activeImeField())
        selectRange(anchor, active, core());
}

bool TextFieldObject::imeGetTextInRange(int32_t start, int32_t end, std::u16string& text)
{
    RichEditField* active = activeImeField();
    if (!active || end < start)
        return false;
    text = active->copyText(start, end, std::nullopt);
    return true;
}

} // namespace coreplayer::api
