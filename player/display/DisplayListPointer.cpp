// The display list as pointer input sees it: its stage, what lies under the
// pointer, and whether its view has a resting pointer to check again
// after a frame.

#include <algorithm>
#include <cstdint>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/NearestHit.h"
#include "player/display/PointHitQuery.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SObject.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

// Pixels of the view around the pointer within which a near miss counts,
// and the largest distance (device units) at which a near object inside a
// hit one is taken over it, when it is at most a twentieth of its area.
constexpr int32_t kNearMissPixels = 40;
constexpr int32_t kNearMissTakeover = 20;
constexpr double kNearMissAreaRatio = 20.0;
// Content up to this version takes a nearby object whatever the tree order.
constexpr int32_t kLastVersionWithoutOrderTest = 16;

// The view's pixels times the anti-aliasing factor: the device units the
// drawing is tested in. A position far off the stage stays far off.
int32_t deviceUnits(int32_t pixels, int32_t factor)
{
    const int64_t units = int64_t(pixels) * factor;
    return static_cast<int32_t>(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX));
}

uint32_t areaOf(const SRECT& r)
{
    return uint32_t(r.xmax - r.xmin) * uint32_t(r.ymax - r.ymin);
}

// The near object may stand in for the hit one when it lies beside the
// hit's branch: the hit hangs straight under the top and the near branch
// follows it there, or the near object lies outside the subtree of the
// hit's parent.
bool nearComesAfterHit(const SObject* hit, const SObject* near)
{
    bool after = true;
    const SObject* c = near;
    for (const SObject* n = hit; n; n = n->parent()) {
        while (c && c->parent() != n->parent())
            c = c->parent();
        if (!c || !n->parent())
            continue;
        for (const SObject* s = n->parent()->firstChild(); s; s = s->nextSibling()) {
            if (s == c) {
                after = false;
                break;
            }
            if (s == n) {
                after = true;
                break;
            }
        }
    }
    return after;
}

} // namespace

bool DisplayList::collectedNow() const
{
    return collector()->isSweeping() && !(*TVgc::GC::bitsOf(this) & TVgc::ObjectBits::Mark);
}

DisplayNode* DisplayList::stage()
{
    return m_rootNode;
}

DisplayNode* DisplayList::hitTest(int32_t x, int32_t y)
{
    return hitTestExcluding(x, y, nullptr);
}

DisplayNode* DisplayList::hitTestExcluding(int32_t x, int32_t y, const DisplayNode* excluded)
{
    const int32_t factor = m_stageTarget->antialiasFactor();
    // Every node of a list is an SObject.
    return searchMouseTarget(SPOINT{deviceUnits(x, factor), deviceUnits(y, factor)}, false,
                             static_cast<const SObject*>(excluded));
}

SObject* DisplayList::findMouseTarget(SPOINT pixels, bool childrenFirst)
{
    const int32_t factor = m_stageTarget->antialiasFactor();
    const SPOINT point{deviceUnits(pixels.x, factor), deviceUnits(pixels.y, factor)};
    const SRECT& clip = m_stageTarget->clipRect();
    if (point.x < clip.xmin || point.x > clip.xmax || point.y < clip.ymin || point.y > clip.ymax)
        return nullptr;
    if (m_hitCache.valid && m_hitCache.childrenFirst == childrenFirst && m_hitCache.point.x == point.x
        && m_hitCache.point.y == point.y)
        return m_hitCache.target;
    // A search while the list waits for its calculation pass is not kept.
    m_hitCache.valid = !m_needsCalc;
    m_hitCache.childrenFirst = childrenFirst;
    m_hitCache.point = point;
    SObject* target = searchMouseTarget(point, childrenFirst, nullptr);
    storePointer(&m_hitCache.target, target);
    return target;
}

SObject* DisplayList::searchMouseTarget(const SPOINT& point, bool childrenFirst, const SObject* excluded)
{
    const int32_t factor = m_stageTarget->antialiasFactor();
    NearestHit nearest;
    nearest.init(point, kNearMissPixels * factor, kNearMissPixels * factor, m_stageTarget->clipRect());
    PointHitQuery query;
    query.point = point;
    query.stagePoint = point;
    query.nearest = &nearest;
    query.childrenFirst = childrenFirst;
    query.excluded = excluded;
    RenderTransform transform = RenderTransform::identity(m_player);
    transform.matrix = m_stageMatrix;
    transform.colorTransform = m_stageColorTransform;
    SObject* hit = nullptr;
    m_rootNode->findMouseTarget(hit, transform, nullptr, query);
    return nearMissChoice(hit, nearest);
}

SObject* DisplayList::nearMissChoice(SObject* hit, const NearestHit& nearest) const
{
    if (!hit || !nearest.owner)
        return hit ? hit : nearest.owner;
    if (m_player->currentSwfVersion() > kLastVersionWithoutOrderTest && !nearComesAfterHit(hit, nearest.owner))
        return hit;
    return nearMissInsideHit(hit, nearest.owner, nearest.bestDistance) ? nearest.owner : hit;
}

bool DisplayList::drawingCovers(SObject* node, const RenderTransform& parentTransform, const SPOINT& point)
{
    PointHitQuery query;
    query.point = point;
    query.stagePoint = point;
    SObject* hit = nullptr;
    node->hitTestPoint(hit, parentTransform, nullptr, query);
    return hit != nullptr;
}

bool DisplayList::nearMissInsideHit(const SObject* hit, const SObject* near, int32_t distance) const
{
    SRECT r, b;
    hit->computeBounds(r, false, false, false);
    near->computeBounds(b, false, false, false);
    if (r.isEmpty() || b.isEmpty())
        return false;
    if (b.xmin < r.xmin || b.xmax > r.xmax || b.ymin < r.ymin || b.ymax > r.ymax)
        return false;
    const uint32_t hitArea = areaOf(r);
    const uint32_t nearArea = areaOf(b);
    const bool farLarger = nearArea == 0 ? hitArea != 0 : double(hitArea) / double(nearArea) > kNearMissAreaRatio;
    return farLarger && distance < kNearMissTakeover;
}

bool DisplayList::pointerRefreshable() const
{
    return m_view && m_view->windowShown() && !m_view->selectingTextWithPointer();
}

int32_t DisplayList::lastPointerState() const
{
    return m_view ? m_view->lastPointerState() : kNoPointer;
}

bool DisplayList::underPointer() const
{
    return m_view && m_view->underPointer();
}

void DisplayList::updatePointerPosition()
{
    if (m_view)
        m_view->updatePointerPosition();
}

} // namespace coreplayer
