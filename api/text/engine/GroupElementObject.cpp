/*
 * Keeps a group's ordered child list in step with the parent and text block links held by the
 * children. Script calls check indices and entries, then change the list through replaceRange, or
 * through storeElements when the whole list is set. Grouping, ungrouping, merging and splitting
 * build on replaceRange, with flags that say whether removed entries are detached and the block
 * invalidated. Entries given by a script must pass validateNewElements before adopt links them,
 * because the tree walks count on a tree without loops.
 */
#include "api/text/engine/GroupElementObject.h"

#include <unordered_set>
#include <vector>

#include "api/ApiIndices.h"
#include "api/text/engine/ContentOwner.h"
#include "api/text/engine/ElementFormatObject.h"
#include "api/text/engine/ElementTreeWalk.h"
#include "api/text/engine/EngineNames.h"
#include "api/text/engine/TextElementObject.h"
#include "player/core/vm/PlayerToplevel.h"
#include "vm/builtins/ClassClosure.h"
#include "vm/builtins/vector/ObjectVectorObject.h"
#include "vm/builtins/vector/VectorClass.h"
#include "vm/core/MethodEnv.h"
#include "vm/core/String.h"
#include "vm/core/VmCore.h"
#include "vm/gc/GC.h"
#include "vm/gc/WriteBarrier.h"

namespace coreplayer::api {

namespace {

using razuvez::ObjectVectorObject;

int32_t lengthOf(ObjectVectorObject* elements) { return elements ? int32_t(elements->getLength()) : 0; }

// The cast is unchecked, so the list must hold only content elements or null, and the caller must
// keep the index in range.
ContentElementObject* entryOf(ObjectVectorObject* elements, int32_t index)
{
    return static_cast<ContentElementObject*>(razuvez::atomObject(elements->getByIndex(uint32_t(index))));
}

bool isAncestorOf(const ContentElementObject* candidate, const ContentElementObject* element)
{
    for (const ContentElementObject* up = element->groupElement(); up; up = up->groupElement()) {
        if (up == candidate)
            return true;
    }
    return false;
}

bool isRotatedOrUnderRotation(const ContentElementObject* element)
{
    for (; element; element = element->groupElement()) {
        if (element->textRotation() != 0)
            return true;
    }
    return false;
}

} // namespace

GroupElementObject::GroupElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate)
    : ContentElementObject(dispatchTable, delegate, kGroup)
{
}

GroupElementObject::~GroupElementObject() { TVgc::GC::clearRCSlot(&m_elements); }

bool GroupElementObject::gcTrace(TVgc::GC* gc, size_t cursor)
{
    ContentElementObject::gcTrace(gc, cursor);
    gc->markReference(m_elements);
    return false;
}

int32_t GroupElementObject::count() const { return lengthOf(m_elements); }

ContentElementObject* GroupElementObject::at(int32_t index) const { return entryOf(m_elements, index); }

// With children of 4, 3 and 5 characters the third one's offset is 4 + 3 = 7. A child that is not
// in the list gets the sum of all the counts.
int32_t GroupElementObject::characterOffsetOf(const ContentElementObject* child) const
{
    int32_t offset = 0;
    for (int32_t i = 0; i < count(); ++i) {
        const ContentElementObject* entry = at(i);
        if (entry == child)
            break;
        offset += entry->characterCount();
    }
    return offset;
}

bool GroupElementObject::containsRotatedText(ObjectVectorObject* elements)
{
    // Nested lists wait on an explicit stack instead of recursive calls. A group without a list
    // pushes null, which lengthOf counts as empty.
    std::vector<ObjectVectorObject*> pending{elements};
    while (!pending.empty()) {
        ObjectVectorObject* list = pending.back();
        pending.pop_back();
        for (int32_t i = 0; i < lengthOf(list); ++i) {
            const ContentElementObject* entry = entryOf(list, i);
            if (!entry)
                continue;
            if (entry->kind() == kText && entry->textRotation() != 0)
                return true;
            if (entry->kind() == kGroup)
                pending.push_back(static_cast<const GroupElementObject*>(entry)->m_elements);
        }
    }
    return false;
}

razuvez::String* GroupElementObject::joinedText(bool raw, razuvez::MethodEnv* env) const
{
    if (!m_elements)
        return nullptr;
    razuvez::VmCore* core = env->core();
    razuvez::String* joined = core->emptyString();
    forEachInTree(this, [&](const ContentElementObject* element) {
        if (element->kind() == kGroup)
            return;
        razuvez::String* piece = raw ? element->rawText(env) : element->text(env);
        if (piece && piece->length() > 0)
            joined = core->concatStrings(joined, piece);
    });
    return joined;
}

// Makes an empty vector typed to ContentElement. Callers fill it by writing index 0, 1, 2 and so
// on, each write one past the end.
ObjectVectorObject* GroupElementObject::newList(razuvez::MethodEnv* env) const
{
    razuvez::Toplevel* toplevel = env->toplevel();
    auto* elementClass = static_cast<razuvez::ClassClosure*>(
        PlayerToplevel::from(toplevel)->apiClass(classes::zephyl_text_engine_ContentElement));
    return static_cast<ObjectVectorObject*>(razuvez::VectorClass::of(toplevel)->newVector(elementClass, 0));
}

void GroupElementObject::validateNewElements(ObjectVectorObject* elements, razuvez::MethodEnv* env) const
{
    const int32_t length = lengthOf(elements);
    bool refused = false;
    {
        // A repeated entry still has no parent at this point, since adoption comes after
        // validation, so it takes this set to tell that it appears twice.
        std::unordered_set<const ContentElementObject*> seen;
        for (int32_t i = 0; i < length && !refused; ++i) {
            const ContentElementObject* entry = entryOf(elements, i);
            // The null test must come first, as the later ones read the entry. The ancestor test
            // matters for the top of a tree, which has no parent to be refused for: adopting it
            // below its own descendant would close a loop, and the upward walks would not end.
            refused = !entry || entry == this || entry->kind() == kPlain
                      || (entry->textBlock() && entry->textBlock()->content() == entry) || entry->groupElement()
                      || isAncestorOf(entry, this) || !seen.insert(entry).second;
        }
    }
    if (!refused && length > 0)
        refused = isRotatedOrUnderRotation(this) && containsRotatedText(elements);
    if (refused)
        throwInvalidParameter(env);
}

void GroupElementObject::adopt(ContentElementObject* element)
{
    element->setGroupElement(this);
    if (textBlock())
        element->setTextBlock(textBlock());
}

void GroupElementObject::storeElements(ObjectVectorObject* elements, razuvez::MethodEnv* env)
{
    // An empty vector leaves the present children in place, while null goes on to remove them and
    // leaves the group without a list.
    if (elements && elements->getLength() == 0)
        return;
    // The replaced children leave the tree, so that none keeps naming
    // this group as its parent.
    for (int32_t i = 0; i < count(); ++i)
        at(i)->detach();
    ObjectVectorObject* list = nullptr;
    if (elements) {
        // The entries go into a list of the group's own, so later changes to the script's vector
        // do not reach the tree.
        list = newList(env);
        for (int32_t i = 0; i < lengthOf(elements); ++i) {
            ContentElementObject* entry = entryOf(elements, i);
            adopt(entry);
            list->setByIndex(uint32_t(i), entry->toAtom());
        }
    }
    TVgc::GC::writeBarrierRC(gc(), this, &m_elements, list);
}

void GroupElementObject::setElements(GroupElementObject* self, ObjectVectorObject* value, razuvez::MethodEnv* env)
{
    self->validateNewElements(value, env);
    self->storeElements(value, env);
    if (self->textBlock() && self->characterCount() != 0)
        self->invalidateFrom(self->textBlockBeginIndex());
}

ObjectVectorObject* GroupElementObject::replaceRange(int32_t begin, int32_t end, ObjectVectorObject* elements,
                                                     bool invalidate, bool detachRemoved, razuvez::MethodEnv* env)
{
    // Without a list the only valid range is 0 to 0. The work then goes to setElements, which
    // validates the entries again and invalidates by its own rule, whatever the flag says.
    if (!m_elements) {
        if (begin != 0 || end != 0)
            throwIndexOutOfBounds(env);
        setElements(this, elements, env);
        return nullptr;
    }
    const int32_t added = lengthOf(elements);
    // This comes before the range check, so with nothing to add an empty range answers null
    // whatever its index.
    if (begin == end && added == 0)
        return nullptr;
    if (begin < 0 || end > count() || begin > end)
        throwIndexOutOfBounds(env);
    ObjectVectorObject* removed = newList(env);
    // The first changed character must be found before an entry is detached or a slot moved, as it
    // rests on the tree as it stands. For a group that begins at 10 with children of 4, 3 and 5
    // characters, an insertion at 2 gives 10 + 4 + 3 = 17.
    int32_t position = textBlockBeginIndex();
    for (int32_t i = 0; i < begin; ++i)
        position += at(i)->characterCount();
    if (end > begin)
        position = at(begin)->textBlockBeginIndex();
    for (int32_t i = begin; i < end; ++i) {
        ContentElementObject* entry = at(i);
        removed->setByIndex(uint32_t(i - begin), entry->toAtom());
        if (detachRemoved)
            entry->detach();
    }
    for (int32_t i = 0; i < added; ++i)
        adopt(entryOf(elements, i));
    // The new entries come from another list: the group's own entries
    // are refused, and an ungrouped group's list is its own.
    m_elements->removeSlots(uint32_t(begin), uint32_t(end - begin));
    // With [A, B, C, D], range 1 to 3 and one new entry X, the removal leaves [A, D], one slot
    // opens at 1 and the result is [A, X, D].
    m_elements->openSlots(uint32_t(begin), uint32_t(added));
    for (int32_t i = 0; i < added; ++i)
        m_elements->setByIndex(uint32_t(begin + i), elements->getByIndex(uint32_t(i)));
    if (invalidate && position >= 0 && textBlock())
        textBlock()->invalidateFrom(position);
    return removed;
}

razuvez::VmObject* GroupElementObject::replaceElements(GroupElementObject* self, int32_t beginIndex, int32_t endIndex,
                                                       ObjectVectorObject* newElements, razuvez::MethodEnv* env)
{
    self->validateNewElements(newElements, env);
    return self->replaceRange(beginIndex, endIndex, newElements, true, true, env);
}

int32_t GroupElementObject::getElementCount(GroupElementObject* self, razuvez::MethodEnv*) { return self->count(); }

razuvez::VmObject* GroupElementObject::getElementAt(GroupElementObject* self, int32_t index, razuvez::MethodEnv* env)
{
    if (index < 0 || index >= self->count())
        throwIndexOutOfBounds(env);
    return self->at(index);
}

razuvez::VmObject* GroupElementObject::groupElements(GroupElementObject* self, int32_t beginIndex, int32_t endIndex,
                                                     razuvez::MethodEnv* env)
{
    if (!self->m_elements || endIndex < beginIndex || beginIndex < 0 || beginIndex >= self->count()
        || endIndex > self->count())
        throwIndexOutOfBounds(env);
    ObjectVectorObject* moved = self->newList(env);
    for (int32_t i = beginIndex; i < endIndex; ++i) {
        ContentElementObject* entry = self->at(i);
        moved->setByIndex(uint32_t(i - beginIndex), entry->toAtom());
        // The parent link is cleared before the new group is constructed from these entries, since
        // validateNewElements refuses an entry that still has a parent.
        entry->setGroupElement(nullptr);
    }
    razuvez::VmObject* groupClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_engine_GroupElement);
    razuvez::Atom argv[2] = {groupClass->toAtom(), moved->toAtom()};
    razuvez::VmObject* group = razuvez::atomObject(groupClass->construct(1, argv));
    ObjectVectorObject* replacement = self->newList(env);
    replacement->setByIndex(0, group->toAtom());
    // Neither flag is set: the moved entries now belong to the new group, which a detach would
    // undo, and the block's text stays the same in the same order.
    self->replaceRange(beginIndex, endIndex, replacement, false, false, env);
    return group;
}

void GroupElementObject::ungroupElements(GroupElementObject* self, int32_t groupIndex, razuvez::MethodEnv* env)
{
    if (groupIndex < 0 || groupIndex >= self->count())
        throwIndexOutOfBounds(env);
    ContentElementObject* entry = self->at(groupIndex);
    if (entry->kind() != kGroup)
        throwInvalidParameter(env);
    auto* inner = static_cast<GroupElementObject*>(entry);
    if (inner->count() == 0)
        return;
    // The group is detached as an entry, and its children take its place in order: [A, G, D] with
    // G holding B and C becomes [A, B, C, D].
    self->replaceRange(groupIndex, groupIndex + 1, inner->m_elements, false, true, env);
    // Its children now belong to this group alone.
    TVgc::GC::writeBarrierRC(inner->gc(), inner, &inner->m_elements, static_cast<ObjectVectorObject*>(nullptr));
}

TextElementObject* GroupElementObject::textEntry(int32_t index, razuvez::MethodEnv* env) const
{
    ContentElementObject* entry = at(index);
    if (entry->kind() != kText)
        throwInvalidParameter(env);
    return static_cast<TextElementObject*>(entry);
}

razuvez::VmObject* GroupElementObject::mergeTextElements(GroupElementObject* self, int32_t beginIndex,
                                                         int32_t endIndex, razuvez::MethodEnv* env)
{
    if (!self->m_elements || beginIndex < 0 || beginIndex >= self->count() || endIndex > self->count()
        || endIndex < beginIndex)
        throwIndexOutOfBounds(env);
    TextElementObject* kept = self->textEntry(beginIndex, env);
    if (beginIndex == endIndex)
        return kept;
    for (int32_t i = beginIndex + 1; i < endIndex; ++i)
        self->textEntry(i, env);
    razuvez::VmCore* core = env->core();
    razuvez::String* merged = core->emptyString();
    for (int32_t i = beginIndex; i < endIndex; ++i) {
        razuvez::String* piece = self->at(i)->rawText(env);
        if (piece && piece->length() > 0)
            merged = core->concatStrings(merged, piece);
    }
    // For range 1 to 4, entries 2 and 3 are removed and entry 1 gets the joined text. The pieces
    // are read before this, while the entries are still in the list.
    self->replaceRange(beginIndex + 1, endIndex, nullptr, false, true, env);
    TextElementObject::setText(kept, merged, env);
    return kept;
}

razuvez::VmObject* GroupElementObject::splitTextElement(GroupElementObject* self, int32_t elementIndex,
                                                        int32_t splitIndex, razuvez::MethodEnv* env)
{
    if (elementIndex < 0 || elementIndex >= self->count())
        throwIndexOutOfBounds(env);
    TextElementObject* split = self->textEntry(elementIndex, env);
    razuvez::String* text = split->ownText();
    // splitIndex may be 0, which gives an empty first part, but not the length, so the second part
    // keeps at least one character.
    if (!text || splitIndex < 0 || splitIndex >= text->length())
        throwIndexOutOfBounds(env);
    razuvez::VmObject* textClass =
        PlayerToplevel::from(env->toplevel())->apiClass(classes::zephyl_text_engine_TextElement);
    razuvez::VmObject* format = split->elementFormat();
    razuvez::Atom argv[3] = {textClass->toAtom(), text->substring(0, splitIndex)->toAtom(),
                             format ? format->toAtom() : razuvez::nullObjectAtom};
    razuvez::VmObject* head = razuvez::atomObject(textClass->construct(2, argv));
    // The existing element keeps the tail and the new one holds the head: "abcdef" split at 2 puts
    // a new "ab" before the element, which now holds "cdef" and is returned.
    split->replace(0, splitIndex, env->core()->emptyString(), false, env);
    ObjectVectorObject* inserted = self->newList(env);
    inserted->setByIndex(0, head->toAtom());
    self->replaceRange(elementIndex, elementIndex, inserted, false, true, env);
    return split;
}

razuvez::VmObject* GroupElementObject::getElementAtCharIndex(GroupElementObject* self, int32_t charIndex,
                                                             razuvez::MethodEnv* env)
{
    if (charIndex < 0 || !self->m_elements)
        throwIndexOutOfBounds(env);
    int32_t end = 0;
    // end is the running count up to and including the current entry. With counts 3, 0 and 2,
    // index 3 passes the ends 3 and 3 and stops at 5, so the third entry is returned; an entry
    // without characters is passed over.
    for (int32_t i = 0; i < self->count(); ++i) {
        end += self->at(i)->characterCount();
        if (charIndex < end)
            return self->at(i);
    }
    throwIndexOutOfBounds(env);
}

} // namespace coreplayer::api
