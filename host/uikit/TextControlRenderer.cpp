/*
 * Paints a control's background and then one line of its text through cairo, with a FreeType face
 * loaded from the font's file. The background comes first and stays when the font cannot be used.
 * The face is opened anew on each call and tied to the life of its cairo face, while the FreeType
 * library is kept between calls.
 */
#include "host/uikit/TextControlRenderer.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>

#include "host/codepage/CodePage.h"
#include "host/coregraphics/BitmapDrawingContext.h"
#include "host/uikit/UIFont.h"
#include "host/uikit/UITextControl.h"

namespace host {

namespace {

// Alignments: left 0, centre 1, right 2.
constexpr int32_t kCentre = 1;
constexpr int32_t kRight = 2;

// What the control shows: its text, or a bullet for each unit of a secure
// one; a unit that cannot be shown becomes "?".
std::string shownText(const UITextControl& control)
{
    constexpr int32_t kUtf8 = 65001;
    // Counted in UTF-16 units, so a character stored as a surrogate pair shows two bullets.
    const std::u16string shown =
        control.secureTextEntry() ? std::u16string(control.text().size(), u'\u2022') : control.text();
    return utf16ToWindowsCodePageLossy(kUtf8, shown.data(), shown.size()).value_or(std::string());
}

struct FreeTypeLibrary {
    FT_Library library = nullptr;
    FreeTypeLibrary() { FT_Init_FreeType(&library); }
    ~FreeTypeLibrary() { FT_Done_FreeType(library); }
};

} // namespace

bool TextControlRenderer::render(const UITextControl& control, BitmapDrawingContext& context)
{
    cairo_t* cr = context.cairo();
    const UIView::Rect& frame = control.frame();
    const UIView::Color& background = control.backgroundColor();
    if (background.alpha > 0) {
        context.setFillColor(background.red, background.green, background.blue, background.alpha);
        context.fillRect(0, 0, frame.width, frame.height);
    }
    const std::shared_ptr<const UIFont>& font = control.font();
    const std::string path = font ? font->filePath() : std::string();
    if (path.empty())
        return false;
    // Set up by the first call that gets this far and kept until the process exits.
    static FreeTypeLibrary freeType;
    FT_Face face = nullptr;
    if (!freeType.library || FT_New_Face(freeType.library, path.c_str(), 0, &face) != 0)
        return false;
    cairo_font_face_t* cairoFace = cairo_ft_font_face_create_for_ft_face(face, 0);
    // Cairo tells keys apart by address, so the key must be static; its content does not matter.
    static const cairo_user_data_key_t kFaceKey{};
    // The cairo face owns the FreeType face from here on.
    if (cairo_font_face_set_user_data(cairoFace, &kFaceKey, face, [](void* f) { FT_Done_Face(FT_Face(f)); })
        != CAIRO_STATUS_SUCCESS) {
        // The callback was not attached, so the FreeType face is freed by hand, after the cairo
        // face that refers to it.
        cairo_font_face_destroy(cairoFace);
        FT_Done_Face(face);
        return false;
    }
    const std::string text = shownText(control);
    // The font, size and colour set below are undone by the matching restore.
    cairo_save(cr);
    cairo_set_font_face(cr, cairoFace);
    cairo_set_font_size(cr, font->pointSize());
    cairo_text_extents_t extents;
    cairo_text_extents(cr, text.c_str(), &extents);
    const UITextControl::Insets& inset = control.contentInset();
    const double room = frame.width - inset.left - inset.right;
    double x = inset.left;
    // With width 200, both insets 10 and an advance of 60, the room is 180: centred text starts at
    // 70, right-aligned text at 130. Text wider than the room starts left of the inset in both
    // cases.
    if (control.textAlignment() == kCentre)
        x += (room - extents.x_advance) / 2;
    else if (control.textAlignment() == kRight)
        x += room - extents.x_advance;
    const UIView::Color& colour = control.textColor();
    cairo_set_source_rgba(cr, colour.red, colour.green, colour.blue, colour.alpha);
    // Cairo places text by its baseline, not by its top.
    cairo_move_to(cr, x, inset.top + font->ascender());
    cairo_show_text(cr, text.c_str());
    cairo_restore(cr);
    // Drops this function's reference; the FreeType face goes when cairo drops the last one.
    cairo_font_face_destroy(cairoFace);
    context.flush();
    return true;
}

} // namespace host
