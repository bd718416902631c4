#pragma once

// The stage view as the native text input of its display list's fields:
// whether it is editing a field, the field's place on the stage it keeps
// its editor over, and the keys of password fields.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

struct EChar;
class RichEditField;

class TextInputController {
public:
    // Why formatsChanged is asked.
    static constexpr int32_t kDrawingPassword = 0;
    static constexpr int32_t kPasswordFocus = 1;

    virtual ~TextInputController() = default;

    virtual bool isEditing(const RichEditField* field) = 0;
    // Stage pixels.
    virtual void setFieldBounds(const RichEditField* field, const SRECT& bounds) = 0;
    // A key reached a password field: whether it was a special key.
    virtual void passwordKey(bool special) = 0;
    // The field's selection changed; true while a selection gesture of the
    // view is in progress.
    virtual bool selectionChanged(const RichEditField* field, int64_t start, int64_t end) = 0;
    // Asked when a password field gains or loses the focus, and, of a
    // masking view, before each password run is drawn; true when the field
    // must measure its text again.
    virtual bool formatsChanged(int32_t reason) = 0;
    // A view whose own secure text field masks passwords writes its masking
    // characters into the copy of a password run that the field measures
    // and draws; other views leave the field to show "*".
    virtual bool masksSecureText() { return false; }
    virtual void maskSecureText(EChar* cells, int32_t count, int32_t lineIndex, const RichEditField* field) {}
    // On focus gain: the field's content is older than version 6.
    virtual void setLegacyContent(bool older) = 0;
    virtual void setFieldFocus(bool focused) = 0;
};

} // namespace coreplayer
