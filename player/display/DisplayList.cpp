/*
 * Holds the stage's node tree together with its view, dirty rectangles, focus, tracked buttons and
 * scale-sensitive objects. Invalidations collect in the stage target in antialiased units;
 * computeDirtyRects turns them into pixels for presenting, while collectChangedBounds finds its
 * rectangles by walking the tree. The list lives on the player's collected heap, so its references
 * to collected objects are written through storePointer. Tracked buttons are held weakly beside a
 * key, which lets a replacement node take over its predecessor's state.
 */
#include "player/display/DisplayList.h"

#include <algorithm>
#include <vector>

#include "host/ime/ImeState.h"
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayCacheHost.h"
#include "player/display/PlatformView.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/cache/BitmapCacheTarget.h"
#include "player/render/raster/RasterContext.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

DisplayList* DisplayList::create(CorePlayer* player)
{
    return new (player->gc(), kAllocFlags) DisplayList(player);
}

DisplayList::DisplayList(CorePlayer* player)
    : m_player(player), m_scaleSensitive(player->gc(), 0), m_scaleSensitivePending(player->gc(), 0)
{
    m_rasterContext = new RasterContext();
    m_rasterContext->setGradientRamps(&player->registries().gradientRamps);
    // The target has to exist before createRootNode, which hands it to the root.
    m_stageTarget = RenderTarget::create(this, 0);
    createRootNode();
    MATRIX::setIdentity(m_stageMatrix, player);
    player->display().addPointerList(this);
}

DisplayList::~DisplayList()
{
    if (m_stageCharacter)
        SCharacter::destroy(m_stageCharacter);
    m_stageCharacter = nullptr;
    // Detached while this list still holds its reference; after the release the pointer may no
    // longer be usable.
    m_stageTarget->detachDisplayList();
    m_stageTarget->release();
    m_stageTarget = nullptr;
    delete m_rasterContext;
    m_rasterContext = nullptr;
    delete m_cacheHost;
    m_cacheHost = nullptr;
    // Inside a sweep the lists' blocks may be gone already; they die with the list.
    if (collector()->isSweeping()) {
        m_scaleSensitive.forget();
        m_scaleSensitivePending.forget();
    }
}

// Performs the store as well as telling the collector about it. With a plain assignment, an
// incremental mark could miss an object reachable only through that slot.
void DisplayList::storePointer(void* slot, const void* value)
{
    TVgc::GC::writeBarrier(collector(), this, slot, value);
}

void DisplayList::createRootNode()
{
    SObject* root = SObject::create(m_player);
    MATRIX identity;
    MATRIX::setIdentity(identity, nullptr);
    root->setMatrixField(identity);
    root->setFlags(SObject::kVisible);
    root->setScales(100.0, 100.0);
    root->setRenderTarget(m_stageTarget);
    root->setCharacter(m_stageCharacter);
    storePointer(&m_rootNode, root);
}

void DisplayList::setRootMovie(ScriptPlayer* movie)
{
    storePointer(&m_rootMovie, movie);
}

// The list takes over the record and destroys it in its destructor. The root node is updated in
// the same step so that both name the same record.
void DisplayList::setStageCharacter(SCharacter* record)
{
    m_stageCharacter = record;
    m_rootNode->setCharacter(record);
}

// ---- View and queries -------------------------------------------------------------------

void DisplayList::attachView(PlatformView* view)
{
    m_view = view;
    m_stageTarget->setSurface(view ? view->platformBitmap() : nullptr);
}

// Falls back in two steps: without a list the player's main list is used, and without that the
// default factor.
int32_t DisplayList::getAntialiasFactor(const DisplayList* list, const CorePlayer* player)
{
    if (!list && player)
        list = player->mainDisplayList();
    return list ? list->m_stageTarget->antialiasFactor() : kDefaultAntialiasFactor;
}

// May be null even with the GPU mode on: there may be no view yet, or the view may have no
// renderer. The result depends on the current view and should not be kept across attachView.
GpuRenderer* DisplayList::getGPURenderer() const
{
    if (m_player->renderMode() == CorePlayer::kRenderCpu || !m_view)
        return nullptr;
    return m_view->gpuRenderer();
}

// ---- Background and invalidation --------------------------------------------------------

void DisplayList::setBackgroundColor(int32_t color, int32_t priority)
{
    // An equal priority loses, so the first caller at a level wins: after a call with 2, another 2
    // is ignored and 3 is accepted. kAnyPriority gets past this test and leaves the stored
    // priority as it was.
    if (priority != kAnyPriority && m_backgroundPriority >= priority)
        return;
    if (color != m_backgroundColor) {
        invalidateStage();
        m_backgroundColor = color;
        m_backgroundColorShown = color;
    }
    if (priority != kAnyPriority)
        m_backgroundPriority = priority;
}

void DisplayList::invalidateStage()
{
    // The clip rectangle added next covers the whole target, so the smaller rectangles collected
    // before it are dropped first.
    m_stageTarget->clearDirty();
    m_stageTarget->invalidateRect(m_stageTarget->clipRect(), true);
}

void DisplayList::invalidateRegion(const SRECT& rect)
{
    m_stageTarget->invalidateRect(rect, true);
}

// ---- Presented rectangles ------------------------------------------------------------------

void DisplayList::addPresentRect(const SRECT& rect)
{
    if (m_presented.count() == DirtyRects::kCapacity)
        m_presented.mergeCheapestPair(true);
    // append does not check for room, so the rectangle is given up if the forced merge freed no
    // slot.
    if (m_presented.count() > 3)
        return;
    SRECT clipped = rect;
    SRECT visible;
    if (m_view && m_view->visibleRect(visible)) {
        clipped = SRECT{std::max(rect.xmin, visible.xmin), std::min(rect.xmax, visible.xmax), std::max(rect.ymin, visible.ymin),
                        std::min(rect.ymax, visible.ymax)};
        // Rectangles that miss each other intersect inside out: x 0-10 against a visible x 20-50
        // gives 20-10. Such a result is made empty here so that it is not appended with a
        // meaningless area.
        if (clipped.xmin >= clipped.xmax || clipped.ymin >= clipped.ymax)
            clipped.setEmpty();
    }
    if (!clipped.isEmpty())
        m_presented.append(clipped);
}

// The caller's array needs room for DirtyRects::kCapacity entries. Rectangles added earlier
// through addPresentRect are included, since the presented list is not cleared here. With factor
// 4, a stage rectangle spanning x 5-10 is presented as x 1-3.
int32_t DisplayList::computeDirtyRects(SRECT* out)
{
    const DirtyRects& stage = m_stageTarget->dirtyRects();
    for (int32_t i = 0; i < stage.count(); ++i)
        addPresentRect(DirtyRects::dividedByFactor(stage.rect(i), m_stageTarget->antialiasFactor()));
    m_presented.consolidate();
    for (int32_t i = 0; i < m_presented.count(); ++i)
        out[i] = m_presented.rect(i);
    return m_presented.count();
}

// ---- Changed bounds ---------------------------------------------------------------------------

void DisplayList::collectChangedBounds()
{
    m_changedBounds.clear();
    if (!m_view || m_view->presentMode() != PlatformView::kPartialPresent)
        return;
    bool overflow = m_view->hasVideoOverlay();
    if (!overflow)
        overflow = !addChangedBounds(m_rootNode, 0);
    if (m_changedBounds.count() == 0)
        m_changedBounds.append(SRECT());
    if (overflow) {
        m_changedBounds.clear();
        return;
    }
    // Merging comes before the division because the bounds are still in antialiased units, where
    // touching is judged more finely than in pixels.
    mergeTouchingChangedBounds();
    const int32_t factor = m_stageTarget->antialiasFactor();
    for (int32_t i = 0; i < m_changedBounds.count(); ++i)
        m_changedBounds.at(i) = DirtyRects::dividedByFactor(m_changedBounds.at(i), factor);
}

// A cached node stands for its whole subtree with its surface or filter
// bounds; any other node below the root adds its own bounds.
bool DisplayList::addChangedBounds(SObject* node, int32_t depth)
{
    // Tested on entering each node, and a node adds at most one entry before its children are
    // visited, so the list cannot pass its limit. The walk may finish with a full list; it fails
    // when one more node is reached after that.
    if (m_changedBounds.count() >= kMaxChangedBounds)
        return false;
    const SRECT& clip = m_stageTarget->clipRect();
    if (const BitmapCacheTarget* cache = node->activeBitmapCache()) {
        const SRECT surface = cache->stageVisibleBounds();
        if (surface.xmax >= surface.xmin && surface.ymax >= surface.ymin && DirtyRects::touches(surface, clip))
            m_changedBounds.append(surface);
        return true;
    }
    // The flag holds back this node's own bounds and nothing more; its children are still visited
    // below.
    constexpr uint32_t kUnchangedAuxFlag = 0x20;
    if (depth >= 1 && !(node->aux().auxFlags & kUnchangedAuxFlag) && !node->bounds().isEmpty()) {
        const int32_t f = m_stageTarget->antialiasFactor();
        const SRECT& b = node->bounds();
        // One factor is one output pixel, so the bounds grow by a pixel on each side. With factor
        // 4, x 8-20 becomes 4-24, which later divides to 1-6.
        const SRECT widened{b.xmin - f, b.xmax + f, b.ymin - f, b.ymax + f};
        if (widened.xmax >= widened.xmin && widened.ymax >= widened.ymin && DirtyRects::touches(widened, clip))
            appendChangedBound(widened, true);
    }
    for (SObject* child = node->firstChild(); child; child = child->nextSibling()) {
        // An invisible child takes its whole subtree out of the walk.
        if (child->hasFlags(SObject::kVisible) && !addChangedBounds(child, depth + 1))
            return false;
    }
    return true;
}

// Looks at the last entry alone, a cheap way to save room during the walk;
// mergeTouchingChangedBounds later compares all pairs.
void DisplayList::appendChangedBound(const SRECT& rect, bool mergeWithLast)
{
    const int32_t n = m_changedBounds.count();
    if (mergeWithLast && n > 0) {
        SRECT& last = m_changedBounds.at(n - 1);
        if (!last.isEmpty() && DirtyRects::touches(last, rect)) {
            last = DirtyRects::unionOf(last, rect);
            return;
        }
    }
    m_changedBounds.append(rect);
}

void DisplayList::mergeTouchingChangedBounds()
{
    for (int32_t i = 0; i < m_changedBounds.count(); ++i) {
        for (int32_t j = i + 1; j < m_changedBounds.count(); ++j) {
            SRECT& other = m_changedBounds.at(j);
            if (other.isEmpty() || !DirtyRects::touches(m_changedBounds.at(i), other))
                continue;
            m_changedBounds.at(i) = DirtyRects::unionOf(m_changedBounds.at(i), other);
            other.setEmpty();
            // The grown rectangle may now touch one that was passed over, so the search starts
            // again; the loop's increment makes this 0. With equal heights, x 0-10 misses 20-30,
            // joins 10-20 to become 0-20, and then reaches 20-30 on the second round. An emptied
            // entry never merges again, so this ends, but it stays in the list and in its count.
            i = -1;
            break;
        }
    }
}

// ---- Focus -----------------------------------------------------------------------------------

void DisplayList::setFocusNode(SObject* node)
{
    storePointer(&m_focusNode, node);
}

void DisplayList::setTextFocusNode(SObject* node)
{
    storePointer(&m_textFocusNode, node);
}

// Only records the rectangle. Invalidating the old and new areas is left to the caller, as
// refreshFocusRect does.
void DisplayList::showFocusRect(SObject* node, const SRECT& rect)
{
    storePointer(&m_focusRectObject, node);
    m_focusRect = rect;
}

void DisplayList::clearFocusRect()
{
    if (!m_focusRect.isEmpty())
        setNeedsCalc();
    m_focusRect.setEmpty();
    storePointer(&m_focusRectObject, nullptr);
}

void DisplayList::refreshFocusRect(SObject* changed)
{
    if (!changed || changed != m_focusNode || m_focusRect.isEmpty())
        return;
    const int32_t own = changed->focusRectSetting();
    // A negative setting on the node defers to the list's own, 0 turns the rectangle off and a
    // positive value turns it on.
    if (own < 0 ? !m_showsFocusRect : own == 0)
        return;
    // Invalidated twice, once for the area the rectangle leaves and once for the area it moves to.
    invalidateFocusRect();
    SRECT bounds;
    changed->computeBounds(bounds, true, false, false);
    showFocusRect(m_focusRectObject, bounds);
    invalidateFocusRect();
    setNeedsCalc();
}

void DisplayList::deactivateFocus()
{
    // Saved before clearFocusRect wipes both fields. Unlike eraseFocusRect, this also gives up the
    // focus node.
    storePointer(&m_restoreFocusNode, m_focusRectObject);
    m_restoreFocusRect = m_focusRect;
    setFocusNode(nullptr);
    clearFocusRect();
}

void DisplayList::eraseFocusRect()
{
    // Has to come first: once clearFocusRect has emptied the rectangle, invalidateFocusRect does
    // nothing.
    invalidateFocusRect();
    storePointer(&m_restoreFocusNode, m_focusRectObject);
    m_restoreFocusRect = m_focusRect;
    clearFocusRect();
}

void DisplayList::forgetFocusToRestore()
{
    storePointer(&m_restoreFocusNode, nullptr);
    m_restoreFocusRect.setEmpty();
}

} // namespace coreplayer

namespace coreplayer {

// ---- Tracked buttons ------------------------------------------------------------------

SObject* DisplayList::trackedButton(int32_t slot) const
{
    const TVgc::GCWeakRef* object = m_tracked[slot].object;
    return object ? static_cast<SObject*>(object->get()) : nullptr;
}

// Besides the weak reference, this records what identifies the button by its place: parent,
// character, depth and morph ratio. takeOverTrackedButton compares these when a new node appears
// there.
void DisplayList::trackButton(int32_t slot, SObject* node, int32_t state)
{
    TrackedButton& tracked = m_tracked[slot];
    storePointer(&tracked.object, collector()->weakRefFor(node));
    tracked.state = state;
    tracked.parentKey = parentKeyOf(node);
    tracked.character = node->character();
    tracked.depth = static_cast<uint16_t>(node->depth());
    tracked.morphRatio = node->aux().morphRatio;
}

void DisplayList::forgetTrackedButton(int32_t slot)
{
    storePointer(&m_tracked[slot].object, nullptr);
    m_tracked[slot] = TrackedButton();
}

void DisplayList::resetMouseState()
{
    forgetTrackedButton(kTrackedA);
    forgetTrackedButton(kTrackedB);
}

void DisplayList::attachImeClient(void* client)
{
    // Without IME state the client is not even remembered, so it has to be attached again once
    // there is one.
    if (!m_imeState)
        return;
    storePointer(&m_imeClient, client);
    m_imeState->attachClient(client);
}

// Clears the hit cache and the tracked slots that name the node, so neither hands it out
// afterwards.
void DisplayList::forgetNode(SObject* node)
{
    if (m_hitCache.target == node) {
        m_hitCache.valid = false;
        storePointer(&m_hitCache.target, nullptr);
    }
    for (const int32_t slot : {kTrackedA, kTrackedB}) {
        if (m_tracked[slot].object && trackedButton(slot) == node)
            forgetTrackedButton(slot);
    }
}

// Looks at the root's direct children alone; a node of this movie nested deeper goes only if its
// top-level ancestor does.
void DisplayList::dropMovieNodes(const PlayerMovie* movie)
{
    // A removal changes the child chain: the depths are taken first.
    std::vector<int32_t> depths;
    for (SObject* level = m_rootNode->firstChild(); level; level = level->nextSibling()) {
        ScriptThread* timeline = level->thread();
        if (timeline && timeline->movie() && &timeline->movie()->scriptSide() == movie)
            depths.push_back(level->depth());
    }
    for (const int32_t depth : depths)
        ChildRemoval::removeChildAtDepth(m_rootNode, depth);
}

void DisplayList::destroyContents() { m_rootNode->destroyChildren(); }

void DisplayList::invalidateFocusRect()
{
    if (!m_focusRect.isEmpty())
        m_stageTarget->invalidateRect(m_focusRect, true);
}

int32_t DisplayList::takeOverTrackedButton(SObject* node)
{
    for (const int32_t slot : {kTrackedA, kTrackedB}) {
        // This tests the weak reference, not the node behind it, so a slot still matches after its
        // old node has been collected. The slot then moves to the new node with its state
        // unchanged; a node that matches neither slot starts as up.
        if (m_tracked[slot].object && keyMatches(m_tracked[slot], node)) {
            const int32_t state = m_tracked[slot].state;
            trackButton(slot, node, state);
            return state;
        }
    }
    return kButtonUp;
}

// The key is compared and never turned back into a pointer. A node without a parent gets exactly
// kNoParentKey.
uint64_t DisplayList::parentKeyOf(const SObject* node)
{
    return reinterpret_cast<uint64_t>(node->parent()) ^ kNoParentKey;
}

bool DisplayList::keyMatches(const TrackedButton& slot, const SObject* node)
{
    // The slot keeps 16 bits of the depth, so the node's depth must be cut the same way: 65537 is
    // stored as 1 and would otherwise never match.
    return slot.parentKey == parentKeyOf(node) && slot.character == node->character()
        && slot.depth == static_cast<uint16_t>(node->depth()) && slot.morphRatio == node->aux().morphRatio;
}

// ---- Scale-sensitive objects -----------------------------------------------------------

namespace {

bool contains(const TVgc::WeakRefList<SObject>& list, const SObject* node)
{
    return list.indexOf(const_cast<SObject*>(node)) >= 0;
}

void removeFrom(TVgc::WeakRefList<SObject>& list, SObject* node)
{
    // A node that is not in the list is no error, which lets forgetScaleSensitive try both lists.
    const int32_t index = list.indexOf(node);
    if (index >= 0)
        list.removeAt(uint32_t(index));
}

// An entry counts while its node lives and has its script object.
SObject* boundEntry(const TVgc::WeakRefList<SObject>& list, uint32_t index)
{
    SObject* node = list.get(index);
    return node && !node->destroyed() && node->getScriptObject() ? node : nullptr;
}

} // namespace

// m_scaleSensitive holds nodes due for layout, and m_scaleSensitivePending those already laid out
// that wait for the next scale change. A node in either list is left where it is, so noting it
// again does not cause another layout at the same scale.
void DisplayList::noteScaleSensitive(SObject* node)
{
    if (!node->getScriptObject() || isScaleSensitive(node))
        return;
    m_scaleSensitive.add(node);
}

void DisplayList::forgetScaleSensitive(SObject* node)
{
    removeFrom(m_scaleSensitive, node);
    removeFrom(m_scaleSensitivePending, node);
}

bool DisplayList::isScaleSensitive(const SObject* node) const
{
    return contains(m_scaleSensitive, node) || contains(m_scaleSensitivePending, node);
}

void DisplayList::updateScaleSensitive(RasterContext& context, const MATRIX& matrix)
{
    double scale[2];
    deviceScale(scale);
    scale[0] *= context.factor();
    scale[1] *= context.factor();
    // A new device scale or antialias factor makes earlier layouts stale, so the waiting nodes
    // become due again. A device scale of 1 gives 4 at factor 4 and 2 at factor 2, which counts as
    // a change.
    if (scale[0] != m_lastDeviceScale[0] || scale[1] != m_lastDeviceScale[1]) {
        for (uint32_t i = 0; i < m_scaleSensitivePending.length(); ++i) {
            if (SObject* node = boundEntry(m_scaleSensitivePending, i); node && !contains(m_scaleSensitive, node))
                m_scaleSensitive.add(node);
        }
        m_scaleSensitivePending.clear();
        m_lastDeviceScale[0] = scale[0];
        m_lastDeviceScale[1] = scale[1];
    }
    // Runs backwards because a removal shifts the entries behind it, which have already been
    // checked.
    for (uint32_t i = m_scaleSensitivePending.length(); i-- > 0;) {
        if (!boundEntry(m_scaleSensitivePending, i))
            m_scaleSensitivePending.removeAt(i);
    }
    // Laid out from a copy: a layout may note or forget nodes.
    std::vector<SObject*> due;
    for (uint32_t i = 0; i < m_scaleSensitive.length(); ++i) {
        if (SObject* node = boundEntry(m_scaleSensitive, i))
            due.push_back(node);
    }
    // Emptied before the layouts, not after, so that a node noted by one of them stays listed for
    // the next call.
    m_scaleSensitive.clear();
    for (SObject* node : due) {
        if (TagDispatchHost* host = TagDispatchHost::of(node))
            host->layoutForDeviceScale(node, context, matrix);
        // Nodes without a host move here too, and wait like the others. The test keeps the list
        // free of duplicates.
        if (!contains(m_scaleSensitivePending, node))
            m_scaleSensitivePending.add(node);
    }
}

} // namespace coreplayer
