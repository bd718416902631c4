/*
 * Turns the glyphs of one font face into SWF shape records and layout metrics. FreeType loads each
 * glyph in unscaled font units and walks its outline through the static functions of
 * OutlineRecords, which scale the points, flip y and append records. One factor, emSquare divided
 * by the face's units per EM, serves outlines and metrics alike. The kerning loop needs the glyph
 * indices gathered by the glyph loop, so it runs second.
 */
#include "tools/swf/GlyphOutliner.h"

#include <cmath>
#include <stdexcept>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace swfbuild {

namespace {

// Collects shape records from an outline: absolute points in, deltas out.
class OutlineRecords {
public:
    OutlineRecords(double scale) : m_scale(scale) {}

    std::vector<ShapeRecord> take() { return std::move(m_records); }

    // The static functions match FreeType's callback types and get their object back through the
    // void pointer; returning 0 lets the decomposition go on. A move is stored as an absolute
    // position, unlike the edges after it.
    static int moveTo(const FT_Vector* to, void* self)
    {
        auto& r = *static_cast<OutlineRecords*>(self);
        ShapeRecord change = ShapeRecord::change();
        r.m_x = r.x(to);
        r.m_y = r.y(to);
        change.moveTo = {{r.m_x, r.m_y}};
        // Only the first record selects the fill, which stays in force for the later contours of
        // the glyph.
        if (r.m_records.empty())
            change.fill1 = 1;
        r.m_records.push_back(change);
        return 0;
    }

    static int lineTo(const FT_Vector* to, void* self)
    {
        auto& r = *static_cast<OutlineRecords*>(self);
        const int32_t x = r.x(to), y = r.y(to);
        // Deltas are taken between rounded positions, so rounding errors do not add up. At scale
        // 0.5, x values 1, 2 and 3 round to 1, 1 and 2: the first step has no length and is left
        // out, the second is 1.
        if (x != r.m_x || y != r.m_y)
            r.m_records.push_back(ShapeRecord::straight(x - r.m_x, y - r.m_y));
        r.m_x = x;
        r.m_y = y;
        return 0;
    }

    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* self)
    {
        auto& r = *static_cast<OutlineRecords*>(self);
        const int32_t cx = r.x(control), cy = r.y(control), x = r.x(to), y = r.y(to);
        r.m_records.push_back(ShapeRecord::curve(cx - r.m_x, cy - r.m_y, x - cx, y - cy));
        r.m_x = x;
        r.m_y = y;
        return 0;
    }

    // A cubic segment becomes the quadratic through its end points whose
    // control point is the average of the two that continue its tangents.
    static int cubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* self)
    {
        auto& r = *static_cast<OutlineRecords*>(self);
        // The pen is kept scaled and flipped while the control points arrive in font units, so the
        // start is converted back first. With x at 0, 30, 60 and 90 the control is (3 * 90 - 0 -
        // 90) / 4 = 45.
        const double startX = r.m_x / r.m_scale, startY = -r.m_y / r.m_scale;
        FT_Vector control;
        control.x = static_cast<FT_Pos>(std::lround((3.0 * (c1->x + c2->x) - startX - to->x) / 4));
        control.y = static_cast<FT_Pos>(std::lround((3.0 * (c1->y + c2->y) - startY - to->y) / 4));
        return conicTo(&control, to, self);
    }

private:
    int32_t x(const FT_Vector* v) const { return static_cast<int32_t>(std::lround(v->x * m_scale)); }
    int32_t y(const FT_Vector* v) const { return static_cast<int32_t>(std::lround(-v->y * m_scale)); }

    double m_scale;
    int32_t m_x = 0, m_y = 0;
    std::vector<ShapeRecord> m_records;
};

int16_t scaled(FT_Pos value, double scale)
{
    return static_cast<int16_t>(std::lround(value * scale));
}

}

OutlinedFont GlyphOutliner::outline(const std::string& path, const std::vector<uint16_t>& codes, int emSquare)
{
    FT_Library library;
    if (FT_Init_FreeType(&library))
        throw std::runtime_error("FreeType cannot start");
    FT_Face face;
    if (FT_New_Face(library, path.c_str(), 0, &face)) {
        FT_Done_FreeType(library);
        throw std::runtime_error(path + ": FreeType cannot open the font");
    }
    const double scale = static_cast<double>(emSquare) / face->units_per_EM;
    OutlinedFont font;
    font.family = face->family_name ? face->family_name : "";
    font.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
    font.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
    font.codes = codes;
    font.layout.ascent = scaled(face->ascender, scale);
    // FreeType counts the descender as negative below the baseline, hence the negation here and
    // the plus in the leading: height 2400, ascender 1900 and descender -400 leave 100, or 50 at
    // scale 0.5.
    font.layout.descent = scaled(-face->descender, scale);
    font.layout.leading = scaled(face->height - face->ascender + face->descender, scale);
    FT_Outline_Funcs funcs{};
    funcs.move_to = OutlineRecords::moveTo;
    funcs.line_to = OutlineRecords::lineTo;
    funcs.conic_to = OutlineRecords::conicTo;
    funcs.cubic_to = OutlineRecords::cubicTo;
    std::vector<FT_UInt> indices;
    for (uint16_t code : codes) {
        // A code the font lacks gives index 0, which is loaded like the others, so indices,
        // glyphs, advances and bounds stay parallel to codes.
        const FT_UInt index = FT_Get_Char_Index(face, code);
        indices.push_back(index);
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP)) {
            FT_Done_Face(face);
            FT_Done_FreeType(library);
            throw std::runtime_error(path + ": FreeType cannot load the glyph of U+" + std::to_string(code));
        }
        OutlineRecords records(scale);
        // The next load overwrites the glyph slot, so outline, advance and box are all read within
        // this pass.
        FT_Outline_Decompose(&face->glyph->outline, &funcs, &records);
        Shape glyph;
        glyph.records = records.take();
        font.glyphs.push_back(std::move(glyph));
        font.layout.advances.push_back(scaled(face->glyph->advance.x, scale));
        FT_BBox box;
        FT_Outline_Get_CBox(&face->glyph->outline, &box);
        // Flipping y swaps the limits: at scale 1, yMin -200 and yMax 700 become -700 and 200.
        font.layout.bounds.push_back(Rect{scaled(box.xMin, scale), scaled(box.xMax, scale), scaled(-box.yMax, scale),
                                          scaled(-box.yMin, scale), {}});
    }
    if (FT_HAS_KERNING(face)) {
        for (size_t left = 0; left < codes.size(); ++left) {
            for (size_t right = 0; right < codes.size(); ++right) {
                FT_Vector kerning;
                if (!FT_Get_Kerning(face, indices[left], indices[right], FT_KERNING_UNSCALED, &kerning) && kerning.x != 0)
                    font.layout.kerning.push_back({{codes[left], codes[right]}, scaled(kerning.x, scale)});
            }
        }
    }
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    return font;
}

}
