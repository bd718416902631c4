/*
 * Computes the matrix that maps the stage to the view and applies it when something changed.
 * computeStageMatrix turns the view into device units, gets the scales from scalesFor, lines up an
 * anchor point of view and frame on each axis, lets fitIntoBackBuffer adjust the result for full
 * screen, and rounds the translation to whole pixels. Scales are carried as floats or as 16.16
 * fixed point, depending on the player. A changed result is stored together with its quality flags
 * and invalidates the whole stage.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/geom/FixedPoint.h"

// The stage matrix: stage twips to device units (pixels times the
// anti-aliasing factor F) by scale mode and alignment, fitted into a GPU
// back buffer in full screen.

namespace coreplayer {

namespace {

// Sizes of this many units or fewer count as this many.
constexpr int32_t kSmallestSide = 16;
constexpr float kTwipsPerPixel = 20.0f;

int32_t atLeastSmallest(int32_t side)
{
    // Zero and negative sides are raised too, so the divisions in scalesFor have no zero divisor.
    return side <= kSmallestSide ? kSmallestSide : side;
}

int32_t truncated(float value)
{
    // Rounds toward zero: 2.7 gives 2 and -2.7 gives -2.
    return static_cast<int32_t>(std::trunc(value));
}

// Device units per twip on each axis. isFloat tells which pair counts: fa and fd, or the
// fixed-point a and d.
struct Scales {
    bool isFloat = false;
    float fa = 1.0f;
    float fd = 1.0f;
    int32_t a = MATRIX::kOne;
    int32_t d = MATRIX::kOne;
};

// A view whose width and height are within two device units of the frame's
// aspect is stretched to it rather than letterboxed.
bool nearlyExactAspect(const SRECT& frame, int32_t vw, int32_t vh)
{
    const int32_t fw = frame.xmax - frame.xmin;
    const int32_t fh = frame.ymax - frame.ymin;
    if (fw < 1 || fh < 1 || vw < 1 || vh < 1)
        return false;
    // Scales the frame to the view's longer side and compares the other side. A frame of 11000 by
    // 8000 in a view of 551 by 401 gives a height of 400, which is 1 off, so it is stretched; in a
    // view of 550 by 410 it is 10 off and gets letterboxed.
    const int32_t excess = vw <= vh ? truncated(float(vh) / float(fh) * float(fw)) - vw
                                    : truncated(float(fh) * (float(vw) / float(fw))) - vh;
    return std::abs(excess) < 2;
}

Scales scalesFor(const SRECT& frame, int32_t vw, int32_t vh, int32_t shift, uint32_t mode, bool isFloat,
                 const StageSettings& settings, const float screenScales[3])
{
    // Tested on the real view size, since raising a small side to 16 would change the aspect.
    const bool nearlyExact = mode == StageSettings::kShowAll && nearlyExactAspect(frame, vw, vh);
    const int32_t w = atLeastSmallest(vw);
    const int32_t h = atLeastSmallest(vh);
    const int32_t fw = atLeastSmallest(frame.xmax - frame.xmin);
    const int32_t fh = atLeastSmallest(frame.ymax - frame.ymin);
    Scales s;
    s.isFloat = isFloat;
    if (isFloat) {
        // Each axis starts with its own scale, which stretches the frame, and the modes below
        // replace the pair by one value. A frame of 11000 by 8000 in a view of 1100 by 400 starts
        // with 0.1 and 0.05: kShowAll takes 0.05 for both, kNoBorder 0.1.
        s.fa = float(w) / float(fw);
        s.fd = float(h) / float(fh);
        if (mode == StageSettings::kNoScale)
            s.fa = s.fd = float(1 << shift) * settings.contentScale * screenScales[2] / kTwipsPerPixel;
        else if (mode == StageSettings::kNoBorder)
            s.fa = s.fd = std::max(s.fa, s.fd);
        else if (mode == StageSettings::kShowAll && !nearlyExact)
            s.fa = s.fd = std::min(s.fa, s.fd);
        return s;
    }
    s.a = fixedDiv(w, fw);
    s.d = fixedDiv(h, fh);
    if (mode == StageSettings::kNoScale) {
        // Worked in 64 bits so the shift has room. With both scales 1 and a shift of 2 this is
        // 262144, and the division by 20 makes it 13107, about 0.2 device units per twip.
        const int64_t content = static_cast<int64_t>(std::trunc(settings.contentScale * 65536.0f)) << shift;
        s.a = s.d = static_cast<int32_t>(std::lrint(double(screenScales[2]) * double(content)) / 20);
    } else if (mode == StageSettings::kNoBorder) {
        s.a = s.d = std::max(s.a, s.d);
    } else if (mode == StageSettings::kShowAll && !nearlyExact) {
        s.a = s.d = std::min(s.a, s.d);
    }
    return s;
}

// The view's and the frame's anchor on one axis: the full-screen source's
// top-left corner, the low edge, the high edge or the middle; the low edge
// wins when both are asked for.
void anchor(int32_t viewLow, int32_t viewHigh, int32_t frameLow, int32_t frameHigh, bool fullScreenSource, bool low,
            bool high, int32_t& viewAt, int32_t& frameAt)
{
    // The full-screen source ignores the alignment flags.
    if (fullScreenSource) {
        viewAt = -viewLow;
        frameAt = frameLow;
    } else if (low) {
        viewAt = viewLow;
        frameAt = frameLow;
    } else if (high) {
        viewAt = viewHigh;
        frameAt = frameHigh;
    } else {
        viewAt = (viewLow + viewHigh) >> 1;
        frameAt = (frameLow + frameHigh) >> 1;
    }
}

// Puts the scaled frame anchor on the view anchor. With a view 1100 wide, a frame 11000 wide, a
// scale of 0.05 and middle alignment this is 550 - 275 = 275, which leaves 275 units free on
// either side.
int32_t translation(int32_t viewAt, int32_t frameAt, const Scales& s, bool xAxis)
{
    if (s.isFloat)
        return viewAt - truncated(float(frameAt) * (xAxis ? s.fa : s.fd));
    return viewAt - fixedMul(xAxis ? s.a : s.d, frameAt);
}

} // namespace

void DisplayList::computeStageMatrix(const StageMatrixRequest& request)
{
    StageSettings& settings = m_stageSettings;
    const int32_t shift = request.shift & 31;
    const int32_t factor = 1 << shift;
    // A locked matrix is still computed anew when the factor differs, because its scales and
    // translation are in device units.
    if (settings.matrixLocked && m_stageTarget->antialiasFactor() == factor)
        return;

    float screenScales[3] = {settings.screenScales[0], settings.screenScales[1], settings.screenScales[2]};
    if (request.fullScreenSource && m_view && m_view->isFullScreen())
        std::fill(screenScales, screenScales + 3, 1.0f);

    const SRECT& frame = request.frame;
    SRECT pixels = request.view;
    // Without a usable view the frame's own size in pixels stands in: 11000 by 8000 twips become
    // 550 by 400.
    if (pixels.isEmpty() || pixels.xmax == pixels.xmin || pixels.ymax == pixels.ymin)
        pixels = SRECT{frame.xmin / 20, frame.xmax / 20, frame.ymin / 20, frame.ymax / 20};
    const SRECT view{pixels.xmin * factor, pixels.xmax * factor, pixels.ymin * factor, pixels.ymax * factor};

    const uint32_t mode = request.flags & StageSettings::kScaleModeMask;
    Scales s = scalesFor(frame, view.xmax - view.xmin, view.ymax - view.ymin, shift, mode, MATRIX::playerUsesFloat(m_player),
                         settings, screenScales);

    const bool fullScreenSource = request.flags & StageSettings::kFullScreenSource;
    int32_t viewX, frameX, viewY, frameY;
    anchor(view.xmin, view.xmax, frame.xmin, frame.xmax, fullScreenSource, request.flags & StageSettings::kAlignLeft,
           request.flags & StageSettings::kAlignRight, viewX, frameX);
    anchor(view.ymin, view.ymax, frame.ymin, frame.ymax, fullScreenSource, request.flags & StageSettings::kAlignTop,
           request.flags & StageSettings::kAlignBottom, viewY, frameY);
    MATRIX next;
    next.tx = translation(viewX, frameX, s, true);
    next.ty = translation(viewY, frameY, s, false);

    // Changes scales and translation in place, so it has to run before they are put into the
    // matrix.
    fitIntoBackBuffer(pixels, shift, s.isFloat, s.fa, s.fd, s.a, s.d, next.tx, next.ty);
    if (s.isFloat)
        next.setFloats(s.fa, 0, 0, s.fd);
    else
        next = MATRIX{s.a, 0, 0, s.d, next.tx, next.ty, MATRIX::kFixed};
    // The factor is a power of two, so its negative masks off the low bits and the stage origin
    // lands on a whole pixel. With a factor of 4, 275 becomes 272 and -5 becomes -8.
    next.tx &= -factor;
    next.ty &= -factor;

    int32_t qualityFlags = 0;
    if (shift != 0 && !settings.qualityFlagA)
        qualityFlags |= StageSettings::kAntialiased;
    if (settings.qualityFlagB)
        qualityFlags |= StageSettings::kQualityBit2;

    bool changed = linearPartDiffers(next);
    if (settings.rasterSettings != request.rasterSettings) {
        settings.rasterSettings = request.rasterSettings;
        changed = true;
    }
    // The translation is compared here because linearPartDiffers leaves it out. An unchanged
    // result returns before anything is invalidated, which spares a full repaint.
    if (!changed && next.tx == m_stageMatrix.tx && next.ty == m_stageMatrix.ty && m_stageTarget->antialiasFactor() == factor
        && settings.qualityFlags == qualityFlags)
        return;

    if (m_stageTarget->antialiasFactor() != factor) {
        m_stageTarget->setAntialiasFactor(factor);
        if (m_view)
            m_view->antialiasFactorChanged(factor);
    }
    m_stageMatrix = next;
    settings.qualityFlags = qualityFlags;
    // takeRasterSettings hands the quality flags to the raster context at the next paint, and does
    // so just when this is set.
    settings.rasterSettingsChanged = true;
    if (m_player)
        invalidateAll();
}

// In full screen with a GPU renderer, the stage is scaled to fit the back
// buffer and centred in it, the strips beside it left as letterbox bars.
void DisplayList::fitIntoBackBuffer(const SRECT& pixels, int32_t shift, bool isFloat, float& fa, float& fd, int32_t& a,
                                    int32_t& d, int32_t& tx, int32_t& ty)
{
    StageSettings& settings = m_stageSettings;
    if (!m_view || !m_view->isFullScreen() || !getGPURenderer() || settings.contentScale != 1.0f) {
        // Without a fit the recorded values go back to neutral, so none remains from an earlier
        // full screen.
        settings.gpuFitScale = 1.0f;
        settings.gpuFitOffsetX = settings.gpuFitOffsetY = 0;
        return;
    }
    const SRECT buffer = m_view->backBufferRect();
    const int32_t bw = buffer.isEmpty() ? 0 : buffer.xmax - buffer.xmin;
    const int32_t bh = buffer.isEmpty() ? 0 : buffer.ymax - buffer.ymin;
    const int32_t vw = pixels.xmax - pixels.xmin;
    const int32_t vh = pixels.ymax - pixels.ymin;
    // A stage without area (no view and an empty frame) has no fit: its
    // scale would be infinite.
    if (bw < 1 || bh < 1 || vw < 1 || vh < 1)
        return;
    const float sx = float(bw) / float(vw);
    const float sy = float(bh) / float(vh);
    // The smaller ratio keeps the whole view inside the buffer. A view of 800 by 600 in a buffer
    // of 1600 by 900 has ratios 2 and 1.5, so it is drawn 1200 wide with an offset of 200 at the
    // left.
    const float fit = std::min(sx, sy);
    if (isFloat) {
        fa *= fit;
        fd *= fit;
    } else {
        a = truncated(fit * float(a));
        d = truncated(fit * float(d));
    }
    // Scaled before the offset is added, as the offset is already in buffer pixels.
    tx = truncated(fit * float(tx));
    ty = truncated(fit * float(ty));
    if (sx < sy) {
        settings.gpuFitOffsetX = 0;
        settings.gpuFitOffsetY = (bh - truncated(fit * float(vh))) / 2;
        ty += settings.gpuFitOffsetY << shift;
    } else {
        settings.gpuFitOffsetX = (bw - truncated(fit * float(vw))) / 2;
        settings.gpuFitOffsetY = 0;
        // The offset is in pixels and the translation in device units: 200 with a shift of 2 adds
        // 800.
        tx += settings.gpuFitOffsetX << shift;
    }
    settings.gpuFitScale = fit;
}

// The current matrix takes the new one's form first, so that equal scales
// compare equal.
bool DisplayList::linearPartDiffers(const MATRIX& next)
{
    if (next.isFloat()) {
        MATRIX::toFloat(m_stageMatrix);
        return m_stageMatrix.fa() != next.fa() || m_stageMatrix.fb() != next.fb() || m_stageMatrix.fc() != next.fc()
            || m_stageMatrix.fd() != next.fd();
    }
    MATRIX::toFixed(m_stageMatrix);
    return m_stageMatrix.a != next.a || m_stageMatrix.b != next.b || m_stageMatrix.c != next.c || m_stageMatrix.d != next.d;
}

void DisplayList::invalidateAll()
{
    // Follows the new anti-aliasing factor, which computeStageMatrix has set on the target by now.
    m_stageTarget->updateClip();
    invalidateStage();
    m_rootNode->setDirty(SObject::kChanged);
    if (m_view) {
        m_view->requestRedraw(true);
        m_view->refreshOverlay();
    }
}

void DisplayList::deviceMatrixFromStage(MATRIX& out) const
{
    const int32_t factor = m_stageTarget->antialiasFactor();
    out = m_stageMatrix;
    if (factor == 1)
        return;
    // Takes the anti-aliasing factor out again, so the result maps twips to view pixels: a scale
    // of 0.2 at factor 4 becomes 0.05.
    MATRIX toPixels;
    if (MATRIX::playerUsesFloat(m_player))
        MATRIX::setScaleFloat(toPixels, 1.0f / float(factor), 1.0f / float(factor));
    else
        MATRIX::setScaleFixed(MATRIX::kOne / factor, MATRIX::kOne / factor, toPixels);
    MATRIX stage = m_stageMatrix;
    MATRIX::concat(stage, toPixels, out);
}

void DisplayList::deviceScale(double out[2]) const
{
    MATRIX device;
    deviceMatrixFromStage(device);
    // Times 20 turns a scale per twip into one per stage pixel, so 0.05 reads as 1.
    out[0] = MATRIX::getA(device) * 20;
    out[1] = MATRIX::getD(device) * 20;
    constexpr double kNear = 0.0001;
    const auto nearOne = [](double v) { return v >= 1 - kNear && v <= 1 + kNear; };
    // In an offscreen draw, one axis further than 0.0001 from 1 sets both to exactly 1; closer
    // values pass through unchanged.
    if (m_stageTarget->offscreenDraw() && (!nearOne(out[0]) || !nearOne(out[1])))
        out[0] = out[1] = 1;
}

} // namespace coreplayer
