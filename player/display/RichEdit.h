#pragma once

// What the display object asks of the text field of an edit-text node: its
// box and a new layout. The text engine's field implements it and is set on
// the node when the node is placed.

#include "player/geom/SRect.h"

namespace coreplayer {

class RichEdit {
public:
    virtual ~RichEdit() = default;

    // The field's box in the node's own space, twips.
    virtual SRECT box() const = 0;
    virtual void setBox(const SRECT& box) = 0;
    // The text is laid out again before the field is next drawn.
    virtual void requestLayout() = 0;
};

} // namespace coreplayer
