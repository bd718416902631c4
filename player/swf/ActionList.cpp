/*
 * Holds queued actions as a singly linked chain whose head and tail are either both null or both
 * set. Queuing settles whether an action is accepted and which security context it runs under,
 * then appends a block; the other operations move blocks between lists, join two lists or blank
 * out one timeline's blocks where they stand. Changes to the links go through storePointer, so
 * that the collector hears of them.
 */
#include "player/swf/ActionList.h"

#include "player/net/security/SecurityContext.h"
#include "player/swf/ScriptPlayer.h"
#include "player/swf/TagDispatchHost.h"
#include "player/swf/TimelineScriptObject.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

namespace {
constexpr int32_t kFirstVersionWithHandlerCalls = 6;
constexpr int32_t kLastVersionKeepingHiddenContexts = 6;
constexpr int32_t kLoadEvent = 0;
constexpr int32_t kUnloadEvent = 2;
} // namespace

ActionList* ActionList::create(TVgc::GC* gc)
{
    return new (gc, kAllocFlags) ActionList;
}

void ActionList::storePointer(void* container, void* slot, const void* value)
{
    TVgc::GC::writeBarrier(collector(), container, slot, value);
}

void ActionList::queueActions(TagDispatchHost& host, const Queued& what)
{
    if (m_closed)
        return;
    // A target without a movie counts as version 0, so its handler calls are dropped as well.
    if (what.target && what.eventIndex != ActionBlock::kRunActions) {
        const ScriptPlayer* movie = what.target->movie();
        if ((movie ? movie->swfVersion() : 0) < kFirstVersionWithHandlerCalls)
            return;
    }
    SecurityContext* context = what.context;
    if (!context) {
        const TimelineScriptObject* object = what.target ? what.target->scriptObject() : nullptr;
        context = object ? object->securityContext() : nullptr;
        if (!context)
            return;
    }
    const bool hidden = context->hidden();
    SecurityContext* current = host.currentSecurityContext();
    // The swap is held back while the global object is built or when the current context is of SWF
    // 6 or older. The block still records that its own context was hidden, as that was read before
    // the swap.
    if (hidden && !host.buildingGlobalObject() && current && current->swfVersion() > kLastVersionKeepingHiddenContexts
        && current->effectiveRecord() == context->effectiveRecord())
        context = current;
    auto* block = new (collector(), ActionBlock::kAllocFlags) ActionBlock;
    block->target = what.target;
    block->context = context;
    block->extra = what.extra;
    block->filePosition = what.filePosition;
    block->startPosition = what.filePosition;
    block->actions = what.actions;
    block->data = what.data;
    block->eventIndex = what.eventIndex;
    block->length = what.length;
    block->contextHidden = hidden;
    append(block);
}

void ActionList::append(ActionBlock* block)
{
    if (m_tail)
        storePointer(m_tail, &m_tail->next, block);
    else
        storePointer(this, &m_head, block);
    storePointer(this, &m_tail, block);
}

// The destination has to be another list, or moved blocks could come round again at the end
// without stopping.
void ActionList::moveBlocksOf(ScriptThread* target, ActionList& destination, bool keepHead)
{
    ActionBlock* previous = nullptr;
    ActionBlock* block = m_head;
    if (keepHead && block) {
        previous = block;
        block = block->next;
    }
    while (block) {
        ActionBlock* following = block->next;
        if (block->target != target) {
            previous = block;
            block = following;
            continue;
        }
        if (previous)
            storePointer(previous, &previous->next, following);
        else
            storePointer(this, &m_head, following);
        // Without a block before it the list is now empty, and both ends are null.
        if (m_tail == block)
            storePointer(this, &m_tail, previous);
        // Cut loose before it is appended, or it would drag the rest of this list along into
        // destination.
        storePointer(block, &block->next, nullptr);
        destination.append(block);
        block = following;
    }
}

void ActionList::prependList(ActionList& other)
{
    if (!other.m_head)
        return;
    // With C here and A, B in other, B is linked to C and the list reads A, B, C. A list that was
    // empty has to take over other's tail too.
    storePointer(other.m_tail, &other.m_tail->next, m_head);
    if (!m_tail)
        storePointer(this, &m_tail, other.m_tail);
    storePointer(this, &m_head, other.m_head);
    other.clear();
}

void ActionList::clear()
{
    storePointer(this, &m_head, nullptr);
    storePointer(this, &m_tail, nullptr);
}

void ActionList::neutralizeBlocksOf(ScriptThread* target, bool keepLoadUnload)
{
    for (ActionBlock* block = m_head; block; block = block->next) {
        if (block->target != target)
            continue;
        if (keepLoadUnload) {
            const ClipActionList* clipActions = target->clipActions();
            if (!clipActions)
                continue;
            const bool handlerLoadOrUnload = block->eventIndex == kLoadEvent || block->eventIndex == kUnloadEvent;
            // A handler call is told by its event number; a block of bytes has none, so the clip
            // actions have to recognise it.
            if (block->eventIndex != ActionBlock::kRunActions ? handlerLoadOrUnload : clipActions->isLoadOrUnload(*block))
                continue;
        }
        // These three values are what neutralized() tests. The links stay, so count() does not
        // change.
        block->actions = nullptr;
        storePointer(block, &block->target, nullptr);
        block->eventIndex = ActionBlock::kRunActions;
    }
}

int32_t ActionList::count() const
{
    int32_t n = 0;
    for (const ActionBlock* block = m_head; block; block = block->next)
        ++n;
    return n;
}

} // namespace coreplayer
