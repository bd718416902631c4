#pragma once

// A node of the older engine's XML tree: an element or a text node, with
// its links, its attributes (an older-engine object, made on first use),
// and its name or value. Parsed nodes keep their name or value as a range
// of the whole source text until somebody asks for it, and values whose
// entity references are not decoded yet are decoded on first read.
//
// The record is a collector object traced exactly; it counts its script
// object, its attributes object and its childNodes array. Trees may be
// deep (downloaded text, script-built chains): serialisation and cloning
// walk them without recursion.

#include <cstdint>
#include <string>

#include "player/core/legacy/RCScriptAtom.h"
#include "vm/gc/GCList.h"
#include "vm/gc/GCTraceableObject.h"

namespace coreplayer {

class CorePlayer;
class ScriptObject;
class StringRep16;

class XMLNodeRecord : public TVgc::GCTraceableObject {
public:
    enum NodeType : uint8_t {
        kElementNode = 1,
        kTextNode = 3,
        // Placeholders of declarations, children only in SWF 5 movies.
        kDeclarationNode = 4,
        kDoctypeNode = 5,
    };
    enum TextState : uint8_t {
        kNoText = 0,
        kNameText = 1,
        kValueText = 2,
        kEncodedValueText = 3,
    };
    // The native kinds of document and node objects.
    static constexpr uint8_t kDocumentKind = 10;
    static constexpr uint8_t kNodeKind = 11;

    // text given for an element is its name, for others the value; the
    // range [offset, offset + length) of it when length is positive.
    static XMLNodeRecord* create(CorePlayer& player, uint8_t nodeType, int32_t offset, int32_t length,
                                 StringRep16* text, ScriptObject* owner);
    ~XMLNodeRecord() override;
    bool gcTrace(TVgc::GC* gc, size_t cursor) override;

    // The record bound to an object of kind 10 or 11; null for any other.
    static XMLNodeRecord* of(ScriptObject* object);
    virtual bool isDocument() const { return false; }

    CorePlayer& player() const { return *m_player; }
    uint8_t nodeType() const { return m_nodeType; }
    uint8_t textState() const { return m_textState; }
    XMLNodeRecord* parentNode() const { return m_parent; }
    XMLNodeRecord* firstChild() const { return m_firstChild; }
    XMLNodeRecord* nextSibling() const { return m_next; }
    XMLNodeRecord* previousSibling() const { return m_previous; }
    XMLNodeRecord* lastChild() const;
    uint32_t childCount() const { return m_children.length(); }
    XMLNodeRecord* childAt(uint32_t index) const { return m_children.get(index); }

    // Null when the node holds no name (or no value).
    StringRep16* name();
    StringRep16* value();
    void setName(StringRep16* name, bool resetRange);
    // Replaces a name as well: the node then has none.
    void setValue(StringRep16* value);
    // A parsed value whose references are decoded on first read.
    void markValueEncoded() { m_textState = kEncodedValueText; }
    // Whether the name equals units [offset, offset + length) of source.
    bool nameEquals(const char16_t* source, uint32_t offset, uint32_t length);
    // The part of the name before its first ':' (empty without one or
    // when it ends the name) and the part after it; null without a name.
    StringRep16* prefix();
    StringRep16* localName();
    StringRep16* namespaceURI();

    // ---- Attributes -----------------------------------------------------------

    // Made on first use when create is set; null otherwise.
    ScriptObject* attributes(bool create);
    // A copy of every variable of from, in its order; nothing made when
    // from has none.
    void copyAttributesFrom(ScriptObject* from);
    void dropAttributes();
    // The attribute's text by the player's case rules; null when absent.
    StringRep16* attribute(const char* name);

    // ---- Script objects -------------------------------------------------------

    // The node's XMLNode object; made (kind 11, with its accessors) when
    // create is set, except for declaration nodes outside SWF 5.
    ScriptObject* scriptObject(bool create);
    // The record counts the object; the object's native data is the record.
    void adoptScriptObject(ScriptObject* object, uint8_t kind);
    // The childNodes array, made and filled on first use.
    ScriptObject* childNodes();

    // ---- The tree ---------------------------------------------------------------

    // Nothing for this node itself, an ancestor, or a node already a child.
    void appendChild(XMLNodeRecord* child);
    // Nothing unless before is a child and child may move here.
    void insertBefore(XMLNodeRecord* child, XMLNodeRecord* before);
    void removeChild(XMLNodeRecord* child);
    void removeAllChildren();
    // Deep copies every descendant; the copy has no parent and no object.
    XMLNodeRecord* clone(bool deep);
    // This node and its descendants as text.
    void write(std::u16string& out);
    // The URI declared for prefix on the way up (empty when none).
    StringRep16* namespaceForPrefix(StringRep16* prefix);
    // The prefix declared for uri on the way up; null when none.
    StringRep16* prefixForNamespace(StringRep16* uri);

protected:
    XMLNodeRecord(CorePlayer& player, uint8_t nodeType);

    void setText(StringRep16* text, int32_t offset, int32_t length, uint8_t state);
    void clearLinks();
    void setParent(XMLNodeRecord* parent);

private:
    // The text's range as a string; null when it holds nothing.
    StringRep16* textRange();
    bool isAncestorOrSelf(const XMLNodeRecord* node) const;
    bool hiddenFromLinks() const;
    // Appends a node known to have no parent and not to be an ancestor.
    void attach(XMLNodeRecord* child);
    void linkAt(uint32_t index);
    void refreshChildNodes();
    void splitName();
    void setPointer(XMLNodeRecord** slot, XMLNodeRecord* value);
    void setString(StringRep16** slot, StringRep16* value);
    // The start and end tags and the attributes of an element, or a value.
    void writeStart(std::u16string& out);
    void writeEnd(std::u16string& out);
    static void markHeldObject(TVgc::GC* gc, const ScriptAtom& slot);
    template <class Visit>
    StringRep16* findDeclaration(Visit visit);

    CorePlayer* m_player;
    XMLNodeRecord* m_next = nullptr;
    XMLNodeRecord* m_previous = nullptr;
    XMLNodeRecord* m_parent = nullptr;
    XMLNodeRecord* m_firstChild = nullptr;
    RCScriptAtom m_attributes{ScriptAtom::undefined()};
    StringRep16* m_text = nullptr;
    int32_t m_textOffset = 0;
    int32_t m_textLength = 0;
    uint8_t m_textState = kNoText;
    uint8_t m_nodeType;
    StringRep16* m_prefix = nullptr;
    StringRep16* m_localName = nullptr;
    StringRep16* m_namespaceURI = nullptr;
    RCScriptAtom m_childNodes{ScriptAtom::undefined()};
    RCScriptAtom m_scriptObject{ScriptAtom::undefined()};
    TVgc::GCList<XMLNodeRecord> m_children;
};

} // namespace coreplayer
