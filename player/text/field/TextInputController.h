#pragma once

// The stage view as the native text input of its display list's fields:
// whether it is editing a field, the field's place on the stage it keeps
// its editor over, and the keys of password fields.

#include <cstdint>

#include "player/geom/SRect.h"

namespace coreplayer {

class RichEditField;

class TextInputController {
public:
    virtual ~TextInputController() = default;

    virtual bool isEditing(const RichEditField* field) = 0;
    // Stage pixels.
    virtual void setFieldBounds(const RichEditField* field, const SRECT& bounds) = 0;
    // A key reached a password field: whether it was a special key.
    virtual void passwordKey(bool special) = 0;
    // The field's selection changed; true while a selection gesture of the
    // view is in progress.
    virtual bool selectionChanged(const RichEditField* field, int64_t start, int64_t end) = 0;
    // Asked with 1 when a password field gains or loses the focus; true when
    // the field must measure its text again.
    virtual bool formatsChanged(int32_t reason) = 0;
    // On focus gain: the field's content is older than version 6.
    virtual void setLegacyContent(bool older) = 0;
    virtual void setFieldFocus(bool focused) = 0;
};

} // namespace coreplayer
