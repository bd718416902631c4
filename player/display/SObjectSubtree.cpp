/*
 * Works on a display node together with everything below it: asking whether the subtree can be
 * released, redrawing its area, taking it apart and tying it to another display list.
 * removeChildrenWithUnload() is the gentle way out: sprites that handle Unload stay in the child
 * list, while nodes with no reason to stay go through destroy(). destroyChildren() sends no Unload
 * and spares nothing below the node. Script can run during the gentle removal, so its weak
 * references are tested again after the recursion and after the event.
 */
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/display/SubtreeWalk.h"
#include "player/swf/ClipEvents.h"
#include "player/swf/DisplayScriptSide.h"
#include "player/swf/ScriptThread.h"
#include "player/swf/TagDispatchHost.h"
#include "vm/gc/GCWeakRef.h"

namespace coreplayer {

namespace {

bool isSpriteKind(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kMovieRoot;
}

// The timeline the node runs itself, not its parent's.
ScriptThread* ownTimeline(const SObject* node)
{
    ScriptThread* thread = node->thread();
    return thread && thread->displayNode() == node ? thread : nullptr;
}

bool tellsDebuggerOfRemoval(int32_t kind)
{
    return kind == SCharacter::kSprite || kind == SCharacter::kEditText || kind == SCharacter::kMovieRoot
        || kind == SCharacter::kStagePlaceholder;
}

// A kept sprite hears Unload (when it had not started unloading) and waits
// on the unloading list; whether it has handlers for it.
bool startUnloading(ScriptThread* thread, bool keptAnyway)
{
    if (!thread)
        return keptAnyway;
    // The event is sent even if the sprite stays anyway, so this call must come before the test of
    // keptAnyway.
    const bool handlers = thread->handleClipEvent(ClipEvents::kUnload, 0, false, 0, nullptr);
    if (!handlers && !keptAnyway)
        return false;
    // removeChildrenWithUnload() looks for this flag, and a timeline that has it is kept without a
    // second Unload.
    thread->setFlags(thread->flags() | ScriptThread::kUnloadStarted);
    if (TagDispatchHost* host = TagDispatchHost::of(thread->displayNode()))
        host->player()->unloadingTimelines().add(thread);
    return true;
}

} // namespace

bool SObject::hasAncestor(const SObject* candidate) const
{
    // The walk starts at the node itself, so a node counts as its own ancestor; a null candidate
    // matches nothing.
    for (const SObject* node = this; node; node = node->m_parent) {
        if (node == candidate)
            return true;
    }
    return false;
}

bool SObject::isOnStage() const
{
    const DisplayList* list = getTargetDisplayList();
    const SObject* top = this;
    while (top->m_parent)
        top = top->m_parent;
    return list && top == list->rootNode();
}

void SObject::invalidateSubtreeArea()
{
    walkSubtreeParentsFirst(this, [](SObject* node) { node->invalidateDrawnArea(); });
}

bool SObject::isReleasable() const
{
    bool releasable = true;
    walkSubtreeParentsFirst(this, [&](const SObject* node) { releasable = releasable && node->releasableItself(); });
    return releasable;
}

bool SObject::releasableItself() const
{
    if (m_flags & kKeptByScriptGlue)
        return false;
    if (!getScriptObject())
        return true;
    TagDispatchHost* host = TagDispatchHost::of(this);
    const DisplayScriptSide* side = host ? host->displayScriptSide() : nullptr;
    return !side || side->scriptObjectReleasable(this);
}

void SObject::moveToUnloadDepth(SObject* child)
{
    // Maps depth 0 to -1 and 5 to -6, so depths from zero up turn negative and sort before the
    // live children; the same step applied twice gives the first depth back. The child must
    // already be out of its old sibling list, because only its new links are written here.
    child->m_depth = -child->m_depth - 1;
    SObject* previous = nullptr;
    SObject* next = m_firstChild;
    while (next && next->m_depth < child->m_depth) {
        previous = next;
        next = next->m_nextSibling;
    }
    child->setNextSibling(next);
    if (previous)
        previous->setNextSibling(child);
    else
        setFirstChild(child);
    child->setParent(this);
    child->m_flags &= ~kDetached;
    markChildListStale();
}

// Handlers run during the walk may collect the container or the child:
// both are held weakly and a loss ends the walk.
bool SObject::removeChildrenWithUnload()
{
    TVgc::GCWeakRef* self = collector()->weakRefFor(this);
    TagDispatchHost* host = TagDispatchHost::of(this);
    bool kept = false;
    SObject* previous = nullptr;
    SObject* child = m_firstChild;
    while (child) {
        TVgc::GCWeakRef* current = collector()->weakRefFor(child);
        // Descendants go first, since whether one of them stays helps decide whether this child
        // must stay to hold it.
        const bool descendantsKept = child->removeChildrenWithUnload();
        if (!self->get() || !current->get())
            return false;
        child->invalidateDrawnArea();
        if (DisplayList* list = child->getTargetDisplayList())
            list->forgetNode(child);
        bool keep = false;
        if (isSpriteKind(child->m_kind)) {
            ScriptThread* thread = ownTimeline(child);
            // An earlier kept sibling also keeps a sprite that has no handler. With A handling
            // Unload and B not, the order A, B keeps both, while B, A destroys B and keeps A.
            keep = (thread && (thread->flags() & ScriptThread::kUnloadStarted))
                || startUnloading(thread, descendantsKept || kept);
            if (!self->get() || !current->get())
                return false;
        } else {
            keep = descendantsKept && child->m_kind == SCharacter::kEditText;
        }
        // Read after the handlers, which may have changed the list, and before destroy(), which
        // clears the child's sibling link.
        SObject* next = child->m_nextSibling;
        if (keep) {
            kept = true;
            previous = child;
        } else {
            if (previous)
                previous->setNextSibling(next);
            else
                setFirstChild(next);
            // The debugger is told before destroy(), which resets the node's kind and name.
            if (host && tellsDebuggerOfRemoval(child->m_kind) && host->debuggerConnected())
                host->debuggerObjectRemoved(child);
            child->destroy();
        }
        child = next;
    }
    markChildListStale();
    return kept;
}

void SObject::destroyChildren()
{
    walkSubtreeChildrenFirst(this, [this](SObject* node) {
        node->setFirstChild(nullptr);
        node->markChildListStale();
        if (node == this)
            return;
        node->invalidateDrawnArea();
        if (DisplayList* list = node->getTargetDisplayList())
            list->forgetNode(node);
        node->destroy();
    });
}

void SObject::setDisplayListDeep(DisplayList* list)
{
    walkSubtreeChildrenFirst(this, [list](SObject* node) { node->moveToDisplayList(list); });
}

void SObject::moveToDisplayList(DisplayList* list)
{
    bool rebound = false;
    if (RenderTarget* cache = aux().cacheTarget; cache && cache->displayList() != list) {
        cache->setDisplayList(list);
        rebound = true;
    }
    if (ScriptThread* thread = ownTimeline(this); thread && thread->displayList() != list) {
        thread->setDisplayList(list);
        rebound = true;
    }
    // Render data is dropped only if a binding really changed; moving to the same list again keeps
    // it.
    if (rebound)
        releaseRenderData();
}

void SObject::bindSubtreeToDisplayList()
{
    // Parents must come first: each node takes its render target from its parent's childTarget(),
    // which has to be up to date by then.
    walkSubtreeParentsFirst(this, [](SObject* node) { node->bindToParentTarget(); });
}

void SObject::bindToParentTarget()
{
    if (m_parent)
        setRenderTarget(m_parent->childTarget());
    DisplayList* list = getTargetDisplayList();
    if (RenderTarget* cache = aux().cacheTarget)
        cache->setDisplayList(list);
    // Unlike moveToDisplayList(), this leaves a sprite's own timeline alone and rebinds just a
    // main timeline.
    if (ScriptThread* thread = ownTimeline(this); thread && thread->isMainTimeline())
        thread->setDisplayList(list);
}

} // namespace coreplayer
