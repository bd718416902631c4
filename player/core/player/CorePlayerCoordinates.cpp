// The maps between a node's space, the stage's twips and the view's pixels
// that the script API, text fields and the shell ask for. Bounds come from
// the render walk's device units and are taken back to the stage, so that
// they are the ones the drawing covers.

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SObject.h"
#include "player/geom/Matrix.h"
#include "player/geom/SRect.h"

namespace coreplayer {

namespace {

// Content older than the version-9 API measured a node on no list in its
// own space.
constexpr int32_t kFirstApiWalkingDetachedNodes = 9;

MATRIX identityOf(const CorePlayer* player)
{
    MATRIX m;
    MATRIX::setIdentity(m, player);
    return m;
}

// The stage's twips to the view's pixels, expressed in twips, so that the
// device answers keep the maps' unit; off the lists there is no view.
MATRIX stageToDeviceTwips(const DisplayList* list, const CorePlayer* player)
{
    if (!list)
        return identityOf(player);
    MATRIX device;
    list->deviceMatrixFromStage(device);
    MATRIX twips;
    MATRIX::setScaleFloat(twips, 20.0f, 20.0f);
    MATRIX out;
    MATRIX::concat(device, twips, out);
    return out;
}

int32_t factorOf(const SObject* node, const CorePlayer* player)
{
    const RenderTarget* target = node->renderTarget();
    return target ? target->antialiasFactor() : DisplayList::getAntialiasFactor(nullptr, player);
}

// Device units to pixels: a factor of -1 mirrors, 0 collapses.
int32_t unitsToPixels(int32_t units, int32_t factor)
{
    if (factor == 0)
        return 0;
    return factor == -1 ? -units : units / factor;
}

// The node's matrix and its ancestors' up to the root of its display list,
// innermost first.
MATRIX nodeToStage(const SObject* node, const CorePlayer* player)
{
    MATRIX m = identityOf(player);
    const DisplayList* list = node->getTargetDisplayList();
    if (!list && player->versions().apiVersion < kFirstApiWalkingDetachedNodes)
        return m;
    const SObject* root = list ? list->rootNode() : nullptr;
    for (const SObject* at = node; at && at != root; at = at->parent()) {
        MATRIX own = at->matrix();
        MATRIX::concat(m, own, m);
    }
    return m;
}

MATRIX nodeToTarget(const SObject* node, uint32_t flags, const CorePlayer* player)
{
    MATRIX m = nodeToStage(node, player);
    if (flags & CorePlayer::kToDevice) {
        MATRIX device = stageToDeviceTwips(node->getTargetDisplayList(), player);
        MATRIX::concat(m, device, m);
    }
    return m;
}

// A point under the inverse of m; a map that flattens the plane leaves it.
void applyInverse(const MATRIX& m, SPOINT& point, const CorePlayer* player)
{
    MATRIX inverse;
    if (!MATRIX::invert(m, inverse, player))
        return;
    const SPOINT given = point;
    MATRIX::transformPoint(inverse, given, point);
}

} // namespace

// A point in the node's twips to the stage's twips (or the device's),
// along the parent chain up to the display list's root; a node on no
// list goes up to its topmost ancestor.
void CorePlayer::localToGlobal(const SObject* node, SPOINT& point, uint32_t flags) const
{
    const MATRIX m = nodeToTarget(node, flags, this);
    const SPOINT given = point;
    MATRIX::transformPoint(m, given, point);
}

void CorePlayer::localToGlobalFloat(const SObject* node, FloatPoint& point, uint32_t flags) const
{
    const MATRIX m = nodeToTarget(node, flags, this);
    const FloatPoint given = point;
    MATRIX::transformFloatPoint(m, given, point);
}

// A stage point in twips (with includeStage a point of the view's
// pixels) into the node's twips; a chain that flattens the plane
// leaves the point as it is.
// The view's pixels go back to the stage's twips on their own: a map to
// pixels keeps whole pixels in its translation, which the chain's scales
// would magnify.
void CorePlayer::globalToLocal(const SObject* node, SPOINT& point, bool includeStage) const
{
    const DisplayList* list = node->getTargetDisplayList();
    if (includeStage && list) {
        MATRIX stage;
        list->deviceMatrixFromStage(stage);
        applyInverse(stage, point, this);
    }
    applyInverse(nodeToStage(node, this), point, this);
}

// The subtree's bounds in the stage's twips (or the device's); empty
// when nothing is drawn.
void CorePlayer::getObjectBounds(const SObject* node, SRECT& out, uint32_t flags) const
{
    SRECT device;
    node->computeBounds(device, true, false, true);
    out.setEmpty();
    if (device.isEmpty())
        return;
    // Only a chain that reaches a stage went through its device matrix.
    const DisplayList* list = node->getTargetDisplayList();
    if (!node->parent() || !node->isOnStage()) {
        out = device;
        return;
    }
    const int32_t f = factorOf(node, this);
    if (flags & kToDevice) {
        const auto twips = [f](int32_t units) { return f == 0 ? 0 : static_cast<int32_t>(int64_t(units) * 20 / f); };
        out = SRECT{twips(device.xmin), twips(device.xmax), twips(device.ymin), twips(device.ymax)};
        return;
    }
    const SRECT pixels{unitsToPixels(device.xmin, f), unitsToPixels(device.xmax, f), unitsToPixels(device.ymin, f),
                       unitsToPixels(device.ymax, f)};
    MATRIX deviceMatrix;
    list->deviceMatrixFromStage(deviceMatrix);
    MATRIX inverse;
    MATRIX::invert(deviceMatrix, inverse, this);
    MATRIX::transformRect(inverse, pixels, out);
}

} // namespace coreplayer
