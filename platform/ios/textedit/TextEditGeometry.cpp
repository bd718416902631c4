/*
 * Turns an input field's stage rectangle, scales, font size and colour into the values a native
 * text control laid over it needs. A rectangle passes through fieldBounds or changedFieldBounds,
 * and editorFrame then shifts the result by the field's gutter and margin. No state is kept
 * between calls: the screen comes in as an EditorScreen, whose fullScreen factor, when set, takes
 * the place of the division by screenScale.
 */
#include "platform/ios/textedit/TextEditGeometry.h"

#include <algorithm>
#include <cmath>

#include "player/display/DisplayList.h"
#include "player/display/SObject.h"

namespace vyr {

using coreplayer::SRECT;

namespace {

// The factor applies truncated to a whole number.
double wholeFactor(double factor)
{
    return std::trunc(factor);
}

EditorRect asPoints(const SRECT& r)
{
    return {double(r.xmin), double(r.ymin), double(r.xmax - r.xmin), double(r.ymax - r.ymin)};
}

} // namespace

std::optional<double> TextEditGeometry::fullScreenFactor(bool fullScreen, bool gpuScaling, const SRECT& source,
                                                         double windowWidth, double windowHeight)
{
    if (!fullScreen || gpuScaling || source.isEmpty())
        return std::nullopt;
    // The smaller ratio wins, so the whole source fits: 400 by 200 in a 1024 by 768 window gives
    // min(2.56, 3.84) = 2.56.
    return std::min(windowWidth / double(source.xmax - source.xmin), windowHeight / double(source.ymax - source.ymin));
}

EditorRect TextEditGeometry::twipsToPoints(const SRECT& twips, double scaleX, double scaleY)
{
    const double x = scaleX * (twips.xmin / 20);
    const double y = scaleY * (twips.ymin / 20);
    // The far edges are truncated on their own, and the size is the difference: xmin 19 and xmax
    // 41 give 0 and 2, so a width of 2 at scale 1.
    return {x, y, scaleX * (twips.xmax / 20) - x, scaleY * (twips.ymax / 20) - y};
}

EditorRect TextEditGeometry::fieldBounds(const SRECT& stageBounds, const EditorScreen& screen)
{
    // Scaling this copy in whole numbers drops fractions twice: at screenScale 2 and scaleX 1,
    // xmin 105 becomes 52, then 2 points.
    SRECT r = stageBounds;
    const auto scale = [&](int32_t& v) {
        v = screen.fullScreen ? int32_t(v * wholeFactor(*screen.fullScreen)) : int32_t(v / screen.screenScale);
    };
    scale(r.xmin);
    scale(r.xmax);
    scale(r.ymin);
    scale(r.ymax);
    if (screen.swfVersionCeiling < 8)
        return asPoints(r);
    return twipsToPoints(r, screen.scaleX, screen.scaleY);
}

EditorRect TextEditGeometry::changedFieldBounds(const SRECT& stageBounds, const EditorScreen& screen)
{
    // Only the twips step truncates here: at screenScale 2 and scaleX 1, xmin 105 becomes 5, then
    // 2.5, where fieldBounds gives 2.
    EditorRect r = screen.swfVersionCeiling < 8 ? asPoints(stageBounds)
                                                : twipsToPoints(stageBounds, screen.scaleX, screen.scaleY);
    const double factor = screen.fullScreen ? wholeFactor(*screen.fullScreen) : 1 / screen.screenScale;
    return {r.x * factor, r.y * factor, r.width * factor, r.height * factor};
}

TextEditGeometry::Gutter TextEditGeometry::gutterPoint(const coreplayer::SObject& field)
{
    const coreplayer::DisplayList* list = field.getTargetDisplayList();
    const coreplayer::SObject* root = list ? list->rootNode() : nullptr;
    double x = 1;
    double y = 1;
    // The root's own scale is left out; without a display list the walk runs up to the topmost
    // parent.
    for (const coreplayer::SObject* node = &field; node && node != root; node = node->parent()) {
        // Percent, as the older engine's scale properties read.
        x *= node->scaleX() / 100;
        y *= node->scaleY() / 100;
    }
    return {2 * x, 2 * y};
}

EditorFrame TextEditGeometry::editorFrame(const EditorRect& bounds, bool multiline, int32_t leftMarginDevice,
                                          EditorAlignment alignment, Gutter gutter, const EditorScreen& screen)
{
    const double s = screen.screenScale;
    const bool hi = s > 1;
    const double m = leftMarginDevice * screen.scaleX / 20;
    const double ox = -(gutter.x - 2) / s;
    const double oy = -(gutter.y - 2) / s;
    EditorFrame out;
    if (!multiline) {
        // The text field's own inset of its text, which the field's gutter
        // and margin take the place of.
        const double dx = (hi ? -1 : -2) + ox - m / s;
        const double dy = (hi ? 0.2 : -1) + oy;
        // The origin loses what the size gains, so the right and bottom edges stay put. With dx =
        // -4 the left edge moves 4 points right and the width shrinks by 4.
        out.frame = {bounds.x - dx, bounds.y - dy, bounds.width + dx, bounds.height + dy};
        // Below 80 points the clear button would cover the text.
        out.clearButton = bounds.width + dx >= 80;
        return out;
    }
    double e = 0;
    if (alignment == kAlignRight)
        e = hi ? -3 : 4;
    else if (alignment == kAlignCentre)
        e = hi ? -4.5 : 8;
    out.frame = bounds;
    // An unscaled gutter makes the last term 7, so at screenScale 2, left aligned and without a
    // margin, the inset is 0.
    out.leftMargin = (hi ? 7 : 6) + e + ox - m / s - 3.5 * gutter.x;
    out.topMargin = (hi ? 8.5 : 7) + oy;
    return out;
}

double TextEditGeometry::fontSize(double formatSize, const EditorScreen& screen)
{
    return screen.fullScreen ? formatSize * wholeFactor(*screen.fullScreen) : formatSize / screen.screenScale;
}

int32_t TextEditGeometry::fontPointSize(double formatSize, const EditorScreen& screen)
{
    // Adding 0.5 before the cut rounds a positive size to the nearest whole one: 7.5 becomes 8.
    return int32_t(fontSize(formatSize, screen) * screen.scaleY + 0.5);
}

EditorColour TextEditGeometry::colour(uint32_t argb)
{
    const auto byte = [argb](int shift) { return double((argb >> shift) & 0xff) / 255; };
    return {byte(16), byte(8), byte(0), byte(24)};
}

EditorAlignment TextEditGeometry::alignment(int32_t fieldAlignment)
{
    // The two numberings differ (right is 1 for the field, 2 for the platform), so the code can't
    // simply be cast.
    switch (fieldAlignment) {
    case 1:
        return kAlignRight;
    case 2:
        return kAlignCentre;
    default:
        return kAlignLeft; // left, and justify, which the platform controls lack
    }
}

} // namespace vyr
