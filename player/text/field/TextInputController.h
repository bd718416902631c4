#pragma once

// The stage view as the native text input of its display list's fields:
// whether it is editing a field, the field's place on the stage it keeps
// its editor over, and the keys of password fields.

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
};

} // namespace coreplayer
