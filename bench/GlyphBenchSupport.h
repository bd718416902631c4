/*
 * Loads a glyph in font units, walks its contours with FT_Outline_Decompose and lets three
 * callbacks append move, line and curve points to a GlyphOutline. The callbacks reach the
 * collector through FreeType's untyped user pointer; it holds the target outline and one scale
 * factor. The control box is read after the walk and converted with the same factor, so points and
 * bounds share one coordinate system.
 */
#pragma once

// What the glyph renderer's comparisons with FreeType share: a glyph's
// unhinted outline read by FreeType into the renderer's 1024 em, y down.

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "player/text/glyph/GlyphOutline.h"

namespace bench {

using coreplayer::GlyphOutline;
using coreplayer::GlyphPoint;

struct GlyphOutlineCollector {
    GlyphOutline* outline;
    double scale;

    GlyphPoint point(int32_t type, const FT_Vector* to, const FT_Vector* control = nullptr) const
    {
        GlyphPoint p{type, float(to->x * scale), float(-to->y * scale), 0, 0};
        if (control) {
            p.cx = float(control->x * scale);
            p.cy = float(-control->y * scale);
        }
        return p;
    }
    static GlyphOutlineCollector& self(void* user) { return *static_cast<GlyphOutlineCollector*>(user); }
    static int moveTo(const FT_Vector* to, void* user)
    {
        self(user).outline->points.push_back(self(user).point(GlyphPoint::kMove, to));
        // Zero lets the walk continue; any other value would stop it.
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        self(user).outline->points.push_back(self(user).point(GlyphPoint::kLine, to));
        return 0;
    }
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        self(user).outline->points.push_back(self(user).point(GlyphPoint::kCurve, to, control));
        return 0;
    }
};

// Empty when FreeType cannot load the glyph.
inline GlyphOutline freeTypeGlyphOutline(FT_Face face, FT_UInt index)
{
    GlyphOutline outline;
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
        return outline;
    // FT_LOAD_NO_SCALE leaves coordinates in font units, so the factor depends on the face alone:
    // 2048 units per em give 0.5.
    const double scale = 1024.0 / face->units_per_EM;
    GlyphOutlineCollector collector{&outline, scale};
    FT_Outline_Funcs funcs{GlyphOutlineCollector::moveTo, GlyphOutlineCollector::lineTo, GlyphOutlineCollector::conicTo,
                           nullptr, 0, 0};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &collector);
    FT_BBox box;
    FT_Outline_Get_CBox(&face->glyph->outline, &box);
    outline.xmin = float(box.xMin * scale);
    outline.xmax = float(box.xMax * scale);
    // Negating y swaps the two ends: at scale 0.5, yMax 1500 and yMin -400 become ymin -750 and
    // ymax 200.
    outline.ymin = float(-box.yMax * scale);
    outline.ymax = float(-box.yMin * scale);
    outline.glyphCode = int32_t(index);
    return outline;
}

} // namespace bench
