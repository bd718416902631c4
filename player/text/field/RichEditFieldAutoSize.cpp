/*
 * Works out the matrix from field to device units and fits the field's bounds to its text.
 * calcAutoSizeBounds refreshes that matrix first, measures the text, maps the size back through
 * the stored inverse and moves the edges the alignment allows. Changed bounds raise
 * m_boundsChanged, which makes the next updateDeviceMatrix drop the formats and set the layout
 * rectangle again.
 */
#include <algorithm>

#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/text/field/RichEditField.h"

namespace coreplayer {

namespace {

constexpr int32_t kBulletIndent = 720;
// The player's anti-aliasing factor where no display list tells its own.
constexpr int32_t kDefaultAntialiasFactor = 2;
constexpr int32_t kImagesWidenVersion = 11;

bool sameTranslation(const MATRIX& a, const MATRIX& b) { return a.tx == b.tx && a.ty == b.ty; }

// Both matrices come in by value because each is converted to one number form before the exact
// comparison.
bool sameScale(MATRIX a, MATRIX b, bool floats)
{
    if (floats) {
        MATRIX::toFloat(a);
        MATRIX::toFloat(b);
    } else {
        MATRIX::toFixed(a);
        MATRIX::toFixed(b);
    }
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

bool invert(const MATRIX& m, MATRIX& out)
{
    const double a = MATRIX::getA(m), b = MATRIX::getB(m), c = MATRIX::getC(m), d = MATRIX::getD(m);
    // A zero determinant has no inverse; out stays unwritten and the caller keeps the false in
    // m_useDeviceMatrix.
    const double det = a * d - b * c;
    if (det == 0)
        return false;
    const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    // The translation goes through the inverted scale: with a and d of 2 and tx of 100, ia is 0.5
    // and tx becomes -50. The casts drop any fraction.
    const double tx = -(double(m.tx) * ia + double(m.ty) * ic);
    const double ty = -(double(m.tx) * ib + double(m.ty) * id);
    MATRIX::setFromDoubles(out, int32_t(tx), int32_t(ty), ia, ib, ic, id);
    return true;
}

} // namespace

// The product of the owner's matrices up to its stage, then the stage's
// own scale to device units; without a stage a plain twentieth. Caches of
// bitmaps along the way are not followed yet.
void RichEditField::computeDeviceMatrix(MATRIX& out)
{
    MATRIX::setIdentity(out, m_player);
    const DisplayList* list = m_owner->renderTarget() ? m_owner->renderTarget()->displayList() : nullptr;
    const SObject* root = list ? list->rootNode() : nullptr;
    for (const SObject* node = m_owner; node && node != root; node = node->parent()) {
        MATRIX own = node->matrix();
        MATRIX::concat(out, own, out);
    }
    MATRIX last;
    if (list) {
        if (usesOutlines())
            last = list->stageMatrix();
        else
            list->deviceMatrixFromStage(last);
    } else {
        // Outlines get 2 / 20 = 0.1 and other text 0.05, so a length of 1440 becomes 144 or 72.
        const float scale = usesOutlines() ? float(kDefaultAntialiasFactor) / 20 : 1.0f / 20;
        MATRIX::setScaleFloat(last, scale, scale);
    }
    MATRIX::concat(out, last, out);
}

bool RichEditField::updateDeviceMatrix()
{
    if (!m_owner)
        return false;
    MATRIX next;
    computeDeviceMatrix(next);
    const bool floats = contentSwfVersion() >= 8 && MATRIX::playerUsesFloat(m_player);
    const bool moved = !sameTranslation(next, m_deviceMatrix);
    const bool factorChanged = m_useGlyphfield && m_glyphfieldFactor != DisplayList::getAntialiasFactor(displayList(), m_player);
    // A bare move keeps the formats, while new bounds or a new glyphfield factor count as a change
    // of scale even when the matrix is equal.
    const bool scaled = !sameScale(next, m_deviceMatrix, floats) || m_boundsChanged || factorChanged;
    if (!moved && !scaled)
        return false;
    m_boundsChanged = false;
    if (scaled)
        invalidateFormats();
    // Must be stored before layoutRectOfBounds runs below, which reads m_deviceMatrix.
    m_deviceMatrix = next;
    m_useDeviceMatrix = invert(next, m_inverseDeviceMatrix);
    updateGlyphfield();
    // Glyphs fitted to the pixel grid fit other widths at another scale,
    // even when the layout rectangle keeps its size.
    if (!setLayoutRect(layoutRectOfBounds()) && scaled && glyphfieldFitsPixels())
        reflow(0, 0);
    return true;
}

SRECT RichEditField::layoutRectOfBounds() const
{
    SRECT rect = m_fieldBounds;
    SRECT::inset(rect, kGutter);
    // Outlined text keeps its layout rectangle in the field's own units; other text has it in
    // device units.
    if (!usesOutlines() && !rect.isEmpty())
        MATRIX::transformRect(m_deviceMatrix, SRECT(rect), rect);
    return rect;
}

// The widest margins and indents of any line, from content of version 8.
int32_t RichEditField::widestLineInsets()
{
    int64_t widest = 0;
    for (int32_t i = 0; i < lineCount(); ++i) {
        const EParaFormat& para = paraFormatOfLine(i);
        // The first-line indent counts only where a paragraph begins, the block indent and bullet
        // space on each of its lines.
        const int64_t indent = (beginsParagraph(i) ? twipsToDevice(para.indent, false) : 0) + twipsToDevice(para.blockIndent, false)
            + (para.bullet ? twipsToDevice(kBulletIndent, false) : 0);
        const int64_t left = twipsToDevice(para.leftMargin, false);
        const int64_t right = twipsToDevice(para.rightMargin, false);
        // A negative indent can use up the left margin but not the right one: -300 with margins of
        // 200 and 100 gives 0 + 100 = 100.
        widest = std::max(widest, std::max<int64_t>(indent + left, 0) + right);
    }
    return int32_t(widest);
}

SRECT RichEditField::calcAutoSizeBounds()
{
    if (m_autoSize == kAutoSizeNone)
        return m_fieldBounds;
    // Both updates come before the validity test, so a call that returns the bounds already fitted
    // still brings the matrix up to date.
    updateDeviceMatrix();
    updateFromVariable();
    if (m_autoSizeValid)
        return m_fieldBounds;
    DeviceBracket bracket(*m_device);
    int64_t w = textWidth();
    if (contentSwfVersion() >= 8)
        w += widestLineInsets();
    const int64_t h = textHeight();
    if (!(m_flags & kReadOnly)) {
        charFormat.bindMetrics(*m_device, contentSwfVersion());
        w += charFormat.halfExtent / 2;
    }
    SRECT text{0, int32_t(w), 0, int32_t(h)};
    if (!usesOutlines())
        MATRIX::transformRect(m_inverseDeviceMatrix, SRECT(text), text);
    // Gives back the gutter that layoutRectOfBounds takes off.
    SRECT::outset(text, kGutter);
    const SRECT before = m_fieldBounds;
    if (!text.isEmpty()) {
        const int32_t width = text.xmax - text.xmin;
        // Wrapped text keeps the width it was given, and only the height follows the text.
        if (!(m_flags & kWordWrap))
            fitHorizontally(width);
        m_fieldBounds.ymax = m_fieldBounds.ymin + (text.ymax - text.ymin);
    }
    coverImages();
    // ymin is not compared because nothing here moves it; height grows and shrinks at the bottom
    // edge.
    if (before.xmin != m_fieldBounds.xmin || before.xmax != m_fieldBounds.xmax || before.ymax != m_fieldBounds.ymax)
        m_boundsChanged = true;
    m_scrollV = m_scrollH = 0;
    m_autoSizeValid = true;
    return m_fieldBounds;
}

// Images may reach below the text; from version 11 they widen a field
// that grows to the right without wrapping its lines.
void RichEditField::coverImages()
{
    const double toPixels = layoutToPixels();
    const bool widens = contentSwfVersion() >= kImagesWidenVersion && !(m_flags & kWordWrap)
        && (m_autoSize == kAutoSizeLeft || m_autoSize == kAutoSizeCenter);
    for (const ImageTag& image : imageTags) {
        // Pixels times 20, with vspace above and below: a top at 10, height 50 and vspace 5 give
        // 70 * 20 = 1400. The result is capped before the cast, since converting a double beyond
        // the int32_t range is undefined.
        const double bottom = (toPixels * image.y + image.height + 2.0 * image.vspace) * 20;
        if (bottom > m_fieldBounds.ymax)
            m_fieldBounds.ymax = int32_t(std::min(bottom, double(INT32_MAX)));
        const int64_t right = 20 * int64_t(image.width) + 40 * int64_t(image.hspace);
        if (widens && right > m_fieldBounds.xmax)
            m_fieldBounds.xmax = int32_t(std::min<int64_t>(right, INT32_MAX));
    }
}

void RichEditField::fitHorizontally(int32_t width)
{
    switch (m_autoSize) {
    case kAutoSizeRight:
        m_fieldBounds.xmin = m_fieldBounds.xmax - width;
        break;
    case kAutoSizeCenter: {
        // The sum is taken in 64 bits so that large edges cannot overflow. Edges 100 and 500 with
        // width 201 give middle 300 and new edges 200 and 400; halving drops the odd unit.
        const int32_t middle = int32_t((int64_t(m_fieldBounds.xmin) + m_fieldBounds.xmax) / 2);
        m_fieldBounds.xmin = middle - width / 2;
        m_fieldBounds.xmax = middle + width / 2;
        break;
    }
    default:
        m_fieldBounds.xmax = m_fieldBounds.xmin + width;
        break;
    }
}

} // namespace coreplayer
