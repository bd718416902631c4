#pragma once

// Outlines as lists of contours in 16.16 device units, from FreeType's
// outline and from the glyph scaler's path words, for comparisons.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include "player/text/fontengine/scaler/GlyphOutline.h"
#include "player/text/fontengine/scaler/OutlineSink.h"

namespace fontengine::test {

struct Point {
    int64_t x, y; // 16.16
    bool onCurve;
};
using Contours = std::vector<std::vector<Point>>;

inline Contours freeTypeContours(const FT_Outline& outline)
{
    Contours contours;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        std::vector<Point> contour;
        for (int i = first; i <= outline.contours[c]; ++i)
            contour.push_back({int64_t(outline.points[i].x) * 1024, int64_t(outline.points[i].y) * 1024,
                               FT_CURVE_TAG(outline.tags[i]) == FT_CURVE_TAG_ON});
        contours.push_back(contour);
        first = outline.contours[c] + 1;
    }
    return contours;
}

// FreeType's outline walked as moves, lines and curves, the way a path is
// emitted: implied on-curve points between two off-curve ones appear, and
// the closing line back to the start does not.
inline Contours freeTypeDecomposedContours(const FT_Outline& outline)
{
    Contours contours;
    FT_Outline_Funcs funcs{};
    funcs.move_to = [](const FT_Vector* to, void* user) {
        auto* c = static_cast<Contours*>(user);
        c->emplace_back();
        c->back().push_back({int64_t(to->x) * 1024, int64_t(to->y) * 1024, true});
        return 0;
    };
    funcs.line_to = [](const FT_Vector* to, void* user) {
        static_cast<Contours*>(user)->back().push_back({int64_t(to->x) * 1024, int64_t(to->y) * 1024, true});
        return 0;
    };
    funcs.conic_to = [](const FT_Vector* control, const FT_Vector* to, void* user) {
        auto& c = static_cast<Contours*>(user)->back();
        c.push_back({int64_t(control->x) * 1024, int64_t(control->y) * 1024, false});
        c.push_back({int64_t(to->x) * 1024, int64_t(to->y) * 1024, true});
        return 0;
    };
    funcs.cubic_to = [](const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
        auto& c = static_cast<Contours*>(user)->back();
        c.push_back({int64_t(c1->x) * 1024, int64_t(c1->y) * 1024, false});
        c.push_back({int64_t(c2->x) * 1024, int64_t(c2->y) * 1024, false});
        c.push_back({int64_t(to->x) * 1024, int64_t(to->y) * 1024, true});
        return 0;
    };
    FT_Outline copy = outline;
    FT_Outline_Decompose(&copy, &funcs, &contours);
    for (auto& c : contours)
        if (c.size() > 1 && c.back().onCurve && c.back().x == c.front().x && c.back().y == c.front().y)
            c.pop_back();
    // One-point contours draw nothing; the scaler leaves them out.
    std::erase_if(contours, [](const std::vector<Point>& c) { return c.size() < 2; });
    return contours;
}

// Path words as contours; the line that closes a contour on its start is
// not a point of FreeType's outline.
inline Contours ourContours(const GlyphOutline& outline)
{
    Contours contours;
    auto finish = [&] {
        if (contours.empty())
            return;
        auto& c = contours.back();
        if (c.size() > 1 && c.back().onCurve && c.back().x == c.front().x && c.back().y == c.front().y)
            c.pop_back();
    };
    for (int32_t i = 0; i < outline.wordCount;) {
        const int32_t type = outline.words[i++];
        const int32_t points = type == PathElement::kCubic ? 3 : type == PathElement::kQuadratic ? 2 : 1;
        if (type == PathElement::kMove) {
            finish();
            contours.emplace_back();
        }
        for (int32_t k = 0; k < points; ++k, i += 2)
            contours.back().push_back({outline.words[i], outline.words[i + 1], k == points - 1});
    }
    finish();
    return contours;
}

// Same contours, with every point within the tolerance (16.16).
inline bool sameOutline(const Contours& a, const Contours& b, int64_t tolerance)
{
    if (a.size() != b.size())
        return false;
    for (size_t c = 0; c < a.size(); ++c) {
        if (a[c].size() != b[c].size())
            return false;
        for (size_t i = 0; i < a[c].size(); ++i)
            if (a[c][i].onCurve != b[c][i].onCurve || std::llabs(a[c][i].x - b[c][i].x) > tolerance ||
                std::llabs(a[c][i].y - b[c][i].y) > tolerance)
                return false;
    }
    return true;
}

inline std::string describe(const Contours& contours)
{
    std::string s;
    for (const auto& c : contours) {
        s += "[";
        for (const Point& p : c)
            s += (p.onCurve ? " " : " ~") + std::to_string(p.x / 65536.0) + "," + std::to_string(p.y / 65536.0);
        s += " ]";
    }
    return s;
}

} // namespace fontengine::test
