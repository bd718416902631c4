/*
 * Ends a display node in two ways that share the m_destroyed flag, so whichever runs first does
 * the work and the other returns at once. destroy() unties the node from its mask partner, display
 * list, timeline and script object, and last from its parent and sibling. The destructor touches
 * just the fills, the character and the render target. Children are not handled here;
 * destroyChildren() and removeChildrenWithUnload() see to them before they call destroy().
 */
#include "player/core/player/CorePlayer.h"
#include "player/display/DisplayList.h"
#include "player/display/RenderTarget.h"
#include "player/display/RichEdit.h"
#include "player/display/SCharacter.h"
#include "player/display/SObject.h"
#include "player/render/raster/RColor.h"
#include "player/swf/ScriptThread.h"
#include "vm/gc/GCWeakRef.h"
#include "vm/gc/SystemAlloc.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer {

void SObject::destroy()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    m_player->forgetDisplayNode(this);
    collector()->clearWeakRef(this, false);
    breakMaskRelation();
    DisplayList* list = getTargetDisplayList();
    // The root node of a list keeps its slots, text field and timeline. For other nodes the order
    // matters: leaveDisplayListSlots() still needs the text field to make it give up the focus.
    if (!list || list->rootNode() != this) {
        leaveDisplayListSlots();
        setTextField(nullptr);
        detachTimeline();
    }
    releaseRenderData();
    // While the player lives: the decoder counts as its active media.
    adoptVideo(nullptr);
    freeOwnedCharacter();
    releaseOwnedResources();
    dropOwnAuxiliaryRecord();
    if (m_scriptObject)
        setScriptObject(nullptr);
    m_flags &= ~kWeakScriptObject;
    setParent(nullptr);
    m_flags |= kDetached;
    setNextSibling(nullptr);
}

// A node the sweep finalizes may share the sweep with its partners, its
// parent and its auxiliary record, which can be gone already: only what the
// node owns outside the collector is released here.
SObject::~SObject()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    // The edges' blocks may have gone with the player; the fills are the
    // node's own.
    while (m_fills) {
        RColor* next = m_fills->nextInList();
        delete m_fills;
        m_fills = next;
    }
    freeOwnedCharacter();
    if (m_renderTarget)
        m_renderTarget->release();
    m_renderTarget = nullptr;
}

void SObject::breakMaskRelation()
{
    SObject* partner = aux().mask;
    if (!partner)
        return;
    partner->storeMaskField(nullptr);
    partner->m_flags &= ~kIsMask;
    if (!(partner->m_flags & kDetached) && !collector()->isSweeping())
        partner->setDirty(kChanged);
    storeMaskField(nullptr);
}

void SObject::leaveDisplayListSlots()
{
    DisplayList* list = getTargetDisplayList();
    if (!list)
        return;
    if (list->focusNode() == this && !m_player->life().tearingDown) {
        if (RichEdit* field = aux().textField)
            field->leaveWithFocus(list);
        list->setFocusNode(nullptr);
    }
    if (list->focusRectNode() == this)
        list->clearFocusRect();
    if (list->textFocusNode() == this)
        list->setTextFocusNode(nullptr);
    if (list->focusToRestore() == this)
        list->forgetFocusToRestore();
}

void SObject::detachTimeline()
{
    // A thread that belongs to another node is only let go of here. A main timeline outlives its
    // display node and merely loses the link to it.
    if (m_thread && m_thread->displayNode() == this) {
        if (!m_thread->isMainTimeline())
            m_thread->destroySpriteTimeline();
        else
            m_thread->setDisplayNode(nullptr);
    }
    storePointer(&m_thread, nullptr);
}

void SObject::freeOwnedCharacter()
{
    // A character the node does not own is just forgotten; the null left behind gives a second
    // call nothing to free.
    if ((m_flags & kOwnsCharacter) && m_character)
        SCharacter::destroy(m_character);
    m_character = nullptr;
    m_kind = -1;
}

void SObject::releaseOwnedResources()
{
    m_name = ScriptAtom::undefined();
    if (m_renderTarget)
        m_renderTarget->release();
    m_renderTarget = nullptr;
}

void SObject::dropOwnAuxiliaryRecord()
{
    if (!ownsAuxiliaryRecord())
        return;
    auto* record = reinterpret_cast<SObjectAuxiliaryData*>(m_aux);
    // Cleared before the delete, so the node never points at a freed record. The shared default
    // then takes its place, with the low bit set to tell it from a record of the node's own.
    setAuxWord(0);
    delete record;
    setAuxWord(reinterpret_cast<uintptr_t>(SObjectAuxiliaryData::sharedDefault(m_player)) | 1);
}

} // namespace coreplayer
