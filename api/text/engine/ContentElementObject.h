#pragma once

// The native part of a script ContentElement and of its three kinds:
// text, graphic and group. An element knows its format, its event mirror,
// its rotation, its parent group and the text block of its tree, and tells
// that block which lines each of its changes makes stale.

#include <cstddef>
#include <cstdint>

#include "vm/core/Atom.h"
#include "vm/core/VmObject.h"

namespace razuvez {
class ClassClosure;
class MethodEnv;
class String;
} // namespace razuvez

namespace coreplayer::api {

class ContentOwner;
class ElementFormatObject;
class GroupElementObject;

class ContentElementObject : public razuvez::VmObject {
public:
    // Script classes extending ContentElement itself are plain elements,
    // which no group and no text block takes.
    enum Kind : uint8_t { kPlain, kText, kGraphic, kGroup };
    static constexpr char16_t kGraphicCharacter = 0xFDEF;

    ContentElementObject(razuvez::DispatchTable* dispatchTable, razuvez::VmObject* delegate, Kind kind);
    ~ContentElementObject() override;

    static razuvez::VmObject* createInstance(razuvez::ClassClosure* classObject);
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    Kind kind() const { return m_kind; }
    ContentOwner* textBlock() const { return m_textBlock; }
    GroupElementObject* groupElement() const { return m_groupElement; }
    int32_t textRotation() const { return m_textRotation; }
    ElementFormatObject* elementFormat() const { return m_elementFormat; }
    razuvez::VmObject* eventMirror() const { return m_eventMirror; }

    // The block of this element and of every element below it.
    void setTextBlock(ContentOwner* block);
    void setGroupElement(GroupElementObject* group);
    // Without a group and without a block.
    void detach();
    // Characters of the raw text, in which a graphic counts one.
    int32_t characterCount() const;
    // Null for an element that holds no text: a plain one, a text element
    // without text, a group without a list.
    razuvez::String* rawText(razuvez::MethodEnv* env) const;
    razuvez::String* text(razuvez::MethodEnv* env) const;
    // -1 outside any text block.
    int32_t textBlockBeginIndex() const;
    // The block's lines over this element's characters.
    void invalidateOwnCharacters() const;
    // The block's lines from the one holding the position on.
    void invalidateFrom(int32_t position) const;

    // ---- Natives -------------------------------------------------------------------

    static razuvez::Atom getTextBlock(ContentElementObject* self, razuvez::MethodEnv* env);
    static int32_t getTextBlockBeginIndex(ContentElementObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getGroupElement(ContentElementObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getRawText(ContentElementObject* self, razuvez::MethodEnv* env);
    static razuvez::String* getText(ContentElementObject* self, razuvez::MethodEnv* env);
    static razuvez::VmObject* getElementFormat(ContentElementObject* self, razuvez::MethodEnv* env);
    static void setElementFormat(ContentElementObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static razuvez::VmObject* getEventMirror(ContentElementObject* self, razuvez::MethodEnv* env);
    static void setEventMirror(ContentElementObject* self, razuvez::VmObject* value, razuvez::MethodEnv* env);
    static razuvez::String* getTextRotation(ContentElementObject* self, razuvez::MethodEnv* env);
    static void setTextRotation(ContentElementObject* self, razuvez::String* value, razuvez::MethodEnv* env);
    static razuvez::Atom getUserData(ContentElementObject* self, razuvez::MethodEnv* env);
    static void setUserData(ContentElementObject* self, razuvez::Atom value, razuvez::MethodEnv* env);

protected:
    template <typename Object>
    static razuvez::VmObject* createInstanceOf(razuvez::ClassClosure* classObject);

private:
    // What a leaf adds to its tree's text.
    razuvez::String* ownText(bool raw, razuvez::MethodEnv* env) const;
    bool hasRotatedAncestor() const;

    ContentOwner* m_textBlock = nullptr;
    ElementFormatObject* m_elementFormat = nullptr;
    razuvez::VmObject* m_eventMirror = nullptr;
    GroupElementObject* m_groupElement = nullptr;
    // Script's own value; the native part holds it, as a native class has
    // no room for declared slots.
    razuvez::Atom m_userData = razuvez::undefinedAtom;
    int32_t m_textRotation = 0;
    Kind m_kind;
};

} // namespace coreplayer::api
