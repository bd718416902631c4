#pragma once

// The native part of a script GroupElement: the inner node of a text
// block's content tree, an ordered list of elements each of which names
// the group as its parent. No element is in two lists, and no group holds
// itself or an ancestor, so the tree's walks end.

#include "api/text/engine/ContentElementObject.h"

namespace razuvez {
class ObjectVectorObject;
}

namespace coreplayer::api {

class TextElementObject;

class GroupElementObject final : public ContentElementObject {
public:
    GroupElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate);
    ~GroupElementObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    bool hasList() const { return m_elements != nullptr; }
    int32_t count() const;
    ContentElementObject* at(int32_t index) const;
    // The counts of the children before the child.
    int32_t characterOffsetOf(const ContentElementObject* child) const;
    // Whether a text element below the entries, at any depth, is rotated.
    static bool containsRotatedText(razuvez::ObjectVectorObject* elements);
    bool containsRotatedText() const { return containsRotatedText(m_elements); }
    // Null without a list, else the texts of the leaves below in order.
    razuvez::String* joinedText(bool raw, razuvez::MethodEnv* env) const;

    // ---- Natives -------------------------------------------------------------------

    static int32_t getElementCount(GroupElementObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getElementAt(GroupElementObject* self, int32_t index, razuvez::MethodEnv* env);
    static void setElements(GroupElementObject* self, razuvez::ObjectVectorObject* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* groupElements(GroupElementObject* self, int32_t beginIndex, int32_t endIndex,
                                            razuvez::MethodEnv* env);
    static void ungroupElements(GroupElementObject* self, int32_t groupIndex, razuvez::MethodEnv* env);
    static razuvez::VmObject* mergeTextElements(GroupElementObject* self, int32_t beginIndex, int32_t endIndex,
                                                razuvez::MethodEnv* env);
    static razuvez::VmObject* splitTextElement(GroupElementObject* self, int32_t elementIndex, int32_t splitIndex,
                                               razuvez::MethodEnv* env);
    static razuvez::VmObject* replaceElements(GroupElementObject* self, int32_t beginIndex, int32_t endIndex,
                                              razuvez::ObjectVectorObject* newElements, razuvez::MethodEnv* env);
    static razuvez::VmObject* getElementAtCharIndex(GroupElementObject* self, int32_t charIndex,
                                                    razuvez::MethodEnv* env);

private:
    // ArgumentError 2004 for an entry that is null, not a text, graphic or
    // group element, the root of a block, already in a group, the group
    // itself or one of its ancestors, or repeated; and for rotated text
    // under a rotated group.
    void validateNewElements(razuvez::ObjectVectorObject* elements, razuvez::MethodEnv* env) const;
    void storeElements(razuvez::ObjectVectorObject* elements, razuvez::MethodEnv* env);
    // Replaces entries [begin, end) with the new ones and answers the
    // removed ones (null when nothing is done); checks every index first.
    razuvez::ObjectVectorObject* replaceRange(int32_t begin, int32_t end, razuvez::ObjectVectorObject* elements,
                                              bool invalidate, bool detachRemoved, razuvez::MethodEnv* env);
    void adopt(ContentElementObject* element);
    razuvez::ObjectVectorObject* newList(razuvez::MethodEnv* env) const;
    TextElementObject* textEntry(int32_t index, razuvez::MethodEnv* env) const;

    razuvez::ObjectVectorObject* m_elements = nullptr;
};

} // namespace coreplayer::api
