// The display list as pointer input sees it: its stage, what lies under the
// pointer, and whether its view has a resting pointer to check again
// after a frame.

#include <algorithm>
#include <cstdint>

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/RenderTransform.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/raster/REdge.h"
#include "vm/gc/GC.h"

namespace coreplayer {

namespace {

bool isSpriteLike(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot || kind == SCharacter::kStagePlaceholder;
}

bool drawsItself(int32_t kind)
{
    return kind == SCharacter::kShape || kind == SCharacter::kMorphShape || kind == SCharacter::kBitmapWrapper;
}

// A node that is not drawn as content: hidden, a mask or a clip layer.
bool notContent(const SObject* node)
{
    return !node->hasFlags(SObject::kVisible) || node->hasFlags(SObject::kIsMask) || node->aux().clipDepth != 0;
}

// The view's pixels times the anti-aliasing factor: the device units the
// drawing is tested in. A position far off the stage stays far off.
int32_t deviceUnits(int32_t pixels, int32_t factor)
{
    const int64_t units = int64_t(pixels) * factor;
    return static_cast<int32_t>(std::clamp<int64_t>(units, INT32_MIN, INT32_MAX));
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
    HitQuery query{SPOINT{deviceUnits(x, factor), deviceUnits(y, factor)}, excluded};
    RenderTransform transform = RenderTransform::identity(m_player);
    transform.matrix = m_stageMatrix;
    transform.concat(m_rootNode->matrix(), nullptr);
    SObject* hit = nullptr;
    for (SObject* child = m_rootNode->firstChild(); child; child = child->nextSibling()) {
        if (SObject* found = findMouseTarget(child, transform, query))
            hit = found;
    }
    return hit;
}

// Later siblings lie above earlier ones, so the last hit wins. A sprite
// whose children hold no target is the target when its subtree's drawing
// lies under the point; other nodes pass the search on to their children.
SObject* DisplayList::findMouseTarget(SObject* node, const RenderTransform& parentTransform, const HitQuery& query)
{
    if (notContent(node) || node == query.excluded)
        return nullptr;
    RenderTransform transform = parentTransform;
    transform.concat(node->matrix(), nullptr);
    SObject* hit = nullptr;
    for (SObject* child = node->firstChild(); child; child = child->nextSibling()) {
        if (SObject* found = findMouseTarget(child, transform, query))
            hit = found;
    }
    if (!hit && isSpriteLike(node->kind()) && subtreeDrawingContains(node, parentTransform, query))
        hit = node;
    return hit;
}

bool DisplayList::drawingCovers(SObject* node, const RenderTransform& parentTransform, const SPOINT& point)
{
    return subtreeDrawingContains(node, parentTransform, HitQuery{point, nullptr});
}

bool DisplayList::subtreeDrawingContains(SObject* node, const RenderTransform& parentTransform, const HitQuery& query)
{
    if (notContent(node) || node == query.excluded)
        return false;
    RenderTransform transform = parentTransform;
    transform.concat(node->matrix(), nullptr);
    if (drawsItself(node->kind())) {
        node->buildObjectDisplay(nullptr, transform, nullptr, true, false);
        if (node->edges() && REdge::hitTest(node->edges(), node->fills(), query.point))
            return true;
    }
    for (SObject* child = node->firstChild(); child; child = child->nextSibling()) {
        if (subtreeDrawingContains(child, transform, query))
            return true;
    }
    return false;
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
