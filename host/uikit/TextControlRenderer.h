#pragma once

// Draws what a native text control shows, in its own points from its top
// left corner: its background, then its text (bullets in a secure field) in
// the file of its font's face at its point size and colour, one line set at
// its left inset and aligned in its width, the baseline the font's ascender
// below the top inset.

namespace host {

class BitmapDrawingContext;
class UITextControl;

class TextControlRenderer {
public:
    // False when the control has no font, or its face's file cannot be
    // read: nothing but the background was drawn.
    static bool render(const UITextControl& control, BitmapDrawingContext& context);
};

} // namespace host
