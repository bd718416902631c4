/*
 * Sets a node's children aside, lets the replay place new ones, then merges the two sibling chains
 * by depth. The constructor detaches the old chain and registers with the display list; finish()
 * walks both chains once, keeping, replacing or removing each old child, and then unregisters.
 * Pending rebuilds form a stack through m_outer, which the static queries walk from the innermost
 * outwards. The destructor and unwind() cover the paths on which finish() did not complete.
 */
#include "player/swf/TimelineRebuild.h"

#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/CharacterPlacer.h"
#include "player/swf/ChildRemoval.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GCHeap.h"
#include "vm/gc/HeapEntryFrame.h"

namespace coreplayer {

namespace {

// From version 6 on, a button, edit text or video with the same character and clip depth stays
// even if it was moved; in version 5 it stays only when the placements are equal.
constexpr int32_t kFirstVersionKeepingFramelessTimelines = 6;
// Concerns children under script control: up to version 8 they still take the blend mode and cache
// settings of the replayed frame, from 9 on they keep their own.
constexpr int32_t kLastVersionTakingPlacedLooks = 8;

bool isSpriteKind(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot;
}

bool samePair(const ColorTransform::Pair& a, const ColorTransform::Pair& b)
{
    return a.multiplier == b.multiplier && a.offset == b.offset;
}

bool visibleDiffers(const SObject* old, const SObject* fresh)
{
    // Visibility counts only when the new placement set it explicitly; otherwise the old child's
    // state stands, whatever the new one shows.
    return fresh->hasFlags(SObject::kVisibleSetByPlacement) && ((old->flags() ^ fresh->flags()) & SObject::kVisible);
}

bool placementsDiffer(const SObject* old, const SObject* fresh)
{
    return !TimelineRebuild::placementsEqual(old->matrix(), fresh->matrix(), old->aux().colorTransform, fresh->aux().colorTransform)
        || visibleDiffers(old, fresh);
}

// A script movie's clip of another symbol is another clip: the rewind
// brings back the earlier frame's own, which its name binds again, rather
// than leave a later frame's clip showing under the earlier frame's name.
bool showsAnotherClip(const SObject* old, const SObject* fresh)
{
    return old->kind() == SCharacter::kSprite && old->character() != fresh->character()
        && ChildRemoval::runsScriptVm(old);
}

// The old child stays in place of the new one: sprites keep their
// timelines whatever they show (in a script movie, while they show the same
// symbol), buttons, edit text and video of SWF 6 on keep their state,
// anything else only when placed exactly alike.
bool keepsItsPlace(const SObject* old, const SObject* fresh)
{
    if (old->aux().morphRatio != fresh->aux().morphRatio
        || ((old->flags() ^ fresh->flags()) & SObject::kImmediateInit))
        return false;
    // Two sprite kinds are settled here, before character and clip depth are compared. An old
    // movie root stays over any new sprite, because showsAnotherClip() is true only for an old
    // kSprite.
    if (isSpriteKind(old->kind()) && isSpriteKind(fresh->kind()))
        return !showsAnotherClip(old, fresh);
    if (old->character() != fresh->character() || old->aux().clipDepth != fresh->aux().clipDepth)
        return false;
    const int32_t kind = old->kind();
    if (kind == SCharacter::kSprite)
        return true;
    if (old->getSwfVersion() >= kFirstVersionKeepingFramelessTimelines
        && (kind == SCharacter::kButton || kind == SCharacter::kEditText || kind == SCharacter::kVideo))
        return true;
    return !placementsDiffer(old, fresh);
}

void takeCacheSettings(SObject* old, const SObject* fresh)
{
    const RenderTarget* wanted = fresh->aux().cacheTarget;
    const uint32_t flags = wanted ? wanted->cacheFlags() : 0;
    // Leaves early so that a child with no cache target is not given one merely to store zero
    // flags. An existing target does get its flags cleared when the new child wants none.
    if (!old->aux().cacheTarget && !flags)
        return;
    RenderTarget* cache = &old->ensureCacheTarget();
    if (cache->cacheFlags() == flags)
        return;
    cache->setCacheFlags(flags);
    old->setDirty(SObject::kChanged);
}

// The kept child looks as the replayed frame placed it, unless a script
// took it over.
void takeLooks(SObject* old, const SObject* fresh)
{
    const bool scripted = old->hasFlags(SObject::kScriptControlled);
    // A scripted child keeps its matrix, colour and visibility in every version; the version test
    // further down governs the remaining looks only.
    if (placementsDiffer(old, fresh) && !scripted) {
        old->setMatrixField(fresh->matrix());
        old->setColorTransform(fresh->aux().colorTransform);
        old->updateTransformCache();
        if (visibleDiffers(old, fresh)) {
            if (fresh->hasFlags(SObject::kVisible))
                old->setFlags(SObject::kVisible);
            else
                old->clearFlags(SObject::kVisible);
        }
        old->setDirty(SObject::kChanged);
    }
    if (scripted && old->getSwfVersion() > kLastVersionTakingPlacedLooks)
        return;
    if (old->aux().blendMode != fresh->aux().blendMode) {
        old->setBlendModeCode(fresh->aux().blendMode);
        old->setDirty(SObject::kChanged);
    }
    takeCacheSettings(old, fresh);
}

} // namespace

// m_oldChain must take the first child before the body clears it, or the old children would be
// lost. Without a display list nothing is registered, so isPending() and collecting() do not see
// this rebuild.
TimelineRebuild::TimelineRebuild(DisplayList* list, SObject* node) : m_list(list), m_node(node), m_oldChain(node->firstChild())
{
    node->setFirstChild(nullptr);
    node->markChildListStale();
    if (m_list) {
        m_outer = m_list->pendingRebuild();
        m_list->setPendingRebuild(this);
        m_registered = true;
        if (TVgc::GCHeap* heap = TVgc::GCHeap::instance())
            m_entryFrame = heap->currentFrame();
        // Tracking by the entry frame is what lets an abort reach unwind(); without a heap or a
        // current frame there is no tracking, and the destructor alone unregisters.
        if (m_entryFrame)
            m_entryFrame->trackLock(this);
    }
}

TimelineRebuild::~TimelineRebuild()
{
    unregister();
}

void TimelineRebuild::unregister()
{
    // finish(), unwind() and the destructor may all come here for one rebuild. The flag lets only
    // the first restore the outer rebuild, so a later call can't overwrite what the list names by
    // then.
    if (!m_registered)
        return;
    m_registered = false;
    if (m_entryFrame)
        m_entryFrame->forgetLock(this);
    // Rebuilds end innermost first: the list names this one.
    m_list->setPendingRebuild(m_outer);
}

// The abort undoes the newest registration first, so inner rebuilds are
// gone before their outer ones.
void TimelineRebuild::unwind()
{
    // An abort in the middle of finish() would otherwise leave the list marked as finishing a
    // rebuild.
    if (m_merging && m_list)
        m_list->setFinishingRebuild(false);
    unregister();
}

bool TimelineRebuild::isPending(const SObject* node)
{
    const DisplayList* list = node->getTargetDisplayList();
    for (const TimelineRebuild* rebuild = list ? list->pendingRebuild() : nullptr; rebuild; rebuild = rebuild->m_outer) {
        if (rebuild->m_node == node)
            return true;
    }
    return false;
}

bool TimelineRebuild::collecting(const SObject* node)
{
    const DisplayList* list = node->getTargetDisplayList();
    for (const TimelineRebuild* rebuild = list ? list->pendingRebuild() : nullptr; rebuild; rebuild = rebuild->m_outer) {
        // A merging rebuild is passed over, so children initialised during its merge are not put
        // off again. The rebuilt node itself doesn't count, only what lies below it.
        if (!rebuild->m_merging && node != rebuild->m_node && node->hasAncestor(rebuild->m_node))
            return true;
    }
    return false;
}

void TimelineRebuild::initializeSubtree(SObject* node)
{
    // The parent is initialised before its children, and its child chain is read only afterwards.
    CharacterPlacer::initializeNewObject(node);
    for (SObject* child = node->firstChild(); child; child = child->nextSibling())
        initializeSubtree(child);
}

bool TimelineRebuild::placementsEqual(const MATRIX& m1, const MATRIX& m2, const ColorTransform& ct1, const ColorTransform& ct2)
{
    bool sameMatrix = false;
    if (m1.isFloat() == m2.isFloat()) {
        sameMatrix = m1.isFloat() ? MATRIX::equalWithinFloat(m1, m2, 0) : MATRIX::equalWithinFixed(m1, m2, 0);
    } else {
        // Converts copies, since toFloat() changes its argument and the callers' matrices must
        // stay as they are.
        MATRIX a = m1;
        MATRIX b = m2;
        MATRIX::toFloat(a);
        MATRIX::toFloat(b);
        sameMatrix = MATRIX::equalWithinFloat(a, b, 0);
    }
    // The flags must match too: transforms with equal multipliers and offsets but different flags
    // count as different.
    return sameMatrix && ct1.flags == ct2.flags && samePair(ct1.alpha, ct2.alpha) && samePair(ct1.red, ct2.red)
        && samePair(ct1.green, ct2.green) && samePair(ct1.blue, ct2.blue);
}

// Each round moves one chain on, so the loop ends. With old depths 1, 3, 5 and new depths 1, 2, 5,
// the pair at 1 is compared, new 2 is initialised while old 3 waits, old 3 is removed on meeting
// 5, and the pair at 5 is compared.
void TimelineRebuild::finish()
{
    // Set before any child is initialised, because collecting() reads it.
    m_merging = true;
    if (m_list)
        m_list->setFinishingRebuild(true);
    SObject* previous = nullptr;
    SObject* fresh = m_node->firstChild();
    // Children parked by the replay's own removals lead the chain.
    while (fresh && fresh->depth() < 0) {
        previous = fresh;
        fresh = fresh->nextSibling();
    }
    while (SObject* old = m_oldChain) {
        if (!SObject::isTimelineDepth(old->depth())) {
            keepOld(previous, fresh);
        } else if (!fresh || old->depth() < fresh->depth()) {
            removeOld();
        } else if (old->depth() == fresh->depth() && keepsItsPlace(old, fresh)) {
            replaceNew(old, fresh, previous);
            // replaceNew() has unlinked the new child, so the walk goes on from the sibling after
            // the old one that took its place.
            fresh = old->nextSibling();
        } else {
            initializeSubtree(fresh);
            if (old->depth() == fresh->depth())
                removeOld();
            previous = fresh;
            fresh = fresh->nextSibling();
        }
    }
    for (; fresh; fresh = fresh->nextSibling())
        initializeSubtree(fresh);
    m_node->markChildListStale();
    if (m_list)
        m_list->setFinishingRebuild(false);
    unregister();
}

void TimelineRebuild::keepOld(SObject*& previous, SObject* next)
{
    SObject* old = m_oldChain;
    // The next old child is read first because linkBefore() overwrites the sibling pointer.
    m_oldChain = old->nextSibling();
    linkBefore(previous, old, next);
}

// A child that stays alive where it was (already unloading) is kept.
void TimelineRebuild::removeOld()
{
    SObject* old = m_oldChain;
    ChildRemoval::unbindNameFromParent(old);
    // The set-aside chain hangs off no node, so the unlink works through the address of its head.
    // A head that has not changed afterwards means the child was not taken off.
    ChildRemoval::unlinkChild(ChildLink{m_node, nullptr, &m_oldChain}, m_list);
    if (m_oldChain != old)
        return;
    SObject* previous = nullptr;
    for (SObject* child = m_node->firstChild(); child; child = child->nextSibling())
        previous = child;
    keepOld(previous, nullptr);
}

// Order matters: the old child is linked directly in front of the new one, copies its looks and
// takes over its button tracking while the new one is still linked, and then serves as the
// predecessor from which the new one is unlinked.
void TimelineRebuild::replaceNew(SObject* old, SObject* fresh, SObject*& previous)
{
    m_oldChain = old->nextSibling();
    linkBefore(previous, old, fresh);
    takeLooks(old, fresh);
    if (m_list) {
        for (const int32_t slot : {DisplayList::kTrackedA, DisplayList::kTrackedB}) {
            // Moves the tracking with its state, so the list doesn't go on naming the child about
            // to be unlinked.
            if (m_list->trackedButton(slot) == fresh)
                m_list->trackButton(slot, old, m_list->trackedButtonState(slot));
        }
    }
    TagDispatchHost* host = TagDispatchHost::of(m_node);
    if (host)
        host->setMergeInProgress(true);
    ChildRemoval::unlinkChild(ChildLink{m_node, old, nullptr}, m_list);
    if (host)
        host->setMergeInProgress(false);
}

void TimelineRebuild::linkBefore(SObject*& previous, SObject* child, SObject* next)
{
    // Finds the last child in front of next; previous stays null when next comes first or the node
    // has no children, and the child then becomes the first.
    if (!previous) {
        for (SObject* node = m_node->firstChild(); node && node != next; node = node->nextSibling())
            previous = node;
    }
    child->setNextSibling(next);
    if (previous)
        previous->setNextSibling(child);
    else
        m_node->setFirstChild(child);
    child->setParent(m_node);
    previous = child;
}

} // namespace coreplayer
