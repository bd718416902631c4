/*
 * Cuts display nodes out of their parents' singly linked sibling chains and links them in
 * elsewhere. A timeline removal goes from removeChildAtDepth to unlinkChild, which runs a sprite's
 * unload step, closes the gap and then destroys the node or leaves that choice to
 * releaseScriptNode. removeDisplayObject and addChildAt share the chain helpers but keep the node
 * alive. A parent also keeps a child list beside its chain, so edits are reported to it. Listeners
 * can run in the middle of these steps, so the script paths look up parent and neighbour again
 * after them.
 */
#include "player/swf/ChildRemoval.h"

#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/swf/ActionList.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/DisplayScriptSide.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineRebuild.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer {

namespace {

bool isSpriteKind(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot;
}

bool tellsDebuggerOfRemoval(int32_t kind)
{
    return isSpriteKind(kind) || kind == SCharacter::kStagePlaceholder || kind == SCharacter::kEditText;
}

// A node's thread can belong to another node: addChildAt gives a shape its container's. Comparing
// the display node keeps a removal from acting on that other timeline.
ScriptThread* ownTimeline(const SObject* node)
{
    ScriptThread* thread = node->thread();
    return thread && thread->displayNode() == node ? thread : nullptr;
}

DisplayScriptSide* scriptSideOf(const SObject* node)
{
    TagDispatchHost* host = TagDispatchHost::of(node);
    return host ? host->displayScriptSide() : nullptr;
}

// Nodes without a script object get no events. kRemovedFromStage depends on where the node is
// after the kRemoved listeners have run. Callers send both before they clear the parent pointer.
void sendRemovedEvents(DisplayScriptSide* side, SObject* node)
{
    if (!side || !node->getScriptObject())
        return;
    side->dispatchDisplayEvent(node, DisplayScriptSide::kRemoved);
    if (node->isOnStage())
        side->dispatchDisplayEvent(node, DisplayScriptSide::kRemovedFromStage);
}

void detach(SObject* node)
{
    node->setParent(nullptr);
    node->setFlags(SObject::kDetached);
}

// The node's neighbour in a valid kept list, when nothing unlisted lies
// between them in the chain: an array read instead of a walk of the chain.
bool listedPrevious(const SObject* parent, const SObject* node, SObject*& previous)
{
    if (!parent->childListValid())
        return false;
    const uint64_t count = parent->childListCount();
    for (uint64_t i = 0; i < count; ++i) {
        if (parent->childListEntry(i) != node)
            continue;
        previous = i ? parent->childListEntry(i - 1) : nullptr;
        // With entries A, B, C and node B, i is 1 and A is the answer if A's next sibling is B. If
        // an unlisted node sits between them, the result is false and previousInChain walks the
        // chain.
        return previous ? previous->nextSibling() == node : parent->firstChild() == node;
    }
    return false;
}

// found separates two null results: true means the node is the first child, false that it is not
// in this chain.
SObject* previousInChain(SObject* parent, SObject* node, bool& found)
{
    SObject* listed = nullptr;
    if (listedPrevious(parent, node, listed)) {
        found = true;
        return listed;
    }
    SObject* previous = nullptr;
    for (SObject* child = parent->firstChild(); child; previous = child, child = child->nextSibling()) {
        if (child == node) {
            found = true;
            return previous;
        }
    }
    found = false;
    return nullptr;
}

// Older-engine sprites: their unload work runs first, and one that must
// wait for handlers is parked. 1: the node is gone, 0: it stays, -1: the
// removal goes on.
int32_t unloadFirst(const ChildLink& link, SObject* node, TagDispatchHost* host, bool scriptVm)
{
    ScriptThread* thread = ownTimeline(node);
    // An unload that has begun is not begun twice; the node stays where it is.
    if (thread && (thread->flags() & ScriptThread::kUnloadStarted))
        return 0;
    bool wait = false;
    if (!scriptVm) {
        // Handlers run here can destroy the node, so a weak reference taken beforehand is asked
        // afterwards. Once it is empty, neither node nor thread may be used.
        TVgc::GCWeakRef* alive = node->collector()->weakRefFor(node);
        wait = node->removeChildrenWithUnload();
        if (thread && thread->handleClipEvent(ClipEvents::kUnload, 0, false, 0, nullptr))
            wait = true;
        if (!alive->get() || node->destroyed())
            return 1;
    }
    if (!thread)
        return -1;
    thread->setFlags(thread->flags() | ScriptThread::kUnloadStarted);
    if (host) {
        host->player()->actionLists().frame->neutralizeBlocksOf(thread, wait);
        host->player()->actionLists().early->neutralizeBlocksOf(thread, wait);
    }
    if (!wait && !(thread->flags() & ScriptThread::kUnloadMustWait))
        return -1;
    // Parking closes the gap first, then moveToUnloadDepth files the node under the same parent.
    // With no parent there is nowhere to park it, so the removal goes on.
    SObject* parent = node->parent();
    if (!parent)
        return -1;
    link.set(node->nextSibling());
    parent->moveToUnloadDepth(node);
    if (host)
        host->setUnloadPending(true);
    return 0;
}

// A script-VM node hears that it goes and stays alive, detached, while
// its script object or the script core's lists hold it.
bool releaseScriptNode(SObject* node, DisplayList* list)
{
    node->invalidateSubtreeArea();
    DisplayScriptSide* side = scriptSideOf(node);
    // The events go out and the script side lets go while the parent pointer is still set; detach
    // clears it last.
    if (node->getScriptObject()) {
        sendRemovedEvents(side, node);
        if (side)
            side->detachFromParent(node);
        detach(node);
    }
    const bool finishing = list && list->finishingRebuild();
    // Destruction needs a releasable node and, unless a rebuild is finishing or there is no script
    // side, empty script-side lists. The subtree leaves those lists first, while its nodes still
    // exist.
    if ((!side || side->displayObjectListsEmpty() || finishing) && node->isReleasable()) {
        if (side)
            side->removeSubtreeFromLists(node);
        node->destroyChildren();
        node->destroy();
        return true;
    }
    if (list && !node->getScriptObject() && !finishing && !node->hasFlags(SObject::kKeptByScriptGlue))
        detach(node);
    return false;
}

// Expects ascending depths. With children at 2, 5 and 9, asking for 4 gives the one at 5 and
// asking for 10 gives null, so callers compare the depth themselves.
SObject* firstAtOrAbove(SObject* parent, int32_t depth)
{
    SObject* child = parent->firstChild();
    while (child && child->depth() < depth)
        child = child->nextSibling();
    return child;
}

void unlinkFromChain(SObject* parent, SObject* previous, SObject* node)
{
    if (previous)
        previous->setNextSibling(node->nextSibling());
    else
        parent->setFirstChild(node->nextSibling());
    node->setNextSibling(nullptr);
}

void insertByDepth(SObject* parent, SObject* node)
{
    SObject* previous = nullptr;
    SObject* next = parent->firstChild();
    // A node goes behind those of equal depth: 3 put into 1, 3, 7 lands between 3 and 7.
    while (next && next->depth() <= node->depth()) {
        previous = next;
        next = next->nextSibling();
    }
    node->setNextSibling(next);
    if (previous)
        previous->setNextSibling(node);
    else
        parent->setFirstChild(node);
}

void takeOutOfChain(SObject* node)
{
    bool found = false;
    SObject* previous = previousInChain(node->parent(), node, found);
    if (found)
        unlinkFromChain(node->parent(), previous, node);
}

bool refusedAsLoop(DisplayScriptSide* side, SObject* node, SObject* container)
{
    if (!container->hasAncestor(node))
        return false;
    if (side)
        side->raiseError(DisplayScriptSide::kAddedIntoOwnDescendant);
    return true;
}

// Call this while the node is out of the chain, whose order rests on depth. The level of the
// node's own timeline follows the new depth.
void moveToDepth(SObject* node, int32_t depth)
{
    node->setDirty(SObject::kChanged);
    node->setFlags(SObject::kScriptControlled | SObject::kCacheRedraw);
    node->setDepth(depth);
    if (ScriptThread* thread = ownTimeline(node))
        thread->setLevel(depth);
}

} // namespace

SObject* ChildLink::child() const
{
    if (previous)
        return previous->nextSibling();
    return head ? *head : parent->firstChild();
}

// Changes the incoming pointer alone; the skipped child's own next pointer is left for the caller.
void ChildLink::set(SObject* next) const
{
    if (previous)
        previous->setNextSibling(next);
    else if (head)
        *head = next;
    else
        parent->setFirstChild(next);
}

bool ChildRemoval::runsScriptVm(const SObject* node)
{
    // A thread without a movie falls through to the character; with no movie from either, the node
    // counts as older-engine.
    if (const ScriptThread* thread = node->thread(); thread && thread->movie())
        return thread->movie()->runsScript3();
    const SCharacter* character = node->character();
    return character && character->movie && character->movie->runsScript3();
}

void ChildRemoval::unbindNameFromParent(SObject* node)
{
    if (DisplayScriptSide* side = scriptSideOf(node))
        side->unbindNameFromParent(node);
}

bool ChildRemoval::removeChildAtDepth(SObject* parent, int32_t depth, bool byTimeline)
{
    SObject* previous = nullptr;
    SObject* child = parent->firstChild();
    while (child && child->depth() < depth) {
        previous = child;
        child = child->nextSibling();
    }
    if (!child || child->depth() != depth || child->hasFlags(SObject::kBusy))
        return false;
    // kBusy makes a nested call for this depth return early while handlers run. The name is
    // unbound before unlinkChild, which may destroy the child.
    child->setFlags(SObject::kBusy);
    if (byTimeline)
        unbindNameFromParent(child);
    // After true the child is gone and must not be touched. After false it lives on, so the busy
    // mark comes off below and a later removal can take it.
    if (unlinkChild(ChildLink{parent, previous, nullptr}, parent->getTargetDisplayList()))
        return true;
    if (child->getScriptObject() && child->parent()) {
        if (DisplayScriptSide* side = scriptSideOf(child))
            side->detachFromParent(child);
        child->setParent(nullptr);
    }
    child->clearFlags(SObject::kBusy);
    return false;
}

bool ChildRemoval::unlinkChild(const ChildLink& link, DisplayList* list)
{
    SObject* node = link.child();
    TagDispatchHost* host = TagDispatchHost::of(node);
    const bool scriptVm = runsScriptVm(node);
    // During a merge, sprites skip the unload step and are taken out directly. Otherwise a result
    // of 1 or 0 ends the removal here, as true or false.
    if (isSpriteKind(node->kind()) && !(host && host->mergeInProgress())) {
        const int32_t unloaded = unloadFirst(link, node, host, scriptVm);
        if (unloaded >= 0)
            return unloaded == 1;
    }
    SObject* parent = node->parent();
    const bool replacedByRebuild = parent && SObject::isTimelineDepth(node->depth()) && TimelineRebuild::isPending(parent);
    if (host && tellsDebuggerOfRemoval(node->kind()) && !replacedByRebuild && host->debuggerConnected())
        host->debuggerObjectRemoved(node);
    if (node->hasFlags(SObject::kDrawn) && node->renderTarget()) {
        node->invalidateDrawnArea();
        node->renderTarget()->setRedraw(true);
    }
    if (list) {
        list->setNeedsCalc();
        list->forgetNode(node);
    }
    node->propagateDirty();
    // The link takes over the next sibling before that pointer is cleared; the other order would
    // cut off the rest of the chain.
    link.set(node->nextSibling());
    node->setNextSibling(nullptr);
    if (parent)
        parent->markChildListStale();
    if (scriptVm)
        return releaseScriptNode(node, list);
    node->destroyChildren();
    node->destroy();
    return true;
}

void ChildRemoval::removeDisplayObject(SObject* node, bool dispatchEvents)
{
    if (!node->parent())
        return;
    DisplayScriptSide* side = scriptSideOf(node);
    if (node->hasFlags(SObject::kBeingRemoved) && side)
        side->raiseError(DisplayScriptSide::kRemovalReentered);
    node->setFlags(SObject::kBeingRemoved);
    if (dispatchEvents)
        sendRemovedEvents(side, node);
    if (side && side->focusedNode() && side->focusedNode()->hasAncestor(node))
        side->clearFocus();
    // Listeners may have moved or removed the node, so its parent and neighbour are looked up
    // after the events. If it is in no chain now, it just loses its mark.
    SObject* parent = node->parent();
    bool found = false;
    SObject* previous = parent ? previousInChain(parent, node, found) : nullptr;
    if (!found) {
        node->clearFlags(SObject::kBeingRemoved);
        return;
    }
    // Fetched before the node is detached, because the focus, tracked buttons and listener counts
    // below belong to the list it is leaving.
    DisplayList* list = node->getTargetDisplayList();
    node->setDirty(SObject::kChanged);
    node->setFlags(SObject::kScriptControlled);
    node->setDepth(SObject::kInsertedByScriptDepth);
    unlinkFromChain(parent, previous, node);
    parent->noteChildRemoved(node);
    // The stage redraws where the node was before its own cache becomes its target.
    node->invalidateSubtreeArea();
    if (RenderTarget* cache = node->aux().cacheTarget; cache && node->needsBitmapCache()) {
        cache->setDisplayList(nullptr);
        node->setRenderTarget(cache);
    }
    detach(node);
    node->bindSubtreeToDisplayList();
    if (list) {
        if (list->focusRectNode() && list->focusRectNode()->hasAncestor(node)) {
            list->invalidateFocusRect();
            list->clearFocusRect();
        }
        for (const int32_t slot : {DisplayList::kTrackedA, DisplayList::kTrackedB}) {
            if (SObject* tracked = list->trackedButton(slot); tracked && tracked->hasAncestor(node))
                list->forgetTrackedButton(slot);
        }
        int32_t touch = 0;
        int32_t gesture = 0;
        node->countListeners(touch, gesture);
        list->addListenerCounts(-touch, -gesture);
        if (list->focusNode() == node && side && side->focusMustGo(node))
            list->setFocusNode(nullptr);
    }
    node->clearFlags(SObject::kBeingRemoved);
}

// A node added into itself or a descendant would close a loop in the tree:
// refused before anything is announced or moved, detached nodes too, and
// again after the old parent's listeners, which may have moved either.
void ChildRemoval::addChildAt(SObject* node, SObject* container, uint64_t index, bool dispatchEvents)
{
    DisplayScriptSide* side = scriptSideOf(node);
    if (!side)
        side = scriptSideOf(container);
    if (refusedAsLoop(side, node, container))
        return;
    DisplayList* oldList = node->getTargetDisplayList();
    const bool wasDetached = !node->parent() || node->hasFlags(SObject::kDetached);
    // A move within one container is no news to anyone.
    if (node->parent() == container)
        dispatchEvents = false;
    if (node->parent() && dispatchEvents) {
        sendRemovedEvents(side, node);
        if (node->player()->life().aborting || refusedAsLoop(side, node, container))
            return;
    }
    if (SObject* oldParent = node->parent()) {
        bool found = false;
        SObject* previous = previousInChain(oldParent, node, found);
        // A parent whose chain lacks the node means an inconsistent tree, so the player aborts
        // instead of relinking.
        if (!found) {
            node->player()->setAborting(true);
            return;
        }
        unlinkFromChain(oldParent, previous, node);
        oldParent->noteChildRemoved(node);
        node->invalidateSubtreeArea();
    }
    const uint64_t listIndex = index;
    SObject* previous = nullptr;
    // The index counts the children left once the node is out: moving A in A, B, C to index 2
    // walks past B and C and gives B, C, A. Index 0 leaves previous null, and an index past the
    // end appends.
    if (!container->childListValid() || index == 0 || container->childListCount() < index) {
        for (SObject* child = container->firstChild(); child && index > 0; child = child->nextSibling(), --index)
            previous = child;
    } else {
        previous = container->childListEntry(index - 1);
    }
    SObject* next = previous ? previous->nextSibling() : container->firstChild();
    node->setNextSibling(next);
    node->setParent(container);
    node->clearFlags(SObject::kDetached);
    node->setDepth(SObject::kInsertedByScriptDepth);
    if (previous)
        previous->setNextSibling(node);
    else
        container->setFirstChild(node);
    node->bindSubtreeToDisplayList();
    // Between a 3-D container and the 3-D nodes the child brings, every
    // node is drawn from a 3-D target.
    node->ensure3DTargets(node->find3DAncestor());
    DisplayList* newList = node->getTargetDisplayList();
    // A node with 2 touch listeners moving between lists takes 2 from the old and adds 2 to the
    // new. A detached one just adds, as removeDisplayObject has already subtracted its counts.
    if (oldList != newList || wasDetached) {
        int32_t touch = 0;
        int32_t gesture = 0;
        node->countListeners(touch, gesture);
        if (oldList && !wasDetached)
            oldList->addListenerCounts(-touch, -gesture);
        if (newList)
            newList->addListenerCounts(touch, gesture);
    }
    node->setDirty(SObject::kChanged);
    node->setFlags(SObject::kScriptControlled | SObject::kCacheRedraw);
    container->noteChildInserted(node, listIndex);
    container->propagateDirty();
    container->setFlags(SObject::kDescendantChanged);
    if (side && side->isShape(node))
        node->setThread(container->thread());
    // The added events wait until chain, targets and counts are settled, so listeners see the
    // finished insertion.
    if (dispatchEvents && side && node->getScriptObject()) {
        side->dispatchDisplayEvent(node, DisplayScriptSide::kAdded);
        if (node->isOnStage())
            side->dispatchDisplayEvent(node, DisplayScriptSide::kAddedToStage);
    }
}

void ChildRemoval::swapDepths(SObject* parent, int32_t depth1, SObject* parent2, int32_t depth2)
{
    if (!parent || !parent2 || depth1 == depth2)
        return;
    SObject* first = firstAtOrAbove(parent, depth1);
    SObject* second = firstAtOrAbove(parent2, depth2);
    const bool firstExact = first && first->depth() == depth1;
    const bool secondExact = second && second->depth() == depth2;
    // With first at 3 and second at 8, both leave their chains, take 8 and 3, and go back in by
    // depth. Both are out before a depth changes, so insertByDepth never compares against a node
    // in its old place. Each returns to its own parent, even when the two parents differ.
    if (firstExact && secondExact) {
        takeOutOfChain(first);
        takeOutOfChain(second);
        moveToDepth(first, depth2);
        moveToDepth(second, depth1);
        insertByDepth(first->parent(), first);
        insertByDepth(second->parent(), second);
    } else if (firstExact) {
        takeOutOfChain(first);
        moveToDepth(first, depth2);
        insertByDepth(first->parent(), first);
    }
    parent->markChildListStale();
    parent2->markChildListStale();
}

} // namespace coreplayer
