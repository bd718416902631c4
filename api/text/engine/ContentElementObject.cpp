/*
 * Keeps the state shared by all content elements and works out their text, their place in a text
 * block and the lines a change makes stale. Elements form a tree through their parent group links,
 * and each one also stores the block directly, so setTextBlock has to write it to the whole
 * subtree. Positions are found by climbing to the root, counts by walking down. Setters that
 * affect layout report the element's character range to the block. The instance creators of the
 * derived kinds are here too.
 */
#include "api/text/engine/ContentElementObject.h"

#include "api/library/ApiScriptSupport.h"
#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/ElementFormatObject.h"
#include "api/text/engine/ElementTreeWalk.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/GraphicElementObject.h"
#include "api/text/engine/GroupElementObject.h"
#include "api/text/engine/TextElementObject.h"
#include "vm/abc/Traits.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/Toplevel.h"
#include "vm/core/VmCore.h"
#include "vm/exec/DispatchTable.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

ContentElementObject::ContentElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate,
                                           Kind kind)
    : razuvez::VmObject(dispatchTable, delegate), m_kind(kind)
{
}

// Empties the counted slots, giving back the references that the write barriers took when they
// were filled.
ContentElementObject::~ContentElementObject()
{
    TVgc::GC::clearRCSlot(&m_textBlock);
    TVgc::GC::clearRCSlot(&m_elementFormat);
    TVgc::GC::clearRCSlot(&m_eventMirror);
    TVgc::GC::clearRCSlot(&m_groupElement);
    razuvez::clearAtomSlot(&m_userData);
}

// Defined in this source file and not in the header, so the creators of all the kinds stand here,
// where the template can be instantiated.
template <typename Object>
razuvez::VmObject* ContentElementObject::createInstanceOf(razuvez::ClassClosure* classObject)
{
    razuvez::DispatchTable* table = classObject->instanceTable();
    const razuvez::Traits* traits = table->traits();
    return new (TVgc::GC::collectorOf(table), traits->totalSize() - traits->nativeSize())
        Object(table, classObject->prototype());
}

namespace {
// Supplies the kind, as createInstanceOf passes just a table and a delegate. It adds no fields, so
// its native size stays that of the base.
struct PlainElement final : ContentElementObject {
    PlainElement(razuvez::DispatchTable* table, razuvez::VmObject* delegate)
        : ContentElementObject(table, delegate, kPlain)
    {
    }
};
} // namespace

razuvez::VmObject* ContentElementObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createInstanceOf<PlainElement>(classObject);
}
razuvez::VmObject* TextElementObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createInstanceOf<TextElementObject>(classObject);
}
razuvez::VmObject* GraphicElementObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createInstanceOf<GraphicElementObject>(classObject);
}
razuvez::VmObject* GroupElementObject::createInstance(razuvez::ClassClosure* classObject)
{
    return createInstanceOf<GroupElementObject>(classObject);
}

// A new field that holds a collected object or an atom has to be marked here as well as cleared in
// the destructor.
bool ContentElementObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    razuvez::VmObject::gcTrace(gc, cursor);
    gc->markReference(m_textBlock);
    gc->markReference(m_elementFormat);
    gc->markReference(m_eventMirror);
    gc->markReference(m_groupElement);
    gc->markAtom(m_userData);
    return false;
}

void ContentElementObject::setTextBlock(ContentOwner* block)
{
    forEachInTree(this, [block](const ContentElementObject* element) {
        auto* changed = const_cast<ContentElementObject*>(element);
        // The barrier names the element being changed as the holder, not the one the walk started
        // from. A null block clears the slot.
        TVgc::GC::writeBarrierRC(changed->gc(), changed, &changed->m_textBlock, block);
    });
}

void ContentElementObject::setGroupElement(GroupElementObject* group)
{
    TVgc::GC::writeBarrierRC(gc(), this, &m_groupElement, group);
}

// Cuts this element's own link to its group but leaves the links below it, so a detached group
// keeps its subtree together while the whole subtree loses the block.
void ContentElementObject::detach()
{
    setGroupElement(nullptr);
    setTextBlock(nullptr);
}

// Groups add nothing themselves: a group holding "abc", a graphic and "de" counts 3 + 1 + 2 = 6.
// Positions in the block rest on this count, so it must agree with the length of the raw text.
int32_t ContentElementObject::characterCount() const
{
    int32_t count = 0;
    forEachInTree(this, [&count](const ContentElementObject* element) {
        if (element->kind() == kText) {
            razuvez::String* text = static_cast<const TextElementObject*>(element)->ownText();
            count += text ? text->length() : 0;
        } else if (element->kind() == kGraphic) {
            count += 1;
        }
    });
    return count;
}

razuvez::String* ContentElementObject::ownText(bool raw, razuvez::MethodEnv* env) const
{
    razuvez::VmCore* core = env->core();
    switch (m_kind) {
    case kText:
        return static_cast<const TextElementObject*>(this)->ownText();
    case kGraphic:
        // In the raw text a graphic takes one placeholder character, which keeps indexes in step
        // with characterCount; in the plain text it leaves no trace.
        return raw ? core->newStringFromUtf16(&kGraphicCharacter, 1) : core->emptyString();
    // Plain elements hold no text. Groups would end here too, so rawText and text send them to
    // joinedText instead.
    default:
        return nullptr;
    }
}

razuvez::String* ContentElementObject::rawText(razuvez::MethodEnv* env) const
{
    return m_kind == kGroup ? static_cast<const GroupElementObject*>(this)->joinedText(true, env) : ownText(true, env);
}

razuvez::String* ContentElementObject::text(razuvez::MethodEnv* env) const
{
    return m_kind == kGroup ? static_cast<const GroupElementObject*>(this)->joinedText(false, env) : ownText(false, env);
}

// Adds up the offsets on the way to the root: an element 4 characters into a group that itself
// starts at 10 in its parent begins at 14. The root's block decides whether that position counts
// or -1 is returned.
int32_t ContentElementObject::textBlockBeginIndex() const
{
    int32_t offset = 0;
    const ContentElementObject* element = this;
    while (element->m_groupElement) {
        offset += element->m_groupElement->characterOffsetOf(element);
        element = element->m_groupElement;
    }
    return element->m_textBlock ? offset : -1;
}

void ContentElementObject::invalidateOwnCharacters() const
{
    if (!m_textBlock)
        return;
    const int32_t count = characterCount();
    // An element without characters covers no part of any line, so the block is not told.
    if (count != 0)
        m_textBlock->invalidateCharRange(textBlockBeginIndex(), count);
}

void ContentElementObject::invalidateFrom(int32_t position) const
{
    if (m_textBlock)
        m_textBlock->invalidateFrom(position);
}

bool ContentElementObject::hasRotatedAncestor() const
{
    // Starts at the parent, so the element's own rotation does not count. Code 0 is the value each
    // element begins with.
    for (const ContentElementObject* group = m_groupElement; group; group = group->m_groupElement) {
        if (group->m_textRotation != 0)
            return true;
    }
    return false;
}

razuvez::Atom ContentElementObject::getTextBlock(ContentElementObject* self, razuvez::MethodEnv*)
{
    return self->m_textBlock ? self->m_textBlock->toAtom() : razuvez::nullObjectAtom;
}

int32_t ContentElementObject::getTextBlockBeginIndex(ContentElementObject* self, razuvez::MethodEnv*)
{
    return self->textBlockBeginIndex();
}

razuvez::VmObject* ContentElementObject::getGroupElement(ContentElementObject* self, razuvez::MethodEnv*)
{
    return self->m_groupElement;
}

razuvez::String* ContentElementObject::getRawText(ContentElementObject* self, razuvez::MethodEnv* env)
{
    return self->rawText(env);
}

razuvez::String* ContentElementObject::getText(ContentElementObject* self, razuvez::MethodEnv* env)
{
    return self->text(env);
}

razuvez::VmObject* ContentElementObject::getElementFormat(ContentElementObject* self, razuvez::MethodEnv*)
{
    return self->m_elementFormat;
}

void ContentElementObject::setElementFormat(ContentElementObject* self, razuvez::VmObject* value,
                                            razuvez::MethodEnv*)
{
    // The range depends on the text and not on the format, so it can be reported before the new
    // format is stored.
    self->invalidateOwnCharacters();
    auto* format = static_cast<ElementFormatObject*>(value);
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_elementFormat, format);
    // Runs on each assignment, after the element holds the format; null takes the format away and
    // leaves nothing to lock.
    if (format)
        format->lock();
}

razuvez::VmObject* ContentElementObject::getEventMirror(ContentElementObject* self, razuvez::MethodEnv*)
{
    return self->m_eventMirror;
}

void ContentElementObject::setEventMirror(ContentElementObject* self, razuvez::VmObject* value, razuvez::MethodEnv*)
{
    TVgc::GC::writeBarrierRC(self->gc(), self, &self->m_eventMirror, value);
}

razuvez::String* ContentElementObject::getTextRotation(ContentElementObject* self, razuvez::MethodEnv* env)
{
    return engineNameOf(self->m_textRotation, kElementRotation, env);
}

void ContentElementObject::setTextRotation(ContentElementObject* self, razuvez::String* value,
                                           razuvez::MethodEnv* env)
{
    requireArgument(value, kElementRotation.property, env);
    // Rotation may be set at just one level along a path through the tree. Both checks come before
    // the value is decoded, so a rotated ancestor rules out any value, even the one the element
    // already has.
    if (self->hasRotatedAncestor())
        throwInvalidParameter(env);
    if (self->m_kind == kGroup && static_cast<GroupElementObject*>(self)->containsRotatedText())
        throwInvalidParameter(env);
    // The name is turned into its code before the field is written, so a name that makes the
    // lookup throw leaves the old rotation in place.
    self->m_textRotation = engineCodeOf(value, kElementRotation, env);
    self->invalidateOwnCharacters();
}

razuvez::Atom ContentElementObject::getUserData(ContentElementObject* self, razuvez::MethodEnv*)
{
    return self->m_userData;
}

void ContentElementObject::setUserData(ContentElementObject* self, razuvez::Atom value, razuvez::MethodEnv*)
{
    // Script may store any kind of value here, so the atom form of the barrier is used in place of
    // the one for object pointers. No lines are invalidated, as the value takes no part in the
    // text.
    razuvez::storeAtomWithBarrier(TVgc::GC::collectorOf(self), self, &self->m_userData, value);
}

} // namespace coreplayer::api
