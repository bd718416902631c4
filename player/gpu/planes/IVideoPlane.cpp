// Placement of a video plane: the viewport mapped into the window, the
// frame's shown part zoomed and panned, then clipped and flipped as the
// plane asks.

#include "player/gpu/planes/IVideoPlane.h"

#include <algorithm>
#include <cmath>

#include "player/gpu/planes/VideoPlaneOwner.h"
#include "player/media/video/yuv/VideoColorSpace.h"

namespace coreplayer {

namespace {

// Must stay a power of two: setColorConversion uses this less one as the mask of the id bits.
constexpr int32_t kColorSpaceIds = 4;
constexpr int32_t kColorSpaceCodes = 8;
// The luma of black in video range.
constexpr float kVideoBlackLevel = 16.0f;
// Zoom in no further than this.
constexpr double kMostZoom = 8.0;

// Widened before subtracting, so that edges far apart cannot overflow 32 bits.
int64_t widthOf(const SRECT& r)
{
    return int64_t(r.xmax) - r.xmin;
}

int64_t heightOf(const SRECT& r)
{
    return int64_t(r.ymax) - r.ymin;
}

// The part of a frame edge 1 / zoom shows: 1 below zoom 1, 1/8 above 8.
double shownFraction(float zoom)
{
    if (zoom < 1.0f)
        return 1.0;
    return zoom > kMostZoom ? 1.0 / kMostZoom : 1.0 / zoom;
}

// An edge moved towards the centre by the zoom and along by the pan.
int32_t zoomedEdge(int32_t edge, double centre, double half, double fraction, double pan)
{
    // With a frame from 0 to 100, a fraction of 0.5 and a pan of 1, the edges 0 and 100 become 50
    // and 100: a full pan brings the shown part just up to the frame's edge. The cast drops any
    // fraction.
    return int32_t(centre + (edge - centre) * fraction + half * (1.0 - fraction) * pan);
}

// Multiplies in 64 bits before dividing, so that a share below one is not lost; the result is cut
// towards zero, and a zero denominator gives 0.
int32_t scaled(int64_t value, int64_t numerator, int64_t denominator)
{
    return denominator == 0 ? 0 : int32_t(value * numerator / denominator);
}

} // namespace

void IVideoPlane::setCropInsets(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    // Kept in the order left, top, right, bottom; zoomedSource reads them by position.
    m_crop = {left, top, right, bottom};
}

// When coefficients is not null it must point to nine floats. The full-range bit of the type is
// dropped here; fullRangeColor goes by the black level alone, so the two arguments have to agree.
void IVideoPlane::setColorConversion(const float* coefficients, int32_t type, float blackLevel)
{
    if (coefficients)
        std::copy(coefficients, coefficients + m_coefficients.size(), m_coefficients.begin());
    else
        m_coefficients.fill(0.0f);
    m_blackLevel = blackLevel;
    // Types 0 to 3 and their full-range forms 16 to 19 name a colour space.
    const bool named = (type & ~(kFullRangeType | (kColorSpaceIds - 1))) == 0;
    // Type 18 gives id 2. Type 20 has a bit outside the mask and -1 has them all, so both store
    // kNoColorSpace.
    m_colorSpaceId = named ? type & ~kFullRangeType : kNoColorSpace;
}

void IVideoPlane::setColorSpace(int32_t id, bool fullRange)
{
    const VideoColorSpace::Coefficients chroma = VideoColorSpace::coefficients(id, !fullRange);
    std::array<float, 9> coefficients{};
    std::copy(chroma.begin(), chroma.end(), coefficients.begin());
    const bool named = id >= 0 && id < kColorSpaceIds;
    setColorConversion(coefficients.data(), named ? id + (fullRange ? kFullRangeType : 0) : kNoColorSpace,
                       fullRange ? 0.0f : kVideoBlackLevel);
}

void IVideoPlane::setColorSpaceIndex(int32_t index)
{
    const int32_t id = index & ~kFullRangeType;
    // Index 17 becomes id 1 in full range; index 5 falls back to id 0 in video range.
    setColorSpace(id >= 0 && id < kColorSpaceIds ? id : 0, (index & kFullRangeType) != 0);
}

bool IVideoPlane::colorSpace(int32_t* id, bool* fullRange) const
{
    *id = colorSpaceId();
    *fullRange = fullRangeColor();
    return true;
}

bool IVideoPlane::colorSpaceCode(int32_t index, int32_t* type)
{
    // Index 5 gives id 2 with the full-range bit, type 18. The type is left unwritten when the
    // index is refused.
    if (index < 0 || index >= kColorSpaceCodes)
        return false;
    *type = index / 2 + (index % 2 ? kFullRangeType : 0);
    return true;
}

// The values are kept as given and limited only when zoomedSource reads them. The plane moves at
// the next updatePlacement, which sees the changed source rectangle.
void IVideoPlane::setPanZoom(double zoomX, double zoomY, double panX, double panY)
{
    m_zoomX = float(zoomX);
    m_zoomY = float(zoomY);
    m_panX = float(panX);
    m_panY = float(panY);
}

// The smaller of the two scales wins, so the stage fits both ways. A 400 x 200 stage in a 1000 x
// 1000 rectangle scales by 2.5, not 5: it becomes 1000 x 500 with its top at 250. Both stage sizes
// must be above zero, which mapToWindow checks before calling.
SRECT IVideoPlane::fitStage(const SRECT& into, int32_t stageWidth, int32_t stageHeight)
{
    const double width = double(widthOf(into));
    const double height = double(heightOf(into));
    if (width / stageWidth < height / stageHeight) {
        const int32_t fitted = int32_t(std::lround(width / stageWidth * stageHeight));
        const int32_t top = int32_t((int64_t(height) - fitted) / 2);
        return SRECT{0, int32_t(width), top, top + fitted};
    }
    const int32_t fitted = int32_t(std::lround(double(stageWidth) * height / stageHeight));
    const int32_t left = int32_t((int64_t(width) - fitted) / 2);
    return SRECT{left, left + fitted, 0, int32_t(height)};
}

void IVideoPlane::placeInWindow(uint32_t flags, SPOINT& origin, SRECT& visible)
{
    m_owner->stagePlacement(origin, visible);
    if (flags & kPlaceAsReported)
        return;
    // In full screen the visible rectangle is moved to start at zero and the origin takes up the
    // shift, so that the clip and flip in computePlacement can work from zero.
    if (m_owner->placementFullScreen()) {
        origin.x -= visible.xmin;
        origin.y -= visible.ymin;
        visible = SRECT{0, int32_t(widthOf(visible)), 0, int32_t(heightOf(visible))};
        return;
    }
    // Outside full screen the owner's stage placement is dropped altogether: the content area is
    // the visible rectangle and nothing is added to the destination later.
    visible = m_owner->placementContentRect();
    origin = SPOINT{};
}

// Each early return leaves the destination as the caller set it, which is the viewport itself.
void IVideoPlane::mapToWindow(uint32_t flags, const SRECT& visible, bool mapBothCorners, SRECT& destination)
{
    const SRECT stage = m_owner->placementStageRect();
    if (stage.isEmpty() || !m_owner->placementFullScreen() || !m_owner->placementDrawsInSoftware())
        return;
    if (flags & kPlaceUnmapped)
        return;
    const int64_t stageWidth = widthOf(stage);
    const int64_t stageHeight = heightOf(stage);
    if (stageWidth <= 0 || stageHeight <= 0)
        return;
    // A 400 x 200 stage in an 800 x 800 visible rectangle is fitted as 800 x 400 with its top at
    // 200, so the viewport corner (100, 50) lands on (200, 300).
    const SRECT fitted = fitStage(visible, int32_t(stageWidth), int32_t(stageHeight));
    const int64_t fittedWidth = widthOf(fitted);
    const int64_t fittedHeight = heightOf(fitted);
    const SRECT from = destination;
    destination.xmin = fitted.xmin + scaled(from.xmin, fittedWidth, stageWidth);
    destination.ymin = fitted.ymin + scaled(from.ymin, fittedHeight, stageHeight);
    if (mapBothCorners) {
        destination.xmax = fitted.xmin + scaled(from.xmax, fittedWidth, stageWidth);
        destination.ymax = fitted.ymin + scaled(from.ymax, fittedHeight, stageHeight);
    } else {
        // Without the far corner mapped, the destination takes the stage's unscaled size from its
        // mapped near corner, whatever the viewport's own size.
        destination.xmax = int32_t(destination.xmin + stageWidth);
        destination.ymax = int32_t(destination.ymin + stageHeight);
    }
}

SRECT IVideoPlane::zoomedSource() const
{
    const SRECT frame{m_crop[0], m_frameWidth - m_crop[2], m_crop[1], m_frameHeight - m_crop[3]};
    const double fx = shownFraction(m_zoomX);
    const double fy = shownFraction(m_zoomY);
    // A pan beyond 1 either way would push the shown part past the cropped frame.
    const double px = std::clamp(double(m_panX), -1.0, 1.0);
    const double py = std::clamp(double(m_panY), -1.0, 1.0);
    const double cx = (double(frame.xmin) + frame.xmax) / 2;
    const double cy = (double(frame.ymin) + frame.ymax) / 2;
    const double hx = double(widthOf(frame)) / 2;
    const double hy = double(heightOf(frame)) / 2;
    return SRECT{zoomedEdge(frame.xmin, cx, hx, fx, px), zoomedEdge(frame.xmax, cx, hx, fx, px),
                 zoomedEdge(frame.ymin, cy, hy, fy, py), zoomedEdge(frame.ymax, cy, hy, fy, py)};
}

// Works in coordinates of the visible rectangle until the last step. On false the destination may
// be only partly worked out and the source may not have been written, so callers must set the
// source beforehand, as updatePlacement does.
bool IVideoPlane::computePlacement(SRECT& destination, SRECT& source, bool mapBothCorners)
{
    const uint32_t flags = placementFlags();
    destination = m_viewport;
    if (m_contentGeneration == kNoContent || !m_owner)
        return false;
    SPOINT origin;
    SRECT visible;
    placeInWindow(flags, origin, visible);
    // Stored before the tests below, so visibleRect is up to date even for a plane that turns out
    // hidden.
    m_visibleRect = visible;
    mapToWindow(flags, visible, mapBothCorners, destination);
    source = zoomedSource();
    // Happens while the frame has no size yet, or when the crop insets take up all of it.
    if (widthOf(source) <= 0 || heightOf(source) <= 0)
        return false;
    if (destination.xmax <= visible.xmin || destination.ymax < 1 || destination.xmin > visible.xmax ||
        destination.ymin > visible.ymax)
        return false;
    if (flags & kPlaceClip) {
        // The source loses the same share of its size as the destination.
        const int64_t destWidth = widthOf(destination);
        // Sizes are taken before any cut, because each cut is a share of the uncut rectangle. A
        // destination from -50 to 150 showing source 0 to 400 loses 50 of 200, so the source loses
        // 100 and starts at 100.
        const int64_t destHeight = heightOf(destination);
        const int64_t sourceWidth = widthOf(source);
        const int64_t sourceHeight = heightOf(source);
        if (destination.xmin < 0) {
            source.xmin += scaled(-int64_t(destination.xmin), sourceWidth, destWidth);
            destination.xmin = 0;
        }
        if (destination.ymin < 0) {
            source.ymin += scaled(-int64_t(destination.ymin), sourceHeight, destHeight);
            destination.ymin = 0;
        }
        if (destination.xmax > visible.xmax) {
            source.xmax -= scaled(int64_t(destination.xmax) - visible.xmax, sourceWidth, destWidth);
            destination.xmax = visible.xmax;
        }
        if (destination.ymax > visible.ymax) {
            source.ymax -= scaled(int64_t(destination.ymax) - visible.ymax, sourceHeight, destHeight);
            destination.ymax = visible.ymax;
        }
    }
    // Mirrors after clipping, within the visible height: with ymax 600, rows 100 to 200 become 400
    // to 500. The old top is saved because ymin is overwritten first.
    if (flags & kPlaceFlip) {
        const int32_t top = destination.ymin;
        destination.ymin = visible.ymax - destination.ymax;
        destination.ymax = visible.ymax - top;
    }
    // The origin goes on last, since the tests, clip and flip above all compare against the
    // unshifted visible rectangle.
    if (!destination.isEmpty()) {
        destination.xmin += origin.x;
        destination.xmax += origin.x;
        destination.ymin += origin.y;
        destination.ymax += origin.y;
    }
    return true;
}

bool IVideoPlane::updatePlacement(bool force, bool mapBothCorners)
{
    SRECT destination;
    SRECT source{0, 0, 0, 0};
    const bool shown = computePlacement(destination, source, mapBothCorners);
    const auto same = [](const SRECT& a, const SRECT& b) {
        return a.xmin == b.xmin && a.xmax == b.xmax && a.ymin == b.ymin && a.ymax == b.ymax;
    };
    // A change of visibility alone counts too, so a plane is told when it becomes hidden.
    // setSourceRect writes the same m_appliedSource compared here, so a source set directly can
    // cause another call.
    if (!force && same(destination, m_appliedDestination) && same(source, m_appliedSource) &&
        shown == m_lastResult && m_contentGeneration == m_appliedGeneration)
        return shown;
    // The new state is stored before the call, so that applyPlacement already sees it through
    // destination(), source() and visible().
    m_appliedDestination = destination;
    m_appliedSource = source;
    m_lastResult = shown;
    m_appliedGeneration = m_contentGeneration;
    applyPlacement(destination, source, shown);
    return shown;
}

} // namespace coreplayer
